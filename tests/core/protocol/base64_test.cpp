#include "core/protocol/base64.h"

#include <gtest/gtest.h>

namespace tidewell {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
    const struct {
        std::string_view plain;
        std::string_view encoded;
    } vectors[] = {{"", ""},
                   {"f", "Zg=="},
                   {"fo", "Zm8="},
                   {"foo", "Zm9v"},
                   {"foob", "Zm9vYg=="},
                   {"fooba", "Zm9vYmE="},
                   {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(base64Encode(v.plain), v.encoded);
        const auto decoded = base64Decode(v.encoded);
        ASSERT_TRUE(decoded) << v.encoded;
        EXPECT_EQ(asText(*decoded), v.plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    for (std::size_t length : {1u, 2u, 3u, 4u, 255u, 256u, 257u}) {
        Bytes bytes(length);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
    EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, AppendsBehindExistingText) {
    std::string out = "x:";
    base64Append(Bytes{'h', 'i'}, out);
    EXPECT_EQ(out, "x:aGk=");
}

constexpr std::string_view notCanonical[] = {
    "Zg",        // missing padding
    "Zg=",       // short padding
    "Zm9",       // length not a multiple of four
    "Zg===",     // too much padding
    "====",      // padding only
    "Z===",      // three padding characters
    "Zg==Zg==",  // padding inside
    "Z=g=",      // padding before data
    "Zm9v\n",    // line break
    "Zm 9v",     // space
    "Zm9v\r\nYg==",
    "Zm-v",  // URL-safe alphabet
    "Zm_v",
    "%%%%",
    "Zh==",  // stray bits after the last byte
    "Zm9=",  // likewise
    "Zm\0v",
    std::string_view("Zm\0v", 4),
    "\xC3\xA9\xC3\xA9",
    "Zm9vYmFyZm9vYmFyZg==Zm9vYmFy",  // padding inside, past the first groups
    "Zm9vYmFyZm9vYmFy%m9vYmFyZm9v",
};

TEST(Base64, RejectsAnythingButCanonicalText) {
    for (std::string_view text : notCanonical) {
        EXPECT_FALSE(base64Decode(text)) << text;
        Bytes out;
        EXPECT_FALSE(base64DecodeEscapedInto(text, out)) << text;
        // The same behind a group of escaped slashes, so that the escaped loop judges it.
        const std::string behindEscapes = "\\/\\/\\/\\/" + std::string(text);
        EXPECT_FALSE(base64DecodeEscapedInto(behindEscapes, out)) << behindEscapes;
    }
    Bytes out;
    EXPECT_TRUE(base64DecodeEscapedInto("\\/\\/\\/\\/Zm9v", out));  // the prefix itself is fine
}

// The text of a JSON string may write "/" as "\/": each way of writing the same text decodes to
// the same bytes, wherever the escapes fall against the groups and the end.
TEST(Base64, EscapedSlashesDecodeAsThePlainText) {
    std::size_t escapes = 0;
    for (std::size_t length = 0; length <= 40; ++length) {
        Bytes bytes(length);
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 3 == 1 ? 0xF0 | i : 0xFF - i);
        const std::string plain = base64Encode(bytes);
        for (const int every : {0, 1, 2, 3}) {  // 0: none escaped, else every n-th "/"
            std::string text;
            int slashes = 0;
            for (const char c : plain) {
                if (c == '/' && every != 0 && slashes++ % every == 0) {
                    text += '\\';
                    ++escapes;
                }
                text += c;
            }
            Bytes out(3, 7);
            ASSERT_TRUE(base64DecodeEscapedInto(text, out)) << text;
            EXPECT_EQ(out, bytes) << text;
        }
    }
    EXPECT_GT(escapes, 100u) << "the samples hold too few slashes to try the escapes";
}

TEST(Base64, EscapesOtherThanASlashAreRefused) {
    for (std::string_view text : {
             "\\",
             "Zm9v\\",
             "\\Zm9v",
             "Zm9\\v",
             "Zm9vYmFy\\",
             "\\\\/Zm9v",        // an escaped backslash, then "/"
             "Zg\\==",
             "Zm\\u002f",
             "Zm9vYmFyZm9vYm\\n9vYmFyZm9v",  // deep among whole groups
             "Zm9vYmFyZm9vYmFy\\/",         // five characters left after the groups
             "Zm9vYmFy\\/\\/\\/",         // three slashes written as six characters
         }) {
        Bytes out;
        EXPECT_FALSE(base64DecodeEscapedInto(text, out)) << text;
    }
}

TEST(Base64, DecodeIntoReplacesWhatTheBufferHeld) {
    Bytes out(10, 9);
    ASSERT_TRUE(base64DecodeInto("aGk=", out));
    EXPECT_EQ(out, (Bytes{'h', 'i'}));
    ASSERT_TRUE(base64DecodeInto("", out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tidewell
