#pragma once
// JSON text of the protocol records, in the same conventions as the messages: compact UTF-8,
// Base64 bytes, upper-case UUIDs (either case read), absent optionals left out and null read as
// absent, unknown keys ignored. Decoding throws CodingError (message.h).
#include <string>
#include <string_view>
#include <vector>

#include "core/protocol/message.h"
#include "core/protocol/records.h"

namespace tidewell {

// Defined for Endpoint, std::vector<Endpoint> (the stored list of pairings), Snapshot, Screen,
// TalkChannel, KeyStroke, Shortcut and DesktopApp.
template <class Record>
std::string toJson(const Record& record);

template <class Record>
Record fromJson(std::string_view json);

}  // namespace tidewell
