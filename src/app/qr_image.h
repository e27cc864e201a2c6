#pragma once
// The controller's QR code of a text as an image the artwork can draw.
#include <QImage>
#include <QString>

namespace tidewell::app {

QImage qrImage(const QString& text);

}  // namespace tidewell::app
