#pragma once
// The secret store as private files, for machines without a Secret Service, used only when the
// user chooses it: one file per item in a directory of mode 0700, each of mode 0600, replaced
// atomically (a temporary file, then rename). A folder or file that is not the user's alone is
// refused (denied) before anything in it is read or written.
#include <string>

#include "core/platform/secret_store.h"

namespace tidewell::common {

class FileSecretStore : public SecretStore {
public:
    explicit FileSecretStore(std::string directory);

    Copy copy(std::string_view service, std::string_view account) override;
    SecretStatus add(std::string_view service, std::string_view account, const Bytes& data) override;
    SecretStatus update(std::string_view service, std::string_view account, const Bytes& data) override;

    // The file of one item; empty when the names cannot make a safe file name.
    std::string pathOf(std::string_view service, std::string_view account) const;

    // What the latest refusal of the folder or of a file said (the path and what is wrong with
    // it), or empty when nothing was refused: the status alone cannot tell the user what to fix.
    const std::string& refusal() const { return refusal_; }

private:
    // The folder's status for reading: notFound when it does not exist yet.
    SecretStatus checkDirectory();
    // Creates the folder when missing; refuses one that is not the user's alone.
    SecretStatus prepareDirectory();
    SecretStatus refuse(std::string text);
    // Writes a new temporary file in the directory; its path, or empty on failure.
    std::string writeTemporary(const Bytes& data, SecretStatus& status) const;

    std::string directory_;
    std::string refusal_;
};

}  // namespace tidewell::common
