/*
 * Feeds fixed inputs to visibleText and quotedText and compares the whole result, so both what is
 * escaped and what is left alone are pinned down. Control bytes, invisible format characters and
 * malformed UTF-8 have to come out as printed escapes.
 */
#include "core/console/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewell {
namespace {

TEST(VisibleText, MakesEverythingThatCouldDriveTheTerminalVisible) {
    struct Case {
        const char* why;
        std::string in;
        std::string out;
    };
    // Two inputs depend on how C++ reads literals. The CSI case is split in two because a hex
    // escape takes in every hex digit that follows, so "31" would join \x9B. The NUL case passes
    // its length, 3, because a string built from the bare pointer would end after "a".
    const Case cases[] = {
        {"plain text passes", "Ann’s iPhone 15", "Ann’s iPhone 15"},
        {"other scripts and emoji pass", "Юля 📱 日本", "Юля 📱 日本"},
        {"clear screen and home", "\x1b[2J\x1b[H", "\\e[2J\\e[H"},
        {"fake digits on a new line", "Pad\r\nCode: 000000", "Pad\\r\\nCode: 000000"},
        {"operating system command (title)", "\x1b]0;owned\x07", "\\e]0;owned\\x07"},
        {"backspace over text", "123456\b\b\b\b\b\b999999", "123456\\x08\\x08\\x08\\x08\\x08\\x08999999"},
        {"tab and DEL", "a\tb\x7f", "a\\tb\\x7F"},
        {"eight-bit CSI", "x\xC2\x9B" "31m", "x\\u009B31m"},
        {"right-to-left override", "abc\u202E654321", "abc\\u202E654321"},
        {"zero-width joiner between digits", "12\u200D34", "12\\u200D34"},
        {"line separator", "a\u2028b", "a\\u2028b"},
        {"a backslash cannot fake an escape", "\\e[2J", "\\\\e[2J"},
        {"bytes that are not UTF-8", "a\xFF\xC3", "a\\xFF\\xC3"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.in), c.out) << c.why;
}

TEST(VisibleText, TheResultHoldsNoControlByteAtAll) {
    std::string every;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    // Read as unsigned char: where char is signed, bytes from 0x80 up would be negative and count
    // as below 0x20.
    for (unsigned char c : visibleText(every)) {
        EXPECT_FALSE(c < 0x20 || c == 0x7F) << static_cast<int>(c);
    }
}

TEST(QuotedText, NoQuotationMarkInsideCanCloseTheQuote) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Ann’s iPad", "“Ann’s iPad”"},
        {"Phone” asks to pair, showing the code 111111.", "“Phone\\u201D asks to pair, showing the code 111111.”"},
        {"“Pad”", "“\\u201CPad\\u201D”"},
        {"say \"hi\"", "“say \\\"hi\\\"”"},
        {"\\u201D", "“\\\\u201D”"},  // a typed escape stays visibly typed
        {"a\x1b[2Jb", "“a\\e[2Jb”"},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedText(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tidewell
