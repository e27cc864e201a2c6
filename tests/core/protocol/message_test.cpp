/*
 * Pins the JSON text of Message in both directions and the kind of error each bad input gives.
 * Tables of samples drive the tests: texts go through withId, which puts the sample UUID in place
 * of "ID", and then through encode or decode. The detail functions are called beside these public
 * ones, because a message can be handled by a general path or, for chunk, audio and intercomVoice,
 * by a bulk path, and both must give the same result. A change to the coding of one path therefore
 * has to hold for the other as well.
 */
#include "core/protocol/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/protocol/message_paths.h"
#include "protocol_samples.h"

namespace tidewell {
namespace {

using K = CodingError::Kind;
using testing::samples::id42;

// Searches again from the start after each replacement, which ends because the inserted UUID text
// holds no "ID" itself. The match is case-sensitive, so JSON keys spelled "id" stay as they are.
// Any capital "ID" inside a sample string would be replaced too, so texts in the tables must not
// use it for something else.
std::string withId(std::string text) {
    for (auto at = text.find("ID"); at != std::string::npos; at = text.find("ID"))
        text.replace(at, 2, testing::samples::id42Text);
    return text;
}

// The text is still a template here: it has to pass through withId before it is compared or
// decoded.
struct Sample {
    Message message;
    std::string json;
};

// One sample of every case, with its exact text ("ID" stands for the sample UUID).
std::vector<Sample> everyCase() {
    // The last member is empty, and the menu sample's JSON has no key for it: an absent optional
    // is left out, not written as null. The command modifier shows up there as the number 1.
    Shortcut copy{id42(), "Copy", 8, modifier::command, "", std::nullopt};
    return {
        {msg::pair{"Phone", "123456"}, R"({"pair":{"_0":"Phone","_1":"123456"}})"},
        {msg::goodbye{"The Mac ended this session."},
         R"({"goodbye":{"_0":"The Mac ended this session."}})"},
        {msg::cancelTransfer{id42()}, R"({"cancelTransfer":{"_0":"ID"}})"},
        {msg::captureError{"Screen Recording is off."},
         R"({"captureError":{"_0":"Screen Recording is off."}})"},
        {msg::grant{testing::samples::endpoint()},
         std::string(R"({"grant":{"_0":)") + testing::samples::endpointJson + "}}"},
        {msg::hello{2}, R"({"hello":{"_0":2}})"},
        {msg::snapshot{testing::samples::snapshot()},
         std::string(R"({"snapshot":{"_0":)") + testing::samples::snapshotJson + "}}"},
        {msg::notice{"Another device is connected. Disconnect it first."},
         R"({"notice":{"_0":"Another device is connected. Disconnect it first."}})"},
        {msg::pointer{PointerAction::click, 0.5, 0.25},
         R"({"pointer":{"_0":"click","_1":0.5,"_2":0.25}})"},
        {msg::follow{true}, R"({"follow":{"_0":true}})"},
        {msg::position{0.1, 1.0}, R"({"position":{"_0":0.1,"_1":1.0}})"},
        {msg::scopedKey{{36, 0}, "Notes"},
         R"({"scopedKey":{"_0":{"key":36,"modifiers":0},"_1":"Notes"}})"},
        {msg::key{36, 1}, R"({"key":{"_0":36,"_1":1}})"},
        {msg::type{"é \"q\"\n\\\t\x01/"}, R"({"type":{"_0":"é \"q\"\n\\\t\u0001/"}})"},
        {msg::action{SystemAction::displaySleep}, R"({"action":{"_0":"displaySleep"}})"},
        {msg::select{4294967295u}, R"({"select":{"_0":4294967295}})"},
        {msg::quality{Quality::sharp}, R"({"quality":{"_0":"sharp"}})"},
        {msg::paused{false}, R"({"paused":{"_0":false}})"},
        {msg::apps{{{"org.gnome.Nautilus", "Files"}}},
         R"({"apps":{"_0":[{"id":"org.gnome.Nautilus","name":"Files"}]}})"},
        {msg::open{"org.gnome.Nautilus"}, R"({"open":{"_0":"org.gnome.Nautilus"}})"},
        {msg::menu{{copy}},
         R"({"menu":{"_0":[{"app":"","id":"ID","key":8,"modifiers":1,"title":"Copy"}]}})"},
        {msg::clipboard{""}, R"({"clipboard":{"_0":""}})"},
        {msg::jpegFallback{}, R"({"jpegFallback":{}})"},
        {msg::sound{true}, R"({"sound":{"_0":true}})"},
        {msg::protectedEntry{"hunter2", "Safari"},
         R"({"protectedEntry":{"_0":"hunter2","_1":"Safari"}})"},
        {msg::ping{42}, R"({"ping":{"_0":42}})"},
        {msg::pong{std::numeric_limits<std::uint64_t>::max()},
         R"({"pong":{"_0":18446744073709551615}})"},
        {msg::frameSeen{}, R"({"frameSeen":{}})"},
        {msg::offer{id42(), "notes.txt", 1200},
         R"({"offer":{"_0":"ID","_1":"notes.txt","_2":1200}})"},
        {msg::chunk{id42(), {'h', 'e', 'l', 'l', 'o'}}, R"({"chunk":{"_0":"ID","_1":"aGVsbG8="}})"},
        {msg::received{id42(), 0}, R"({"received":{"_0":"ID","_1":0}})"},
        {msg::transferFailed{id42(), "The disk is full."},
         R"({"transferFailed":{"_0":"ID","_1":"The disk is full."}})"},
        {msg::audio{{0, 0, 0x80, 0x3F}}, R"({"audio":{"_0":"AACAPw=="}})"},
        {msg::intercom{std::nullopt}, R"({"intercom":{}})"},
        {msg::intercom{id42()}, R"({"intercom":{"_0":"ID"}})"},
        {msg::intercomVoice{id42(), {}}, R"({"intercomVoice":{"_0":"ID","_1":""}})"},
        {msg::hello{std::numeric_limits<std::int64_t>::min()},
         R"({"hello":{"_0":-9223372036854775808}})"},
        {msg::position{-0.0, 1e-300}, R"({"position":{"_0":-0.0,"_1":1e-300}})"},
    };
}

// Each sample is checked five ways: encoded by the public and by the general path, decoded by
// both, and named by caseName. The comparison is on the exact text, so key order, number format
// and escaping are all part of the contract.
TEST(MessageCoding, EveryCaseHasItsExactTextAndReadsBack) {
    // One flag per alternative of the variant, sized at compile time. A case added to Message
    // without a sample leaves its flag false and fails the loop at the end.
    std::vector<bool> covered(std::variant_size_v<Message>);
    for (const auto& [message, text] : everyCase()) {
        const std::string json = withId(text);
        // Several samples may share a case, as hello, position and intercom do, so this marks the
        // case and does not count samples.
        covered[message.index()] = true;
        // Also the check that holds the sign of -0.0 in the position sample: -0.0 == 0.0 is true
        // for doubles, so a comparison of numbers alone would not notice a lost sign.
        EXPECT_EQ(encode(message), json);
        EXPECT_EQ(detail::encodeGeneral(message), json) << "general path";
        EXPECT_EQ(decode(json), message) << json;
        EXPECT_EQ(detail::decodeGeneral(json), message) << json;
        // The text starts with {" and so the case name begins at offset 2 and runs to the next
        // quote. For {"ping":{"_0":42}} that quote is at 6, and substr(2, 4) gives "ping".
        EXPECT_EQ(caseName(message), json.substr(2, json.find('"', 2) - 2));
    }
    for (std::size_t i = 0; i < covered.size(); ++i)
        EXPECT_TRUE(covered[i]) << "case " << i + 1 << " has no sample";
}

// Input may be looser than what encode writes. Unknown keys are ignored beside the case key and
// inside its object, key order and white space are free, a leading byte order mark is skipped, and
// UUIDs may be in lower case. An integer may carry a fraction or exponent as long as its exact
// value is whole and in range: 184467440737095516.15e2 is 18446744073709551615, the largest 64-bit
// value, and is accepted.
TEST(MessageCoding, AcceptsTheLiberalFormsOfInput) {
    const Uuid id = id42();
    // A table of texts that need no withId: the UUIDs are written out, in lower case, to show that
    // they equal the upper-case sample.
    const struct {
        std::string json;
        Message expected;
    } cases[] = {
        {R"({"ping":{"_0":1},"note":true})", msg::ping{1}},
        {R"({"note":{"ping":{"_0":3}},"ping":{"_0":1}})", msg::ping{1}},
        {" \n{ \"ping\" :\t{ \"_0\" : 7 } }\r\n", msg::ping{7}},
        {R"({"frameSeen":{"x":1}})", msg::frameSeen{}},
        {R"({"jpegFallback":{"_0":"anything"}})", msg::jpegFallback{}},
        {R"({"intercom":{"_0":null}})", msg::intercom{}},
        {R"({"intercom":{}})", msg::intercom{}},
        {R"({"intercom":{"_0":"00000000-0000-0000-0000-00000000002a"}})", msg::intercom{id}},
        {R"({"cancelTransfer":{"_0":"00000000-0000-0000-0000-00000000002a"}})",
         msg::cancelTransfer{id}},
        {R"({"pair":{"_0":"a","_1":"b","_2":"extra"}})", msg::pair{"a", "b"}},
        {R"({"ping":{"_0":3.0}})", msg::ping{3}},
        {R"({"ping":{"_0":1e2}})", msg::ping{100}},
        {R"({"ping":{"_0":-0}})", msg::ping{0}},
        {R"({"ping":{"_0":1.8446744073709550e19}})", msg::ping{18446744073709550000u}},
        {R"({"ping":{"_0":184467440737095516.15e2}})", msg::ping{18446744073709551615u}},
        {R"({"hello":{"_0":-9.223372036854775808E+18}})",
         msg::hello{std::numeric_limits<std::int64_t>::min()}},
        {R"({"hello":{"_0":-0.0e-7}})", msg::hello{0}},
        {R"({"select":{"_0":4294967295.000}})", msg::select{4294967295u}},
        {R"({"key":{"_0":65535,"_1":-1}})", msg::key{65535, -1}},
        {R"({"select":{"_0":0}})", msg::select{0}},
        {R"({"pointer":{"_0":"scroll","_1":-3,"_2":18446744073709551615}})",
         msg::pointer{PointerAction::scroll, -3, 18446744073709551615.0}},
        {R"({"type":{"_0":"\u00e9\ud83d\udc4d"}})", msg::type{"é👍"}},
        {"\xEF\xBB\xBF{\"ping\":{\"_0\":5}}", msg::ping{5}},
        {R"({"ping":{"_0":1},"ping":{"_0":2}})",
         msg::ping{2}},  // a repeated key: the last one counts
        {R"({"chunk":{"_1":"aGk=","_0":"00000000-0000-0000-0000-00000000002a"}})",
         msg::chunk{id, {'h', 'i'}}},
    };
    for (const auto& c : cases) {
        // Catching here turns a refused text into a failure that names it and lets the remaining
        // rows run; an exception that left the loop would end the test at the first bad row.
        try {
            EXPECT_EQ(decode(c.json), c.expected) << c.json;
        } catch (const CodingError& e) {
            ADD_FAILURE() << c.json << ": " << e.what();
        }
    }
}

// Holds the kind alone. The wording of the error is not part of this table, so messages can be
// reworded without touching it.
struct Failure {
    std::string json;
    K kind;
};

// The kinds divide as follows. Text that is not valid JSON, or a value of the right type that is
// out of range or unknown, is dataCorrupted; a value of the wrong JSON type is typeMismatch; a
// missing key is keyNotFound; null for a required field or array element is valueNotFound. Null in
// place of the whole object of a case is a typeMismatch instead. NUL bytes are appended as
// separate characters because a literal converted to a string through a pointer ends at its first
// NUL.
const Failure failures[] = {
    {"", K::dataCorrupted},
    {"   ", K::dataCorrupted},
    {"{", K::dataCorrupted},
    {R"({"ping":{"_0":1}} x)", K::dataCorrupted},
    {R"({"ping":{"_0":1}}{})", K::dataCorrupted},
    // A NUL byte is no end of the text: whatever follows the value is still after it.
    {std::string(R"({"ping":{"_0":6}})") + '\0' + "garbage", K::dataCorrupted},
    {std::string(R"({"ping":{"_0":6}})") + '\0', K::dataCorrupted},
    {std::string(R"({"ping":{"_0":6}} )") + '\0' + ' ', K::dataCorrupted},
    {std::string(R"({"audio":{"_0":"AACAPw=="}})") + '\0' + "}", K::dataCorrupted},
    {std::string(R"({"type":{"_0":"a)") + '\0' + R"(b"}})", K::dataCorrupted},
    {std::string(1, '\0') + R"({"ping":{"_0":6}})", K::dataCorrupted},
    {"{\"type\":{\"_0\":\"\xFF\"}}", K::dataCorrupted},
    {R"({"type":{"_0":"\ud800"}})", K::dataCorrupted},
    {R"({"pointer":{"_0":"click","_1":1e400,"_2":0}})", K::dataCorrupted},
    {R"({"pointer":{"_0":"click","_1":NaN,"_2":0}})", K::dataCorrupted},
    {"[]", K::typeMismatch},
    {"null", K::typeMismatch},
    {"42", K::typeMismatch},
    {R"({"frameSeen":[]})", K::typeMismatch},
    {R"({"frameSeen":true})", K::typeMismatch},
    {R"({"ping":1})", K::typeMismatch},
    {R"({"ping":null})", K::typeMismatch},
    {R"({"pair":{"_0":"Phone"}})", K::keyNotFound},
    {R"({"pointer":{"_0":"click","_2":0}})", K::keyNotFound},
    {R"({"chunk":{"_0":"ID"}})", K::keyNotFound},
    {R"({"pair":{"_0":"Phone","_1":null}})", K::valueNotFound},
    {R"({"pair":{"_0":1,"_1":"x"}})", K::typeMismatch},
    {R"({"follow":{"_0":1}})", K::typeMismatch},
    {R"({"follow":{"_0":"true"}})", K::typeMismatch},
    {R"({"pointer":{"_0":"click","_1":"0.5","_2":0}})", K::typeMismatch},
    {R"({"apps":{"_0":{}}})", K::typeMismatch},
    {R"({"apps":{"_0":[null]}})", K::valueNotFound},
    {R"({"intercom":{"_0":5}})", K::typeMismatch},
    {R"({"key":{"_0":70000,"_1":0}})", K::dataCorrupted},
    {R"({"key":{"_0":65536,"_1":0}})", K::dataCorrupted},
    {R"({"key":{"_0":-1,"_1":0}})", K::dataCorrupted},
    {R"({"select":{"_0":-1}})", K::dataCorrupted},
    {R"({"select":{"_0":4294967296}})", K::dataCorrupted},
    {R"({"ping":{"_0":-5}})", K::dataCorrupted},
    {R"({"ping":{"_0":1.5}})", K::dataCorrupted},
    {R"({"ping":{"_0":18446744073709551616}})", K::dataCorrupted},
    {R"({"ping":{"_0":1.8446744073709552e19}})", K::dataCorrupted},
    {R"({"hello":{"_0":9223372036854775808}})", K::dataCorrupted},
    {R"({"hello":{"_0":-9223372036854775809}})", K::dataCorrupted},
    {R"({"hello":{"_0":2.5}})", K::dataCorrupted},
    // Each of these has a nearest double that is whole and in range; the number itself is not.
    {R"({"ping":{"_0":1e-400}})", K::dataCorrupted},
    {R"({"ping":{"_0":1.0000000000000000001}})", K::dataCorrupted},
    {R"({"ping":{"_0":18446744073709551615.5}})", K::dataCorrupted},
    {R"({"ping":{"_0":1e20}})", K::dataCorrupted},
    {R"({"hello":{"_0":9223372036854775807.5}})", K::dataCorrupted},
    {R"({"hello":{"_0":-9.223372036854775809e18}})", K::dataCorrupted},
    {R"({"chunk":{"_0":"ID","_1":"%%%"}})", K::dataCorrupted},
    {R"({"audio":{"_0":"AAA"}})", K::dataCorrupted},
    {R"({"cancelTransfer":{"_0":"not-a-uuid"}})", K::dataCorrupted},
    {R"({"cancelTransfer":{"_0":"{00000000-0000-0000-0000-00000000002A}"}})", K::dataCorrupted},
    {R"({"action":{"_0":"reboot"}})", K::dataCorrupted},
    {R"({"quality":{"_0":"Sharp"}})", K::dataCorrupted},
    {R"({"grant":{"_0":{"host":"mac.local"}}})", K::keyNotFound},
    {R"({"snapshot":{"_0":{"app":"","audio":false,"capture":false,"clipboard":false,"files":false,"input":false,"screens":[],"selected":0}}})",
     K::keyNotFound},
};

// Callers can branch on the kind, so a row that fails with another kind is a failure here even
// though the text was rightly refused.
TEST(MessageCoding, DecodingFailsWithTheDecodersErrorKind) {
    for (const auto& f : failures) {
        // Rows such as the chunk without "_1" need a valid UUID in "_0"; otherwise the UUID could
        // be what fails and the row would not test the missing key.
        const std::string json = withId(f.json);
        try {
            // Reaching the next line means the text was accepted; naming the decoded case shows
            // what it was taken for.
            const Message m = decode(json);
            ADD_FAILURE() << json << " decoded as " << caseName(m);
        } catch (const CodingError& e) {
            EXPECT_EQ(e.kind(), f.kind) << json << ": " << e.what();
        }
    }
}

// Only known case names are counted. {"note":true} has none, and the last text has two although it
// holds three keys, since "x" is not a case. Both too few and too many give the same kind and the
// same words.
TEST(MessageCoding, ZeroOrSeveralCaseKeysFailWithOneDescription) {
    for (const char* json : {R"({})", R"({"note":true})", R"({"ping":{"_0":1},"pong":{"_0":1}})",
                             R"({"frameSeen":{},"jpegFallback":{},"x":1})"}) {
        try {
            decode(json);
            ADD_FAILURE() << json << " decoded";
        } catch (const CodingError& e) {
            EXPECT_EQ(e.kind(), K::typeMismatch) << json;
            // Compares characters, not pointers, and fixes the whole sentence, unlike the failure
            // table, which leaves wording open.
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.") << json;
        }
    }
}

// JSON has no notation for NaN or infinity, so the encoder must throw rather than write text that
// no decoder would take.
TEST(MessageCoding, NonFiniteNumbersDoNotEncode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value is placed in the first field, then in the second, then in a pointer message
    // with a negative sign, so a check on one field or one case alone does not pass.
    for (const Message& m : std::vector<Message>{msg::position{nan, 0}, msg::position{0, inf},
                                                 msg::pointer{PointerAction::move, -inf, 0}}) {
        try {
            encode(m);
            ADD_FAILURE() << "encoded " << caseName(m);
        } catch (const CodingError& e) {
            EXPECT_EQ(e.kind(), K::invalidValue);
        }
    }
}

TEST(MessageCoding, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    // Text reaching the encoder from the desktop (clipboard, names) may hold stray bytes; the
    // message must still be valid JSON for the device.
    const std::string json =
        encode(msg::clipboard{"a\xFF"
                              "b"});
    // The stray byte FF becomes EF BF BD, the UTF-8 form of U+FFFD, so the three bytes of input
    // are written as five. The literals are split before "b" because a hex escape takes in every
    // hex digit after it, and "b" is one.
    EXPECT_EQ(json,
              "{\"clipboard\":{\"_0\":\"a\xEF\xBF\xBD"
              "b\"}}");
    // The replacement is lossy: the text reads back with U+FFFD in it and not as the original
    // byte.
    EXPECT_EQ(decode(json), Message{msg::clipboard{"a\uFFFDb"}});
}

// The bulk path must give exactly what the general path gives: the same message, or the
// same failure. These inputs sit on every edge of its plain form.
TEST(MessageCoding, BulkPathAgreesWithTheGeneralPath) {
    // Used by the row that combines a lower-case UUID with white space between all tokens, which
    // the bulk path must still recognise.
    const std::string lower = "00000000-0000-0000-0000-00000000002a";
    // False means that decodeBulk leaves the text alone, not that the text is invalid: a chunk
    // with an extra "_2" is declined here, while an unknown key is no error in general. Four "\/"
    // make one whole Base64 group and are recognised; one or three are not a multiple of four and
    // are declined. "aGVsbG9=" is declined because its last digit, 61, leaves a 1 in the two bits
    // that padding requires to be zero; in "aGVsbG8=" the digit is 60 and they are clear.
    const std::vector<std::pair<std::string, bool>> inputs = {
        // text, whether the bulk path should recognise it itself
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="}})", true},
        {R"({"chunk":{"_1":"aGVsbG8=","_0":"ID"}})", true},
        {" {\n\"chunk\" : { \"_0\" :\"" + lower + "\" ,\t\"_1\": \"\" } }\r\n", true},
        {R"({"audio":{"_0":"AACAPw=="}})", true},
        {R"({"intercomVoice":{"_0":"ID","_1":"AAAAAA=="}})", true},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8=","_2":1}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="},"note":1})", false},
        {R"({"note":1,"chunk":{"_0":"ID","_1":"aGVsbG8="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8=","_1":"aGk="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk=","_1":"%%%"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="},"chunk":{"_0":"ID","_1":"aGk="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="},"audio":{"_0":""}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG\u0038="}})", false},
        // "\/" is how common encoders, a real device's among them, write every "/" of Base64.
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8\/"}})", true},
        {R"({"chunk":{"_0":"ID","_1":"\/\/\/\/"}})", true},
        {R"({"chunk":{"_0":"ID","_1":"aGk\/Pg=="}})", true},
        {R"({"chunk":{"_0":"ID","_1":"\/++\/\/w=="}})", true},
        {R"({"chunk":{"_0":"ID","_1":"\/++//w=="}})", true},
        {R"({"audio":{"_0":"P\/+\/"}})", true},
        {R"({"intercomVoice":{"_1":"+\/8=","_0":"ID"}})", true},
        {R"({"chunk":{"_0":"ID","_1":"\/"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"\/\/\/"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\\/Pg=="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\u002fPg=="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\/Pg\"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\/\"Pg=="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\/Pg=\="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\/Pg==\n"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGk\"}})", false},
        {R"({"chunk":{"_0":"ID\/","_1":"aGk\/Pg=="}})", false},
        {R"({"chunk":{"_\/0":"ID","_1":"aGk\/Pg=="}})", false},
        {R"({"ch\/unk":{"_0":"ID","_1":"aGk\/Pg=="}})", false},
        {R"({"audio":{"_0":"P\/+\/"}} \/)", false},
        {R"({"ch\u0075nk":{"_0":"ID","_1":"aGVsbG8="}})", false},
        {R"({"chunk":{"\u005f0":"ID","_1":"aGVsbG8="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="}} x)", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8="}}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG8"}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVsbG9="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVs bG8="}})", false},
        {R"({"chunk":{"_0":"ID","_1":"aGVs\nbG8="}})", false},
        {R"({"chunk":{"_0":"ID","_1":null}})", false},
        {R"({"chunk":{"_0":"ID","_1":5}})", false},
        {R"({"chunk":{"_0":"ID"}})", false},
        {R"({"chunk":{"_0":"ID",}})", false},
        {R"({"chunk":{"_0":"ID" "_1":""}})", false},
        {R"({"chunk":{}})", false},
        {R"({"chunk":[]})", false},
        {R"({"chunk":{"_0":"00000000-0000-0000-0000-00000000002","_1":""}})", false},
        {R"({"chunk":{"_0":"\u0030000000-0000-0000-0000-00000000002A","_1":""}})", false},
        {R"({"audio":{"_0":"AACAPw==","_1":"x"}})", false},
        {R"({"audio":{"_1":"AACAPw=="}})", false},
        {R"({"intercomVoice":{"_0":"ID"}})", false},
        {"\xEF\xBB\xBF{\"audio\":{\"_0\":\"\"}}", false},
        {std::string(R"({"audio":{"_0":""}})") + '\0', false},
        {std::string(R"({"audio":{"_0":"P\/+\/"}})") + '\0' + "x", false},
        {R"({"audio":{"_0":"")", false},
        {R"({"audio")", false},
        {"", false},
    };
    for (const auto& [raw, plain] : inputs) {
        const std::string json = withId(raw);
        // Called outside any try block: on malformed or cut-off text it must return an empty
        // result, and an exception from it would end the test.
        const auto bulk = detail::decodeBulk(json);
        // Guards speed as well as correctness. Were a plain form no longer recognised, decode
        // could still give the right message by the general path, and nothing else here would show
        // the loss.
        EXPECT_EQ(bulk.has_value(), plain) << json;
        // Afterwards either this holds a message or generalError holds the reason, and the public
        // decode is measured against that pair.
        std::optional<Message> general;
        std::string generalError;
        try {
            general = detail::decodeGeneral(json);
        } catch (const CodingError& e) {
            generalError = e.what();
        }
        // Compares two optionals, so a text that the bulk path accepts and the general path
        // refuses fails too; generalError then tells why it was refused.
        if (bulk) {
            EXPECT_EQ(bulk, general) << json << " general: " << generalError;
        }
        try {
            const Message m = decode(json);
            // An empty optional never equals a message, so this also fails when decode accepts
            // what the general path refused.
            EXPECT_EQ(general, m) << json;
        } catch (const CodingError& e) {
            // When decode throws, the general path must have thrown as well, and with identical
            // words: which path looked at the text first must not show in the error.
            EXPECT_FALSE(general) << json;
            EXPECT_EQ(generalError, e.what()) << json;
        }
    }
}

// Covers payloads far larger than the table rows, where an error in moving through the Base64 text
// in blocks would show.
TEST(MessageCoding, LargeBulkPayloadsSurviveBothPaths) {
    // 262,146 bytes are 87,382 groups of three, so the Base64 text has 349,528 characters and no
    // padding.
    Bytes bytes(256 * 1024 + 2);
    // Multiplying by 7 walks through all 256 byte values in each run of 256, since 7 is odd, and
    // adding i / 256 shifts each run by one: byte 0 is 0 and byte 256 is 1. A block that is lost,
    // repeated or swapped with its neighbour therefore changes the content.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    const Message m = msg::chunk{Uuid::random(), bytes};
    const std::string json = encode(m);
    EXPECT_EQ(json, detail::encodeGeneral(m));
    EXPECT_EQ(detail::decodeBulk(json), m);
    EXPECT_EQ(detail::decodeGeneral(json), m);

    // The same chunk as a device writes it, every "/" escaped.
    std::string escaped;
    // The UUID, keys and punctuation contain no "/", so this changes the Base64 text alone.
    for (const char c : json) {
        if (c == '/') escaped.push_back('\\');
        escaped.push_back(c);
    }
    // Makes sure the pattern really produced more than a thousand slashes; with few or none, the
    // two checks below would just repeat the ones above.
    ASSERT_GT(escaped.size(), json.size() + 1000);
    EXPECT_EQ(detail::decodeBulk(escaped), m);
    EXPECT_EQ(detail::decodeGeneral(escaped), m);
}

}  // namespace
}  // namespace tidewell
