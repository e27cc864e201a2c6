#pragma once
// One file sent to the host: `offer`, then 256 KiB `chunk`s, each sent once the host has
// acknowledged everything before it, so at most one chunk is in flight and a slow host paces
// the sender. The host's `received` totals give the progress; `transferFailed` ends it.
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/protocol/message.h"

namespace tidewell::device {

class FileSender {
public:
    using Send = std::function<void(const Message&)>;
    enum class State { sending, done, failed, cancelled };

    static constexpr std::size_t chunkSize = 256 * 1024;

    // Opens the file and sends the offer. Throws std::runtime_error when it cannot be read.
    FileSender(const std::string& path, Send send);

    // Takes the host's reply if it is about this transfer; true when it was.
    bool handle(const Message& reply);
    void cancel();

    const Uuid& id() const { return id_; }
    const std::string& name() const { return name_; }
    std::int64_t size() const { return size_; }
    std::int64_t acknowledged() const { return acknowledged_; }
    State state() const { return state_; }
    const std::string& failure() const { return failure_; }

private:
    void sendNext();

    Send send_;
    Uuid id_ = Uuid::random();
    std::string name_;
    std::ifstream file_;
    std::int64_t size_ = 0;
    std::int64_t sent_ = 0;
    std::int64_t acknowledged_ = 0;
    State state_ = State::sending;
    std::string failure_;
};

}  // namespace tidewell::device
