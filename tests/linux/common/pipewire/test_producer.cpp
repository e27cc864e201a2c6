/*
 * Frames travel through one queue: send and sendCursor append to it, and onProcess moves them into
 * stream buffers, where fill writes pixels and metadata. The stream's memory is settled first: the
 * constructor offers a single format, onParamChanged answers the agreed format with buffer and
 * metadata requirements, and onAddBuffer backs the buffers with memfd memory that onRemoveBuffer
 * releases. Callbacks run on the thread loop's own thread, while the other methods run on the
 * test's thread and take the loop's lock, which guards the queue, the counters and the stream
 * pointer.
 */
#include "linux/common/pipewire/test_producer.h"

#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tidewell::testing {

namespace {

// Slots asked for in the damage metadata; fill drops rectangles beyond what the buffer really got.
constexpr int damageRegions = 16;
constexpr int cursorSide = 64;
// Room for a 64 by 64 cursor: 16384 bytes of RGBA pixels behind the two structs that describe
// them.
constexpr std::uint32_t cursorMetaSize =
    sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + cursorSide * cursorSide * 4;

// Byte positions of blue, green, red and (-1: none) alpha in one pixel of the format.
struct Layout {
    int b, g, r, a;
};
// SPA names list the bytes in memory order, so xRGB has padding in byte 0, red in 1, green in 2
// and blue in 3. A format without a case of its own gets the BGRx positions.
Layout layoutOf(std::uint32_t format) {
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRA: return {0, 1, 2, 3};
    case SPA_VIDEO_FORMAT_RGBx: return {2, 1, 0, -1};
    case SPA_VIDEO_FORMAT_RGBA: return {2, 1, 0, 3};
    case SPA_VIDEO_FORMAT_xRGB: return {3, 2, 1, -1};
    case SPA_VIDEO_FORMAT_ARGB: return {3, 2, 1, 0};
    case SPA_VIDEO_FORMAT_xBGR: return {1, 2, 3, -1};
    case SPA_VIDEO_FORMAT_ABGR: return {1, 2, 3, 0};
    default: return {0, 1, 2, -1};
    }
}

// Holds the loop's lock for a scope, so that an early return, as in the constructor, releases it
// too. While it is held, no callback runs on the loop's thread.
struct Locked {
    pw_thread_loop* loop;
    explicit Locked(pw_thread_loop* l) : loop(l) { pw_thread_loop_lock(loop); }
    ~Locked() { pw_thread_loop_unlock(loop); }
};

}  // namespace

Image testPattern(int width, int height, int seed) {
    Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * 4 * std::size_t(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.bgra[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            // White lines every 32 pixels, moved by the seed: with seed 1 the first vertical one
            // is at x = 31.
            const bool grid = (x + seed) % 32 == 0 || (y + seed) % 32 == 0;
            // The ramp runs from 0 to 255 across the width, then the seed shifts it and it wraps:
            // at width 320 and seed 1, x = 319 gives 255 + 40 = 295, so 39. The max keeps a
            // picture one pixel wide from dividing by zero.
            p[0] = grid ? 255 : std::uint8_t((x * 255 / std::max(1, width - 1) + seed * 40) % 256);
            p[1] = grid ? 255 : std::uint8_t((y * 255 / std::max(1, height - 1) + seed * 70) % 256);
            p[2] = grid ? 255 : std::uint8_t(((x + y) * 2 + seed * 90) % 256);
            p[3] = 255;
        }
    }
    return image;
}

TestProducer::TestProducer(ProducerOptions options) : options_(options) {
    // Settled once here, because onParamChanged, fill and layoutOf work from options_ and fill
    // compares against BGRx by name.
    if (options_.format == 0) options_.format = SPA_VIDEO_FORMAT_BGRx;
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("test-producer", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    pw_thread_loop_start(loop_);
    // The loop's thread is already running, so the lock is held from here on: no callback can meet
    // a half-built object.
    Locked locked(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    // Without a daemon, stream_ and retry_ stay null and node() stays 0. Later calls still work on
    // the object: push just queues, and close finds nothing to destroy.
    if (!core_) return;
    events_.version = PW_VERSION_STREAM_EVENTS;
    events_.process = onProcess;
    events_.state_changed = onStateChanged;
    events_.param_changed = onParamChanged;
    events_.add_buffer = onAddBuffer;
    events_.remove_buffer = onRemoveBuffer;
    stream_ = pw_stream_new(core_, "tidewell-test-producer",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    pw_stream_add_listener(stream_, &hook_, &events_, this);
    // A frame queued before the consumer's buffers are there would wait for a cycle that a
    // producer sending only on change never starts: offer it again shortly, as a compositor's
    // next repaint would.
    retry_ = pw_loop_add_timer(pw_thread_loop_get_loop(loop_), onRetry, this);
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_rectangle size{std::uint32_t(options_.width), std::uint32_t(options_.height)};
    // A frame rate of 0/1 announces a variable rate; the maximum is negotiable from 1 to 60 frames
    // a second, 60 preferred.
    spa_fraction variable{0, 1}, fastest{60, 1}, slowest{1, 1};
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(options_.format),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable),
        SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&fastest, &slowest, &fastest)))};
    // DRIVER lets this stream start the graph's cycles itself, and ALLOC_BUFFERS makes it supply
    // the memory, in onAddBuffer. Real-time processing is not asked for, so onProcess runs on the
    // loop's thread, under the same lock as push.
    pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_ALLOC_BUFFERS |
                                                   PW_STREAM_FLAG_MAP_BUFFERS),
                      params, 1);
    // Waits for the daemon to assign an id, at most 50 times one second. The wait gives up the
    // lock meanwhile, so the loop's thread can handle the replies, and onStateChanged's signal
    // ends it early. An id still invalid is turned back into 0, which keeps the loop going and is
    // what node() reports on failure.
    for (int i = 0; i < 50 && node_ == 0; ++i) {
        pw_thread_loop_timed_wait(loop_, 1);
        node_ = pw_stream_get_node_id(stream_);
        if (node_ == SPA_ID_INVALID) node_ = 0;
    }
}

// Takes things down in reverse: timer and stream, connection, thread, context, loop. The inner
// scope matters: pw_thread_loop_stop joins the thread and must be called without the lock, or the
// thread could never finish.
TestProducer::~TestProducer() {
    close();
    {
        Locked locked(loop_);
        if (core_) pw_core_disconnect(core_);
    }
    pw_thread_loop_stop(loop_);
    pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

// May be called more than once, and the destructor calls it again: the pointers become null with
// what they pointed to. Frames pushed afterwards stay in the queue.
void TestProducer::close() {
    Locked locked(loop_);
    if (retry_) pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), retry_);
    retry_ = nullptr;
    if (stream_) pw_stream_destroy(stream_);
    stream_ = nullptr;
}

bool TestProducer::waitStreaming() {
    Locked locked(loop_);
    // A signal may announce some other state, so the flag is checked after every wake-up. It gives
    // up after 20 waits of at most a second.
    for (int i = 0; i < 20 && !streaming_; ++i) pw_thread_loop_timed_wait(loop_, 1);
    return streaming_;
}

int TestProducer::sent() {
    Locked locked(loop_);
    return sent_;
}

// The frame keeps its own copy of the image, as it may wait in the queue after this returns. The
// image must be at least as large as the stream, since fill reads options_.width by
// options_.height pixels from it.
void TestProducer::send(const Image& image, std::vector<Rect> damage, std::optional<ProducedCursor> cursor) {
    push(Frame{image, std::move(damage), std::move(cursor)});
}

void TestProducer::sendCursor(ProducedCursor cursor) { push(Frame{std::nullopt, {}, std::move(cursor)}); }

// Runs onProcess on the caller's thread, which is sound only because the lock is held. Frames that
// find no buffer stay queued, in order.
void TestProducer::push(Frame frame) {
    Locked locked(loop_);
    pending_.push_back(std::move(frame));
    // Like mutter: a buffer queued outside the process callback starts the graph's cycle.
    if (stream_) onProcess(this);
}

void TestProducer::onStateChanged(void* self, pw_stream_state, pw_stream_state state, const char*) {
    auto* p = static_cast<TestProducer*>(self);
    p->streaming_ = state == PW_STREAM_STATE_STREAMING;
    // Wakes the waits in the constructor and in waitStreaming; false means not to wait for them to
    // acknowledge it.
    pw_thread_loop_signal(p->loop_, false);
}

void TestProducer::onParamChanged(void* self, std::uint32_t id, const spa_pod* param) {
    auto* p = static_cast<TestProducer*>(self);
    // A null param means the format was cleared, which leaves nothing to size buffers for.
    if (id != SPA_PARAM_Format || !param) return;
    const int stride = p->options_.width * 4;
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    std::vector<const spa_pod*> params;
    // One block per buffer, four buffers preferred and 2 to 16 accepted. A 320 by 240 stream has a
    // stride of 1280 and a size of 307200 bytes. Memfd is the only memory type offered.
    params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 16),
        SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(stride * p->options_.height),
        SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride), SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd))));
    params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))));
    // Without this the buffers carry no damage metadata, and fill skips that part when it finds
    // none; the cursor works the same way.
    if (p->options_.damageMeta)
        params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoDamage),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region) * damageRegions))));
    if (p->options_.cursorMeta)
        params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size, SPA_POD_Int(cursorMetaSize))));
    pw_stream_update_params(p->stream_, params.data(), std::uint32_t(params.size()));
}

// Like a compositor: every buffer in memfd memory of our own.
void TestProducer::onAddBuffer(void* self, pw_buffer* buffer) {
    auto* p = static_cast<TestProducer*>(self);
    spa_data& data = buffer->buffer->datas[0];
    // On entry the type is a mask of the types both sides accept; on success it is replaced below
    // by the single type chosen. Each early return leaves the buffer without pixels, which
    // onProcess tests for.
    if (!(data.type & (1u << SPA_DATA_MemFd))) return;
    const std::uint32_t size = std::uint32_t(p->options_.width * 4 * p->options_.height);
    const int fd = memfd_create("tidewell-test-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return;
    // Shared, so that what fill writes is seen by a consumer mapping the same descriptor.
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        ::close(fd);
        return;
    }
    data.type = SPA_DATA_MemFd;
    data.flags = SPA_DATA_FLAG_READWRITE;
    data.fd = fd;
    data.mapoffset = 0;
    // Also the length onRemoveBuffer unmaps.
    data.maxsize = size;
    data.data = pixels;
}

void TestProducer::onRemoveBuffer(void*, pw_buffer* buffer) {
    spa_data& data = buffer->buffer->datas[0];
    // Only a buffer that onAddBuffer completed has the plain type and a mapping; the others have
    // nothing to release.
    if (data.type != SPA_DATA_MemFd || !data.data) return;
    munmap(data.data, data.maxsize);
    ::close(int(data.fd));
    data.data = nullptr;
}

void TestProducer::onRetry(void* self, std::uint64_t) {
    auto* p = static_cast<TestProducer*>(self);
    if (p->stream_) onProcess(p);
}

// Entered from the stream's process event, from push and from the retry timer, each time under the
// loop's lock. It sends as many queued frames as there are buffers, not one per call.
void TestProducer::onProcess(void* self) {
    auto* p = static_cast<TestProducer*>(self);
    const auto retryLater = [p] {
        // Fires once, 20 ms from now: there is no interval and the time is relative.
        timespec soon{0, 20'000'000};
        if (p->retry_) pw_loop_update_timer(pw_thread_loop_get_loop(p->loop_), p->retry_, &soon, nullptr, false);
    };
    while (!p->pending_.empty()) {
        pw_buffer* b = pw_stream_dequeue_buffer(p->stream_);
        // The frame is still at the front of the queue, so the next attempt sends the same one and
        // the order holds.
        if (!b) return retryLater();
        if (!b->buffer->datas[0].data) {  // not ours to fill
            pw_stream_queue_buffer(p->stream_, b);
            return retryLater();
        }
        // fill reads the frame in place, so it is popped only afterwards.
        p->fill(*b->buffer, p->pending_.front());
        p->pending_.pop_front();
        pw_stream_queue_buffer(p->stream_, b);
        ++p->sent_;
    }
}

void TestProducer::fill(spa_buffer& buffer, const Frame& frame) {
    if (auto* header = static_cast<spa_meta_header*>(spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
        header->flags = 0;
        // Counts filled buffers that carry a header, cursor-only ones included. A pts of -1 says
        // there is no timestamp.
        header->seq = sequence_++;
        header->pts = -1;
        header->dts_offset = 0;
    }
    spa_data& data = buffer.datas[0];
    const int stride = options_.width * 4;
    if (frame.image) {
        const Layout l = layoutOf(options_.format);
        auto* to = static_cast<std::uint8_t*>(data.data);
        // The format test in the loop conditions lets exactly one of the two loops run. BGRx
        // matches the image's own byte order, so whole rows are copied; the source row comes from
        // the image's width, so a wider image is cropped.
        for (int y = 0; options_.format == SPA_VIDEO_FORMAT_BGRx && y < options_.height; ++y)
            std::memcpy(to + y * stride, &frame.image->bgra[std::size_t(y) * std::size_t(frame.image->width) * 4], std::size_t(stride));
        for (int y = 0; options_.format != SPA_VIDEO_FORMAT_BGRx && y < options_.height; ++y) {
            for (int x = 0; x < options_.width; ++x) {
                const std::uint8_t* from = &frame.image->bgra[(std::size_t(y) * std::size_t(frame.image->width) + std::size_t(x)) * 4];
                std::uint8_t* d = to + y * stride + x * 4;
                // Every byte is written: what an "x" byte holds must not matter.
                std::memset(d, 0x5A, 4);
                // For RGBx the positions are 2, 1 and 0, so the source's blue, green, red become
                // red, green, blue, and the last byte keeps 0x5A.
                d[l.b] = from[0];
                d[l.g] = from[1];
                d[l.r] = from[2];
                if (l.a >= 0) d[l.a] = 255;
            }
        }
        data.chunk->offset = 0;
        data.chunk->size = std::uint32_t(stride * options_.height);
        data.chunk->stride = stride;
        data.chunk->flags = SPA_CHUNK_FLAG_NONE;
    } else {
        // An empty chunk marks a buffer without a picture; its memory may still hold an earlier
        // frame.
        data.chunk->size = 0;
    }
    if (spa_meta* damage = spa_buffer_find_meta(&buffer, SPA_META_VideoDamage)) {
        auto* regions = static_cast<spa_meta_region*>(damage->data);
        const std::size_t capacity = damage->size / sizeof(spa_meta_region);
        // Zeroing ends the list: with two rectangles the third region has no size, which readers
        // take as the end. It also clears regions left from the buffer's last use.
        std::memset(damage->data, 0, damage->size);
        for (std::size_t i = 0; i < frame.damage.size() && i < capacity; ++i) {
            const Rect& r = frame.damage[i];
            regions[i].region = spa_region{spa_point{std::int32_t(r.x), std::int32_t(r.y)},
                                           spa_rectangle{std::uint32_t(r.width), std::uint32_t(r.height)}};
        }
    }
    if (spa_meta* meta = spa_buffer_find_meta(&buffer, SPA_META_Cursor)) {
        auto* cursor = static_cast<spa_meta_cursor*>(meta->data);
        // Leaves id 0, no cursor, and a bitmap offset of 0, no new shape, unless set below.
        std::memset(meta->data, 0, sizeof(spa_meta_cursor));
        // Like a compositor: where the cursor is, in every buffer; its shape only when it changed.
        if (frame.cursor) lastCursor_ = frame.cursor;
        if (lastCursor_ && lastCursor_->shown) {
            cursor->id = 1;
            cursor->position = spa_point{lastCursor_->x, lastCursor_->y};
            // Taken from this frame and not from lastCursor_, which still holds the shape it came
            // with and would send it again in every buffer.
            if (const auto& shape = frame.cursor ? frame.cursor->shape : std::nullopt) {
                cursor->hotspot = spa_point{shape->hotX, shape->hotY};
                cursor->bitmap_offset = sizeof(spa_meta_cursor);
                auto* bitmap = reinterpret_cast<spa_meta_bitmap*>(static_cast<std::uint8_t*>(meta->data) + cursor->bitmap_offset);
                bitmap->format = SPA_VIDEO_FORMAT_RGBA;
                bitmap->size = spa_rectangle{std::uint32_t(shape->width), std::uint32_t(shape->height)};
                bitmap->stride = shape->width * 4;
                // The two offsets have different origins: bitmap_offset counts from the start of
                // the metadata, this one from the start of the bitmap struct.
                bitmap->offset = sizeof(spa_meta_bitmap);
                std::memcpy(reinterpret_cast<std::uint8_t*>(bitmap) + bitmap->offset, shape->rgba.data(), shape->rgba.size());
            }
        }
    }
}

}  // namespace tidewell::testing
