// Packet bodies as the link reader hands them over: any bytes either fail with one of the two
// known errors or give a packet whose wire form reads back as the same packet.
#include <cstdlib>

#include "core/protocol/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tidewell;
    const std::span<const std::uint8_t> input(data, size);
    if (size >= 4) {
        try {
            const std::int64_t length = Packet::size(input.first(4));
            if (length < Packet::minLength || length > Packet::maxLength) std::abort();
        } catch (const PacketFailure&) {
        }
    }
    std::optional<Packet> packet;
    try {
        packet = Packet::fromBody(input);
    } catch (const PacketFailure&) {
        return 0;
    } catch (const CodingError&) {
        return 0;
    }
    const Bytes wire = packet->bytes();
    const std::uint32_t length = (std::uint32_t{wire[0]} << 24) | (std::uint32_t{wire[1]} << 16) |
                                 (std::uint32_t{wire[2]} << 8) | wire[3];
    if (length != wire.size() - 4) std::abort();
    // An empty frame can be written but its header (L = 1) is never accepted.
    if (length >= 2 && Packet::size(std::span(wire).first(4)) != length) std::abort();
    if (Packet::fromBody(std::span(wire).subspan(4)) != *packet) std::abort();
    return 0;
}
