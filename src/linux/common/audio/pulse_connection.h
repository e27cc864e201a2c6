#pragma once
// One PulseAudio client connection on its own thread (a threaded main loop). Every use of the
// context happens with the loop's lock held; callbacks run on the loop's thread with it held.
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/platform/audio_output.h"

namespace tidewell::common {

// Sink indexes start at 0, device identifiers at 1 (0 is "none").
inline AudioDeviceId deviceIdOf(std::uint32_t sinkIndex) {
    return sinkIndex == PA_INVALID_INDEX ? 0 : sinkIndex + 1;
}
inline std::uint32_t sinkIndexOf(AudioDeviceId device) {
    return device == 0 ? PA_INVALID_INDEX : device - 1;
}

const std::error_category& pulseCategory();
std::error_code pulseError(int code);

class PulseConnection {
public:
    // Facility and type of a server event, and the index it is about. Runs on the loop thread.
    using Listener = std::function<void(pa_subscription_event_type_t event, std::uint32_t index)>;

    static std::shared_ptr<PulseConnection> open(const std::string& applicationName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Holds the loop's lock (a no-op on the loop's own thread, which already holds it).
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
        bool taken_;
    };

    pa_context* context() const { return context_; }
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop_); }
    bool ready() const;  // lock held
    // Wakes every wait(); callbacks of awaited operations call it.
    void signal() const;
    // Waits, lock held, until the operation is done or the connection fails; releases it.
    void await(pa_operation* operation) const;
    // Waits, lock held, until the stream is ready or dead. True when ready.
    bool awaitReady(pa_stream* stream) const;

    // Lock held. Listeners hear sink, source and server events until unlisten() returns.
    int listen(Listener listener);
    void unlisten(int id);

    PulseConnection(pa_threaded_mainloop* loop, pa_context* context);  // use open()

private:
    static void onEvent(pa_context*, pa_subscription_event_type_t event, std::uint32_t index,
                        void* self);

    pa_threaded_mainloop* loop_;
    pa_context* context_;
    int nextListener_ = 1;
    std::map<int, Listener> listeners_;
};

// Operations started on the loop thread that must not call back once their owner is gone.
class PendingOperations {
public:
    ~PendingOperations() { cancelAll(); }
    void add(pa_operation* operation);  // lock held; takes the reference
    void cancelAll();                    // lock held

private:
    std::vector<pa_operation*> operations_;
};

}  // namespace tidewell::common
