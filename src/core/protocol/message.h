/*
 * Models a message as a variant of plain structs, so the alternative held is the kind of message.
 * encode and decode turn a Message into JSON text and back, caseName gives its key, and coding
 * failures are thrown as CodingError. The defaulted comparisons go member by member, so two
 * messages are equal when they hold the same case with equal members. A new case needs a struct
 * and a variant entry here, plus a field list and a name in message.cpp, with the name at the same
 * position as the variant entry.
 */
#pragma once
// The 35 messages between host and device. Each case is a struct named as on the wire; its
// members are the positional payload values "_0", "_1", "_2" in order.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/protocol/records.h"

namespace tidewell {

namespace msg {
// pair{"Desk", "1234"} is written as {"pair":{"_0":"Desk","_1":"1234"}}.
struct pair { std::string name; std::string code; bool operator==(const pair&) const = default; };
struct goodbye { std::string reason; bool operator==(const goodbye&) const = default; };
struct cancelTransfer { Uuid transfer; bool operator==(const cancelTransfer&) const = default; };
struct captureError { std::string text; bool operator==(const captureError&) const = default; };
struct grant { Endpoint endpoint; bool operator==(const grant&) const = default; };
// Defaults like this one give a fresh struct a defined value; decoding does not fall back on them,
// since a missing required key throws.
struct hello { std::int64_t version = 0; bool operator==(const hello&) const = default; };
struct snapshot { Snapshot state; bool operator==(const snapshot&) const = default; };
struct notice { std::string text; bool operator==(const notice&) const = default; };
// x and y must be finite to be encoded. On reading, a whole number such as 3 is accepted for a
// double.
struct pointer {
    PointerAction action = PointerAction::move;
    double x = 0;
    double y = 0;
    bool operator==(const pointer&) const = default;
};
struct follow { bool on = false; bool operator==(const follow&) const = default; };
struct position { double x = 0; double y = 0; bool operator==(const position&) const = default; };
struct scopedKey {
    KeyStroke stroke;
    std::string app;
    bool operator==(const scopedKey&) const = default;
};
struct key {
    // On the wire 65535 is the largest code; 65536 is refused as dataCorrupted, not cut to 0.
    std::uint16_t code = 0;
    std::int64_t modifiers = 0;
    bool operator==(const key&) const = default;
};
struct type { std::string text; bool operator==(const type&) const = default; };
// Enums travel as names; a name the parser does not know fails the whole message.
struct action { SystemAction command = SystemAction::lock; bool operator==(const action&) const = default; };
struct select { std::uint32_t display = 0; bool operator==(const select&) const = default; };
struct quality { Quality level = Quality::balanced; bool operator==(const quality&) const = default; };
struct paused { bool on = false; bool operator==(const paused&) const = default; };
struct apps { std::vector<DesktopApp> list; bool operator==(const apps&) const = default; };
struct open { std::string app; bool operator==(const open&) const = default; };
struct menu { std::vector<Shortcut> items; bool operator==(const menu&) const = default; };
struct clipboard { std::string text; bool operator==(const clipboard&) const = default; };
// A case without payload still carries an object, {"jpegFallback":{}}; null in its place is
// refused.
struct jpegFallback { bool operator==(const jpegFallback&) const = default; };
struct sound { bool on = false; bool operator==(const sound&) const = default; };
struct protectedEntry {
    std::string text;
    std::string app;
    bool operator==(const protectedEntry&) const = default;
};
struct ping { std::uint64_t value = 0; bool operator==(const ping&) const = default; };
struct pong { std::uint64_t value = 0; bool operator==(const pong&) const = default; };
struct frameSeen { bool operator==(const frameSeen&) const = default; };
struct offer {
    Uuid transfer;
    std::string name;
    std::int64_t size = 0;
    bool operator==(const offer&) const = default;
};
// Bytes travel as Base64, so 3 bytes take 4 characters of text.
struct chunk { Uuid transfer; Bytes bytes; bool operator==(const chunk&) const = default; };
struct received {
    Uuid transfer;
    std::int64_t bytes = 0;
    bool operator==(const received&) const = default;
};
struct transferFailed {
    Uuid transfer;
    std::string text;
    bool operator==(const transferFailed&) const = default;
};
struct audio { Bytes samples; bool operator==(const audio&) const = default; };
// The only optional payload value: when empty, "_0" is left out, and a missing or null "_0" reads
// as empty.
struct intercom { std::optional<Uuid> channel; bool operator==(const intercom&) const = default; };
struct intercomVoice {
    Uuid channel;
    Bytes samples;
    bool operator==(const intercomVoice&) const = default;
};
}  // namespace msg

// Alternatives in declaration order; index() + 1 is the case number.
using Message = std::variant<
    msg::pair, msg::goodbye, msg::cancelTransfer, msg::captureError, msg::grant, msg::hello,
    msg::snapshot, msg::notice, msg::pointer, msg::follow, msg::position, msg::scopedKey,
    msg::key, msg::type, msg::action, msg::select, msg::quality, msg::paused, msg::apps,
    msg::open, msg::menu, msg::clipboard, msg::jpegFallback, msg::sound, msg::protectedEntry,
    msg::ping, msg::pong, msg::frameSeen, msg::offer, msg::chunk, msg::received,
    msg::transferFailed, msg::audio, msg::intercom, msg::intercomVoice>;

// The case name on the wire ("pair", "frameSeen", ...).
std::string_view caseName(const Message& message);

// A JSON coding failure: the decoder's or encoder's own error, with its description.
class CodingError : public std::runtime_error {
public:
    // typeMismatch also covers a wrong number of message keys. dataCorrupted means text that is
    // not JSON, or the right JSON type with unusable content, such as 70000 for a UInt16 or an
    // unknown enum name. invalidValue arises when encoding.
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted, invalidValue };
    CodingError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Compact UTF-8 JSON. Throws CodingError (invalidValue) for a non-finite number.
std::string encode(const Message& message);
// Throws CodingError for anything that is not exactly one well-formed message.
Message decode(std::string_view json);

}  // namespace tidewell
