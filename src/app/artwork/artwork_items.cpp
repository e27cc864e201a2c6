/*
 * Paints the decorative pictures that QML shows as the module Tidewell.Art: a landscape, a display
 * with a phone, an animated walkthrough scene and a QR code. The helpers draw in logical units,
 * which the two device scenes scale to the item's size. In the walkthrough, setters restart the
 * clock or switch the timer, ticks request updates, and paint places two cached images, rebuilding
 * them when step, scale or pixel ratio changes. The QR item encodes when its text is set, so paint
 * only scales the image. registerArtwork must run before QML imports the module.
 */
#include "app/artwork/artwork_items.h"

#include <QPainterPath>
#include <cmath>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRadialGradient>

#include "app/artwork/painting.h"
#include "core/ui/artwork.h"

namespace tidewell::app {

namespace {

// Holds the one encoder that registerArtwork stores and QrItem::setText calls. It is built on
// first use and stays empty until registerArtwork fills it, which setText tests before calling.
QrEncoder& qrEncoder() {
    static QrEncoder encoder;
    return encoder;
}

const QColor white = Qt::white;

// Leaves the painter with no pen and with this brush, so code that draws text or outlines
// afterwards has to set its own pen.
void roundedFill(QPainter& p, const QRectF& r, double corner, const QColor& fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, corner, corner);
}

// A phone outline with its screen; returns the screen's rectangle.
QRectF paintPhone(QPainter& p, const QRectF& body) {
    roundedFill(p, body, body.width() * 0.2, colour(tidewell::ink));
    const QRectF screen = body.adjusted(4, 4, -4, -4);
    // This save has no matching restore here: the caller draws on the clipped screen and must then
    // call restore exactly once, or the clip cuts off whatever comes next.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(screen, screen.width() * 0.17, screen.width() * 0.17);
    p.setClipPath(clip);
    return screen;
}

// Height the control strip takes at the bottom of a phone's screen.
constexpr double controlStripHeight = 22;

// The strip is 16 high and ends 6 above the screen's bottom edge, together the 22 of
// controlStripHeight. On the tour phone's 70 wide screen it is 60 wide, giving each symbol a cell
// of 20.
void paintControlStrip(QPainter& p, const QRectF& screen) {
    const QRectF strip(screen.left() + 5, screen.bottom() - 22, screen.width() - 10, 16);
    roundedFill(p, strip, 8, QColor::fromRgbF(1, 1, 1, 0.85f));
    const double w = strip.width() / 3;
    const char* symbols[] = {"keyboard", "mic-fill", "ellipsis"};
    for (int i = 0; i < 3; ++i)
        paintSymbol(p, symbols[i], QRectF(strip.left() + i * w, strip.top() + 3, w, 10));
}

// --- the walkthrough's screens ---

// The landscape over the whole screen, and the desktop's pieces within `area` of it (the part
// the phone's control strip leaves free).
void paintDesktop(QPainter& p, const QRectF& screen, const QRectF& area) {
    paintScenery(p, screen);
    const tidewell::DesktopLayout d = tidewell::desktopLayout({area.x(), area.y(), area.width(), area.height()});
    p.fillRect(rectOf(d.bar), QColor::fromRgbF(1, 1, 1, 0.55f));
    paintSymbol(p, "wifi", rectOf(d.wifi));
    paintSymbol(p, "battery-full", rectOf(d.battery));
    paintSymbol(p, "folder-fill", rectOf(d.folder));
    roundedFill(p, rectOf(d.dock), d.dock.height / 3, QColor::fromRgbF(1, 1, 1, 0.6f));
    const char* apps[] = {"compass-fill", "message-fill", "photo-fill"};
    for (std::size_t i = 0; i < d.apps.size(); ++i) paintSymbol(p, apps[i], rectOf(d.apps[i]));
    paintSymbol(p, "cursor-arrow", rectOf(d.pointer));
}

void paintSettingsPanel(QPainter& p, const QRectF& screen) {
    p.fillRect(screen, colour(tidewell::paper));
    const QRectF panel = screen.adjusted(22, 14, -22, -14);
    roundedFill(p, panel, 10, white);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour(tidewell::ink));
    p.drawText(QRectF(panel.left() + 14, panel.top() + 8, panel.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               "Tidewell Host");
    font.setBold(false);
    font.setPixelSize(11);
    p.setFont(font);
    const char* rows[] = {"Screen Recording", "Accessibility", "Keyboard and pointer"};
    for (int i = 0; i < 3; ++i) {
        const double y = panel.top() + 40 + i * 34;
        p.setPen(colour(tidewell::ink));
        p.drawText(QRectF(panel.left() + 14, y, panel.width() - 70, 22), Qt::AlignLeft | Qt::AlignVCenter, rows[i]);
        const QRectF capsule(panel.right() - 50, y + 3, 34, 16);
        roundedFill(p, capsule, 8, colour(tidewell::ember));
        roundedFill(p, QRectF(capsule.right() - 15, capsule.top() + 2, 12, 12), 6, white);
    }
}

void paintInvitation(QPainter& p, const QRectF& screen) {
    p.fillRect(screen, colour(tidewell::paper));
    const QRectF card(screen.center().x() - 56, screen.top() + 16, 112, 112);
    roundedFill(p, card, 12, white);
    paintSymbol(p, "qrcode", card.adjusted(12, 12, -12, -12));
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    font.setStyleHint(QFont::Monospace);
    font.setFamily("monospace");
    p.setFont(font);
    p.setPen(colour(tidewell::ink));
    p.drawText(QRectF(screen.left(), card.bottom() + 6, screen.width(), 24), Qt::AlignCenter, "482 016");
}

// centre is the middle of the screen, not of the whole display: the stand hangs below, its foot
// ending 130 under the centre.
void paintDisplay(QPainter& p, tidewell::TourStep step, QPointF centre) {
    const QRectF screen(centre.x() - 140, centre.y() - 87, 280, 174);
    const QRectF frame = screen.adjusted(-8, -8, 8, 8);
    // stand
    QLinearGradient stand(0, frame.bottom(), 0, frame.bottom() + 34);
    stand.setColorAt(0, QColor(170, 172, 178));
    stand.setColorAt(1, white);
    p.setPen(Qt::NoPen);
    p.setBrush(stand);
    p.drawRect(QRectF(centre.x() - 26, frame.bottom(), 52, 30));
    p.drawRoundedRect(QRectF(centre.x() - 56, frame.bottom() + 28, 112, 7), 3, 3);
    roundedFill(p, frame, 14, colour(tidewell::ink));
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(screen, 7, 7);
    p.setClipPath(clip);
    switch (step) {
    case tidewell::TourStep::welcome: paintDesktop(p, screen, screen); break;
    case tidewell::TourStep::host: paintSettingsPanel(p, screen); break;
    case tidewell::TourStep::pairing: paintInvitation(p, screen); break;
    }
    p.restore();
}

// The phone of the walkthrough in its own coordinates: centred on the origin, upright.
constexpr QRectF tourPhoneBody(-39, -77, 78, 154);

void paintTourPhoneFace(QPainter& p, tidewell::TourStep step) {
    const QRectF screen = paintPhone(p, tourPhoneBody);
    if (step == tidewell::TourStep::welcome) {
        paintDesktop(p, screen, screen.adjusted(0, 0, 0, -controlStripHeight));
        paintControlStrip(p, screen);
        // a touch ripple
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 2));
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.35f));
        p.drawEllipse(QPointF(screen.center().x() + 8, screen.center().y() - 4), 9, 9);
    } else {
        p.fillRect(screen, colour(tidewell::ink));
        // Light on the phone's dark screen: the symbols themselves are drawn in ink.
        paintSymbol(p, "qrcode", QRectF(screen.center().x() - 22, screen.top() + 22, 44, 44), white);
        paintSymbol(p, "viewfinder", QRectF(screen.center().x() - 30, screen.top() + 14, 60, 60), colour(tidewell::ember));
        QFont font = p.font();
        font.setPixelSize(12);
        font.setBold(true);
        font.setFamily("monospace");
        p.setFont(font);
        p.setPen(white);
        p.drawText(QRectF(screen.left(), screen.top() + 82, screen.width(), 18), Qt::AlignCenter, "482 016");
        paintSymbol(p, "checkmark-circle-fill", QRectF(screen.center().x() - 10, screen.top() + 106, 20, 20));
    }
    p.restore();   // the screen's clip
}

// Everything of the walkthrough's artwork that does not move: glow, shadow, display.
void paintTourBackdrop(QPainter& p, tidewell::TourStep step) {
    namespace t = tidewell::tour_scene;
    const QPointF centre(t::width / 2, t::height / 2);
    // The gradient is centred on the origin, so the painter is moved to the scene's centre before
    // it is used. The scale of 206 / 294 then flattens the circle of radius 147 to an ellipse 294
    // wide and 206 high, and the last stop is fully transparent so its rim does not show.
    QRadialGradient glow(QPointF(0, 0), 147);
    glow.setColorAt(0, QColor::fromRgbF(1, 0.58f, 0, 0.19f));
    glow.setColorAt(0.7, QColor::fromRgbF(1, 0.58f, 0, 0.12f));
    glow.setColorAt(1, QColor::fromRgbF(1, 0.58f, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.save();
    p.translate(centre);
    p.scale(1, 206.0 / 294.0);
    p.drawEllipse(QPointF(0, 0), 147, 147);
    p.restore();
    p.setBrush(colour(tidewell::ink, 0.14));
    p.drawEllipse(QRectF(centre.x() - 112, t::height - 30, 224, 13));
    const tidewell::Point d = t::displayOffset(step);
    paintDisplay(p, step, centre + QPointF(d.x, d.y));
}

// A transparent image of device pixels drawn by paint in logical units scaled by `scale`.
template <class Paint>
QImage rendered(QSizeF logical, double scale, double pixelRatio, Paint paint) {
    // Example: the 78 by 154 phone at scale 1.5 and pixel ratio 2 gives 234 by 462 pixels. An
    // empty size is raised to 1 by 1, because a painter cannot open a null image.
    const QSize pixels = (logical * scale * pixelRatio).toSize();
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter is opened: the painter then applies the ratio itself, and only scale
    // is left to add below.
    image.setDevicePixelRatio(pixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paint(p);
    return image;
}

}  // namespace

SceneryItem::SceneryItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void SceneryItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    paintScenery(*painter, boundingRect());
}

DevicesItem::DevicesItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void DevicesItem::paint(QPainter* painter) {
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    // Laid out in a 300 by 218 frame, centred in the item.
    const double s = std::min(width() / 300, height() / 218);
    // A 600 by 500 item gives s = 2 from the width, and the 436 high picture is moved down 32 to
    // the middle.
    p.translate((width() - 300 * s) / 2, (height() - 218 * s) / 2);
    p.scale(s, s);
    const QColor shadow = colour(tidewell::ink, 0.18);
    const QRectF screen(31, 10, 238, 151);
    const QRectF frame = screen.adjusted(-6, -6, 6, 6);
    paintSoftShadow(p, frame, 12, shadow, 12, {0, 12});
    QLinearGradient stand(0, frame.bottom(), 0, frame.bottom() + 36);
    stand.setColorAt(0, QColor(160, 162, 168));
    stand.setColorAt(1, white);
    p.setPen(Qt::NoPen);
    p.setBrush(stand);
    p.drawRect(QRectF(130, frame.bottom(), 40, 30));
    p.drawRoundedRect(QRectF(104, frame.bottom() + 28, 92, 8), 4, 4);
    roundedFill(p, frame, 12, colour(tidewell::ink));
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(screen, 6, 6);
    p.setClipPath(clip);
    paintScenery(p, screen);
    p.restore();
    // The phone in front, offset (94, 29) from the group's centre.
    const QRectF body(150 + 94 - 33.5, 109 + 29 - 66 - 10, 67, 132);
    paintSoftShadow(p, body, 13, shadow, 8, {0, 8});
    const QRectF phoneScreen = paintPhone(p, body);
    paintScenery(p, phoneScreen);
    paintControlStrip(p, phoneScreen);
    // Matches the save inside paintPhone. Without it the pointer, which belongs on the display,
    // would be clipped away by the phone's screen.
    p.restore();
    paintSymbol(p, "cursor-arrow", QRectF(screen.center().x() - 20, screen.center().y() - 10, 18, 22));
}

TourSceneItem::TourSceneItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    start_.start();
    // Rounded up, so the timeline never exceeds 30 redraws a second.
    timer_.setInterval(int(std::ceil(tidewell::tour_scene::frameInterval * 1000)));
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
    updateTimeline();
}

// Keeps the value as given, even outside 0 to 2; paint does the clamping. The update is needed
// because without a running timer nothing else here asks for a redraw.
void TourSceneItem::setStep(int step) {
    if (step == step_) return;
    step_ = step;
    start_.restart();   // each page's illustration starts from its beginning
    emit stepChanged();
    update();
}

void TourSceneItem::setReduced(bool on) {
    if (on == reduced_) return;
    reduced_ = on;
    emit reducedChanged();
    updateTimeline();
    update();
}

// Asks for no redraw: when inactive the last frame stays, and once the timer runs again its first
// tick draws. The clock is not paused meanwhile, so the phone resumes where the elapsed time puts
// it.
void TourSceneItem::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    emit activeChanged();
    updateTimeline();
}

// The one place that starts or stops the timer. The animating property reads the timer itself, so
// the signal is sent only after its state has really changed.
void TourSceneItem::updateTimeline() {
    const bool run = tidewell::tour_scene::animates(reduced_, active_);
    if (run == timer_.isActive()) return;
    if (run) timer_.start();
    else timer_.stop();
    emit animatingChanged();
}

void TourSceneItem::paint(QPainter* painter) {
    namespace t = tidewell::tour_scene;
    ++frames_;
    const auto step = tidewell::TourStep(std::clamp(step_, 0, 2));
    const double s = t::scale(width(), height());
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The still parts and the phone's face are drawn once per step and size; each frame only
    // places them, so 30 redraws a second stay cheap.
    const CacheKey key{step_, s, ratio};
    // cached_ starts with step -1 and ratio 0, so the first paint finds no match and renders. The
    // phone's moving offset stays out of the key, or each frame would rebuild both images.
    if (!(key == cached_)) {
        cached_ = key;
        backdrop_ = rendered(QSizeF(t::width, t::height), s, ratio, [&](QPainter& p) { paintTourBackdrop(p, step); });
        phone_ = t::showsPhone(step)
                     ? rendered(tourPhoneBody.size(), s, ratio, [&](QPainter& p) {
                           // Moves the phone's corner at (-39, -77) to the image's origin; drawn
                           // around the origin, three quarters of it would fall outside.
                           p.translate(-tourPhoneBody.topLeft());
                           paintTourPhoneFace(p, step);
                       })
                     : QImage();
    }
    // Centres the scaled scene in the item and leaves the painter in scene units, where both
    // images are placed by logical size, whatever their pixel count.
    painter->translate(width() / 2, height() / 2);
    painter->scale(s, s);
    painter->translate(-t::width / 2, -t::height / 2);
    painter->drawImage(QRectF(0, 0, t::width, t::height), backdrop_);
    if (phone_.isNull()) return;
    const double time = t::loopTime(double(start_.elapsed()) / 1000.0, reduced_);
    const tidewell::Point offset = t::phoneOffset(time);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin goes to the phone's centre first, so the rotation turns the phone about its own
    // middle; the other way round its offset would be turned too.
    painter->translate(t::width / 2 + offset.x, t::height / 2 + offset.y);
    painter->rotate(t::phoneRotation(step));
    painter->drawImage(tourPhoneBody, phone_);
}

QrItem::QrItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setSmooth(false);
}

void QrItem::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // Encodes once per new text, so paint stays cheap. hasImage shares the textChanged signal, so
    // the image has to be in place before the signal goes out.
    image_ = text.isEmpty() || !qrEncoder() ? QImage() : qrEncoder()(text);
    emit textChanged();
    update();
}

void QrItem::paint(QPainter* painter) {
    if (image_.isNull()) return;
    // Nearest-neighbour scaling: no smoothing, so every module stays a sharp square.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawImage(boundingRect(), image_);
}

// The encoder goes in before the types, so QML cannot create an item ahead of it. An empty encoder
// is accepted: QrItem then has no image and draws nothing.
void registerArtwork(QrEncoder encoder) {
    qrEncoder() = std::move(encoder);
    qmlRegisterType<SceneryItem>("Tidewell.Art", 1, 0, "Scenery");
    qmlRegisterType<DevicesItem>("Tidewell.Art", 1, 0, "Devices");
    qmlRegisterType<TourSceneItem>("Tidewell.Art", 1, 0, "TourScene");
    qmlRegisterType<QrItem>("Tidewell.Art", 1, 0, "QrCode");
}

}  // namespace tidewell::app
