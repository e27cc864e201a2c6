#include "app/qr_image.h"

#include <cstring>

#include "core/sharing/sharing.h"

namespace tidewell::app {

QImage qrImage(const QString& text) {
    const auto code = qr(text.toStdString());
    if (!code || code->width <= 0 || code->height <= 0) return {};
    QImage image(code->width, code->height, QImage::Format_Grayscale8);
    for (int y = 0; y < code->height; ++y)
        std::memcpy(image.scanLine(y), code->pixels.data() + std::size_t(y) * std::size_t(code->width),
                    std::size_t(code->width));
    return image;
}

}  // namespace tidewell::app
