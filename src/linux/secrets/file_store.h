#pragma once
// The secret store as private files, for machines without a Secret Service, used only when the
// user chooses it: one file per item in a directory of mode 0700, each of mode 0600, replaced
// atomically (a temporary file, then rename).
#include <string>

#include "platform/secret_store.h"

namespace tidewell {

class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(std::string directory);

    Copy copy(std::string_view service, std::string_view account) override;
    SecretStatus add(std::string_view service, std::string_view account, const Bytes& data) override;
    SecretStatus update(std::string_view service, std::string_view account, const Bytes& data) override;

    // The file of one item; empty when the names cannot make a safe file name.
    std::string pathOf(std::string_view service, std::string_view account) const;

private:
    SecretStatus prepareDirectory() const;
    // Writes a new temporary file in the directory; its path, or empty on failure.
    std::string writeTemporary(const Bytes& data, SecretStatus& status) const;

    std::string directory_;
};

}  // namespace tidewell
