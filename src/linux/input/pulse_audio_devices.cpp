#include "linux/input/pulse_audio_devices.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstring>
#include <string_view>

namespace tidewell::pulse {
namespace {

constexpr auto answerWithin = std::chrono::seconds(2);

struct Query {
    std::vector<AudioDevice> devices;
    bool done = false;
};

bool isNullSink(const pa_sink_info* sink) {
    if (sink->driver && std::string_view(sink->driver).find("null-sink") != std::string_view::npos) return true;
    const char* kind = pa_proplist_gets(sink->proplist, PA_PROP_DEVICE_CLASS);
    const char* factory = pa_proplist_gets(sink->proplist, "factory.name");
    return (kind && std::strcmp(kind, "abstract") == 0) ||
           (factory && std::strcmp(factory, "support.null-audio-sink") == 0);
}

void onSink(pa_context*, const pa_sink_info* sink, int last, void* data) {
    auto* query = static_cast<Query*>(data);
    if (last || !sink) {
        query->done = true;
        return;
    }
    const char* name = sink->description && *sink->description ? sink->description : sink->name;
    query->devices.push_back({sink->index, name ? name : "", isNullSink(sink)});
}

}  // namespace

std::vector<AudioDevice> PulseAudioDevices::devices() {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tidewell Host");
    Query query;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + answerWithin;
        pa_operation* operation = nullptr;
        while (!query.done && std::chrono::steady_clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state)) break;
            if (state == PA_CONTEXT_READY && !operation)
                operation = pa_context_get_sink_info_list(context, onSink, &query);
            // Wait at most 50 ms per turn so the deadline holds.
            pa_mainloop_prepare(loop, 50'000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
        if (operation) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
        pa_context_disconnect(context);
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    if (!query.done) return {};
    return query.devices;
}

}  // namespace tidewell::pulse
