#include "linux/gnome/bus.h"

#include <unistd.h>

namespace tidewell::gnome {
namespace {

struct PendingCall {
    std::weak_ptr<bool> alive;
    Bus::Done done;
};

void finished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GUnixFDList* fds = nullptr;
    GVariant* value = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, result, &error);
    BusReply reply;
    reply.value = value;
    reply.fds = fds;
    if (error) {
        reply.error = error->message;
        g_error_free(error);
    }
    if (pending->alive.lock() && pending->done) pending->done(reply);
    if (value) g_variant_unref(value);
    if (fds) g_object_unref(fds);
}

void delivered(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
    (*static_cast<Bus::Signal*>(data))(path ? path : "", parameters);
}

}  // namespace

int BusReply::takeFd(int index) const {
    if (!fds || index < 0 || index >= g_unix_fd_list_get_length(fds)) return -1;
    return g_unix_fd_list_get(fds, index, nullptr);
}

std::shared_ptr<Bus> Bus::open() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!address) {
        g_clear_error(&error);
        return nullptr;
    }
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!connection) {
        g_clear_error(&error);
        return nullptr;
    }
    // The host decides when to stop; a bus that goes away only ends the sessions.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    return std::shared_ptr<Bus>(new Bus(connection));
}

Bus::Bus(GDBusConnection* connection) : connection_(connection) {}

Bus::~Bus() {
    *alive_ = false;
    // Closing ends every session this host made, at once rather than whenever mutter notices.
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
}

void Bus::call(const std::string& service, const std::string& path, const std::string& interface,
               const std::string& method, GVariant* parameters, Done done) {
    auto* pending = new PendingCall{alive_, std::move(done)};
    g_dbus_connection_call_with_unix_fd_list(connection_, service.c_str(), path.c_str(), interface.c_str(),
                                             method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 10000,
                                             nullptr, nullptr, finished, pending);
}

Variant Bus::callNow(const std::string& service, const std::string& path, const std::string& interface,
                     const std::string& method, GVariant* parameters, int timeoutMs) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_, service.c_str(), path.c_str(), interface.c_str(),
                                                  method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  timeoutMs, nullptr, &error);
    g_clear_error(&error);
    return Variant(reply);
}

bool Bus::nameHasOwner(const std::string& name) {
    auto reply = callNow("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         g_variant_new("(s)", name.c_str()), 2000);
    gboolean owned = FALSE;
    if (reply && g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(b)"))) g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

std::unique_ptr<Bus::Subscription> Bus::subscribe(const std::string& service, const std::string& interface,
                                                  const std::string& member, const std::string& path,
                                                  Signal handler) {
    auto owned = std::make_unique<Signal>(std::move(handler));
    const unsigned id = g_dbus_connection_signal_subscribe(
        connection_, service.c_str(), interface.c_str(), member.c_str(), path.empty() ? nullptr : path.c_str(),
        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, delivered, owned.get(), nullptr);
    return std::unique_ptr<Subscription>(new Subscription(shared_from_this(), id, std::move(owned)));
}

std::string Bus::uniqueName() const {
    const gchar* name = g_dbus_connection_get_unique_name(connection_);
    return name ? name : "";
}

Bus::Subscription::Subscription(std::shared_ptr<Bus> bus, unsigned id, std::unique_ptr<Signal> handler)
    : bus_(std::move(bus)), id_(id), handler_(std::move(handler)) {}

Bus::Subscription::~Subscription() { g_dbus_connection_signal_unsubscribe(bus_->connection_, id_); }

}  // namespace tidewell::gnome
