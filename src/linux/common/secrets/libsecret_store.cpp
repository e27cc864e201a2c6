/*
 * Carries out the store's operations through libsecret's blocking calls. Each one begins with
 * find(), which opens the collection through open() and searches it by the two attributes; the
 * result holds a status, the item and the collection. The class keeps only the collection's name,
 * so this lookup is repeated on every call. GLib errors become statuses in statusOf(). The macro
 * must come before the libsecret header, which reads it to expose its unstable parts.
 */
#define SECRET_API_SUBJECT_TO_CHANGE
#include "linux/common/secrets/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>

#include "linux/common/glib/gobject_ref.h"

namespace tidewell::common {

namespace {

// Searching and creating share this one schema, so items are looked up by the same attributes they
// are stored with. The null entry ends the attribute list.
const SecretSchema* schema() {
    // Found by attributes only, whatever schema name another client stored them under.
    static const SecretSchema value = {
        "org.tidewell.host.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

using glib::Ref;

// Frees the error on every return path. GLib wants the pointer to be null when a call starts, so a
// holder may serve a second call only if the first one set no error, as in open().
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() { g_clear_error(&error); }
    GError** out() { return &error; }
};

// A call can fail without setting an error, so null gives failed and not success.
SecretStatus statusOf(const GError* error) {
    if (!error) return SecretStatus::failed;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return SecretStatus::locked;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
            case G_DBUS_ERROR_ACCESS_DENIED:
            case G_DBUS_ERROR_AUTH_FAILED: return SecretStatus::denied;
            case G_DBUS_ERROR_SERVICE_UNKNOWN:
            case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
            case G_DBUS_ERROR_NO_SERVER:
            case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
            case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND: return SecretStatus::unavailable;
            // Other bus errors, such as G_DBUS_ERROR_NO_REPLY, leave the switch and become
            // unavailable below.
            default: break;
        }
    }
    if (error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR) return SecretStatus::unavailable;
    return SecretStatus::failed;
}

using Attributes = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

// A string_view need not end in a zero byte, so the values are copied by length. The table owns
// its keys and values and releases them with g_free.
Attributes attributes(std::string_view service, std::string_view account) {
    Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free), g_hash_table_unref);
    g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(service.data(), service.size()));
    g_hash_table_insert(table.get(), g_strdup("account"), g_strndup(account.data(), account.size()));
    return table;
}

// The collection, open and unlocked, or why not.
struct Opened {
    SecretStatus status = SecretStatus::failed;
    Ref<SecretCollection> collection;
};

Opened open(const std::string& name) {
    ErrorHolder error;
    Ref<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (!service) return {SecretStatus::unavailable, nullptr};
    // A name whose first character is '/' is taken as an object path; any other, such as
    // "default", as an alias.
    Ref<SecretCollection> collection(
        name.rfind('/', 0) == 0
            ? secret_collection_new_for_dbus_path_sync(service.get(), name.c_str(), SECRET_COLLECTION_NONE, nullptr,
                                                      error.out())
            : secret_collection_for_alias_sync(service.get(), name.c_str(), SECRET_COLLECTION_NONE, nullptr,
                                               error.out()));
    // An alias that points to no collection gives null without an error, which counts as
    // unavailable.
    if (!collection) return {error.error ? statusOf(error.error) : SecretStatus::unavailable, nullptr};
    if (secret_collection_get_locked(collection.get())) return {SecretStatus::locked, nullptr};
    return {SecretStatus::success, std::move(collection)};
}

// The collection is also filled in for notFound, because add() creates the new item in it.
struct Found {
    SecretStatus status = SecretStatus::failed;
    Ref<SecretItem> item;
    Ref<SecretCollection> collection;
};

Found find(const std::string& name, std::string_view service, std::string_view account) {
    Opened opened = open(name);
    if (opened.status != SecretStatus::success) return {opened.status, nullptr, nullptr};
    ErrorHolder error;
    // Without SECRET_SEARCH_ALL the search gives at most one match, and without the unlock and
    // load flags it neither prompts nor fetches the secret.
    GList* items = secret_collection_search_sync(opened.collection.get(), schema(),
                                                 attributes(service, account).get(), SECRET_SEARCH_NONE, nullptr,
                                                 error.out());
    if (error.error) return {statusOf(error.error), nullptr, std::move(opened.collection)};
    if (!items) return {SecretStatus::notFound, nullptr, std::move(opened.collection)};
    // Takes a reference of its own, because freeing the list drops the one the list holds.
    Ref<SecretItem> item(SECRET_ITEM(g_object_ref(items->data)));
    g_list_free_full(items, g_object_unref);
    return {SecretStatus::success, std::move(item), std::move(opened.collection)};
}

using Value = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;

// libsecret copies the bytes. The explicit length keeps zero bytes inside a binary secret; a
// negative one would make it stop at the first.
Value valueOf(const Bytes& data) {
    return Value(secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()),
                                  "application/octet-stream"),
                 secret_value_unref);
}

}  // namespace

LibsecretStore::LibsecretStore(std::string collection) : collection_(std::move(collection)) {}

SecretStore::Copy LibsecretStore::copy(std::string_view service, std::string_view account) {
    Found found = find(collection_, service, account);
    if (found.status != SecretStatus::success) return {found.status, std::nullopt};
    // An item can be locked even though its collection was found unlocked, so it is asked
    // separately.
    if (secret_item_get_locked(found.item.get())) return {SecretStatus::locked, std::nullopt};
    ErrorHolder error;
    if (!secret_item_load_secret_sync(found.item.get(), nullptr, error.out())) return {statusOf(error.error), std::nullopt};
    SecretValue* value = secret_item_get_secret(found.item.get());
    // An item that yields no value answers success with no data, which a caller can tell from
    // notFound.
    if (!value) return {SecretStatus::success, std::nullopt};
    gsize length = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value, &length));
    // The bytes belong to value, so they are copied out before it is released.
    Copy result{SecretStatus::success, Bytes(bytes, bytes + length)};
    secret_value_unref(value);
    return result;
}

// Here notFound is the good case: any other status ends the call. The search comes first because
// creating with SECRET_ITEM_CREATE_NONE does not replace an existing match. The label for service
// "app" and account "key" is "app (key)".
SecretStatus LibsecretStore::add(std::string_view service, std::string_view account, const Bytes& data) {
    Found found = find(collection_, service, account);
    if (found.status == SecretStatus::success) return SecretStatus::duplicate;
    if (found.status != SecretStatus::notFound) return found.status;
    const std::string label = std::string(service) + " (" + std::string(account) + ")";
    ErrorHolder error;
    Ref<SecretItem> item(secret_item_create_sync(found.collection.get(), schema(), attributes(service, account).get(),
                                                 label.c_str(), valueOf(data).get(), SECRET_ITEM_CREATE_NONE,
                                                 nullptr, error.out()));
    return item ? SecretStatus::success : statusOf(error.error);
}

// Replaces just the secret of the item found; its label and attributes stay as they were.
SecretStatus LibsecretStore::update(std::string_view service, std::string_view account, const Bytes& data) {
    Found found = find(collection_, service, account);
    if (found.status != SecretStatus::success) return found.status;
    if (secret_item_get_locked(found.item.get())) return SecretStatus::locked;
    ErrorHolder error;
    return secret_item_set_secret_sync(found.item.get(), valueOf(data).get(), nullptr, error.out())
               ? SecretStatus::success
               : statusOf(error.error);
}

}  // namespace tidewell::common
