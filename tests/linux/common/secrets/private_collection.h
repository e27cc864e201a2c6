/*
 * Creates a throwaway keyring collection over D-Bus, then locks, counts and deletes it. The
 * constructor opens the service, asks for the collection and keeps the object path from the reply;
 * a non-empty path is the sign of success, so ok() must be checked before the other calls.
 * Creating and unlocking send the same password, encoded by master(), so a collection that a test
 * locked can be opened again by the test or the destructor.
 */
#pragma once
// A keyring collection of its own for one test, made and unlocked with a password through
// gnome-keyring's master-password interface (no prompt), so tests can lock it without touching
// the login keyring other tests use at the same time.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <atomic>
#include <string>
#include <unistd.h>

namespace tidewell::testing {

class PrivateCollection {
public:
    PrivateCollection() {
        // The session is opened here because master() needs one to encode the password.
        service_ = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
        if (!service_) return;
        static std::atomic<int> counter{0};
        // The process id separates test programs running at once, the counter the collections
        // within one: process 4242 makes 4242-0, then 4242-1.
        const std::string label = "Tidewell test " + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                              g_variant_new_string(label.c_str()));
        GVariant* reply = call("CreateWithMasterPassword",
                               g_variant_new("(a{sv}@(oayays))", &properties, master()), "(o)");
        if (!reply) return;
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        // The &o format lends a pointer into the reply, so the path is copied before the reply is
        // released.
        path_ = path;
        g_variant_unref(reply);
    }

    ~PrivateCollection() {
        if (!path_.empty()) {
            // A test may leave the collection locked, so it is unlocked before the delete. The
            // service is released last, because connection() is taken from it.
            unlock();
            GVariant* reply = g_dbus_connection_call_sync(
                connection(), "org.freedesktop.secrets", path_.c_str(), "org.freedesktop.Secret.Collection", "Delete",
                nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
        }
        if (service_) g_object_unref(service_);
    }

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    bool lock() { return lockCall("Lock"); }
    bool unlock() {
        GVariant* reply = call("UnlockWithMasterPassword", g_variant_new("(o@(oayays))", path_.c_str(), master()),
                               nullptr);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }

    // Items in the collection (it must be unlocked to list them reliably).
    int items() {
        // Asks the daemon directly instead of reading a cached proxy property, so items added
        // through another connection are counted too. A failed call gives -1, which differs from
        // an empty collection's 0.
        GVariant* reply = g_dbus_connection_call_sync(
            connection(), "org.freedesktop.secrets", path_.c_str(), "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Items"), G_VARIANT_TYPE("(v)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (!reply) return -1;
        GVariant* boxed = nullptr;
        g_variant_get(reply, "(v)", &boxed);
        const int count = static_cast<int>(g_variant_n_children(boxed));
        g_variant_unref(boxed);
        g_variant_unref(reply);
        return count;
    }

private:
    GDBusConnection* connection() { return g_dbus_proxy_get_connection(G_DBUS_PROXY(service_)); }

    GVariant* master() {
        SecretValue* value = secret_value_new("tidewell-test-collection", -1, "text/plain");
        GVariant* encoded = secret_service_encode_dbus_secret(service_, value);
        secret_value_unref(value);
        return encoded;
    }

    // A null replyType accepts any reply. Error details are dropped, so null is the one sign of
    // failure, and the caller must release a reply it gets.
    GVariant* call(const char* method, GVariant* parameters, const char* replyType) {
        return g_dbus_connection_call_sync(connection(), "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                           "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", method,
                                           parameters, replyType ? G_VARIANT_TYPE(replyType) : nullptr,
                                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    }

    bool lockCall(const char* method) {
        // The ^ao format reads up to a null pointer, so the list has to end with one.
        const gchar* paths[] = {path_.c_str(), nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            connection(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
            method, g_variant_new("(^ao)", paths), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }

    SecretService* service_ = nullptr;
    std::string path_;
};

}  // namespace tidewell::testing
