#pragma once
// Whether a folder or file may hold the user's secrets: like ssh with StrictModes, only when it
// is the user's own and nobody else can change (a folder) or open (a file) it. Whoever could
// plant or swap an item there could, say, pair a device of theirs.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace tidewell::common {

// What is wrong with the secrets folder at `path` (named in the text), or empty when nothing is.
std::string folderRefusal(const std::string& path, const struct stat& info, uid_t user);
// What is wrong with the secret file at `path` (named in the text), or empty when nothing is.
std::string fileRefusal(const std::string& path, const struct stat& info, uid_t user);

}  // namespace tidewell::common
