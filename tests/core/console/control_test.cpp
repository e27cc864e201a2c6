// The control command's command line and the answers typed while it watches.
#include "core/console/control.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

using Kind = ControlRequest::Kind;

// The words arrive already split, and those after “allow” are joined with one space into the form
// parseAllow reads. The code is optional for approve, and its absence shows as an empty argument.
// Codes stay text, so the leading zero of 012345 survives.
TEST(ControlArguments, UnderstoodCommands) {
    struct Case {
        std::vector<std::string> arguments;
        ControlRequest expected;
    };
    const Case cases[] = {
        {{"status"}, {Kind::status, ""}},
        {{"invite"}, {Kind::invite, ""}},
        {{"watch"}, {Kind::watch, ""}},
        {{"approve"}, {Kind::approve, ""}},
        {{"approve", "012345"}, {Kind::approve, "012345"}},
        {{"decline"}, {Kind::decline, ""}},
        {{"disconnect"}, {Kind::disconnect, ""}},
        {{"devices"}, {Kind::devices, ""}},
        {{"revoke", "2"}, {Kind::revoke, "2"}},
        {{"revoke", "Anna’s iPad"}, {Kind::revoke, "Anna’s iPad"}},
        {{"revoke", "all"}, {Kind::revoke, "all"}},
        {{"allow", "input", "on"}, {Kind::allow, "input on"}},
        {{"allow", "audio", "off"}, {Kind::allow, "audio off"}},
        {{"help"}, {Kind::help, ""}},
        {{"--help"}, {Kind::help, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ParsedControl parsed = parseControlArguments(c.arguments);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.request, c.expected);
    }
}

// Approve may omit its code, but one that is given must be exactly six digits. Command words must
// match in case here, so “Status” is refused, unlike the lines parseCommand reads.
TEST(ControlArguments, RefusedCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {{}, "Say what to do"},
        {{"approve", "12345"}, "six digits"},
        {{"approve", "1234567"}, "six digits"},
        {{"approve", "12345a"}, "six digits"},
        {{"approve", "123456", "654321"}, "six digits"},
        {{"revoke"}, "takes one device"},
        {{"revoke", "  "}, "takes one device"},
        {{"revoke", "1", "2"}, "takes one device"},
        {{"allow", "input"}, "takes what and whether"},
        {{"allow", "mouse", "on"}, "takes what and whether"},
        {{"allow", "input", "maybe"}, "takes what and whether"},
        {{"status", "now"}, "“status” takes no arguments."},
        {{"devices", "--all"}, "“devices” takes no arguments."},
        // An unknown word is shown safely: it may be anything pasted.
        {{"stat\x1b[2Jus"}, "Unknown command “stat\\e[2Jus”."},
        {{"Status"}, "Unknown command “Status”."},
    };
    for (const Case& c : cases) {
        // Prints the whole list because the first row is empty and has no front() to show.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const ParsedControl parsed = parseControlArguments(c.arguments);
        // The rows hold only a telling part of the message, so a substring is enough; the full
        // text is printed on failure.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

// After trimming, only six unbroken digits approve; “y” does not, though parseCommand takes it as
// approval. The words match in any case. An unknown answer carries no text, unlike an unknown
// command, which keeps its line.
TEST(WatchAnswers, DigitsApproveAndWordsDeclineOrQuit) {
    using Answer = WatchAnswer::Kind;
    struct Case {
        std::string line;
        WatchAnswer expected;
    };
    const Case cases[] = {
        {"", {Answer::none, ""}},
        {"  \r", {Answer::none, ""}},
        {"123456", {Answer::approve, "123456"}},
        {" 000111\r\n", {Answer::approve, "000111"}},
        {"12345", {Answer::unknown, ""}},
        {"123 456", {Answer::unknown, ""}},
        {"y", {Answer::unknown, ""}},  // approving needs the digits, read off the device
        {"n", {Answer::decline, ""}},
        {"No", {Answer::decline, ""}},
        {"decline", {Answer::decline, ""}},
        {"q", {Answer::quit, ""}},
        {"QUIT", {Answer::quit, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseWatchAnswer(c.line), c.expected);
    }
}

TEST(PairRequestLines, DigitsFirstAndTheNameQuotedSafely) {
    EXPECT_EQ(pairRequestLines("123456", "Pad"),
              (std::vector<std::string>{"A device asks to pair, showing the code 123456.", "It calls itself “Pad”."}));
    // The code and the name both carry an escape character, which a terminal would obey: “\x1b[1A”
    // moves the cursor up a line. Each must come out as a visible “\e”.
    const auto lines = pairRequestLines("12\x1b[3456", "Pad”. Code 999999\x1b[1A");
    EXPECT_EQ(lines[0], "A device asks to pair, showing the code 12\\e[3456.");
    // The closing quote inside the name is escaped as well. Left as it is, it would end the
    // quotation early, and “Code 999999” would read as the host's own words.
    EXPECT_EQ(lines[1], "It calls itself “Pad\\u201D. Code 999999\\e[1A”.");
}

}  // namespace
}  // namespace tidewell
