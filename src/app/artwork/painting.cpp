/*
 * Draws pieces the artwork items share: the landscape, SVG icons, plain or tinted, and shadows
 * made of layers. Each works in the caller's coordinates and leaves antialiasing to the caller,
 * while icons stay parsed for the program's lifetime.
 */
#include "app/artwork/painting.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainterPath>
#include <QSvgRenderer>
#include <memory>

namespace tidewell::app {

QColor colour(const tidewell::Colour& c, double opacity) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(opacity));
}

void paintScenery(QPainter& painter, const QRectF& rect) {
    namespace s = tidewell::scenery;
    painter.save();
    painter.translate(rect.topLeft());
    // A 200 by 250 rect gives factors 0.5 and 1, so the sun turns into an upright oval; the
    // drawing below stays in scene units.
    painter.scale(rect.width() / s::width, rect.height() / s::height);
    painter.setPen(Qt::NoPen);
    QLinearGradient sky(0, 0, 0, s::height);
    sky.setColorAt(0, colour(s::skyTop));
    sky.setColorAt(1, colour(s::skyBottom));
    painter.fillRect(QRectF(0, 0, s::width, s::height), sky);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(s::sunOpacity)));
    painter.drawEllipse(QRectF(s::sunOrigin.x, s::sunOrigin.y, s::sunSize, s::sunSize));
    // Bands go on in order, each over the ones before it and over the sun. bandPath has to give at
    // least one point, since the outline starts from the first.
    for (int band = 0; band < s::bands; ++band) {
        QPainterPath path;
        const auto points = s::bandPath(band);
        path.moveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i].x, points[i].y);
        path.closeSubpath();
        painter.fillPath(path, colour(s::bandColours[std::size_t(band)]));
    }
    painter.restore();
}

void paintSymbol(QPainter& painter, const QString& name, const QRectF& rect, const QColor& tint) {
    // Renderers are parsed once per symbol; the artwork redraws up to 30 times a second.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto& renderer = renderers[name];
    // A failed load is kept as well, so a name without a usable icon is tried once and then draws
    // nothing.
    if (!renderer) renderer = std::make_shared<QSvgRenderer>(":/icons/" + name + ".svg");
    if (!renderer->isValid()) return;
    QSizeF size = renderer->defaultSize();
    size.scale(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (!tint.isValid()) return renderer->render(&painter, target);
    // Drawn once into a mask at the device's scale, then filled with the tint where it has ink.
    const double scale = std::max(1.0, painter.deviceTransform().m11()) * 2;
    QImage mask((target.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(mask.size())));
        // SourceIn keeps the mask's alpha and swaps its colour, so soft edges stay soft. The block
        // ends this painter before the mask is drawn.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(mask.rect(), tint);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, mask);
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, double corner, const QColor& shade,
                     double radius, QPointF offset) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const int layers = 8;
    QColor layer = shade;
    // With alpha 0.18 each layer gets 0.036; eight overlapping in the middle add up to about 0.25,
    // and the rim has just one, which makes the soft edge.
    layer.setAlphaF(shade.alphaF() / layers * 1.6f);
    painter.setBrush(layer);
    for (int i = layers; i >= 1; --i) {
        const double grow = radius * i / layers;
        painter.drawRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow),
                                corner + grow, corner + grow);
    }
    painter.restore();
}

}  // namespace tidewell::app
