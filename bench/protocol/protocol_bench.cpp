// Encoding and decoding speed of the messages and packets that dominate the traffic.
#include <benchmark/benchmark.h>

#include "core/protocol/message.h"
#include "core/protocol/message_paths.h"
#include "core/protocol/packet.h"

namespace tidewell {
namespace {

Bytes pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    return bytes;
}

const Message& sample(int which) {
    static const Message ping = msg::ping{1'234'567};
    static const Message pointer = msg::pointer{PointerAction::move, 0.41875, 0.7331};
    static const Message chunk = msg::chunk{Uuid::random(), pattern(256 * 1024)};
    switch (which) {
        case 0:
            return ping;
        case 1:
            return pointer;
        default:  // 2 and 3: the same chunk, written plainly or with escapes
            return chunk;
    }
}

void Encode(benchmark::State& state) {
    const Message& message = sample(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = encode(message);
        bytes += json.size();
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(caseName(message)));
}

// The text of sample `which`; 3 is the chunk as a device's encoder writes it, every "/" of its
// Base64 escaped as "\/".
std::string textOf(int which) {
    const std::string json = encode(sample(which));
    if (which != 3) return json;
    std::string escaped;
    escaped.reserve(json.size() + json.size() / 32);
    for (const char c : json) {
        if (c == '/') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

template <Message (*decoder)(std::string_view)>
void Decode(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const std::string json = textOf(which);
    if (decoder(json) != sample(which)) {
        state.SkipWithError("the text does not decode to its message");
        return;
    }
    if (which >= 2 && !detail::decodeBulk(json)) {
        state.SkipWithError("the bulk path gives this chunk up");
        return;
    }
    for (auto _ : state) {
        Message decoded = decoder(json);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * json.size()));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(caseName(sample(which))) + (which == 3 ? " with \\/ escapes" : ""));
}

// The largest frame a packet can carry: L = 12 MiB with the kind byte.
void FramePacketEncode(benchmark::State& state) {
    const Packet packet(Frame{pattern(Packet::maxBody)});
    for (auto _ : state) {
        Bytes wire = packet.bytes();
        benchmark::DoNotOptimize(wire);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Packet::maxBody));
}

void FramePacketDecode(benchmark::State& state) {
    const Bytes wire = Packet(Frame{pattern(Packet::maxBody)}).bytes();
    const auto body = std::span(wire).subspan(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Packet::size(std::span(wire).first(4)));
        Packet packet = Packet::fromBody(body);
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}

// Arguments: 0 = ping, 1 = pointer, 2 = chunk of 256 KiB, 3 = the same chunk with "\/" escapes.
BENCHMARK(Encode)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(Decode<decode>)->Name("Decode")->Arg(0)->Arg(1)->Arg(2)->Arg(3);
// The general JSON tree path on the same chunks, for comparison with the bulk path above.
BENCHMARK(Decode<detail::decodeGeneral>)->Name("DecodeGeneralPath")->Arg(2)->Arg(3);
BENCHMARK(FramePacketEncode);
BENCHMARK(FramePacketDecode);

}  // namespace
}  // namespace tidewell

BENCHMARK_MAIN();
