/*
 * Connects to a PipeWire daemon or a portal's remote, agrees a raw 32-bit format with one node and
 * turns its buffers into pictures for the outlet. Set-up runs on the caller's thread and waits
 * until the daemon has listed its objects; after that the work happens in callbacks on the loop's
 * thread. An agreed format builds the reader and the stage, waiting buffers update the reader's
 * screen copy, and the stage's answer leads to a picture at once or, through a timer, later. The
 * first failure is kept: it makes set-up throw or ends a running stream.
 */
#include "linux/common/pipewire/pipewire_stream.h"

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/picture_stage.h"
#include "linux/common/pipewire/frame_reader.h"

namespace tidewell::common {

namespace {

// These texts are also told apart by address, as start() does with lostText, so callbacks must
// pass the constants themselves and not copies.
constexpr const char* noDaemonText = "The screen can’t be read: PipeWire is not running.";
constexpr const char* noNodeText = "The screen can’t be read: the screen cast is not there any more.";
constexpr const char* silentText = "The screen can’t be read: PipeWire did not answer.";
constexpr const char* formatText = "The screen can’t be read: the screen cast sends pixels in a format the host can’t read.";
constexpr const char* endedText = "The screen cast ended.";
constexpr const char* lostText = "The connection to PipeWire was lost.";

constexpr int answerSeconds = 5;
// Bounds the sizes offered and the sizes accepted. At 16384 a side, a frame is 16384 * 16384 * 4 =
// 1,073,741,824 bytes, which still fits an int.
constexpr int largestSide = 16384;
constexpr int damageRegions = 16;

// Both headers plus four bytes a pixel, as the bitmap travels inside the metadata block: a side of
// 64 needs 16384 bytes beyond the headers.
constexpr std::int32_t cursorMetaSize(std::int32_t side) {
    return static_cast<std::int32_t>(sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap)) + side * side * 4;
}

// PipeWire's method macros cast their object C-style, on our side of the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
void listen(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
    pw_core_add_listener(core, hook, events, data);
}
void listen(pw_registry* registry, spa_hook* hook, const pw_registry_events* events, void* data) {
    pw_registry_add_listener(registry, hook, events, data);
}
// Returns the sequence number that the matching done event carries back, which is how onCoreDone
// knows its answer.
int sync(pw_core* core) { return pw_core_sync(core, PW_ID_CORE, 0); }
#pragma GCC diagnostic pop

// The flag is shared by the whole process, so streams opened at the same time on different threads
// still initialise the library once.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// `anyRate`: any maximum rate, else at most the stream's own.
const spa_pod* formatParam(spa_pod_builder& b, const StreamSettings& settings, bool anyRate) {
    // The floor on the interval caps the rate at 1000, the top of the range offered below, and the
    // outer max keeps slow streams at 1: an interval of 1/60 s gives 60, one of 5 s rounds to 0
    // and becomes 1.
    const int fps = std::max(1, static_cast<int>(std::lround(1.0 / std::max(settings.frameInterval, 1e-3))));
    spa_rectangle size{static_cast<std::uint32_t>(std::max(1, settings.width)),
                       static_cast<std::uint32_t>(std::max(1, settings.height))};
    spa_rectangle smallest{1, 1}, largest{largestSide, largestSide};
    spa_fraction variable{0, 1}, fastest{1000, 1}, wanted{static_cast<std::uint32_t>(fps), 1}, slowest{1, 1};
    // A choice lists its default first. That is why the enum counts 9 for eight layouts, with BGRx
    // both default and alternative, and why each range reads default, smallest, largest. The frame
    // rate defaults to 0/1, a variable rate, so the limit on speed is carried by maxFramerate.
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
        SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(9, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_xRGB,
                               SPA_VIDEO_FORMAT_ARGB, SPA_VIDEO_FORMAT_xBGR, SPA_VIDEO_FORMAT_ABGR),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&variable, &variable, &fastest),
        SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&wanted, &slowest, anyRate ? &fastest : &wanted)));
}

// Equal sizes ask for exactly that size. Otherwise the largest is the default and the producer may
// settle lower, so damage can end up with room for anything from one to sixteen regions.
const spa_pod* metaParam(spa_pod_builder& b, spa_meta_type type, std::int32_t size, std::int32_t smallest) {
    if (size == smallest)
        return static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(type),
            SPA_PARAM_META_size, SPA_POD_Int(size)));
    return static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(type),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(size, smallest, size)));
}

}  // namespace

// Everything on the PipeWire side. Its callbacks run on the thread loop's thread with the
// loop's lock held; the constructor's thread and teardown take the same lock.
class PipeWireStream::Engine {
public:
    // The outlet is held by reference and must outlive the engine.
    Engine(const StreamSettings& settings, StreamOutlet& outlet) : settings_(settings), outlet_(outlet) {}
    // Also cleans up after a start() that threw halfway, which is why shutDown() copes with each
    // object being absent.
    ~Engine() { shutDown(); }

    void start(const PipeWireTarget& target);
    // No callback runs once it returns. Idempotent; not on the loop's thread.
    void shutDown();

private:
    // PipeWire calls plain C functions, so the engine travels as the data pointer given with each
    // listener and is cast back on entry.
    static void onCoreDone(void* self, std::uint32_t id, int seq);
    static void onCoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
    static void onGlobal(void* self, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t version, const spa_dict* props);
    static void onGlobalRemove(void* self, std::uint32_t id);
    static void onStateChanged(void* self, pw_stream_state old, pw_stream_state state, const char* error);
    static void onParamChanged(void* self, std::uint32_t id, const spa_pod* param);
    static void onProcess(void* self);
    static void onRetry(void* self, std::uint64_t expirations);

    void fail(const char* text);
    void negotiated(const spa_pod* param);
    void process();
    void composeWhenDue();
    void composeNow();
    void retryAfter(double seconds);

    StreamSettings settings_;
    StreamOutlet& outlet_;
    std::uint32_t node_ = 0;

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_registry* registry_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_source* retry_ = nullptr;
    // PipeWire links these hooks into its own lists and keeps pointers to the event tables below,
    // so they are members and not locals of start().
    spa_hook coreHook_{};
    spa_hook registryHook_{};
    spa_hook streamHook_{};
    pw_core_events coreEvents_{};
    pw_registry_events registryEvents_{};
    pw_stream_events streamEvents_{};
    // Guards loop_ itself during teardown. The loop's own lock cannot, since it is destroyed along
    // with the loop.
    std::mutex shutDownMutex_;
    // True while the loop's thread runs; only then is there a thread to lock out and to stop.
    bool running_ = false;

    // Set-up: answered once the daemon has told us every object it has.
    int syncSeq_ = -1;
    bool synced_ = false;
    bool nodeSeen_ = false;
    // Once set it is not cleared or replaced, and no more buffers are read or pictures made.
    const char* failure_ = nullptr;  // ended, with this text

    std::optional<FrameReader> reader_;
    std::optional<PictureStage> stage_;
    // Outlives a single buffer: one without cursor metadata leaves the last known position in
    // force.
    std::optional<Point> pointer_;
    struct CursorSize {
        int width = 0, height = 0, hotX = 0, hotY = 0;
    } cursor_;  // the shape the stage has
    SavedArea underCursor_;
    // Keeps a still empty screen copy from being sent when cursor metadata arrives ahead of the
    // first pixels.
    bool framed_ = false;  // a buffer with pixels arrived since negotiation
    // The far past as a start makes the first picture due at once.
    double lastPicture_ = -1e9;  // steady seconds of the last picture handed on
};

void PipeWireStream::Engine::start(const PipeWireTarget& target) {
    initialiseOnce();
    node_ = target.node;
    coreEvents_.version = PW_VERSION_CORE_EVENTS;
    coreEvents_.done = onCoreDone;
    coreEvents_.error = onCoreError;
    registryEvents_.version = PW_VERSION_REGISTRY_EVENTS;
    registryEvents_.global = onGlobal;
    registryEvents_.global_remove = onGlobalRemove;
    streamEvents_.version = PW_VERSION_STREAM_EVENTS;
    streamEvents_.state_changed = onStateChanged;
    streamEvents_.param_changed = onParamChanged;
    streamEvents_.process = onProcess;

    loop_ = pw_thread_loop_new("tidewell-screen", nullptr);
    if (!loop_) throw ScreenError(noDaemonText);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    // Nothing is connected yet, so no callback can run before the lock is taken below.
    if (!context_ || pw_thread_loop_start(loop_) != 0) throw ScreenError(noDaemonText);
    running_ = true;

    pw_thread_loop_lock(loop_);
    // Releases the lock on a throw as well. It must be free before the engine's destructor runs
    // shutDown(), which waits for the loop's thread.
    struct Unlock {
        pw_thread_loop* loop;
        ~Unlock() { pw_thread_loop_unlock(loop); }
    } unlock{loop_};
    if (target.remoteFd >= 0) {
        // The 3 is the lowest descriptor the duplicate may get, which keeps it off standard input,
        // output and error; CLOEXEC keeps it out of programs the host starts.
        const int fd = fcntl(target.remoteFd, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) throw ScreenError(noDaemonText);
        core_ = pw_context_connect_fd(context_, fd, nullptr, 0);  // owns fd from here, even on failure
    } else {
        core_ = pw_context_connect(context_, nullptr, 0);
    }
    if (!core_) throw ScreenError(noDaemonText);
    listen(core_, &coreHook_, &coreEvents_, this);
    registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (!registry_) throw ScreenError(noDaemonText);
    listen(registry_, &registryHook_, &registryEvents_, this);

    // Created unarmed; retryAfter() sets it. It exists before the stream connects, so every path
    // that composes can rely on it.
    retry_ = pw_loop_add_timer(pw_thread_loop_get_loop(loop_), onRetry, this);
    stream_ = pw_stream_new(core_, "tidewell-screen",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream_ || !retry_) throw ScreenError(noDaemonText);
    pw_stream_add_listener(stream_, &streamHook_, &streamEvents_, this);
    // Both format offers are built in this buffer and params points into it, so it has to stay in
    // scope until the connect call has returned.
    std::uint8_t buffer[2048];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    // Frames faster than the capture run sends them would only be read and dropped, so the
    // stream's own rate comes first; a recording another consumer has already fixed at another
    // rate is taken too (the stream keeps to its own interval, see composeWhenDue).
    const spa_pod* params[] = {formatParam(b, settings_, false), formatParam(b, settings_, true)};
    // MAP_BUFFERS has the memory mapped for reading by the processor. DONT_RECONNECT keeps the
    // stream from moving to some other source when its node goes away.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_DONT_RECONNECT);
    if (pw_stream_connect(stream_, PW_DIRECTION_INPUT, node_, flags, params, 2) < 0) throw ScreenError(noNodeText);

    // The daemon answers in order and the registry was asked for earlier, so by the time this sync
    // is done every existing object has been through onGlobal.
    syncSeq_ = sync(core_);
    while (!synced_ && !failure_) {
        // The wait lets go of the lock, without which the callbacks that set either flag could not
        // run. The flags are checked again after each wake-up.
        if (pw_thread_loop_timed_wait(loop_, answerSeconds) != 0) throw ScreenError(silentText);
    }
    // A connection lost during set-up is reported as PipeWire not running, since there was no
    // stream yet to lose.
    if (failure_) throw ScreenError(failure_ == lostText ? noDaemonText : failure_);
    if (!nodeSeen_) throw ScreenError(noNodeText);
}

// Frees in reverse order of creation: the stream, timer and registry go before the connection they
// hang on, and the context after it. A second call finds loop_ null and returns.
void PipeWireStream::Engine::shutDown() {
    std::lock_guard guard(shutDownMutex_);
    if (!loop_) return;
    // Holding the lock means no callback is halfway through using the stream, the timer or the
    // hooks while they go.
    if (running_) pw_thread_loop_lock(loop_);
    if (stream_) pw_stream_destroy(stream_);  // disconnects and removes its listener
    stream_ = nullptr;
    if (retry_) pw_loop_destroy_source(pw_thread_loop_get_loop(loop_), retry_);
    retry_ = nullptr;
    if (registry_) {
        spa_hook_remove(&registryHook_);
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
    }
    registry_ = nullptr;
    if (core_) {
        spa_hook_remove(&coreHook_);
        pw_core_disconnect(core_);
    }
    core_ = nullptr;
    // The lock is given up first because stopping joins the thread, and a callback waiting for the
    // lock would never let it finish.
    if (running_) {
        pw_thread_loop_unlock(loop_);
        pw_thread_loop_stop(loop_);
        running_ = false;
    }
    if (context_) pw_context_destroy(context_);
    context_ = nullptr;
    pw_thread_loop_destroy(loop_);
    loop_ = nullptr;
}

// Before the sync is answered the failure reaches the caller as start()'s exception; afterwards it
// goes to the outlet. Later failures are dropped, so the first cause is the one reported.
void PipeWireStream::Engine::fail(const char* text) {
    if (failure_) return;
    failure_ = text;
    pw_thread_loop_signal(loop_, false);  // set-up may be waiting
    if (synced_) outlet_.stopped(text);
}

void PipeWireStream::Engine::onCoreDone(void* self, std::uint32_t id, int seq) {
    auto* e = static_cast<Engine*>(self);
    // Other done events and repeats are passed over: only the answer to the set-up's own sync ends
    // the wait.
    if (id != PW_ID_CORE || seq != e->syncSeq_ || e->synced_) return;
    e->synced_ = true;
    pw_thread_loop_signal(e->loop_, false);
    // It went between the set-up's question and the answer.
    if (e->failure_) e->outlet_.stopped(e->failure_);
}

void PipeWireStream::Engine::onCoreError(void* self, std::uint32_t id, int, int res, const char*) {
    auto* e = static_cast<Engine*>(self);
    // EPIPE on the core object means the connection itself broke. Errors on other objects do not
    // end the stream here.
    if (id == PW_ID_CORE && res == -EPIPE) e->fail(lostText);
}

void PipeWireStream::Engine::onGlobal(void* self, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                                      const spa_dict*) {
    auto* e = static_cast<Engine*>(self);
    // All kinds of object share one range of ids, so the type is compared too: a client or port
    // with this number is not the node.
    if (id == e->node_ && type && std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) e->nodeSeen_ = true;
}

void PipeWireStream::Engine::onGlobalRemove(void* self, std::uint32_t id) {
    auto* e = static_cast<Engine*>(self);
    if (id == e->node_ && e->nodeSeen_) e->fail(e->synced_ ? endedText : noNodeText);
}

void PipeWireStream::Engine::onStateChanged(void* self, pw_stream_state, pw_stream_state state, const char*) {
    auto* e = static_cast<Engine*>(self);
    if (state == PW_STREAM_STATE_ERROR) e->fail(e->synced_ ? endedText : noNodeText);
}

void PipeWireStream::Engine::onParamChanged(void* self, std::uint32_t id, const spa_pod* param) {
    // A null param means the format was withdrawn. The reader and stage then stay as they are
    // until another format arrives.
    if (id == SPA_PARAM_Format && param) static_cast<Engine*>(self)->negotiated(param);
}

void PipeWireStream::Engine::onProcess(void* self) { static_cast<Engine*>(self)->process(); }

// Brings no change of its own. It repeats the last pointer position and lets the stage say whether
// a picture is still wanted, then goes through the pacing check again.
void PipeWireStream::Engine::onRetry(void* self, std::uint64_t) {
    auto* e = static_cast<Engine*>(self);
    if (e->stage_ && e->framed_ && !e->failure_ && e->stage_->note(SourceChanges{false, std::nullopt, e->pointer_}))
        e->composeWhenDue();
}

// Can run more than once in a stream's life. Each new format replaces the reader and stage, and
// framed_ starts over because the new screen copy holds no pixels yet.
void PipeWireStream::Engine::negotiated(const spa_pod* param) {
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    spa_video_info_raw info{};
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
        return fail(formatText);
    const std::optional<PixelOrder> order = pixelOrderOf(info.format);
    // Checked while the sizes are still unsigned, before the casts to int and before anything is
    // allocated from them.
    if (!order || info.size.width == 0 || info.size.height == 0 || info.size.width > largestSide ||
        info.size.height > largestSide) {
        pw_stream_set_error(stream_, -EINVAL, "unsupported video format");
        return fail(formatText);
    }
    const int width = static_cast<int>(info.size.width), height = static_cast<int>(info.size.height);
    reader_.emplace(VideoFormat{width, height, *order});
    stage_.emplace(StageSettings{width, height, settings_.width, settings_.height, settings_.layout, settings_.cursor,
                                 settings_.queueDepth});
    framed_ = false;

    // Only memory the processor can read is accepted, shared by descriptor or by pointer. Eight
    // buffers are preferred, with 2 to 32 allowed, and the cursor block has room for a bitmap of
    // up to 64 by 64.
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[] = {
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
            SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(8, 2, 32),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)))),
        metaParam(b, SPA_META_Header, sizeof(spa_meta_header), sizeof(spa_meta_header)),
        metaParam(b, SPA_META_VideoDamage, sizeof(spa_meta_region) * damageRegions, sizeof(spa_meta_region)),
        metaParam(b, SPA_META_Cursor, cursorMetaSize(64), cursorMetaSize(1)),
    };
    pw_stream_update_params(stream_, params, 4);
}

// Every buffer waiting is read in turn (each one's damage counts), then at most one picture.
void PipeWireStream::Engine::process() {
    // Buffers may not be read before a format has set up the reader and stage, nor after a
    // failure.
    if (!reader_ || !stage_ || failure_) return;
    SourceChanges changes;
    while (pw_buffer* b = pw_stream_dequeue_buffer(stream_)) {
        BufferContents contents = reader_->read(*b->buffer);
        // Handed back only after reading, as the producer may then fill it again. What contents
        // carries on does not point into the buffer.
        pw_stream_queue_buffer(stream_, b);
        // Damage adds up over the waiting buffers while the newest cursor shape wins: damage in
        // the first and a shape in the second make one change with both.
        changes.damaged = changes.damaged || contents.damaged;
        framed_ = framed_ || contents.damaged;
        if (contents.cursorSeen) pointer_ = contents.pointer;
        if (contents.cursor) {
            cursor_ = CursorSize{contents.cursor->width, contents.cursor->height, contents.cursor->hotX, contents.cursor->hotY};
            changes.cursor = std::move(contents.cursor);
        }
    }
    changes.pointer = pointer_;
    // The stage is told first, whatever framed_ says; the other way round, changes seen before the
    // first pixels would never reach it.
    if (stage_->note(std::move(changes)) && framed_) composeWhenDue();
}

// The recording may run faster than this stream asked: pictures keep to the stream's own
// interval, and what changes in between is shown by the next one (a timer, should the
// recording then fall still). A little early is on time, as frames come with jitter.
void PipeWireStream::Engine::composeWhenDue() {
    // At an interval of 1/60 s the next picture is due 15 ms after the last: a change after 10 ms
    // waits another 5, one after 16 is composed at once.
    const double early = lastPicture_ + settings_.frameInterval * 0.9 - sampleTimeNow();
    if (early > 0) return retryAfter(early);
    composeNow();
}

void PipeWireStream::Engine::composeNow() {
    std::shared_ptr<Picture> picture = stage_->freePicture();
    if (!picture) return retryAfter(settings_.frameInterval);  // every picture is still held downstream
    // The stage draws the cursor into the screen copy; what it covers is put back afterwards.
    const BgraView view = reader_->view();
    // Must cover the very rectangle the cursor is drawn in, or traces of it stay in the screen
    // copy. A pointer at (100.7, 50.2) with hot spot (4, 3) saves from (96, 47); floor also rounds
    // -0.5 to -1, where a plain cast gives 0.
    if (settings_.cursor && pointer_)
        underCursor_.save(view, Rect{static_cast<std::int64_t>(std::floor(pointer_->x)) - cursor_.hotX,
                                     static_cast<std::int64_t>(std::floor(pointer_->y)) - cursor_.hotY,
                                     cursor_.width, cursor_.height});
    const bool composed = stage_->compose(view, {}, *picture);
    // Runs even when composing failed, before any later buffer can update the copy. With no
    // pointer there is nothing saved to put back.
    underCursor_.restore(view);
    if (!composed) return;
    // The same time stamps the sample and starts the next interval. A failed compose leaves it
    // alone, so the next attempt is not held back.
    lastPicture_ = sampleTimeNow();
    outlet_.screen(ScreenSample{SampleStatus::complete, std::move(picture), lastPicture_});
}

// Setting the timer again replaces a pending wait. At least 1 ms is kept because a zero time would
// disarm it, and at most 0.5 s fits the nanosecond field alone. A longer wait is done in steps:
// 0.9 s fires after 0.5, and composeWhenDue() then asks for the remaining 0.4.
void PipeWireStream::Engine::retryAfter(double seconds) {
    const auto ns = static_cast<long>(std::clamp(seconds, 1e-3, 0.5) * 1e9);
    timespec value{0, ns};
    timespec once{0, 0};
    pw_loop_update_timer(pw_thread_loop_get_loop(loop_), retry_, &value, &once, false);
}

// The outlet is built before the engine that refers to it and destroyed after it. The idle timer
// starts only once start() has succeeded, so a stream that throws sends no idle samples.
PipeWireStream::PipeWireStream(const PipeWireTarget& target, const StreamSettings& settings, TaskQueue& queue,
                               StreamHandlers handlers)
    : outlet_(queue, std::move(handlers)), engine_(std::make_unique<Engine>(settings, outlet_)) {
    engine_->start(target);
    idle_ = queue.every(settings.frameInterval, [this] { outlet_.idle(sampleTimeNow()); });
}

PipeWireStream::~PipeWireStream() { stop(); }

// Callbacks can still reach the outlet until shutDown() returns, so it is closed ahead of that.
// Not to be called on the loop's thread, which shutDown() waits for.
void PipeWireStream::stop() {
    outlet_.close();
    if (idle_) idle_->cancel();
    engine_->shutDown();
}

}  // namespace tidewell::common
