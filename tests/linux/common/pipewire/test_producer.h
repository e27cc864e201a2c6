#pragma once
// A PipeWire video producer of the tests' own, standing in for a compositor's screen cast: an
// output stream that drives itself, in memfd buffers, with damage and cursor metadata when
// asked. It draws what a test gives it into whichever buffer comes next, so a buffer holds
// exactly the frame it is sent with.
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include <pipewire/pipewire.h>

#include "core/platform/geometry.h"
#include "decoding/decoding.h"


namespace tidewell::testing {

struct ProducerOptions {
    int width = 320;
    int height = 240;
    std::uint32_t format = 0;  // an spa_video_format; 0: BGRx
    bool damageMeta = true;
    bool cursorMeta = true;
};

// A cursor shape as sent: premultiplied RGBA bytes, like GNOME's.
struct CursorShape {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint8_t> rgba;
};

struct ProducedCursor {
    bool shown = true;  // false: no cursor on this stream (id 0)
    int x = 0;
    int y = 0;
    std::optional<CursorShape> shape;  // sent with this frame only: a new shape
};

class TestProducer {
public:
    explicit TestProducer(ProducerOptions options = {});
    ~TestProducer();
    TestProducer(const TestProducer&) = delete;
    TestProducer& operator=(const TestProducer&) = delete;

    // The stream's node once the daemon has it; 0 when it never came.
    std::uint32_t node() const { return node_; }
    // Waits until a consumer is linked and buffers are there.
    bool waitStreaming();
    // The image (BGRA) as the buffer's whole contents, converted to the stream's format;
    // `damage` listed in the damage metadata (none: an empty list).
    void send(const Image& image, std::vector<Rect> damage = {}, std::optional<ProducedCursor> cursor = {});
    // Cursor metadata in a buffer without pixels.
    void sendCursor(ProducedCursor cursor);
    // Frames that went into buffers.
    int sent();
    // The node goes away, as when the compositor ends the cast.
    void close();

private:
    struct Frame {
        std::optional<Image> image;
        std::vector<Rect> damage;
        std::optional<ProducedCursor> cursor;
    };
    static void onProcess(void* self);
    static void onAddBuffer(void* self, pw_buffer* buffer);
    static void onRemoveBuffer(void* self, pw_buffer* buffer);
    static void onStateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void onParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void onRetry(void* self, std::uint64_t expirations);
    void fill(spa_buffer& buffer, const Frame& frame);
    void push(Frame frame);

    ProducerOptions options_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook hook_{};
    spa_source* retry_ = nullptr;  // offers a frame again that found no free buffer
    pw_stream_events events_{};
    std::uint32_t node_ = 0;
    bool streaming_ = false;
    std::deque<Frame> pending_;
    int sent_ = 0;
    std::uint64_t sequence_ = 0;
    std::optional<ProducedCursor> lastCursor_;
};

// A test picture: smooth gradients with a grid, different for each `seed`.
Image testPattern(int width, int height, int seed = 0);

}  // namespace tidewell::testing
