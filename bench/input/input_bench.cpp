// Pointer messages to X events delivered (latency from Input::pointer to the recording client,
// and cost per event in a burst), and typing 8,192 characters. Needs an X display (run it in
// the test desktop: bash scripts/with-test-env.sh build/release/bench/input/input_bench).
#include <benchmark/benchmark.h>

#include <string>

#include "x11/recording_window.h"
#include "x11/x11_input.h"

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

// 8,192 characters of mixed text typed until the client has every key press; the lent key
// codes are given back between runs.
void Type8192(benchmark::State& state) {
    auto& b = bench();
    if (!b.ready()) return state.SkipWithError("no X display");
    const std::string sample = "The quick brown fox jumps over the lazy dog, 0123456789 — Grüße € ";
    std::string text;
    while (scalars(text).size() < 8192) text += sample;
    const std::u32string expected = scalars(text).substr(0, 8192);
    for (auto _ : state) {
        b.recorder->clear();
        b.x.input->type(text);
        const auto events = b.recorder->waitFor(
            [&](const auto& all) { return RecordingWindow::typed(all).size() >= expected.size(); },
            std::chrono::seconds(120));
        if (RecordingWindow::typed(events) != expected) return state.SkipWithError("typed text differs");
        state.PauseTiming();
        b.x.fake.loop.advance(x11::XKeyboard::restoreDelay);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}
BENCHMARK(Type8192)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace tidewell::testing

BENCHMARK_MAIN();
