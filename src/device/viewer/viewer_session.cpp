/*
 * Turns socket readiness into signals for the window. readAvailable drains the link, onFrame
 * decodes frames into picture, and other messages go out through received. Outgoing messages pass
 * through send, where a DeviceError ends the session by way of fail. over_ latches there, so ended
 * is emitted at most once and later sends do nothing. Connect the signals before calling start,
 * because its first send can already fail.
 */
#include "device/viewer/viewer_session.h"

#include "device/exit_codes.h"

namespace tidewell::device {

// The pixels are copied into storage the QImage owns. Row y starts at byte y * width * 4, so row 2
// of a 1920-pixel-wide picture starts at 15360; bgra must hold height such rows.
QImage toQImage(Image image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);  // BGRA in memory on little-endian
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.bgra.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4,
                    static_cast<std::size_t>(image.width) * 4, out.scanLine(y));
    return out;
}

// notifier_ takes its descriptor from link_, so link_ must stay declared before it in the class.
ViewerSession::ViewerSession(std::unique_ptr<DeviceLink> link, QObject* parent)
    : QObject(parent),
      link_(std::move(link)),
      notifier_(link_->descriptor(), QSocketNotifier::Read) {
    connect(&notifier_, &QSocketNotifier::activated, this, &ViewerSession::readAvailable);
    pingTimer_.setInterval(std::chrono::seconds(5));
    connect(&pingTimer_, &QTimer::timeout, this, &ViewerSession::ping);
    rateTimer_.setInterval(std::chrono::seconds(1));
    connect(&rateTimer_, &QTimer::timeout, this, [this] {
        framesPerSecond_ = framesThisSecond_;
        framesThisSecond_ = 0;
    });
}

ViewerSession::~ViewerSession() = default;

void ViewerSession::start() {
    send(msg::hello{2});
    send(msg::paused{false});
    send(msg::follow{true});
    ping();
    pingTimer_.start();
    rateTimer_.start();
}

void ViewerSession::send(const Message& message) {
    if (over_) return;
    try {
        link_->send(Packet(message));
    } catch (const DeviceError& error) {
        fail(exitCodeFor(error.kind()), QString::fromStdString(error.what()));
    }
}

void ViewerSession::shown() {
    // A newer picture replaces one not yet drawn; each of their frames still counts as delivered.
    for (; unacknowledged_ > 0; --unacknowledged_) send(msg::frameSeen{});
}

void ViewerSession::ping() {
    pingSent_ = std::chrono::steady_clock::now();
    send(msg::ping{++pingValue_});
}

// over_ is set before ended is emitted, so a slot that sends in response finds the session closed
// and cannot bring a second ending.
void ViewerSession::fail(int code, const QString& reason) {
    if (over_) return;
    over_ = true;
    notifier_.setEnabled(false);
    pingTimer_.stop();
    emit ended(code, reason);
}

void ViewerSession::readAvailable() {
    // TLS may hold whole records already read from the socket, which the notifier cannot see:
    // read until the link has nothing left.
    try {
        while (!over_ && link_->readable(std::chrono::milliseconds(0))) {
            const auto packet = link_->receive(std::chrono::milliseconds(0));
            if (!packet) break;
            if (const Frame* frame = packet->frame()) {
                onFrame(frame->bytes);
                continue;
            }
            const Message& message = *packet->message();
            // Only the newest ping is timed: if 7 is answered after 8 has left, pingSent_ already
            // belongs to 8 and the answer is ignored.
            if (const auto* pong = std::get_if<msg::pong>(&message); pong && pong->value == pingValue_)
                roundTripMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pingSent_).count();
            emit received(message);
            if (const auto* bye = std::get_if<msg::goodbye>(&message)) {
                fail(exitClosed, QString::fromStdString(bye->reason));
            }
        }
    } catch (const DeviceError& error) {
        fail(exitCodeFor(error.kind()), QString::fromStdString(error.what()));
    }
}

void ViewerSession::onFrame(const Bytes& bytes) {
    ++framesThisSecond_;
    auto decoded = decoder_.decode(bytes);
    if (decoded.askForJpeg) send(msg::jpegFallback{});
    if (!decoded.image) {
        send(msg::frameSeen{});  // nothing to draw, but the host must not wait for it
        return;
    }
    // Counted before the signal, so a receiver that draws at once and calls shown finds this frame
    // to acknowledge.
    ++unacknowledged_;
    emit picture(toQImage(std::move(*decoded.image)));
}

}  // namespace tidewell::device
