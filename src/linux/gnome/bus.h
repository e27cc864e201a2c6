#pragma once
// The host's own connection to the session bus, for mutter's display, remote-desktop and
// screen-cast services. mutter ends a remote-desktop session when the connection that made it
// closes, so the host keeps exactly one and every session lives on it. Calls and signal
// handlers run on the main thread (the GLib context Qt's loop dispatches); only open() may
// block, and only at start.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <functional>
#include <memory>
#include <string>

namespace tidewell::gnome {

struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// The answer to one call: the reply (null on failure), the error's text, and any file
// descriptors that came with it (owned by the caller of take()).
struct BusReply {
    GVariant* value = nullptr;
    std::string error;
    GUnixFDList* fds = nullptr;
    explicit operator bool() const { return value != nullptr; }
    // The descriptor at `index` of the reply's list, duplicated; -1 when there is none.
    int takeFd(int index) const;
};

class Bus : public std::enable_shared_from_this<Bus> {
public:
    using Done = std::function<void(const BusReply&)>;
    using Signal = std::function<void(const std::string& path, GVariant* parameters)>;

    // A private connection to the session bus ($DBUS_SESSION_BUS_ADDRESS); null when none answers.
    static std::shared_ptr<Bus> open();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    // Sends a method call; `done` (optional) runs on the main thread with its answer, unless the
    // bus is gone by then. `parameters` is consumed when floating. Calls on one bus keep their order.
    void call(const std::string& service, const std::string& path, const std::string& interface,
              const std::string& method, GVariant* parameters, Done done = {});
    // A blocking call, for the start only (before the loop runs); null on failure.
    Variant callNow(const std::string& service, const std::string& path, const std::string& interface,
                    const std::string& method, GVariant* parameters, int timeoutMs = 3000);

    // Whether `name` has an owner on the bus; blocking, for the start only.
    bool nameHasOwner(const std::string& name);

    // Delivers a signal of `interface`.`member` from `service`, from any object path unless
    // `path` is given, while the returned handle lives.
    class Subscription {
    public:
        ~Subscription();
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

    private:
        friend class Bus;
        Subscription(std::shared_ptr<Bus> bus, unsigned id, std::unique_ptr<Signal> handler);
        std::shared_ptr<Bus> bus_;
        unsigned id_ = 0;
        std::unique_ptr<Signal> handler_;
    };
    std::unique_ptr<Subscription> subscribe(const std::string& service, const std::string& interface,
                                            const std::string& member, const std::string& path, Signal handler);

    // The unique name mutter sees as the owner of our sessions.
    std::string uniqueName() const;

private:
    explicit Bus(GDBusConnection* connection);
    GDBusConnection* connection_;
    // Pending answers hold this flag: a reply that comes after the bus is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tidewell::gnome
