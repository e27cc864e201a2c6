#pragma once
// One secret item found by service and account. Real: the Secret Service through libsecret,
// or private files where the user chose them. Tests: tests/fakes/fake_secret_store.h.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/protocol/bytes.h"

namespace tidewell {

enum class SecretStatus {
    success = 0,
    notFound,     // no such item
    locked,       // the collection is locked; nothing is prompted
    unavailable,  // no store answers (no Secret Service, unreadable directory, ...)
    denied,       // access refused
    duplicate,    // add: the item exists already
    failed,       // any other failure of the store
};

// A short English text for a status, for error messages (never carries secret data).
inline std::string_view describe(SecretStatus status) {
    switch (status) {
        case SecretStatus::success: return "success";
        case SecretStatus::notFound: return "the item was not found";
        case SecretStatus::locked: return "the keyring is locked";
        case SecretStatus::unavailable: return "no secret store is available";
        case SecretStatus::denied: return "access to the secret store was denied";
        case SecretStatus::duplicate: return "the item exists already";
        case SecretStatus::failed: break;
    }
    return "the secret store failed";
}

class SecretStore {
public:
    struct Copy {
        SecretStatus status = SecretStatus::failed;
        std::optional<Bytes> data;  // set only with success
    };

    virtual ~SecretStore() = default;
    // Reads the item's secret.
    virtual Copy copy(std::string_view service, std::string_view account) = 0;
    // Creates the item; fails (without replacing) when one exists already.
    virtual SecretStatus add(std::string_view service, std::string_view account, const Bytes& data) = 0;
    // Replaces the secret of an existing item; notFound when there is none.
    virtual SecretStatus update(std::string_view service, std::string_view account, const Bytes& data) = 0;
};

// The product identifier: the root of every service name the host stores under.
inline constexpr std::string_view productIdentifier = "org.tidewell.host";

}  // namespace tidewell

namespace tidewell {

// A failed store call, carrying its status and nothing else.
class SecretStoreError : public std::runtime_error {
public:
    explicit SecretStoreError(SecretStatus status)
        : std::runtime_error(std::string(describe(status))), status_(status) {}
    SecretStatus status() const { return status_; }

private:
    SecretStatus status_;
};

}  // namespace tidewell
