#pragma once
// The viewer's session on the Qt main loop: the link's socket is watched by the loop, every
// packet is read and handled there (one thread owns the TLS connection), frames are decoded
// into images, and each frame is acknowledged once the window has drawn it, so the host's
// pacing follows what the viewer really shows.
#include <QImage>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

#include "device/device_link.h"
#include "device/viewer/frame_decoder.h"
#include "core/protocol/message.h"

namespace tidewell::device {

// A decoded picture as the window draws it.
QImage toQImage(Image image);

class ViewerSession : public QObject {
    Q_OBJECT
public:
    explicit ViewerSession(std::unique_ptr<DeviceLink> link, QObject* parent = nullptr);
    ~ViewerSession() override;

    // Says hello, unpauses the picture and asks for the pointer position.
    void start();
    void send(const Message& message);
    // The last picture handed out was drawn: acknowledge its frame.
    void shown();

    double roundTripMs() const { return roundTripMs_; }
    double framesPerSecond() const { return framesPerSecond_; }
    bool usingJpeg() const { return decoder_.askedForJpeg(); }

signals:
    void picture(const QImage& image);
    void received(const Message& message);
    // The session is over; `code` is the program's exit code.
    void ended(int code, const QString& reason);

private:
    void readAvailable();
    void onFrame(const Bytes& bytes);
    void ping();
    void fail(int code, const QString& reason);

    std::unique_ptr<DeviceLink> link_;
    QSocketNotifier notifier_;
    QTimer pingTimer_;
    QTimer rateTimer_;
    FrameDecoder decoder_;
    int unacknowledged_ = 0;  // frames handed out and not yet drawn
    bool over_ = false;
    std::uint64_t pingValue_ = 0;
    std::chrono::steady_clock::time_point pingSent_;
    double roundTripMs_ = -1;
    int framesThisSecond_ = 0;
    double framesPerSecond_ = 0;
};

}  // namespace tidewell::device
