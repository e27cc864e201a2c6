#pragma once
// One file being received from the device: a hidden temporary file in the receiving folder that
// the bytes go to as they arrive, moved to its final name when the last byte is in.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/files/descriptor.h"
#include "core/protocol/uuid.h"
#include "core/sharing/parts.h"

namespace tidewell {

class Incoming : public IncomingFile {
public:
    static constexpr std::int64_t maxSize = 536'870'912;  // 512 MiB
    static constexpr std::size_t maxChunk = 262'144;      // 256 KiB

    using NewUuid = std::function<Uuid()>;

    // Creates `folder` with its parents and an empty hidden temporary file in it. `newUuid` is
    // drawn twice: the destination's 8-digit prefix, then the temporary file's name. Throws
    // PacketFailure for a size outside 1..maxSize, std::system_error when the file system refuses.
    Incoming(std::string_view name, std::int64_t size, Uuid id, const std::filesystem::path& folder,
             const NewUuid& newUuid = Uuid::random);
    // Closes the file and removes the temporary file unless the transfer completed.
    ~Incoming() override;
    Incoming(const Incoming&) = delete;
    Incoming& operator=(const Incoming&) = delete;

    // Writes the bytes after those written before; on the last byte the file is closed and moved
    // to `destination`, never replacing an existing file. Throws PacketFailure for an empty chunk,
    // one above maxChunk or one past `size`, std::system_error when writing or moving fails.
    void append(std::span<const std::uint8_t> bytes) override;

    const Uuid& id() const override { return id_; }
    std::int64_t size() const override { return size_; }
    std::int64_t count() const override { return count_; }
    bool complete() const { return count_ == size_; }
    std::filesystem::path temp() const { return folderPath_ / tempName_; }
    std::filesystem::path destination() const { return folderPath_ / destinationName_; }

private:
    void finish();

    Uuid id_;
    std::int64_t size_;
    std::filesystem::path folderPath_;
    std::string tempName_;
    std::string destinationName_;
    Descriptor folder_;
    Descriptor handle_;
    std::int64_t count_ = 0;
    bool moved_ = false;
};

}  // namespace tidewell
