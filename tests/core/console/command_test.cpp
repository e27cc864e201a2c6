/*
 * Runs two parsers through tables of input and expected result. parseCommand turns a typed line
 * into a kind and an argument, and parseAllow reads such an argument as a choice and whether it is
 * on. They meet at “allow”: the first keeps the words after it as typed, and the second gives them
 * meaning.
 */
#include "core/console/command.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

// The command word matches in any case, while its argument keeps its case and inner spaces:
// “REVOKE   Pad  two ” yields “Pad  two”. A word that takes no argument becomes unknown when text
// follows, and the whole line is then the argument, so “stop sharing” does not stop the intercom.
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
        {"status", {Kind::status, ""}},
        {"allow input on", {Kind::allow, "input on"}},
        {"Allow  Files OFF ", {Kind::allow, "Files OFF"}},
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

// Exactly two words are accepted, in any case and split by spaces or tabs. One word, three words
// or an unlisted subject gives nullopt, not a default of on or off.
TEST(AllowChoices, WhatAndWhether) {
    using What = AllowChoice::What;
    struct Case {
        std::string argument;
        std::optional<AllowChoice> expected;
    };
    const Case cases[] = {
        {"input on", AllowChoice{What::input, true}},
        {"INPUT off", AllowChoice{What::input, false}},
        {" clipboard\ton ", AllowChoice{What::clipboard, true}},
        {"files off", AllowChoice{What::files, false}},
        {"audio on", AllowChoice{What::audio, true}},
        {"input", std::nullopt},
        {"input yes", std::nullopt},
        {"input on off", std::nullopt},
        {"microphone on", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(parseAllow(c.argument), c.expected);
    }
}

}  // namespace
}  // namespace tidewell
