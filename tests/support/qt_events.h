#pragma once
// Turning the Qt event loop inside a test: one application object per test program, a
// bounded wait for a condition while events are processed, and a record of what happened
// while it turned.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tidewell::testing {

inline QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "tidewell-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until `done` holds or the time runs out; says whether it holds.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 10'000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Turns the event loop for a while (to see that something does not happen).
inline void spinFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= milliseconds; }, milliseconds + 1'000);
}

// What happened while the loop turned, in order, each with how often a 20 ms timer had fired by
// then: a loop held up by a wait shows no ticks across it.
class LoopRecord {
public:
    LoopRecord() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
        timer_.start(20);
    }
    void note(std::string what) {
        events_.push_back(std::move(what));
        ticksAt_.push_back(ticks_);
    }
    const std::vector<std::string>& events() const { return events_; }
    int ticksAt(std::size_t event) const { return event < ticksAt_.size() ? ticksAt_[event] : 0; }

private:
    QTimer timer_;
    int ticks_ = 0;
    std::vector<std::string> events_;
    std::vector<int> ticksAt_;
};

}  // namespace tidewell::testing
