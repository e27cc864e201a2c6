#include "core/files/incoming.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/files/file_name.h"
#include "core/protocol/packet.h"

namespace tidewell {
namespace {

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Moves `from` to `to` inside one folder, failing when `to` exists in any form (a symbolic link
// included). Falls back to link + unlink where the file system has no RENAME_NOREPLACE.
void moveWithoutReplacing(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) throwErrno("rename");
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) throwErrno("link");
    ::unlinkat(folder, from.c_str(), 0);
}

}  // namespace

Incoming::Incoming(std::string_view name, std::int64_t size, Uuid id,
                   const std::filesystem::path& folder, const NewUuid& newUuid)
    : id_(id), size_(size), folderPath_(folder) {
    if (size < 1 || size > maxSize) throw PacketFailure();
    std::filesystem::create_directories(folder);  // throws filesystem_error, a system_error
    folder_ = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_) throwErrno("open folder");
    destinationName_ = newUuid().string().substr(0, 8) + "-" + cleanedFileName(name);
    tempName_ = "." + newUuid().string();
    // Exclusive creation relative to the folder's descriptor: an existing name, a symbolic link
    // among them, makes this fail instead of being written through.
    handle_ = Descriptor(::openat(folder_.get(), tempName_.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!handle_) throwErrno("create temporary file");
}

Incoming::~Incoming() {
    handle_.reset();
    if (!moved_ && folder_) ::unlinkat(folder_.get(), tempName_.c_str(), 0);
}

void Incoming::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > maxChunk) throw PacketFailure();
    if (count_ + static_cast<std::int64_t>(bytes.size()) > size_) throw PacketFailure();
    if (!handle_) throw PacketFailure();  // already finished or failed
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(handle_.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno("write");
        }
        done += static_cast<std::size_t>(written);
    }
    count_ += static_cast<std::int64_t>(bytes.size());
    if (count_ == size_) finish();
}

void Incoming::finish() {
    if (handle_.close() != 0) throwErrno("close");
    moveWithoutReplacing(folder_.get(), tempName_, destinationName_);
    moved_ = true;
}

}  // namespace tidewell
