/*
 * Keeps each secret in its own file, named from service and account. Reading checks the folder
 * first, then the opened file, and only then takes the bytes. Both writing methods prepare the
 * folder, write a complete temporary file in it and publish that under the item's name: add() with
 * link(), which fails on an existing name, update() with rename(), which replaces it. System
 * errors come back as statuses, and a refusal also leaves its text in refusal_.
 */
#include "linux/common/secrets/file_store.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "linux/common/secrets/owner_only.h"

namespace tidewell::common {

namespace {

// Without '/' a name cannot lead out of the folder, and without a leading dot no item can collide
// with the ".secret-" temporaries.
bool safeName(std::string_view name) {
    return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == '_';
    });
}

SecretStatus statusOfErrno(int error) {
    switch (error) {
        case ENOENT: return SecretStatus::notFound;
        case EACCES:
        case EPERM: return SecretStatus::denied;
        default: return SecretStatus::failed;
    }
}

// write() may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// what is done. Empty data succeeds without a write.
bool writeAll(int fd, const Bytes& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Creates every missing folder of the path; the last one private.
bool makeDirectories(const std::string& path) {
    // Starts at 1 so that a leading '/' is not itself created. For "/a/b" it makes "/a" with 0755,
    // then "/a/b" with 0700. EEXIST counts as done even for something that is not a folder;
    // checkDirectory() finds that out afterwards.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), at == path.size() ? 0700 : 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

// With a trailing slash, makeDirectories() would create the last folder as an inner one, with 0755
// instead of 0700. A lone "/" is kept.
FileSecretStore::FileSecretStore(std::string directory) : directory_(std::move(directory)) {
    while (directory_.size() > 1 && directory_.back() == '/') directory_.pop_back();
}

std::string FileSecretStore::pathOf(std::string_view service, std::string_view account) const {
    if (!safeName(service) || !safeName(account)) return {};
    // '@' cannot occur in either name, so no two items share a file.
    return directory_ + "/" + std::string(service) + "@" + std::string(account);
}

// The text stays until the next refusal replaces it; a later success does not clear it.
SecretStatus FileSecretStore::refuse(std::string text) {
    refusal_ = std::move(text);
    return SecretStatus::denied;
}

SecretStatus FileSecretStore::checkDirectory() {
    struct stat info{};
    if (::stat(directory_.c_str(), &info) != 0) return statusOfErrno(errno);
    std::string problem = folderRefusal(directory_, info, ::geteuid());
    return problem.empty() ? SecretStatus::success : refuse(std::move(problem));
}

// A folder that is still missing answers unavailable, since notFound would tell a caller of
// update() that the item is missing.
SecretStatus FileSecretStore::prepareDirectory() {
    if (!makeDirectories(directory_))
        return statusOfErrno(errno) == SecretStatus::notFound ? SecretStatus::unavailable
                                                              : statusOfErrno(errno);
    if (const SecretStatus status = checkDirectory(); status != SecretStatus::success)
        return status == SecretStatus::notFound ? SecretStatus::unavailable : status;
    // Nobody else may change it; listing it is closed too before an item is written.
    if (::chmod(directory_.c_str(), 0700) != 0) return SecretStatus::denied;
    return SecretStatus::success;
}

// The temporary lies in the store's own folder because link() and rename() work only within one
// file system. Each way out sets status, and an empty path means failure.
std::string FileSecretStore::writeTemporary(const Bytes& data, SecretStatus& status) const {
    std::string path = directory_ + "/.secret-XXXXXX";
    std::vector<char> pattern(path.begin(), path.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        status = statusOfErrno(errno);
        return {};
    }
    // mkostemp() has replaced the X's in the buffer, so the real name is read back from there.
    path.assign(pattern.data());
    // The data is flushed to disk before the caller publishes the file, so that an item's name
    // does not come to stand for contents that were not yet written.
    const bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        status = SecretStatus::failed;
        return {};
    }
    status = SecretStatus::success;
    return path;
}

SecretStore::Copy FileSecretStore::copy(std::string_view service, std::string_view account) {
    const std::string path = pathOf(service, account);
    if (path.empty()) return {SecretStatus::failed, std::nullopt};
    if (const SecretStatus folder = checkDirectory(); folder != SecretStatus::success)
        return {folder, std::nullopt};
    // With O_NOFOLLOW a symbolic link in the item's place fails to open. The checks below use the
    // open descriptor, so they judge the same file that is then read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {statusOfErrno(errno), std::nullopt};
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return {SecretStatus::failed, std::nullopt};
    }
    if (std::string problem = fileRefusal(path, info, ::geteuid()); !problem.empty()) {
        ::close(fd);
        return {refuse(std::move(problem)), std::nullopt};
    }
    Bytes data;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return {SecretStatus::failed, std::nullopt};
        }
        if (got == 0) break;
        data.insert(data.end(), chunk, chunk + got);
    }
    ::close(fd);
    return {SecretStatus::success, std::move(data)};
}

SecretStatus FileSecretStore::add(std::string_view service, std::string_view account, const Bytes& data) {
    const std::string path = pathOf(service, account);
    if (path.empty()) return SecretStatus::failed;
    if (const SecretStatus ready = prepareDirectory(); ready != SecretStatus::success) return ready;
    SecretStatus status;
    const std::string temporary = writeTemporary(data, status);
    if (temporary.empty()) return status;
    // link() publishes the complete file only if no item exists, atomically.
    const int linked = ::link(temporary.c_str(), path.c_str());
    // Saved at once, because the unlink() that follows may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked == 0) return SecretStatus::success;
    return error == EEXIST ? SecretStatus::duplicate : statusOfErrno(error);
}

SecretStatus FileSecretStore::update(std::string_view service, std::string_view account, const Bytes& data) {
    const std::string path = pathOf(service, account);
    if (path.empty()) return SecretStatus::failed;
    if (const SecretStatus ready = prepareDirectory(); ready != SecretStatus::success) return ready;
    // rename() would create an item that does not exist, so a missing one is reported here as
    // notFound.
    if (::access(path.c_str(), F_OK) != 0) return statusOfErrno(errno);
    SecretStatus status;
    const std::string temporary = writeTemporary(data, status);
    if (temporary.empty()) return status;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return statusOfErrno(error);
    }
    return SecretStatus::success;
}

}  // namespace tidewell::common
