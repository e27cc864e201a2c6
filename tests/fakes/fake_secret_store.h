#pragma once
// A secret store in memory. A status can be forced per operation (a locked keyring, a refused
// add) and every call is counted, so tests can see that nothing was added.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/platform/secret_store.h"

namespace tidewell::testing {

class FakeSecretStore : public SecretStore {
public:
    using Key = std::pair<std::string, std::string>;

    Copy copy(std::string_view service, std::string_view account) override {
        ++copies;
        if (copyStatus) return {*copyStatus, std::nullopt};
        auto it = items.find(key(service, account));
        if (it == items.end()) return {SecretStatus::notFound, std::nullopt};
        if (copyWithoutData) return {SecretStatus::success, std::nullopt};
        return {SecretStatus::success, it->second};
    }

    SecretStatus add(std::string_view service, std::string_view account, const Bytes& data) override {
        ++adds;
        if (addStatus) return *addStatus;
        auto [it, inserted] = items.emplace(key(service, account), data);
        return inserted ? SecretStatus::success : SecretStatus::duplicate;
    }

    SecretStatus update(std::string_view service, std::string_view account, const Bytes& data) override {
        ++updates;
        if (updateStatus) return *updateStatus;
        auto it = items.find(key(service, account));
        if (it == items.end()) return SecretStatus::notFound;
        it->second = data;
        return SecretStatus::success;
    }

    // Makes every operation answer like a locked keyring.
    void lock() { copyStatus = addStatus = updateStatus = SecretStatus::locked; }

    static Key key(std::string_view service, std::string_view account) {
        return {std::string(service), std::string(account)};
    }
    const Bytes* find(std::string_view service, std::string_view account) const {
        auto it = items.find(key(service, account));
        return it == items.end() ? nullptr : &it->second;
    }

    std::map<Key, Bytes> items;
    std::optional<SecretStatus> copyStatus, addStatus, updateStatus;
    bool copyWithoutData = false;  // success, but no data comes back
    int copies = 0, adds = 0, updates = 0;
};

}  // namespace tidewell::testing
