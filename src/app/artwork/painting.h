#pragma once
// Drawing pieces shared by the artwork items: the landscape, our symbol icons, soft shadows.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

#include "core/ui/artwork.h"

namespace tidewell::app {

QColor colour(const tidewell::Colour& c, double opacity = 1.0);

// The landscape stretched over rect (its 400 by 250 space scaled independently in x and y).
void paintScenery(QPainter& painter, const QRectF& rect);

// One of our symbol icons (":/icons/<name>.svg") fitted into rect, in its own colours or, with a
// tint, all in that colour (a dark symbol drawn light on a dark screen).
void paintSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint = QColor());

inline QRectF rectOf(const tidewell::Box& box) { return {box.x, box.y, box.width, box.height}; }

// A blurred-looking shadow of a rounded rectangle, built from translucent layers.
void paintSoftShadow(QPainter& painter, const QRectF& rect, double corner, const QColor& colour,
                     double radius, QPointF offset);

}  // namespace tidewell::app
