#pragma once
// The globals of one connection, with every wl_output bound and described through xdg-output
// (wl_output's own geometry says 0,0 for every headless output). Lives on its connection's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/wlroots/displays/display_list.h"

struct wl_interface;
struct wl_output;
struct wl_registry;
struct zxdg_output_manager_v1;

namespace tidewell::wlroots {

class WaylandConnection;
struct BoundOutput;

class OutputRegistry {
public:
    // Binds on `connection` and waits for the first full description of every output. Throws
    // ScreenError when the compositor does not answer or has no xdg-output.
    explicit OutputRegistry(WaylandConnection& connection);
    ~OutputRegistry();
    OutputRegistry(const OutputRegistry&) = delete;
    OutputRegistry& operator=(const OutputRegistry&) = delete;

    // Called, during dispatch, when an output came, went or changed its description.
    void onChange(std::function<void()> changed) { changed_ = std::move(changed); }

    std::vector<OutputDescription> outputs() const;
    // The bound wl_output of the display `id` (displayId of its name); null when there is none.
    wl_output* output(std::uint32_t id) const;

    // Another global, bound at min(its version, `version`); null when the compositor has none.
    void* bind(const char* interface, const wl_interface* wlInterface, std::uint32_t version);
    bool offers(const char* interface) const;

private:
    struct Global {
        std::uint32_t name;
        std::string interface;
        std::uint32_t version;
    };
    friend struct RegistryEvents;

    void added(std::uint32_t name, const char* interface, std::uint32_t version);
    void removed(std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void describe(BoundOutput& output);

    WaylandConnection& connection_;
    wl_registry* registry_ = nullptr;
    zxdg_output_manager_v1* xdg_ = nullptr;
    std::vector<Global> globals_;
    std::vector<std::unique_ptr<BoundOutput>> outputs_;
    std::function<void()> changed_;
};

}  // namespace tidewell::wlroots
