// Pointer messages to X events delivered (latency from Input::pointer to the recording client,
// and cost per event in a burst), and typing 8,192 characters (Latin, and Chinese) with the
// longest stall of a Qt main loop that keeps running meanwhile. Needs an X display (run it in
// the test desktop: bash scripts/with-test-env.sh build/release/bench/input/input_bench).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <algorithm>
#include <string>
#include <thread>

#include "linux/common/loop/qt_loop.h"
#include "linux/x11/input/recording_window.h"
#include "linux/x11/input/x11_input.h"

namespace tidewell::testing {
namespace {

using Kind = RecordedEvent::Kind;

struct Bench {
    X11Input x;
    std::unique_ptr<RecordingWindow> recorder = x.input ? RecordingWindow::open() : nullptr;
    std::uint32_t display = x.input ? x.display() : 0;
    bool ready() const { return x.input && recorder; }
};

Bench& bench() {
    static Bench b;
    return b;
}

std::u32string scalars(const std::string& utf8) {
    std::u32string all;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : (lead & (0xFFu >> (length + 1)));
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        all.push_back(c);
        i += length;
    }
    return all;
}

bool motionAt(const std::vector<RecordedEvent>& events, Point at) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == Kind::motion && it->x == static_cast<int>(at.x) && it->y == static_cast<int>(at.y)) return true;
    return false;
}

// One relative move, timed from the call until the client has the motion event.
void PointerMoveLatency(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready()) return state.SkipWithError("no X display");
    b.x.input->pointer(PointerAction::aim, 0.5, 0.5, b.display);
    double step = 1;
    for (auto _ : state) {
        b.recorder->clear();
        const auto start = std::chrono::steady_clock::now();
        b.x.input->pointer(PointerAction::move, step, 0, b.display);
        const Point target = b.x.input->lastMove()->point;
        const auto events = b.recorder->waitFor([&](const auto& all) { return motionAt(all, target); });
        if (!motionAt(events, target)) return state.SkipWithError("motion event did not arrive");
        const auto& last = events.back();
        state.SetIterationTime(std::chrono::duration<double>(last.received - start).count());
        step = -step;
    }
    state.SetLabel("Input::pointer -> MotionNotify at the client");
}
BENCHMARK(PointerMoveLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A burst of pointer messages (moves, with a click every 50th) until the client has them all.
void PointerBurst(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready()) return state.SkipWithError("no X display");
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        b.x.input->pointer(PointerAction::aim, 0.5, 0.5, b.display);
        b.recorder->clear();
        int clicks = 0;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 49) {
                b.x.input->pointer(PointerAction::click, 0, 0, b.display);
                ++clicks;
            } else {
                b.x.input->pointer(PointerAction::move, (i % 2) ? -1 : 1, 1, b.display);
            }
        }
        const Point target = b.x.input->lastMove()->point;
        b.recorder->waitFor([&](const auto& all) {
            int releases = 0;
            for (const auto& e : all) releases += e.kind == Kind::buttonRelease;
            return releases == clicks && motionAt(all, target);
        });
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PointerBurst)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Waits until the lent key codes are given back, so every run starts from the layout alone.
void waitForRestore(const std::vector<std::uint32_t>& mapping) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (keyboardMapping() != mapping && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Types `text` from a Qt event loop standing in for the host's main loop, which meanwhile runs
// a 1 ms timer that also posts a pointer move, until the client has every character. The
// longest gap between two ticks is the main loop's longest stall.
void typeMeasuringStalls(benchmark::State& state, const std::string& text) {
    auto& b = bench();
    if (!b.ready()) return state.SkipWithError("no X display");
    const std::u32string expected = scalars(text).substr(0, 8192);
    const auto mapping = keyboardMapping();
    b.x.input->pointer(PointerAction::aim, 0.5, 0.5, b.display);
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    bool exact = true;
    for (auto _ : state) {
        b.recorder->clear();
        QObject context;
        QEventLoop events;
        common::QtLoop loop(&context);
        Clock::time_point last = Clock::now();
        double step = 1;
        auto tick = loop.every(0.001, [&] {
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            b.x.input->pointer(PointerAction::move, step, 0, b.display);
            step = -step;
        });
        // The gap is measured from just before type(): whatever type() holds the loop counts.
        loop.post([&] {
            last = Clock::now();
            b.x.input->type(text);
        });
        std::thread watcher([&] {
            const auto all = b.recorder->waitFor(
                [&](const auto& got) { return RecordingWindow::typed(got).size() >= expected.size(); },
                std::chrono::seconds(300));
            exact = exact && RecordingWindow::typed(all) == expected;
            QMetaObject::invokeMethod(&context, [&] { events.quit(); }, Qt::QueuedConnection);
        });
        events.exec();
        watcher.join();
        tick.reset();
        state.PauseTiming();
        waitForRestore(mapping);
        state.ResumeTiming();
    }
    if (!exact) return state.SkipWithError("typed text differs");
    state.counters["longest_stall_ms"] = longest;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(expected.size()));
}

// 8,192 characters of mixed Latin text (a few need a lent key).
void Type8192(benchmark::State& state) {
    const std::string sample = "The quick brown fox jumps over the lazy dog, 0123456789 — Grüße € ";
    std::string text;
    while (scalars(text).size() < 8192) text += sample;
    typeMeasuringStalls(state, text);
}
BENCHMARK(Type8192)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 8,192 characters of Chinese: a frequent-character text repeated, so some characters come
// back while their lent code still holds them and most need a fresh one.
void TypeChinese8192(benchmark::State& state) {
    const std::string sample =
        "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜金生丽水玉出昆冈"
        "剑号巨阙珠称夜光果珍李柰菜重芥姜海咸河淡鳞潜羽翔龙师火帝鸟官人皇始制文字乃服衣裳推位让国有虞陶唐"
        "吊民伐罪周发殷汤坐朝问道垂拱平章爱育黎首臣伏戎羌遐迩一体率宾归王鸣凤在竹白驹食场化被草木赖及万方";
    std::string text;
    while (scalars(text).size() < 8192) text += sample;
    typeMeasuringStalls(state, text);
}
BENCHMARK(TypeChinese8192)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace tidewell::testing
