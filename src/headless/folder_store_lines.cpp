/*
 * Replaces a message about the secret store with wording for a folder of files. The message is
 * compared with each table entry in turn, and the first exact match gives the line; any other text
 * gives nullopt.
 */
#include "headless/folder_store_lines.h"

#include <string_view>

#include "core/sharing/texts.h"

namespace tidewell {
namespace {

struct Said {
    std::string_view controller;
    std::string_view folder;
};

// The folder's refusal, said before these, names the file and the fix; these say what it cost.
constexpr Said lines[] = {
    {text::keychainLocked,
     "Couldn’t read the paired devices from the secrets folder, so sharing stays off. Mend the folder, then "
     "start the host again."},
    {text::identityUnavailable,
     "Couldn’t load this computer’s identity from the secrets folder, so sharing stays off. Mend the folder, "
     "then start the host again."},
    {text::saveFailed, "Couldn’t save paired devices to the secrets folder."},
    {text::revokeFailed,
     "Sharing stopped. The secrets folder couldn’t remove the device. Mend the folder and retry revocation."},
};

}  // namespace

std::optional<std::string> folderStoreLine(const std::string& message) {
    // The whole text has to be equal: a controller message with so much as a file name appended
    // matches no entry and gives nullopt.
    for (const Said& said : lines)
        if (message == said.controller) return std::string(said.folder);
    return std::nullopt;
}

}  // namespace tidewell
