#pragma once
// The secret store on the Secret Service (gnome-keyring, KWallet's bridge, KeePassXC, ...)
// through libsecret. Items carry the attributes service and account and a binary secret.
// Nothing is ever prompted: a locked collection answers `locked`.
#include <string>

#include "core/platform/secret_store.h"

namespace tidewell::common {

class LibsecretStore : public SecretStore {
public:
    // `collection` is an alias ("default", the user's login keyring) or a collection's D-Bus
    // object path.
    explicit LibsecretStore(std::string collection = "default");

    Copy copy(std::string_view service, std::string_view account) override;
    SecretStatus add(std::string_view service, std::string_view account, const Bytes& data) override;
    SecretStatus update(std::string_view service, std::string_view account, const Bytes& data) override;

private:
    std::string collection_;
};

}  // namespace tidewell::common
