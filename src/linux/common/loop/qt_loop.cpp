#include "linux/common/loop/qt_loop.h"

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace tidewell::common {

namespace {

// The QTimer is deleted later, never inside its own timeout, so a timer may be cancelled (or
// its handle dropped) from within its own action.
class QtTimer : public Timer {
public:
    explicit QtTimer(QTimer* timer) : timer_(timer) {}
    ~QtTimer() override { cancel(); }
    void cancel() override {
        if (!timer_) return;
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }

private:
    QPointer<QTimer> timer_;
};

int milliseconds(Loop::Seconds seconds) {
    return static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
}

}  // namespace

QtLoop::QtLoop(QObject* context) : context_(context) {}

void QtLoop::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(context_.data(), [fn = std::move(fn)] { fn(); }, Qt::QueuedConnection);
}

std::unique_ptr<Timer> QtLoop::after(Seconds delay, std::function<void()> fn) {
    return schedule(delay, false, std::move(fn));
}

std::unique_ptr<Timer> QtLoop::every(Seconds interval, std::function<void()> fn) {
    return schedule(interval, true, std::move(fn));
}

std::unique_ptr<Timer> QtLoop::schedule(Seconds delay, bool repeat, std::function<void()> fn) {
    auto* timer = new QTimer(context_.data());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    timer->setInterval(milliseconds(delay));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, fn = std::move(fn)] {
        if (!repeat) timer->deleteLater();
        auto action = fn;  // the action may cancel this very timer
        action();
    });
    timer->start();
    return std::make_unique<QtTimer>(timer);
}

Loop::Seconds QtLoop::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Loop::Seconds QtLoop::uptime() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tidewell::common
