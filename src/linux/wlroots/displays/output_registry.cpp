/*
 * Follows the globals of one connection, binds its outputs and collects their descriptions from
 * events. In the constructor the first roundtrip brings the globals, which added() binds, and the
 * second brings the events that describe the outputs. Listeners store each value in the
 * BoundOutput given as their data, and a done event passes the news on to the change callback.
 * Outputs that come or go later take the same path whenever the connection is dispatched.
 */
#include "linux/wlroots/displays/output_registry.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "core/platform/screen_stream.h"
#include "linux/wlroots/displays/wayland_connection.h"
#include "xdg-output-unstable-v1-client.h"

namespace tidewell::wlroots {

// One wl_output and its xdg-output, as described so far.
struct BoundOutput {
    std::function<void()> described;  // a full description arrived
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::string outputName;  // wl_output's own name (version 4), used when xdg-output has none
    std::string xdgName;
    Rect logical;
    int modeWidth = 0, modeHeight = 0;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;

    // The xdg-output goes before the wl_output it was made from. The release request, which tells
    // the compositor the client is finished with the output, exists only from wl_output version 3;
    // on an older one just the client's proxy is destroyed.
    ~BoundOutput() {
        if (xdg) zxdg_output_v1_destroy(xdg);
        if (!output) return;
        if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(output);
        else wl_output_destroy(output);
    }

    OutputDescription description() const {
        // The mode is reported unturned, while the logical size is already turned. A 1920x1080
        // mode under a 90 degree transform is therefore given as 1080x1920, so that both widths
        // run along the same edge.
        const bool turned = transform == WL_OUTPUT_TRANSFORM_90 || transform == WL_OUTPUT_TRANSFORM_270 ||
                            transform == WL_OUTPUT_TRANSFORM_FLIPPED_90 || transform == WL_OUTPUT_TRANSFORM_FLIPPED_270;
        return OutputDescription{xdgName.empty() ? outputName : xdgName, logical, turned ? modeHeight : modeWidth,
                                 turned ? modeWidth : modeHeight};
    }
};

namespace {

// The pointer stays valid while outputs_ grows, because the vector holds unique_ptrs and the
// BoundOutput itself does not move.
BoundOutput& of(void* data) { return *static_cast<BoundOutput*>(data); }
std::string text(const char* s) { return s ? s : ""; }

const wl_output_listener outputListener = {
    .geometry = [](void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t transform) { of(data).transform = transform; },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
            // A compositor may list modes that are not in use; taking their sizes would spoil the
            // scale.
            if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
            of(data).modeWidth = width;
            of(data).modeHeight = height;
        },
    // From xdg-output version 3 on, wl_output.done closes the description of both.
    .done = [](void* data, wl_output*) { of(data).described(); },
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name = [](void* data, wl_output*, const char* name) { of(data).outputName = text(name); },
    .description = [](void*, wl_output*, const char*) {},
};

// Position and size come as separate events, so they are only stored here and reported at done.
// Before version 3 that is xdg-output's own done event, handled below.
const zxdg_output_v1_listener xdgListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            of(data).logical.x = x;
            of(data).logical.y = y;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
            of(data).logical.width = width;
            of(data).logical.height = height;
        },
    .done = [](void* data, zxdg_output_v1*) { of(data).described(); },
    .name = [](void* data, zxdg_output_v1*, const char* name) { of(data).xdgName = text(name); },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace

// Named in the header as a friend, so that these C callbacks can reach the private added() and
// removed(). It has to stay outside the unnamed namespace for that declaration to match.
struct RegistryEvents {
    static constexpr wl_registry_listener listener = {
        .global = [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
            static_cast<OutputRegistry*>(data)->added(name, interface, version);
        },
        .global_remove = [](void* data, wl_registry*, std::uint32_t name) {
            static_cast<OutputRegistry*>(data)->removed(name);
        },
    };
};

OutputRegistry::OutputRegistry(WaylandConnection& connection) : connection_(connection) {
    registry_ = wl_display_get_registry(connection_.get());
    wl_registry_add_listener(registry_, &RegistryEvents::listener, this);
    // The globals; then the outputs' first descriptions.
    if (!connection_.roundtrip() || !xdg_ || !connection_.roundtrip()) {
        // The destructor does not run when a constructor throws, so everything bound so far is
        // released here, in the destructor's order.
        outputs_.clear();
        if (xdg_) zxdg_output_manager_v1_destroy(xdg_);
        wl_registry_destroy(registry_);
        // xdg_ has been destroyed by now but not reset; here it is only tested for null, to choose
        // the message.
        throw ScreenError(xdg_ ? compositorLostText
                               : "The Wayland compositor does not tell where its outputs are (it has no xdg-output).");
    }
}

// Destroying these proxies needs a live wl_display, so the connection must outlive the registry.
OutputRegistry::~OutputRegistry() {
    outputs_.clear();
    if (xdg_) zxdg_output_manager_v1_destroy(xdg_);
    wl_registry_destroy(registry_);
}

// Globals may arrive in any order. Outputs announced before the xdg-output manager are described
// once it is bound, later ones by addOutput(). Binding is capped at the versions the listeners
// here cover, and never exceeds what the compositor offers.
void OutputRegistry::added(std::uint32_t name, const char* interface, std::uint32_t version) {
    globals_.push_back({name, interface, version});
    if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !xdg_) {
        xdg_ = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry_, name, &zxdg_output_manager_v1_interface, std::min(version, 3u)));
        for (auto& o : outputs_) describe(*o);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(name, version);
    }
}

// `name` is the registry's number for the global, not an output's name. The output is erased
// before changed_ runs, so the callback already sees the list without it.
void OutputRegistry::removed(std::uint32_t name) {
    std::erase_if(globals_, [name](const Global& g) { return g.name == name; });
    const auto gone = std::erase_if(outputs_, [name](const auto& o) { return o->global == name; });
    if (gone && changed_) changed_();
}

void OutputRegistry::addOutput(std::uint32_t name, std::uint32_t version) {
    auto o = std::make_unique<BoundOutput>();
    o->global = name;
    // changed_ is looked up at the time of the call, so outputs bound in the constructor also
    // reach a callback that onChange() sets afterwards.
    o->described = [this] {
        if (changed_) changed_();
    };
    o->output = static_cast<wl_output*>(wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, 4u)));
    wl_output_add_listener(o->output, &outputListener, o.get());
    describe(*o);
    outputs_.push_back(std::move(o));
}

void OutputRegistry::describe(BoundOutput& o) {
    // Returns early while the manager is unknown or when the output already has its xdg-output, so
    // both callers may call it without checking.
    if (!xdg_ || o.xdg) return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(xdg_, o.output);
    zxdg_output_v1_add_listener(o.xdg, &xdgListener, &o);
}

std::vector<OutputDescription> OutputRegistry::outputs() const {
    std::vector<OutputDescription> list;
    list.reserve(outputs_.size());
    for (const auto& o : outputs_) list.push_back(o->description());
    return list;
}

// Outputs still without a name are passed over, just as displaysOf() leaves them out. The registry
// owns the returned proxy, which is gone once the output is removed.
wl_output* OutputRegistry::output(std::uint32_t id) const {
    for (const auto& o : outputs_) {
        const OutputDescription d = o->description();
        if (!d.name.empty() && displayId(d.name) == id) return o->output;
    }
    return nullptr;
}

bool OutputRegistry::offers(const char* interface) const {
    return std::any_of(globals_.begin(), globals_.end(), [interface](const Global& g) { return g.interface == interface; });
}

// The new proxy is not recorded here, so the registry's destructor does not destroy it.
void* OutputRegistry::bind(const char* interface, const wl_interface* wlInterface, std::uint32_t version) {
    for (const Global& g : globals_)
        if (g.interface == interface) return wl_registry_bind(registry_, g.name, wlInterface, std::min(g.version, version));
    return nullptr;
}

}  // namespace tidewell::wlroots
