// Run inside scripts/with-test-env.sh (it needs an X server). Rendering is Qt Quick's default
// for the machine unless QT_QUICK_BACKEND says otherwise; the label names the one used.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <ctime>
#include <memory>

#include "app/host_application.h"
#include "fake_host_port.h"

namespace {

using tidewell::app::HostApplication;

// Creates the application on the first call and returns the same one afterwards. It is never
// deleted, and argc and argv are static because QApplication keeps referring to them for as long
// as it lives.
QApplication& application() {
    static QApplication* app = [] {
        static int argc = 1;
        static char name[] = "app_bench";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        tidewell::app::registerTypes();
        return created;
    }();
    return *app;
}

// CPU time summed over all threads of the process, so a render thread counts too and a share
// computed from it can exceed 100 percent.
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the event loop for the given wall time, sleeping when there is nothing to do.
void run(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QString backendName(QQuickWindow& window) {
    switch (window.rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software: return "software";
    case QSGRendererInterface::OpenGL: return "opengl";
    default: return "other";
    }
}

// Members are destroyed in reverse order, which the code relies on: the host goes before the
// QSettings it was handed by reference, and the temporary folder holding the ini file goes last.
struct Launched {
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<HostApplication> host;
    explicit Launched(bool seen) {
        settings = std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
        settings->setValue("hasSeenHostPermissionSetup", seen);
        const auto desktop = tidewell::chooseDesktop(tidewell::sessionFromEnvironment()).kind;
        host = std::make_unique<HostApplication>(&application(), desktop, true, *settings, false, "/usr/bin/true");
    }
    QQuickWindow& window() { return *host->shell().window(); }
};

// Depth-first search through the visual tree (childItems, not QObject children), testing an item
// before its descendants. The first match wins and null means no match; root itself must not be
// null.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

void StartToFirstFrame(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X server");
    application();
    QString backend;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Construction is inside the measured span, whereas QApplication already exists by now.
        // Teardown at the end of the loop body is not counted, since the iteration time has been
        // set by then.
        Launched app(true);
        bool shown = false;
        app.host->shell().show();
        QObject::connect(&app.window(), &QQuickWindow::frameSwapped, &app.window(), [&] { shown = true; });
        QEventLoop loop;
        QObject::connect(&app.window(), &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        // The loop is the timer's receiver, so a timeout still pending when the loop is destroyed
        // is dropped and cannot reach a later iteration.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A quit() that arrives before exec() has no effect, so waiting after the frame was
        // already seen would last until another frame or the timeout.
        if (!shown) loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        backend = backendName(app.window());
        if (!shown) state.SkipWithError("no frame within 10 s");
    }
    state.SetLabel(backend.toStdString());
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// CPU share of the whole process over a few seconds with the window on screen.
void windowCpu(benchmark::State& state, bool walkthrough) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X server");
    application();
    Launched app(!walkthrough);
    app.host->shell().show();
    app.window().requestActivate();
    run(1000);   // first frames, caches, activation
    QQuickItem* scene = findItem(app.window().contentItem(), "tourScene");
    // Baseline taken after the warm-up, so redraws from the first second are left out. Without a
    // tourScene item the redraw rate is reported as 0.
    const int framesBefore = scene ? scene->property("frames").toInt() : 0;
    double cpu = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        run(3000);
        cpu = processCpuSeconds() - before;
        // The elapsed time is measured rather than assumed to be 3 s, because the timer may fire
        // late.
        seconds = double(wall.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
    }
    // Percent of one processor: 0.15 s of CPU time over 3 s of wall time gives 5.
    state.counters["cpu_percent"] = 100.0 * cpu / seconds;
    state.counters["redraws_per_s"] = scene ? (scene->property("frames").toInt() - framesBefore) / seconds : 0;
    state.counters["active"] = app.window().isActive();
    state.SetLabel(backendName(app.window()).toStdString());
}

void IdleWindowCpu(benchmark::State& state) { windowCpu(state, false); }
void WalkthroughAnimatingCpu(benchmark::State& state) { windowCpu(state, true); }
// One iteration keeps the counters consistent: cpu and seconds hold the last iteration only, while
// the redraw count runs from before the first.
BENCHMARK(IdleWindowCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(WalkthroughAnimatingCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Runs the event loop until the condition holds or 10 s have passed.
template <class Condition>
bool waitFor(Condition condition) {
    // Tests the condition between 20 ms turns of the event loop and once more at the end, so a
    // condition met during the last turn still counts.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000) run(20);
    return condition();
}

// One change notification of the real controller, with the invitation on screen: everything the
// window does for it before the next frame (reading the controller, bindings, tray).
void NotificationDuringInvitation(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X server");
    application();
    Launched app(true);
    app.host->shell().show();
    app.host->sharing().start();
    if (!waitFor([&] { return app.host->shell().model().situation() == "invitation"; }))
        return state.SkipWithError("no invitation within 10 s");
    run(300);
    // The event loop does not run between these calls, so work queued to this thread, painting
    // included, stays out of the time.
    for (auto _ : state) app.host->port().intercomChanged();
    state.SetLabel(backendName(app.window()).toStdString());
}
BENCHMARK(NotificationDuringInvitation)->Unit(benchmark::kMicrosecond);

// The invitation's countdown: each notification changes only the seconds left.
void CountdownTick(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X server");
    application();
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    settings.setValue("hasSeenHostPermissionSetup", true);
    // Declared before the shell, so it outlives the shell that is built on it.
    tidewell::app::testing::FakeHostPort port;
    port.now.state.sharing = true;
    port.now.state.invite = true;
    port.now.state.seconds = 120;
    port.now.pairingCode = "tidewell:2:e30=";
    tidewell::app::Shell shell(port, settings, true, "/usr/bin/true");
    shell.show();
    run(300);
    for (auto _ : state) {
        // Steps 120, 119, down to 1, then back to 120. The value differs on every tick and never
        // reaches 0.
        port.now.state.seconds = port.now.state.seconds > 1 ? port.now.state.seconds - 1 : 120;
        port.changed();
    }
    state.SetLabel(backendName(*shell.window()).toStdString());
}
BENCHMARK(CountdownTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
