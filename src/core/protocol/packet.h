#pragma once
// One unit on the wire: a length prefix, a kind byte, then a message's JSON or a frame's bytes.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <variant>

#include "core/protocol/message.h"

namespace tidewell {

// The one framing error: bad header, bad kind byte or oversize body.
class PacketFailure : public std::runtime_error {
public:
    enum class Code { invalid };
    PacketFailure() : std::runtime_error("The operation couldn’t be completed. (Packet.Failure error 0.)") {}
    Code code() const { return Code::invalid; }
};

struct Frame {
    Bytes bytes;
    bool operator==(const Frame&) const = default;
};

class Packet {
public:
    static constexpr std::size_t maxBody = 12'582'911;
    static constexpr std::int64_t maxLength = 12'582'912;
    static constexpr std::int64_t minLength = 2;
    static constexpr std::int64_t maxIncoming = 524'288;  // largest L the host accepts

    Packet(Message message) : value_(std::move(message)) {}  // NOLINT: implicit by design
    Packet(Frame frame) : value_(std::move(frame)) {}        // NOLINT

    // Parses the bytes after the length field (kind byte first). Throws PacketFailure, or the
    // message decoder's CodingError for kind 1.
    static Packet fromBody(std::span<const std::uint8_t> body);
    // The 4 header bytes as L. Throws PacketFailure unless 4 bytes announcing 2..12,582,912.
    static std::int64_t size(std::span<const std::uint8_t> header);

    // The complete wire form. Throws PacketFailure for an oversize body, CodingError when a
    // message cannot be encoded.
    Bytes bytes() const;

    const Message* message() const { return std::get_if<Message>(&value_); }
    const Frame* frame() const { return std::get_if<Frame>(&value_); }

    bool operator==(const Packet&) const = default;

private:
    std::variant<Message, Frame> value_;
};

}  // namespace tidewell
