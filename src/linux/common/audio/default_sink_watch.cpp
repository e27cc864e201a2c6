#include "linux/common/audio/default_sink_watch.h"

namespace tidewell::common {

std::unique_ptr<DefaultSinkWatch> DefaultSinkWatch::open(std::function<void(const std::string&)> changed) {
    auto connection = PulseConnection::open("Tidewell Host");
    if (!connection) return nullptr;
    return std::make_unique<DefaultSinkWatch>(std::move(connection), std::move(changed));
}

DefaultSinkWatch::DefaultSinkWatch(std::shared_ptr<PulseConnection> connection,
                                   std::function<void(const std::string&)> changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {
    PulseConnection::Lock lock(*connection_);
    listener_ = connection_->listen([this](pa_subscription_event_type_t event, std::uint32_t) {
        if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) operations_.add(ask());
    });
    // The sink in use when the watch starts is the one a change is measured against.
    connection_->await(ask());
}

DefaultSinkWatch::~DefaultSinkWatch() {
    PulseConnection::Lock lock(*connection_);
    connection_->unlisten(listener_);
    operations_.cancelAll();
}

pa_operation* DefaultSinkWatch::ask() {
    if (!connection_->ready()) return nullptr;
    return pa_context_get_server_info(
        connection_->context(),
        [](pa_context*, const pa_server_info* info, void* self) {
            auto* watch = static_cast<DefaultSinkWatch*>(self);
            if (info) watch->answered(info->default_sink_name ? info->default_sink_name : "");
            watch->connection_->signal();
        },
        this);
}

// Other server changes (a new sample rate, a default source) are no reason to reopen.
void DefaultSinkWatch::answered(const std::string& name) {
    const bool changed = known_ && name != current_;
    current_ = name;
    known_ = true;
    if (changed) changed_(name);
}

}  // namespace tidewell::common
