#include "linux/common/audio/pulse_devices.h"

#include <algorithm>
#include <cstring>

namespace tidewell::common {

struct PulseDevices::State {
    PulseConnection* connection = nullptr;
    mutable std::mutex mutex;
    std::vector<AudioSink> sinks;       // guarded by mutex
    std::string defaultName;            // guarded by mutex
    std::vector<AudioSink> collecting;  // loop thread only: a sink list being read
};

namespace {

std::string property(const pa_proplist* list, const char* key) {
    const char* value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? value : "";
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

AudioSink describeSink(const pa_sink_info& info) {
    AudioSink sink;
    sink.id = deviceIdOf(info.index);
    sink.name = info.name ? info.name : "";
    sink.description = info.description ? info.description : sink.name;
    const std::string driver = info.driver ? info.driver : "";
    sink.nullSink = driver.find("module-null-sink") != std::string::npos ||
                    property(info.proplist, "factory.name") == "support.null-audio-sink";
    const bool hardware = (info.flags & PA_SINK_HARDWARE) != 0 ||
                          property(info.proplist, PA_PROP_DEVICE_CLASS) == "sound" ||
                          !property(info.proplist, PA_PROP_DEVICE_API).empty();
    const bool loopbackDriver =
        startsWith(sink.name, "BlackHole") || startsWith(sink.description, "BlackHole");
    sink.kind = hardware && !sink.nullSink && !loopbackDriver ? SinkKind::physical
                                                              : SinkKind::virtualDevice;
    return sink;
}

PulseDevices::PulseDevices(std::shared_ptr<PulseConnection> connection)
    : connection_(std::move(connection)), state_(std::make_shared<State>()) {
    state_->connection = connection_.get();
    PulseConnection::Lock lock(*connection_);
    listener_ = connection_->listen([this](pa_subscription_event_type_t event, std::uint32_t) {
        const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            auto [server, list] = read();
            operations_.add(server);
            operations_.add(list);
        }
    });
    auto [server, list] = read();
    connection_->await(server);
    connection_->await(list);
}

PulseDevices::~PulseDevices() {
    PulseConnection::Lock lock(*connection_);
    connection_->unlisten(listener_);
    operations_.cancelAll();
}

std::pair<pa_operation*, pa_operation*> PulseDevices::read() {
    if (!connection_->ready()) return {nullptr, nullptr};
    pa_operation* server = pa_context_get_server_info(
        connection_->context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* state = static_cast<State*>(data);
            if (info) {
                std::lock_guard guard(state->mutex);
                state->defaultName = info->default_sink_name ? info->default_sink_name : "";
            }
            state->connection->signal();
        },
        state_.get());
    // Replies come in request order, so the items of two readings never mix.
    pa_operation* list = pa_context_get_sink_info_list(
        connection_->context(),
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* state = static_cast<State*>(data);
            if (eol == 0 && info) {
                state->collecting.push_back(describeSink(*info));
                return;
            }
            {
                std::lock_guard guard(state->mutex);
                state->sinks = std::exchange(state->collecting, {});
            }
            state->connection->signal();
        },
        state_.get());
    return {server, list};
}

bool PulseDevices::answering() const {
    PulseConnection::Lock lock(*connection_);
    return connection_->ready();
}

std::vector<AudioSink> PulseDevices::sinks() const {
    if (!answering()) return {};
    std::lock_guard guard(state_->mutex);
    return state_->sinks;
}

std::optional<AudioSink> PulseDevices::defaultOutput() const {
    if (!answering()) return std::nullopt;
    std::lock_guard guard(state_->mutex);
    auto found = std::find_if(state_->sinks.begin(), state_->sinks.end(),
                              [&](const AudioSink& sink) { return sink.name == state_->defaultName; });
    if (found == state_->sinks.end()) return std::nullopt;
    return *found;
}

}  // namespace tidewell::common
