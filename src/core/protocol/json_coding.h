/*
 * Converts C++ values to nlohmann JSON trees and back, choosing the branch at compile time from
 * the value's type. A struct goes from write or read to writeFields or readFields, which walk its
 * Fields list and call write or read again for the members, so nested structs and vectors work by
 * recursion. The checks here report through fail, which throws CodingError and abandons the
 * half-built value. Integer reading depends on parse having run first, since parse turns whole
 * numbers such as 3.0 into integers.
 */
#pragma once
// Internal: the one set of JSON conventions shared by records and messages. A struct is coded
// through its field list (Fields<S>::list); every other value through read/write below.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/protocol/base64.h"
#include "core/protocol/message.h"
#include "core/protocol/records.h"

namespace tidewell::json {

using Json = nlohmann::json;

// One member of a struct and its JSON key.
template <class S, class T>
struct Field {
    std::string_view key;
    T S::*member;
};
template <class S, class T>
Field(std::string_view, T S::*) -> Field<S, T>;

// Specialised for every coded struct: `static constexpr auto list = std::tuple{Field{...}, ...};`
template <class S>
struct Fields;

// False, not a build error, for a type without a Fields specialisation, because the primary
// template is only declared. A specialisation must come before the first use of its type.
template <class S>
concept Coded = requires {
    Fields<S>::list;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Also true for Bytes, which is a vector of std::uint8_t. typeName, write and read therefore test
// for Bytes before they test for a vector.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
concept Enumeration = std::is_enum_v<T>;

[[noreturn]] void fail(CodingError::Kind kind, const std::string& description);
[[noreturn]] void mismatch(std::string_view expected, const Json& found);
[[noreturn]] void notFitting(const Json& number, std::string_view type);
std::string_view kindOf(const Json& value);

// Swift-style type names, as the descriptions of decoding errors use them.
template <class T>
constexpr std::string_view typeName() {
    // Uuid, Bytes and enums are named String because that is their JSON form. A type without a
    // branch of its own gets the dictionary name, so a new integer width needs a branch here.
    if constexpr (std::is_same_v<T, bool>)
        return "Bool";
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, std::uint32_t>)
        return "UInt32";
    else if constexpr (std::is_same_v<T, std::uint64_t>)
        return "UInt64";
    else if constexpr (std::is_same_v<T, std::int64_t>)
        return "Int64";
    else if constexpr (std::is_same_v<T, double>)
        return "Double";
    else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Uuid> ||
                       std::is_same_v<T, Bytes> || std::is_enum_v<T>)
        return "String";
    else if constexpr (IsVector<T>::value)
        return "Array<Any>";
    else
        return "Dictionary<String, Any>";
}

// The pointer only selects the overload, since a return type cannot; read passes null and it is
// not dereferenced. A new enum needs such an overload here and a name function for write.
inline std::optional<Quality> parseEnum(std::string_view t, Quality*) {
    return parseQuality(t);
}
inline std::optional<PointerAction> parseEnum(std::string_view t, PointerAction*) {
    return parsePointerAction(t);
}
inline std::optional<SystemAction> parseEnum(std::string_view t, SystemAction*) {
    return parseSystemAction(t);
}
inline std::optional<TalkDirection> parseEnum(std::string_view t, TalkDirection*) {
    return parseTalkDirection(t);
}

void writeNumber(Json& out, double value);  // throws invalidValue for NaN and infinities
double readNumber(const Json& in);
Uuid readUuid(const Json& in);
Bytes readBytes(const Json& in);

template <class I>
I readInteger(const Json& in) {
    using Limits = std::numeric_limits<I>;
    // Tested first because is_number_integer is also true for unsigned values; read as signed,
    // anything above 2^63 - 1 would come out wrong.
    if (in.is_number_unsigned()) {
        const auto v = in.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(Limits::max())) notFitting(in, typeName<I>());
        return static_cast<I>(v);
    }
    if (in.is_number_integer()) {
        const auto v = in.get<std::int64_t>();
        if (v < 0 ? (!Limits::is_signed || v < static_cast<std::int64_t>(Limits::min()))
                  : static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
            notFitting(in, typeName<I>());
        return static_cast<I>(v);
    }
    // The parser has turned every whole number that fits 64 bits into an integer already: a
    // floating-point value here is a fraction or out of range.
    if (in.is_number_float()) notFitting(in, typeName<I>());
    mismatch(typeName<I>(), in);
}

template <class T>
void write(Json& out, const T& value);
template <class T>
T read(const Json& in);

template <class S>
void writeFields(Json& out, const S& record) {
    // Set before any member is written, so a struct with no members, or with only empty optionals,
    // gives {} and not null.
    out = Json::object();
    // The fold over the comma runs one lambda per field, in list order; a throw in one skips the
    // rest.
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    const auto& member = record.*(field.member);
                    using M = std::remove_cvref_t<decltype(member)>;
                    if constexpr (IsOptional<M>::value) {
                        // operator[] creates the key, so it is reached only for a member that is
                        // set; otherwise the key would stay behind as null.
                        if (member) write(out[std::string(field.key)], *member);
                    } else {
                        write(out[std::string(field.key)], member);
                    }
                }(),
                ...);
        },
        Fields<S>::list);
}

template <class S>
S readFields(const Json& in) {
    // This also refuses null, so even a struct without members needs an object.
    if (!in.is_object()) mismatch(typeName<S>(), in);
    S record{};
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    auto& member = record.*(field.member);
                    using M = std::remove_cvref_t<decltype(member)>;
                    // Only listed keys are looked up, so unknown ones pass unnoticed. When several
                    // fields are bad, the first in list order decides the error.
                    const auto found = in.find(field.key);
                    if constexpr (IsOptional<M>::value) {
                        if (found == in.end() || found->is_null())
                            member.reset();
                        else
                            member = read<typename M::value_type>(*found);
                    } else {
                        // The end test has to come before found is dereferenced. A missing key and
                        // a null are told apart: keyNotFound for the first, valueNotFound for the
                        // second.
                        if (found == in.end())
                            fail(
                                CodingError::Kind::keyNotFound,
                                "No value associated with key \"" + std::string(field.key) + "\".");
                        if (found->is_null())
                            fail(CodingError::Kind::valueNotFound,
                                 "Expected " + std::string(typeName<M>()) +
                                     " value but found null instead.");
                        member = read<M>(*found);
                    }
                }(),
                ...);
        },
        Fields<S>::list);
    return record;
}

// The first branch that fits wins, so order matters: Bytes placed after the vector test would be
// written as an array of numbers, not as Base64.
template <class T>
void write(Json& out, const T& value) {
    if constexpr (std::is_same_v<T, double>)
        writeNumber(out, value);
    else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> ||
                       std::is_same_v<T, std::string>)
        out = value;
    else if constexpr (std::is_same_v<T, Uuid>)
        out = value.string();
    else if constexpr (std::is_same_v<T, Bytes>)
        out = base64Encode(value);
    else if constexpr (std::is_enum_v<T>)
        out = std::string(name(value));
    else if constexpr (IsVector<T>::value) {
        out = Json::array();
        // emplace_back adds a null element and returns a reference to it, which write fills before
        // the next one is added and can move it.
        for (const auto& item : value) write(out.emplace_back(), item);
    } else {
        static_assert(Coded<T>, "no JSON form for this type");
        writeFields(out, value);
    }
}

template <class T>
T read(const Json& in) {
    if constexpr (std::is_same_v<T, double>)
        return readNumber(in);
    else if constexpr (std::is_same_v<T, bool>) {
        // bool is an integral type too, so its branch precedes readInteger; 0 and 1 are refused,
        // as only true and false count.
        if (!in.is_boolean()) mismatch(typeName<T>(), in);
        return in.get<bool>();
    } else if constexpr (std::is_integral_v<T>)
        return readInteger<T>(in);
    else if constexpr (std::is_same_v<T, std::string>) {
        if (!in.is_string()) mismatch(typeName<T>(), in);
        return in.get_ref<const std::string&>();
    } else if constexpr (std::is_same_v<T, Uuid>)
        return readUuid(in);
    else if constexpr (std::is_same_v<T, Bytes>)
        return readBytes(in);
    else if constexpr (std::is_enum_v<T>) {
        if (!in.is_string()) mismatch(typeName<T>(), in);
        const auto& text = in.get_ref<const std::string&>();
        const auto value = parseEnum(text, static_cast<T*>(nullptr));
        if (!value)
            fail(CodingError::Kind::dataCorrupted,
                 "Cannot initialize value from invalid String value " + text);
        return *value;
    } else if constexpr (IsVector<T>::value) {
        if (!in.is_array()) mismatch(typeName<T>(), in);
        T list;
        list.reserve(in.size());
        for (const auto& item : in) {
            // Checked here so that a null element is reported as valueNotFound; read would call it
            // a typeMismatch. One bad element fails the whole list.
            if (item.is_null())
                fail(CodingError::Kind::valueNotFound,
                     "Expected " + std::string(typeName<typename T::value_type>()) +
                         " but found null instead.");
            list.push_back(read<typename T::value_type>(item));
        }
        return list;
    } else {
        static_assert(Coded<T>, "no JSON form for this type");
        return readFields<T>(in);
    }
}

// Parses one JSON document; throws dataCorrupted when it is not valid JSON.
Json parse(std::string_view text);
// Compact text. Strings that are not valid UTF-8 are written with U+FFFD in place of the bad bytes.
std::string dump(const Json& value);

}  // namespace tidewell::json

// Field lists of the records, shared by their own JSON form and by the messages that carry them.
namespace tidewell::json {
// The strings are the JSON keys; whether a key may be missing follows from the member's type. List
// order sets the order of checks when reading, not the order of the text: Json sorts keys, so
// "host" is written before "id".
template <>
struct Fields<Endpoint> {
    static constexpr auto list =
        std::tuple{Field{"id", &Endpoint::id},     Field{"name", &Endpoint::name},
                   Field{"host", &Endpoint::host}, Field{"port", &Endpoint::port},
                   Field{"key", &Endpoint::key},   Field{"pin", &Endpoint::pin},
                   Field{"vpn", &Endpoint::vpn},   Field{"useVPN", &Endpoint::useVPN}};
};
template <>
struct Fields<Screen> {
    static constexpr auto list =
        std::tuple{Field{"id", &Screen::id}, Field{"name", &Screen::name},
                   Field{"width", &Screen::width}, Field{"height", &Screen::height}};
};
template <>
struct Fields<TalkChannel> {
    static constexpr auto list =
        std::tuple{Field{"id", &TalkChannel::id}, Field{"direction", &TalkChannel::direction}};
};
template <>
struct Fields<Snapshot> {
    static constexpr auto list =
        std::tuple{Field{"screens", &Snapshot::screens},  Field{"selected", &Snapshot::selected},
                   Field{"input", &Snapshot::input},      Field{"app", &Snapshot::app},
                   Field{"battery", &Snapshot::battery},  Field{"mic", &Snapshot::mic},
                   Field{"files", &Snapshot::files},      Field{"clipboard", &Snapshot::clipboard},
                   Field{"audio", &Snapshot::audio},      Field{"capture", &Snapshot::capture},
                   Field{"intercom", &Snapshot::intercom}};
};
template <>
struct Fields<KeyStroke> {
    static constexpr auto list =
        std::tuple{Field{"key", &KeyStroke::key}, Field{"modifiers", &KeyStroke::modifiers}};
};
template <>
struct Fields<Shortcut> {
    static constexpr auto list =
        std::tuple{Field{"id", &Shortcut::id},   Field{"title", &Shortcut::title},
                   Field{"key", &Shortcut::key}, Field{"modifiers", &Shortcut::modifiers},
                   Field{"app", &Shortcut::app}, Field{"following", &Shortcut::following}};
};
template <>
struct Fields<DesktopApp> {
    static constexpr auto list =
        std::tuple{Field{"id", &DesktopApp::id}, Field{"name", &DesktopApp::name}};
};
}  // namespace tidewell::json
