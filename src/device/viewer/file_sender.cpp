/*
 * Sends one file by answering the host's replies: the constructor sends the offer, and from then
 * on handle, fed with each incoming message, decides whether the next chunk goes out. All progress
 * lives in two totals, bytes sent and bytes acknowledged, and a chunk follows when they are equal.
 * Once the state leaves sending, no more chunks go out.
 */
#include "device/viewer/file_sender.h"

#include <filesystem>
#include <stdexcept>

namespace tidewell::device {

FileSender::FileSender(const std::string& path, Send send) : send_(std::move(send)) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    file_.open(path, std::ios::binary);
    if (error || !file_) throw std::runtime_error("Cannot read " + path + ".");
    size_ = static_cast<std::int64_t>(size);
    name_ = std::filesystem::path(path).filename().string();
    send_(msg::offer{id_, name_, size_});
}

bool FileSender::handle(const Message& reply) {
    if (const auto* got = std::get_if<msg::received>(&reply); got && got->transfer == id_) {
        if (state_ != State::sending) return true;
        acknowledged_ = got->bytes;
        // Tested before the totals are compared, so an empty file is done at the first reply with
        // no chunk sent.
        if (acknowledged_ >= size_) {
            state_ = State::done;
        } else if (acknowledged_ == sent_) {
            sendNext();
        }
        return true;
    }
    if (const auto* failed = std::get_if<msg::transferFailed>(&reply); failed && failed->transfer == id_) {
        if (state_ == State::sending) {
            state_ = State::failed;
            failure_ = failed->text;
        }
        return true;
    }
    return false;
}

void FileSender::cancel() {
    if (state_ != State::sending) return;
    state_ = State::cancelled;
    send_(msg::cancelTransfer{id_});
}

void FileSender::sendNext() {
    // A file of 600000 bytes goes out as 262144, 262144 and 75712 bytes. handle calls this with
    // bytes still left, so the count is at least one.
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(chunkSize), size_ - sent_));
    Bytes bytes(count);
    file_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(file_.gcount()) != count) {
        // The file shrank while it was sent: give up rather than send a short file.
        state_ = State::failed;
        failure_ = "The file changed while it was sent.";
        send_(msg::cancelTransfer{id_});
        return;
    }
    // Counted before send_ runs, so a reply handled inside that call already compares with the new
    // total.
    sent_ += static_cast<std::int64_t>(count);
    send_(msg::chunk{id_, std::move(bytes)});
}

}  // namespace tidewell::device
