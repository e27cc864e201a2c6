#include "linux/common/audio/pulse_connection.h"

#include <algorithm>

namespace tidewell::common {
namespace {

class PulseCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "pulseaudio"; }
    std::string message(int code) const override { return pa_strerror(code); }
};

void signalOnStateChange(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

const std::error_category& pulseCategory() {
    static const PulseCategory category;
    return category;
}

std::error_code pulseError(int code) { return {code == 0 ? PA_ERR_UNKNOWN : code, pulseCategory()}; }

std::shared_ptr<PulseConnection> PulseConnection::open(const std::string& applicationName) {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop) return nullptr;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName.c_str());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.tidewell.host");
    pa_context* context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop),
                                                       applicationName.c_str(), properties);
    pa_proplist_free(properties);
    if (!context) {
        pa_threaded_mainloop_free(loop);
        return nullptr;
    }
    auto connection = std::make_shared<PulseConnection>(loop, context);
    pa_context_set_state_callback(context, signalOnStateChange, loop);
    // No autospawn: a host that finds no sound server goes on without sound.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop) < 0) {
        return nullptr;
    }
    Lock lock(*connection);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) return nullptr;
        pa_threaded_mainloop_wait(loop);
    }
    pa_context_set_subscribe_callback(context, onEvent, connection.get());
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                          PA_SUBSCRIPTION_MASK_SOURCE |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    connection->await(pa_context_subscribe(
        context, mask, [](pa_context*, int, void* self) { static_cast<PulseConnection*>(self)->signal(); },
        connection.get()));
    return connection;
}

PulseConnection::PulseConnection(pa_threaded_mainloop* loop, pa_context* context)
    : loop_(loop), context_(context) {}

PulseConnection::~PulseConnection() {
    {
        Lock lock(*this);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
    }
    pa_threaded_mainloop_stop(loop_);
    pa_context_unref(context_);
    pa_threaded_mainloop_free(loop_);
}

PulseConnection::Lock::Lock(const PulseConnection& connection)
    : loop_(connection.loop_), taken_(!pa_threaded_mainloop_in_thread(loop_)) {
    if (taken_) pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() {
    if (taken_) pa_threaded_mainloop_unlock(loop_);
}

bool PulseConnection::ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

void PulseConnection::signal() const { pa_threaded_mainloop_signal(loop_, 0); }

void PulseConnection::await(pa_operation* operation) const {
    if (!operation) return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && ready()) {
        pa_threaded_mainloop_wait(loop_);
    }
    pa_operation_unref(operation);
}

bool PulseConnection::awaitReady(pa_stream* stream) const {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state) || !ready()) return false;
        pa_threaded_mainloop_wait(loop_);
    }
}

int PulseConnection::listen(Listener listener) {
    const int id = nextListener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void PulseConnection::unlisten(int id) { listeners_.erase(id); }

void PulseConnection::onEvent(pa_context*, pa_subscription_event_type_t event, std::uint32_t index,
                              void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    // A listener may unlisten itself: walk a copy of the ids.
    std::vector<int> ids;
    for (auto& [id, listener] : connection->listeners_) ids.push_back(id);
    for (int id : ids) {
        auto found = connection->listeners_.find(id);
        if (found != connection->listeners_.end()) found->second(event, index);
    }
}

void PendingOperations::add(pa_operation* operation) {
    if (!operation) return;
    operations_.erase(std::remove_if(operations_.begin(), operations_.end(),
                                     [](pa_operation* op) {
                                         if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
                                             return false;
                                         }
                                         pa_operation_unref(op);
                                         return true;
                                     }),
                      operations_.end());
    operations_.push_back(operation);
}

void PendingOperations::cancelAll() {
    for (pa_operation* op : operations_) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    operations_.clear();
}

}  // namespace tidewell::common
