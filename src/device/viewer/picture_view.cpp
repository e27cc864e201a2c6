/*
 * Draws the latest picture with the host's pointer on top, and passes input on through send_.
 * Mouse and wheel events go through the gesture object, which returns the messages to send, while
 * key presses are mapped one at a time. The widget owns the timer that ends the wait for a second
 * click, since the gesture object has no clock. Any change of picture size, widget size or display
 * size runs replace, so that drawing and gestures share the same rectangle.
 */
#include "device/viewer/picture_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include "device/viewer/key_mapping.h"
#include "core/input/wheel.h"

namespace tidewell::device {

namespace {

Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }

QRectF qrect(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Wheel notches (1/8 degree each, 120 per notch) as pixels: one notch is one host wheel step.
double notchPixels(int eighths) { return eighths / 120.0 * WheelAxis::pixelsPerStep; }

}  // namespace

PictureView::PictureView(Send send, QWidget* parent) : QWidget(parent), send_(std::move(send)) {
    // Without tracking, Qt reports moves only while a button is held, and hovering would send
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent must cover the whole widget; the black
    // fill does that, bars included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);  // the host's own pointer is drawn instead
    clickTimer_.setSingleShot(true);
    connect(&clickTimer_, &QTimer::timeout, this, [this] { sendAll(gestures_.clickTimeout()); });
}

QSize PictureView::sizeHint() const { return image_.isNull() ? QSize(960, 600) : image_.size(); }

// The image is stored before replace runs, because pictureRect works from its size. updateGeometry
// tells the layout that sizeHint has changed.
void PictureView::showPicture(const QImage& image) {
    const bool resized = image.size() != image_.size();
    image_ = image;
    fresh_ = true;
    if (resized) {
        updateGeometry();
        replace();
    }
    update();
}

void PictureView::showPointer(std::optional<Point> fraction) {
    pointer_ = fraction;
    update();
}

void PictureView::setDisplaySize(double width, double height) {
    displayWidth_ = width;
    displayHeight_ = height;
    replace();
}

// Until a display size is set, the picture's own size stands in for it, so relative moves still
// have a scale. The gestures are told each time, but placed is emitted only when the rectangle
// differs from the last one.
void PictureView::replace() {
    const Rect rect = pictureRect();
    gestures_.place(rect, displayWidth_ > 0 ? displayWidth_ : image_.width(),
                    displayHeight_ > 0 ? displayHeight_ : image_.height());
    if (rect != placedAt_) {
        placedAt_ = rect;
        emit placed(qrect(rect).toRect());
    }
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull()) return;
    const QRectF target = qrect(pictureRect());
    // Smoothing is needed only when the picture is scaled; at its own size the pixels are copied
    // as they are.
    if (target.size() != QSizeF(image_.size())) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    if (pointer_) {
        // The pointer is a fraction of the display, so it follows the picture at any scale: 0.5 in
        // a target 960 wide at x = 0 puts the tip at 480.
        const QPointF tip(target.x() + pointer_->x * target.width(), target.y() + pointer_->y * target.height());
        QPainterPath arrow(tip);
        arrow.lineTo(tip + QPointF(0, 17));
        arrow.lineTo(tip + QPointF(4.5, 13));
        arrow.lineTo(tip + QPointF(12, 13));
        arrow.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(Qt::black);
        painter.drawPath(arrow);
    }
    // Repaints for a pointer move or a resize find the flag clear and emit nothing. Two pictures
    // that arrive before one paint give a single drawn.
    if (fresh_) {
        fresh_ = false;
        // Acknowledged after this paint: the frame is on its way to the screen, not just decoded.
        QMetaObject::invokeMethod(this, &PictureView::drawn, Qt::QueuedConnection);
    }
}

void PictureView::resizeEvent(QResizeEvent*) { replace(); }

void PictureView::sendAll(const std::vector<msg::pointer>& gestures) {
    for (const auto& gesture : gestures) send_(gesture);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) { sendAll(gestures_.move(pointOf(event->position()))); }

void PictureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // leftPress sends a waiting click itself, so the timer has nothing left to end.
    clickTimer_.stop();
    sendAll(gestures_.leftPress(pointOf(event->position())));
}

// Qt sends this event in place of the second press, so a double click arrives as press, release,
// double click, release. The timer stops here so that the waiting click can become part of the
// double click.
void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    clickTimer_.stop();
    sendAll(gestures_.leftDoublePress(pointOf(event->position())));
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    const Point at = pointOf(event->position());
    if (event->button() == Qt::LeftButton) {
        sendAll(gestures_.leftRelease(at));
        // A click is waiting only after a plain press and release; a drag or a double click has
        // already been sent in full, and the timer stays off.
        if (gestures_.clickPending()) clickTimer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    } else if (event->button() == Qt::RightButton) {
        // The right button acts on release alone, and rightRelease sends any waiting left click
        // first.
        clickTimer_.stop();
        sendAll(gestures_.rightRelease(at));
    }
}

void PictureView::wheelEvent(QWheelEvent* event) {
    const QPoint pixels = event->pixelDelta();
    const QPoint notches = event->angleDelta();
    clickTimer_.stop();
    // Touchpads may give exact pixels, which are used as they are. Otherwise pixelDelta is null
    // and the wheel angle is converted.
    if (!pixels.isNull()) {
        sendAll(gestures_.scroll(pixels.x(), pixels.y()));
    } else {
        sendAll(gestures_.scroll(notchPixels(notches.x()), notchPixels(notches.y())));
    }
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    const HeldModifiers held{mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                             mods.testFlag(Qt::AltModifier), mods.testFlag(Qt::MetaModifier)};
    // The native key is taken as an X key symbol, which is what messageForKey expects.
    // Auto-repeated presses are sent like first ones, and there is no message for the release.
    if (auto message = messageForKey(event->nativeVirtualKey(), event->text().toStdString(), held)) send_(*message);
}

// Tab belongs to the computer being driven, not to focus changes in this window.
bool PictureView::focusNextPrevChild(bool) { return false; }

}  // namespace tidewell::device
