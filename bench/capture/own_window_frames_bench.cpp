// What reading the host's own windows costs per complete sample, on a private Xvfb 1920x1080:
// one window without a window manager against the same window framed by openbox (one more round
// trip to climb to the frame), beside one full-screen grab over shared memory, the work each
// complete sample does anyway.
//
// What to read: frames_us (per read) next to grab_us; framed is expected to stay a small share
// of a grab.
#include <benchmark/benchmark.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "linux/x11/capture/own_window_frames.h"
#include "linux/x11/input/test_support.h"
#include "private_display.h"

namespace tidewell::bench {
namespace {

double microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void OwnWindowFramesRead(benchmark::State& state) {
    const bool managed = state.range(0) != 0;
    PrivateDisplay display(1920, 1080);
    display.show(false);
    auto x = x11::XConnection::open(display.name().c_str());
    if (!x) return state.SkipWithError("no connection to the private display");
    std::optional<testing::WindowManager> manager;
    if (managed) {
        manager.emplace(display.name());
        if (!testing::eventually([&] { return manager->ready(); })) return state.SkipWithError("openbox did not start");
    }
    xcb_connection_t* c = x->get();
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x->root(), 200, 200, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, window);
    xcb_flush(c);
    x11::OwnWindowFrames frames(*x);
    const std::vector<std::uint32_t> own{window};
    const bool ready = testing::eventually([&] {
        const auto& read = frames.read(own);
        return read.size() == 1 && (!managed || read[0].topLevel != window);
    });
    if (!ready) return state.SkipWithError("the window was not shown (or not framed)");

    const std::size_t bytes = std::size_t(1920) * 1080 * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* memory = shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    xcb_shm_attach(c, segment, static_cast<std::uint32_t>(id), 0);

    double framesUs = 0, grabUs = 0;
    long reads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(frames.read(own).size());
        const auto read = std::chrono::steady_clock::now();
        std::free(xcb_shm_get_image_reply(
            c, xcb_shm_get_image(c, x->root(), 0, 0, 1920, 1080, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0), nullptr));
        const auto grabbed = std::chrono::steady_clock::now();
        framesUs += microseconds(read - start);
        grabUs += microseconds(grabbed - read);
        ++reads;
    }
    xcb_shm_detach(c, segment);
    xcb_flush(c);
    shmdt(memory);
    state.counters["frames_us"] = framesUs / double(reads);
    state.counters["grab_us"] = grabUs / double(reads);
}
BENCHMARK(OwnWindowFramesRead)->ArgNames({"openbox"})->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tidewell::bench
