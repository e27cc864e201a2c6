#include "core/console/command.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(ParseCommand, ReadsEveryCommandOfTheTerminalHost) {
    using Kind = Command::Kind;
    struct Case {
        const char* line;
        Command expected;
    };
    const Case cases[] = {
        {"y", {Kind::approve, ""}},
        {"Y\n", {Kind::approve, ""}},
        {"yes", {Kind::approve, ""}},
        {"n", {Kind::decline, ""}},
        {"  no  ", {Kind::decline, ""}},
        {"invite", {Kind::invite, ""}},
        {"disconnect\r\n", {Kind::disconnect, ""}},
        {"devices", {Kind::devices, ""}},
        {"Speakers", {Kind::speakers, ""}},
        {"microphone", {Kind::microphone, ""}},
        {" mic", {Kind::microphone, ""}},
        {"stop", {Kind::stopIntercom, ""}},
        {"stop sharing", {Kind::unknown, "stop sharing"}},
        {"quit", {Kind::quit, ""}},
        {"help", {Kind::help, ""}},
        {"revoke Ann’s iPad", {Kind::revoke, "Ann’s iPad"}},
        {"REVOKE   Pad  two ", {Kind::revoke, "Pad  two"}},
        {"revoke", {Kind::unknown, "revoke"}},
        {"", {Kind::none, ""}},
        {"   ", {Kind::none, ""}},
        {"yy", {Kind::unknown, "yy"}},
        {"y please", {Kind::unknown, "y please"}},
        {"quit now", {Kind::unknown, "quit now"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseCommand(c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace tidewell
