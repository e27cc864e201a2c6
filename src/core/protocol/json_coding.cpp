#include "core/protocol/json_coding.h"

#include <algorithm>

namespace tidewell::json {

void fail(CodingError::Kind kind, const std::string& description) {
    throw CodingError(kind, description);
}

std::string_view kindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "a dictionary";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "bool";
        default:
            return "a number";
    }
}

void mismatch(std::string_view expected, const Json& found) {
    fail(CodingError::Kind::typeMismatch, "Expected to decode " + std::string(expected) +
                                              " but found " + std::string(kindOf(found)) +
                                              " instead.");
}

void notFitting(const Json& number, std::string_view type) {
    fail(CodingError::Kind::dataCorrupted,
         "Parsed JSON number <" + number.dump() + "> does not fit in " + std::string(type) + ".");
}

void writeNumber(Json& out, double value) {
    if (!std::isfinite(value))
        fail(CodingError::Kind::invalidValue, "Unable to encode a non-finite number in JSON.");
    out = value;
}

double readNumber(const Json& in) {
    // The parser refuses numbers beyond the range of a double, so every value here is finite.
    if (!in.is_number()) mismatch("Double", in);
    return in.get<double>();
}

Uuid readUuid(const Json& in) {
    if (!in.is_string()) mismatch("String", in);
    const auto id = Uuid::parse(in.get_ref<const std::string&>());
    if (!id)
        fail(CodingError::Kind::dataCorrupted,
             "Attempted to decode UUID from invalid UUID string.");
    return *id;
}

Bytes readBytes(const Json& in) {
    if (!in.is_string()) mismatch("String", in);
    auto bytes = base64Decode(in.get_ref<const std::string&>());
    if (!bytes) fail(CodingError::Kind::dataCorrupted, "Encountered Data is not valid Base64.");
    return std::move(*bytes);
}

namespace {

// The exact value of a JSON number text when it is a whole number that fits 64 bits ("3.0",
// "1e2", "-0.0"); empty for a fraction ("1.5", "1e-400") or anything wider, however close its
// nearest double may be.
std::optional<Json> exactWholeNumber(std::string_view text) {
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    std::string digits;
    std::int64_t exponent = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) digits.push_back(text[at]);
    if (at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            digits.push_back(text[at]);
            --exponent;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool down = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        std::int64_t written = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            written = std::min<std::int64_t>(written * 10 + (text[at] - '0'), 1'000'000);
        exponent += down ? -written : written;
    }
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return Json(std::uint64_t{0});
    digits.erase(0, first);
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    if (exponent < 0 || static_cast<std::int64_t>(digits.size()) + exponent > 20)
        return std::nullopt;
    digits.append(static_cast<std::size_t>(exponent), '0');
    std::uint64_t value = 0;
    for (const char c : digits) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (!negative) return Json(value);
    constexpr std::uint64_t magnitudeOfMin = std::uint64_t{1} << 63;
    if (value > magnitudeOfMin) return std::nullopt;
    return Json(value == magnitudeOfMin ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(value));
}

// The standard tree builder, except that a whole number written with a fraction or exponent
// becomes the integer it is, so integer fields see exact values and never a rounded double.
class TreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  public:
    using json_sax_dom_parser::json_sax_dom_parser;

    bool number_float(double value, const std::string& text) {
        if (const auto whole = exactWholeNumber(text)) {
            if (whole->is_number_unsigned()) return number_unsigned(whole->get<std::uint64_t>());
            return number_integer(whole->get<std::int64_t>());
        }
        return json_sax_dom_parser::number_float(value, text);
    }
};

}  // namespace

Json parse(std::string_view text) {
    // The parser takes a NUL byte for the end of the text, so a value followed by NUL and
    // anything at all would pass. No JSON text holds a raw NUL (within strings it must be
    // escaped), so one anywhere refuses the whole text.
    if (text.find('\0') == std::string_view::npos) {
        Json document;
        try {
            TreeBuilder builder(document);
            if (Json::sax_parse(text.begin(), text.end(), &builder)) return document;
        } catch (const Json::exception&) {
        }
    }
    fail(CodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
}

std::string dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tidewell::json
