// The bulk cases carry hundreds of kilobytes of Base64. A JSON tree would copy and re-scan that
// string several times, so their plain form is recognised here with a small scanner and the
// string is decoded straight from the input, "\/" escapes and all. Anything unusual is left to
// the general path.
#include <array>
#include <cstring>

#include "core/protocol/base64.h"
#include "core/protocol/message_paths.h"

namespace tidewell::detail {
namespace {

class Scanner {
  public:
    explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

    bool take(char c) {
        skipSpace();
        if (at_ == end_ || *at_ != c) return false;
        ++at_;
        return true;
    }

    // The raw characters between two quotes. Escapes are not resolved: every caller accepts
    // only characters among which a backslash cannot appear, or resolves "\/" itself, so an
    // otherwise escaped text never matches.
    std::optional<std::string_view> string() {
        if (!take('"')) return std::nullopt;
        const void* quote = std::memchr(at_, '"', static_cast<std::size_t>(end_ - at_));
        if (quote == nullptr) return std::nullopt;
        const std::string_view text(
            at_, static_cast<std::size_t>(static_cast<const char*>(quote) - at_));
        at_ = static_cast<const char*>(quote) + 1;
        return text;
    }

    bool atEnd() {
        skipSpace();
        return at_ == end_;
    }

  private:
    void skipSpace() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
    }

    const char* at_;
    const char* end_;
};

enum class Slot { uuid, bytes };

// Reads `{"_0":…,"_1":…}` with exactly the given slots, in either order, each once.
template <std::size_t N>
bool readPayload(Scanner& in, const std::array<Slot, N>& slots, Uuid& id, Bytes& bytes) {
    if (!in.take('{')) return false;
    std::array<bool, N> seen{};
    for (std::size_t read = 0; read < N; ++read) {
        if (read > 0 && !in.take(',')) return false;
        const auto key = in.string();
        if (!key || key->size() != 2 || (*key)[0] != '_') return false;
        const std::size_t slot = static_cast<std::size_t>((*key)[1] - '0');
        if (slot >= N || seen[slot] || !in.take(':')) return false;
        seen[slot] = true;
        const auto value = in.string();
        if (!value) return false;
        // Base64 can hold no escape but "\/", which a real device's encoder writes for "/".
        if (slots[slot] == Slot::uuid) {
            const auto parsed = Uuid::parse(*value);
            if (!parsed) return false;
            id = *parsed;
        } else if (!base64DecodeEscapedInto(*value, bytes)) {
            return false;
        }
    }
    return in.take('}');
}

}  // namespace

std::optional<Message> decodeBulk(std::string_view json) {
    Scanner in(json);
    if (!in.take('{')) return std::nullopt;
    const auto name = in.string();
    if (!name || !in.take(':')) return std::nullopt;
    std::optional<Message> message;
    Uuid id;
    Bytes bytes;
    if (*name == "chunk") {
        if (!readPayload(in, std::array{Slot::uuid, Slot::bytes}, id, bytes)) return std::nullopt;
        message = msg::chunk{id, std::move(bytes)};
    } else if (*name == "intercomVoice") {
        if (!readPayload(in, std::array{Slot::uuid, Slot::bytes}, id, bytes)) return std::nullopt;
        message = msg::intercomVoice{id, std::move(bytes)};
    } else if (*name == "audio") {
        if (!readPayload(in, std::array{Slot::bytes}, id, bytes)) return std::nullopt;
        message = msg::audio{std::move(bytes)};
    } else {
        return std::nullopt;
    }
    if (!in.take('}') || !in.atEnd()) return std::nullopt;
    return message;
}

namespace {
std::string withBytes(std::string_view head, const Bytes& bytes) {
    // Sized once: the Base64 text is written straight into the result.
    std::string out;
    out.reserve(head.size() + (bytes.size() + 2) / 3 * 4 + 3);
    out.append(head);
    base64Append(bytes, out);
    out.append("\"}}");
    return out;
}
}  // namespace

std::optional<std::string> encodeBulk(const Message& message) {
    if (const auto* m = std::get_if<msg::chunk>(&message))
        return withBytes("{\"chunk\":{\"_0\":\"" + m->transfer.string() + "\",\"_1\":\"", m->bytes);
    if (const auto* m = std::get_if<msg::intercomVoice>(&message))
        return withBytes("{\"intercomVoice\":{\"_0\":\"" + m->channel.string() + "\",\"_1\":\"",
                         m->samples);
    if (const auto* m = std::get_if<msg::audio>(&message))
        return withBytes("{\"audio\":{\"_0\":\"", m->samples);
    return std::nullopt;
}

}  // namespace tidewell::detail
