/*
 * Converts between Message and JSON objects with one case key, such as {"ping":{"_0":7}}. encode
 * and decode try the bulk path first and fall back to the general path, which goes through a JSON
 * tree. On the general path a case is known by its variant index: caseNames gives the key for an
 * index, and readers gives the function that builds that alternative. The variant and caseNames
 * must therefore agree in order, while the Fields specialisations are matched by type and may
 * stand in any order.
 */
#include "core/protocol/message.h"

#include <array>
#include <utility>

#include "core/protocol/json_coding.h"
#include "core/protocol/message_paths.h"

namespace tidewell::json {
// Payload values of each case, written "_0", "_1", "_2" in order.
#define TIDEWELL_FIELDS(Case, ...)                            \
    template <>                                               \
    struct Fields<msg::Case> {                                \
        static constexpr auto list = std::tuple{__VA_ARGS__}; \
    };
// clang-format off
#define F0(Case, member) Field{"_0", &msg::Case::member}
#define F1(Case, member) Field{"_1", &msg::Case::member}
#define F2(Case, member) Field{"_2", &msg::Case::member}
// clang-format on
TIDEWELL_FIELDS(pair, F0(pair, name), F1(pair, code))
TIDEWELL_FIELDS(goodbye, F0(goodbye, reason))
TIDEWELL_FIELDS(cancelTransfer, F0(cancelTransfer, transfer))
TIDEWELL_FIELDS(captureError, F0(captureError, text))
TIDEWELL_FIELDS(grant, F0(grant, endpoint))
TIDEWELL_FIELDS(hello, F0(hello, version))
TIDEWELL_FIELDS(snapshot, F0(snapshot, state))
TIDEWELL_FIELDS(notice, F0(notice, text))
TIDEWELL_FIELDS(pointer, F0(pointer, action), F1(pointer, x), F2(pointer, y))
TIDEWELL_FIELDS(follow, F0(follow, on))
TIDEWELL_FIELDS(position, F0(position, x), F1(position, y))
TIDEWELL_FIELDS(scopedKey, F0(scopedKey, stroke), F1(scopedKey, app))
TIDEWELL_FIELDS(key, F0(key, code), F1(key, modifiers))
TIDEWELL_FIELDS(type, F0(type, text))
TIDEWELL_FIELDS(action, F0(action, command))
TIDEWELL_FIELDS(select, F0(select, display))
TIDEWELL_FIELDS(quality, F0(quality, level))
TIDEWELL_FIELDS(paused, F0(paused, on))
TIDEWELL_FIELDS(apps, F0(apps, list))
TIDEWELL_FIELDS(open, F0(open, app))
TIDEWELL_FIELDS(menu, F0(menu, items))
TIDEWELL_FIELDS(clipboard, F0(clipboard, text))
TIDEWELL_FIELDS(jpegFallback)
TIDEWELL_FIELDS(sound, F0(sound, on))
TIDEWELL_FIELDS(protectedEntry, F0(protectedEntry, text), F1(protectedEntry, app))
TIDEWELL_FIELDS(ping, F0(ping, value))
TIDEWELL_FIELDS(pong, F0(pong, value))
TIDEWELL_FIELDS(frameSeen)
TIDEWELL_FIELDS(offer, F0(offer, transfer), F1(offer, name), F2(offer, size))
TIDEWELL_FIELDS(chunk, F0(chunk, transfer), F1(chunk, bytes))
TIDEWELL_FIELDS(received, F0(received, transfer), F1(received, bytes))
TIDEWELL_FIELDS(transferFailed, F0(transferFailed, transfer), F1(transferFailed, text))
TIDEWELL_FIELDS(audio, F0(audio, samples))
TIDEWELL_FIELDS(intercom, F0(intercom, channel))
TIDEWELL_FIELDS(intercomVoice, F0(intercomVoice, channel), F1(intercomVoice, samples))
#undef F0
#undef F1
#undef F2
#undef TIDEWELL_FIELDS
}  // namespace tidewell::json

namespace tidewell {
namespace {

// Taken from the variant, so the arrays below follow its size.
constexpr std::size_t caseCount = std::variant_size_v<Message>;

// Same order as the alternatives of Message, since index() picks the entry: ping is index 25 in
// both. The compiler does not catch a missing name; later names would shift by one and the last
// entry would be empty.
constexpr std::array<std::string_view, caseCount> caseNames{"pair",
                                                            "goodbye",
                                                            "cancelTransfer",
                                                            "captureError",
                                                            "grant",
                                                            "hello",
                                                            "snapshot",
                                                            "notice",
                                                            "pointer",
                                                            "follow",
                                                            "position",
                                                            "scopedKey",
                                                            "key",
                                                            "type",
                                                            "action",
                                                            "select",
                                                            "quality",
                                                            "paused",
                                                            "apps",
                                                            "open",
                                                            "menu",
                                                            "clipboard",
                                                            "jpegFallback",
                                                            "sound",
                                                            "protectedEntry",
                                                            "ping",
                                                            "pong",
                                                            "frameSeen",
                                                            "offer",
                                                            "chunk",
                                                            "received",
                                                            "transferFailed",
                                                            "audio",
                                                            "intercom",
                                                            "intercomVoice"};

// The struct read becomes a Message; as the alternatives are distinct types, it lands on index I.
template <std::size_t I>
Message readCase(const json::Json& payload) {
    return json::readFields<std::variant_alternative_t<I, Message>>(payload);
}

// Expands to readCase<0>, readCase<1> and so on. Wrapping the result in Message gives these
// functions one signature, so they fit in one array and a run-time index can choose a compile-time
// type.
template <std::size_t... I>
constexpr auto makeReaders(std::index_sequence<I...>) {
    return std::array<Message (*)(const json::Json&), caseCount>{&readCase<I>...};
}
constexpr auto readers = makeReaders(std::make_index_sequence<caseCount>{});

// Exact, case-sensitive match; empty for a key that names no case, which decodeGeneral then passes
// over.
std::optional<std::size_t> caseIndex(std::string_view key) {
    for (std::size_t i = 0; i < caseCount; ++i)
        if (caseNames[i] == key) return i;
    return std::nullopt;
}

}  // namespace

// The view refers to static text, so it stays valid after the message is gone.
std::string_view caseName(const Message& message) {
    return caseNames[message.index()];
}

namespace detail {

std::string encodeGeneral(const Message& message) {
    json::Json document = json::Json::object();
    std::visit(
        [&](const auto& payload) {
            // operator[] creates the single key, and writeFields makes its value an object even
            // for a case without payload: {"frameSeen":{}}.
            json::writeFields(document[std::string(caseName(message))], payload);
        },
        message);
    return json::dump(document);
}

Message decodeGeneral(std::string_view text) {
    const json::Json document = json::parse(text);
    if (!document.is_object()) json::mismatch("Dictionary<String, Any>", document);
    const json::Json* payload = nullptr;
    std::size_t index = 0;
    std::size_t found = 0;
    // Keys that name no case are not counted: {"ping":{"_0":7},"extra":1} still decodes. payload
    // points into document, which is const and outlives its use below.
    for (const auto& [key, value] : document.items()) {
        if (const auto i = caseIndex(key)) {
            ++found;
            index = *i;
            payload = &value;
        }
    }
    // {} gives 0 and {"ping":{"_0":1},"pong":{"_0":1}} gives 2; both are refused. Only past this
    // check is payload known not to be null and index to belong to it.
    if (found != 1)
        json::fail(CodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    return readers[index](*payload);
}

}  // namespace detail

std::string encode(const Message& message) {
    // An empty result means the bulk path did not write this message, and the general path takes
    // over.
    if (auto text = detail::encodeBulk(message)) return std::move(*text);
    return detail::encodeGeneral(message);
}

Message decode(std::string_view json) {
    // An empty result does not condemn the text: the general path parses it from the start and
    // either decodes it or throws the error.
    if (auto message = detail::decodeBulk(json)) return std::move(*message);
    return detail::decodeGeneral(json);
}

}  // namespace tidewell
