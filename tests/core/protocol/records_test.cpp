/*
 * Tests the rules that records apply to their own values, and the text helpers beneath them.
 * Endpoint cases start from one valid record and change it, host names and talk channels are
 * judged from tables, and the helpers for counting, cutting and trimming work on user-perceived
 * characters and Unicode white space, not on bytes. The last test ties the enumerations to the
 * names used for them in text.
 */
#include "core/protocol/records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tidewell {
namespace {

// The base for the validity table. It leaves id and key to the defaults, which already satisfy the
// rules, but must set a pin, because the default one is empty and an empty pin is invalid.
Endpoint validEndpoint() {
    Endpoint e;
    e.name = "Ada’s iPhone";
    e.host = "mac.local";
    e.port = 50123;
    e.pin = Bytes(32, 7);
    return e;
}

std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Two default endpoints must differ in id and key, so neither may come from a fixed value. The pin
// stays empty, which means that a default endpoint is not valid until one is filled in.
TEST(Endpoint, DefaultsDrawAFreshIdAndKeyAndLeaveThePinEmpty) {
    const Endpoint a;
    const Endpoint b;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.key.size(), 32u);
    EXPECT_NE(a.key, b.key);
    EXPECT_TRUE(a.pin.empty());
    EXPECT_FALSE(a.useVPN);
    EXPECT_TRUE(a.vpn.empty());
}

TEST(Endpoint, Validity) {
    // The change is applied to a fresh valid endpoint, so a refusal can be put down to that change
    // alone.
    struct Case {
        const char* what;
        std::function<void(Endpoint&)> change;
        bool valid;
    };
    // The limits are tested on both sides: a port must be above 1024, a name may have 128
    // characters but not 129, and key and pin are exactly 32 bytes. A name of nothing but white
    // space counts as empty, though space around a real name is allowed. An emoji with a skin tone
    // counts as one character, so 128 of them pass although they take far more bytes. A VPN host
    // is required once useVPN is set, and may be present without it.
    const Case cases[] = {
        {"unchanged", [](Endpoint&) {}, true},
        {"port 1024", [](Endpoint& e) { e.port = 1024; }, false},
        {"port 1025", [](Endpoint& e) { e.port = 1025; }, true},
        {"port 0", [](Endpoint& e) { e.port = 0; }, false},
        {"name of three spaces", [](Endpoint& e) { e.name = "   "; }, false},
        {"empty name", [](Endpoint& e) { e.name = ""; }, false},
        {"name of line breaks and no-break spaces",
         [](Endpoint& e) { e.name = "\n\u00A0\u2028\r\t\u3000"; }, false},
        {"name with surrounding space", [](Endpoint& e) { e.name = "  Phone \n"; }, true},
        {"128 emoji", [](Endpoint& e) { e.name = repeated("👍🏽", 128); }, true},
        {"129 emoji", [](Endpoint& e) { e.name = repeated("👍🏽", 129); }, false},
        {"128 letters", [](Endpoint& e) { e.name = std::string(128, 'a'); }, true},
        {"129 letters", [](Endpoint& e) { e.name = std::string(129, 'a'); }, false},
        // Spaces count: the length is taken before trimming.
        {"127 letters and two spaces",
         [](Endpoint& e) { e.name = " " + std::string(127, 'a') + " "; }, false},
        {"key of 31 bytes", [](Endpoint& e) { e.key.resize(31); }, false},
        {"key of 33 bytes", [](Endpoint& e) { e.key.resize(33); }, false},
        {"pin of 31 bytes", [](Endpoint& e) { e.pin.resize(31); }, false},
        {"pin of 33 bytes", [](Endpoint& e) { e.pin.resize(33); }, false},
        {"empty pin", [](Endpoint& e) { e.pin.clear(); }, false},
        {"bad host", [](Endpoint& e) { e.host = "mac..local"; }, false},
        {"empty host", [](Endpoint& e) { e.host = ""; }, false},
        {"host literal", [](Endpoint& e) { e.host = "192.168.1.20"; }, true},
        {"vpn empty, useVPN true", [](Endpoint& e) { e.useVPN = true; }, false},
        {"vpn set, useVPN false", [](Endpoint& e) { e.vpn = "10.8.0.2"; }, true},
        {"vpn set, useVPN true",
         [](Endpoint& e) {
             e.vpn = "10.8.0.2";
             e.useVPN = true;
         },
         true},
        {"bad vpn", [](Endpoint& e) { e.vpn = "-vpn"; }, false},
    };
    for (const auto& c : cases) {
        // Built anew for each row; reusing one record would carry an earlier fault into later
        // rows.
        Endpoint e = validEndpoint();
        c.change(e);
        EXPECT_EQ(e.valid(), c.valid) << c.what;
    }
}

TEST(Endpoint, ValidHost) {
    // A label of a host name may have at most 63 characters, so these two lie on either side of
    // the limit.
    const std::string label63(63, 'a');
    const std::string label64(64, 'a');
    // Four 63-letter labels joined by dots make 255 bytes; cut to exact lengths.
    const std::string long253 =
        (label63 + "." + label63 + "." + label63 + "." + label63).substr(0, 253);
    // Three labels with their dots take 192 bytes, which leaves 61 letters for the fourth label at
    // 253 and 62 at 254. Both are legal labels, so the total length is the only thing that
    // separates the two names.
    const std::string long254 =
        (label63 + "." + label63 + "." + label63 + "." + label63).substr(0, 254);
    // An address literal or a host name will do. One dot at the end is allowed, but no empty label
    // elsewhere; hyphens may not begin or end a label, and underscores and non-ASCII letters are
    // refused. The last row gives its length explicitly to keep the NUL: the text before it is a
    // valid address, so a check that stopped there would accept it.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"mac.local", true},
        {"mac.local.", true},
        {"mac", true},
        {"Mac-Mini-2.local", true},
        {"mac..local", false},
        {"-mac.local", false},
        {"mac-.local", false},
        {"mac_1.local", false},
        {"mäc.local", false},
        {"mac local", false},
        {"192.168.1.20", true},
        {"fe80::1", true},
        {"::", true},
        {"2001:db8::8a2e:370:7334", true},
        {"::ffff:192.168.1.20", true},
        {"", false},
        {".", false},
        {"..", false},
        {".mac", false},
        {"mac.local..", false},
        {label63 + ".local", true},
        {label64 + ".local", false},
        {long253, true},
        {long254, false},
        {"1.2.3.4.5", true},     // not an address, but a name of digit labels
        {"256.1.1.1", true},     // likewise
        {"fe80::1%en0", false},  // neither an address literal nor a name
        {std::string("10.0.0.1\0x", 10), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Endpoint::validHost(c.text), c.valid) << '"' << c.text << '"';
    // Verifies the table's own inputs: with other lengths, the two rows would say nothing about
    // the limit.
    ASSERT_EQ(long253.size(), 253u);
    ASSERT_EQ(long254.size(), 254u);
}

TEST(TalkChannel, Accepts) {
    const Uuid one = Uuid::random();
    const Uuid other = Uuid::random();
    // A channel accepts when it has an id, the id is the one asked for, and the directions agree.
    // A channel that is waiting refuses even when both match.
    const struct {
        const char* what;
        TalkChannel channel;
        TalkDirection asked;
        bool accepted;
    } cases[] = {
        {"same id and direction", {one, TalkDirection::toMac}, TalkDirection::toMac, true},
        {"same id, fromMac", {one, TalkDirection::fromMac}, TalkDirection::fromMac, true},
        {"other direction", {one, TalkDirection::toMac}, TalkDirection::fromMac, false},
        {"other id", {other, TalkDirection::toMac}, TalkDirection::toMac, false},
        {"no id, directions match",
         {std::nullopt, TalkDirection::toMac},
         TalkDirection::toMac,
         false},
        {"waiting, id matches", {one, TalkDirection::waiting}, TalkDirection::waiting, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.channel.accepts(one, c.asked), c.accepted) << c.what;
}

TEST(Text, CharacterCountCountsUserPerceivedCharacters) {
    // Counts are of grapheme clusters, not bytes or code points: the family is seven code points
    // joined into one character, and two flags are four regional indicators taken in pairs. Bytes
    // that are not UTF-8 count one by one, so text from outside still gets a definite length.
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},                    // e + combining acute
        {"👍🏽", 1},                   // emoji with skin tone
        {"👨‍👩‍👧‍👦", 1},  // family joined by ZWJ
        {"🇩🇪🇫🇷", 2},                       // two flags
        {"\r\n", 1},
        {"한국어", 3},
        {std::string("a\xFF"
                     "b",
                     3),
         3},  // a stray byte counts as one character
    };
    for (const auto& c : cases) EXPECT_EQ(characterCount(c.text), c.count) << c.text;
}

TEST(Text, CharacterPrefixEndsAfterTheLastWholeCharacterWithinTheLimit) {
    const std::string family = "👨‍👩‍👧‍👦";
    // The limit is in characters and the result in bytes, ready for cutting the string. For "e", a
    // combining accent and "x" with limit 1 the result is 3: one byte for the letter and two for
    // the accent. A limit beyond the end gives the full size, and zero gives zero.
    const struct {
        std::string text;
        std::size_t limit;
        std::size_t bytes;
    } cases[] = {
        {"", 3, 0},
        {"abc", 0, 0},
        {"abc", 2, 2},
        {"abc", 3, 3},
        {"abc", 9, 3},
        {"e\u0301x", 1, 3},        // the combining accent stays with its letter
        {family + "a", 1, family.size()},
        {"\r\nb", 1, 2},            // CR LF is one character
        {std::string("\xFF\xFEz", 3), 2, 2},  // each stray byte is a character of its own
    };
    for (const auto& c : cases) EXPECT_EQ(characterPrefix(c.text, c.limit), c.bytes) << c.text << " / " << c.limit;
}

TEST(Text, TrimmedRemovesUnicodeSpaceAndLineBreaksAtBothEnds) {
    // White space inside the text stays, even a line separator; just the two ends are trimmed.
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"  a b  ", "a b"},
        {"\t\n\r\v\fPhone\u0085", "Phone"},
        {"\u00A0\u2003Phone\u2029\u3000", "Phone"},
        {"\u200BPhone", "\u200BPhone"},  // zero-width space is not white space
        {"Phone\u2028 x", "Phone\u2028 x"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmed(c.text), c.result) << c.text;
}

TEST(Enumerations, NamesReadBackAndNothingElseParses) {
    // The loop relies on the values running from 0 without gaps up to mute. An enumerator added
    // after mute would not be reached until this bound is moved, and the same holds for the bounds
    // of the three loops below.
    for (int i = 0; i <= static_cast<int>(SystemAction::mute); ++i) {
        const auto value = static_cast<SystemAction>(i);
        EXPECT_EQ(parseSystemAction(name(value)), value);
    }
    for (int i = 0; i <= static_cast<int>(PointerAction::scroll); ++i) {
        const auto value = static_cast<PointerAction>(i);
        EXPECT_EQ(parsePointerAction(name(value)), value);
    }
    for (int i = 0; i <= static_cast<int>(Quality::sharp); ++i)
        EXPECT_EQ(parseQuality(name(static_cast<Quality>(i))), static_cast<Quality>(i));
    for (int i = 0; i <= static_cast<int>(TalkDirection::toMac); ++i)
        EXPECT_EQ(parseTalkDirection(name(static_cast<TalkDirection>(i))),
                  static_cast<TalkDirection>(i));
    // Reading names back would succeed with any set of distinct names, so a few are fixed here by
    // their spelling, which other programs see in the JSON.
    EXPECT_EQ(name(SystemAction::displaySleep), "displaySleep");
    EXPECT_EQ(name(PointerAction::doubleClick), "doubleClick");
    EXPECT_EQ(name(TalkDirection::fromMac), "fromMac");
    // Parsing matches the whole name and its case: "displaysleep" differs from a real name by one
    // capital, and "sharper" merely begins with one.
    for (const char* text : {"", "Lock", "displaysleep", "lock ", "sharper"}) {
        EXPECT_FALSE(parseSystemAction(text)) << text;
        EXPECT_FALSE(parseQuality(text)) << text;
    }
}

}  // namespace
}  // namespace tidewell
