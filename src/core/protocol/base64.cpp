#include "core/protocol/base64.h"

#include <algorithm>
#include <array>

namespace tidewell {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint32_t bad = 0xFF;

// Sextet value of every byte, `bad` outside the alphabet ("=" included: padding is handled apart).
constexpr std::array<std::uint8_t, 256> sextets = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(bad);
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}();

std::uint32_t sextet(char c) {
    return sextets[static_cast<unsigned char>(c)];
}

}  // namespace

void base64Append(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    const std::uint8_t* in = bytes.data();
    char* o = out.data() + start;
    std::size_t left = bytes.size();
    for (; left >= 3; left -= 3, in += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        o[2] = alphabet[(v >> 6) & 63];
        o[3] = alphabet[v & 63];
    }
    if (left > 0) {
        const std::uint32_t v =
            (std::uint32_t{in[0]} << 16) | (left == 2 ? std::uint32_t{in[1]} << 8 : 0);
        o[0] = alphabet[v >> 18];
        o[1] = alphabet[(v >> 12) & 63];
        if (left == 2) o[2] = alphabet[(v >> 6) & 63];
    }
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    base64Append(bytes, out);
    return out;
}

bool base64DecodeInto(std::string_view text, Bytes& out) {
    const std::size_t n = text.size();
    if (n % 4 != 0) return false;
    if (n == 0) {
        out.clear();
        return true;
    }
    const std::size_t padding = text[n - 1] != '=' ? 0 : text[n - 2] != '=' ? 1 : 2;
    out.resize(n / 4 * 3 - padding);

    // Every group but the last is four alphabet characters; bad bytes are gathered in `check`
    // so the loop has no branch per group.
    const char* in = text.data();
    std::uint8_t* o = out.data();
    std::uint32_t check = 0;
    for (std::size_t groups = n / 4 - 1; groups > 0; --groups, in += 4, o += 3) {
        const std::uint32_t a = sextet(in[0]), b = sextet(in[1]), c = sextet(in[2]),
                            d = sextet(in[3]);
        check |= a | b | c | d;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        o[1] = static_cast<std::uint8_t>(v >> 8);
        o[2] = static_cast<std::uint8_t>(v);
    }
    const std::uint32_t a = sextet(in[0]), b = sextet(in[1]);
    const std::uint32_t c = padding < 2 ? sextet(in[2]) : 0;
    const std::uint32_t d = padding < 1 ? sextet(in[3]) : 0;
    check |= a | b | c | d;
    if ((check & 0xC0) != 0) return false;
    const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    // The bits after the last whole byte must be zero, so each byte string has one text.
    if ((padding == 1 && (v & 0xFF) != 0) || (padding == 2 && (v & 0xFFFF) != 0)) return false;
    o[0] = static_cast<std::uint8_t>(v >> 16);
    if (padding < 2) o[1] = static_cast<std::uint8_t>(v >> 8);
    if (padding < 1) o[2] = static_cast<std::uint8_t>(v);
    return true;
}

bool base64DecodeEscapedInto(std::string_view text, Bytes& out) {
    // Without an escape the branch-free loop is quicker; finding that out costs little.
    if (text.find('\\') == std::string_view::npos) return base64DecodeInto(text, out);
    const char* in = text.data();
    const char* const end = in + text.size();
    out.resize(text.size() / 4 * 3);  // what the text gives when it holds no escape
    std::uint8_t* o = out.data();
    // Whole groups while more remains than the last group can take up (four characters, each
    // written with at most two). Neither a backslash nor "=" is in the alphabet, so a group
    // holding either leaves the plain branch.
    while (end - in > 8) {
        std::uint32_t a = sextet(in[0]), b = sextet(in[1]), c = sextet(in[2]), d = sextet(in[3]);
        if (((a | b | c | d) & 0xC0) == 0) {
            in += 4;
        } else {
            char group[4];
            for (char& character : group) {
                character = *in++;
                if (character == '\\' && (character = *in++) != '/') return false;
            }
            a = sextet(group[0]), b = sextet(group[1]), c = sextet(group[2]), d = sextet(group[3]);
            if (((a | b | c | d) & 0xC0) != 0) return false;
        }
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        o[1] = static_cast<std::uint8_t>(v >> 8);
        o[2] = static_cast<std::uint8_t>(v);
        o += 3;
    }
    // The rest, at most two groups with the padding, by the plain rule.
    std::string rest;
    for (; in != end; ++in) {
        if (*in == '\\' && (++in == end || *in != '/')) return false;
        rest.push_back(*in);
    }
    Bytes last;
    if (!base64DecodeInto(rest, last)) return false;
    o = std::copy(last.begin(), last.end(), o);
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    Bytes out;
    if (!base64DecodeInto(text, out)) return std::nullopt;
    return out;
}

}  // namespace tidewell
