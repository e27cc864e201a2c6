#pragma once
// Turning the Qt event loop inside a test: one application object per test program, and a
// bounded wait for a condition while events are processed.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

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

}  // namespace tidewell::testing
