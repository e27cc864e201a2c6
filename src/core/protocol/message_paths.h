#pragma once
// Internal: the two ways a message is coded. `encode` and `decode` take the bulk path for the
// cases that carry large Base64 payloads (chunk, audio, intercomVoice) and the general path for
// everything else; both paths must give the same result for every input.
#include <optional>
#include <string>
#include <string_view>

#include "core/protocol/message.h"

namespace tidewell::detail {

Message decodeGeneral(std::string_view json);
std::string encodeGeneral(const Message& message);

// The message when `json` is exactly one bulk case in its plain form (no escapes but "\/" in
// the Base64 text, no extra keys, no duplicates); empty for anything else, which the general
// path then decides.
std::optional<Message> decodeBulk(std::string_view json);
// The text of a bulk case written directly, empty for any other case.
std::optional<std::string> encodeBulk(const Message& message);

}  // namespace tidewell::detail
