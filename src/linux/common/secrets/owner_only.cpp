/*
 * Judges a folder or file from the stat data the caller passes in and words the result for the
 * user. Both checks go through type, owner and mode in that order and report the first problem
 * they meet.
 */
#include "linux/common/secrets/owner_only.h"

#include <cstdio>
#include <string_view>

namespace tidewell::common {
namespace {

std::string octal(mode_t mode) {
    char text[8];
    // The mask drops the file type bits: 0100644 becomes "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string otherOwner(uid_t owner) {
    return " belongs to another user (uid " + std::to_string(owner) + ")";
}

std::string openTo(std::string_view how, mode_t mode) {
    return " can be " + std::string(how) + " by users other than you (mode " + octal(mode) + ")";
}

// How users other than the owner can reach a file of this mode.
std::string_view fileAccess(mode_t mode) {
    // Expects at least one group or other bit to be set. Mode 0640 gives "read", 0622 "changed",
    // 0666 both, and 0610 "run", as just an execute bit is left.
    const bool read = (mode & (S_IRGRP | S_IROTH)) != 0;
    const bool write = (mode & (S_IWGRP | S_IWOTH)) != 0;
    return read && write ? "read and changed" : read ? "read" : write ? "changed" : "run";
}

}  // namespace

std::string folderRefusal(const std::string& path, const struct stat& info, uid_t user) {
    const std::string name = "The secrets folder " + path;
    const std::string untrusted = ", so what it holds cannot be trusted.";
    if (!S_ISDIR(info.st_mode)) return name + " is not a folder.";
    if (info.st_uid != user)
        return name + otherOwner(info.st_uid) + untrusted + " Use a folder of your own.";
    // Only writing by others matters for the folder: 0755 passes, 0775 is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return name + openTo("changed", info.st_mode) + untrusted +
               " Check what it holds, then make it yours alone: chmod 700 " + path;
    return {};
}

std::string fileRefusal(const std::string& path, const struct stat& info, uid_t user) {
    const std::string name = "The secret file " + path;
    const std::string unused = ", so it is not used.";
    if (!S_ISREG(info.st_mode)) return name + " is not a regular file" + unused;
    if (info.st_uid != user) return name + otherOwner(info.st_uid) + unused;
    // For a file any access by others is too much: 0600 passes, 0640 is refused.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return name + openTo(fileAccess(info.st_mode), info.st_mode) + unused +
               " Make it yours alone: chmod 600 " + path;
    return {};
}

}  // namespace tidewell::common
