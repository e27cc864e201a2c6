#include "core/protocol/packet.h"

namespace tidewell {
namespace {

constexpr std::uint8_t messageKind = 1;
constexpr std::uint8_t frameKind = 2;

// Length, kind and body in one buffer; the body is copied exactly once.
Bytes framed(std::uint8_t kind, std::span<const std::uint8_t> body) {
    if (body.size() > Packet::maxBody) throw PacketFailure();
    const auto length = static_cast<std::uint32_t>(body.size() + 1);
    Bytes out;
    out.reserve(body.size() + 5);
    out.push_back(static_cast<std::uint8_t>(length >> 24));
    out.push_back(static_cast<std::uint8_t>(length >> 16));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(kind);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

Bytes Packet::bytes() const {
    if (const Frame* f = frame()) return framed(frameKind, f->bytes);
    const std::string json = encode(*message());
    return framed(messageKind, {reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
}

std::int64_t Packet::size(std::span<const std::uint8_t> header) {
    if (header.size() != 4) throw PacketFailure();
    std::int64_t value = 0;
    for (const std::uint8_t byte : header) value = value * 256 + byte;
    if (value < minLength || value > maxLength) throw PacketFailure();
    return value;
}

Packet Packet::fromBody(std::span<const std::uint8_t> body) {
    if (body.empty()) throw PacketFailure();
    const auto rest = body.subspan(1);
    switch (body.front()) {
        case frameKind:
            return Frame{Bytes(rest.begin(), rest.end())};
        case messageKind:
            return decode({reinterpret_cast<const char*>(rest.data()), rest.size()});
        default:
            throw PacketFailure();
    }
}

}  // namespace tidewell
