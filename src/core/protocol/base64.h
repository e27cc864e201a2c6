#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), strict on input.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/protocol/bytes.h"

namespace tidewell {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Appends the Base64 text of `bytes` to `out`.
void base64Append(std::span<const std::uint8_t> bytes, std::string& out);
inline std::string base64Encode(std::string_view text) {
    return base64Encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Empty unless `text` is canonical Base64: length a multiple of four, only alphabet characters,
// at most two "=" at the very end, and zero bits in the unused tail of the last group.
std::optional<Bytes> base64Decode(std::string_view text);

// The same rule, decoding into `out` (resized to fit); false leaves `out` unspecified.
bool base64DecodeInto(std::string_view text, Bytes& out);

// The same again for the text of a JSON string that may write any "/" as "\/", as common
// encoders do; any other backslash fails.
bool base64DecodeEscapedInto(std::string_view text, Bytes& out);

}  // namespace tidewell
