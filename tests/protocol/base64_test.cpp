/*
 * Checks the Base64 functions against fixed vectors, by round trips and with malformed input.
 * Decoding has to be strict: the decoder accepts only the text the encoder would produce, and
 * reports failure through an empty result.
 */
#include "protocol/base64.h"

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
    // Each vector is checked in both directions; the ASSERT stops before an empty result would be
    // dereferenced.
    for (const auto& v : vectors) {
        EXPECT_EQ(base64Encode(v.plain), v.encoded);
        const auto decoded = base64Decode(v.encoded);
        ASSERT_TRUE(decoded) << v.encoded;
        EXPECT_EQ(asText(*decoded), v.plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    // These lengths leave every remainder modulo three, small and large: 255 leaves 0, 256 leaves
    // 1, 257 leaves 2. From 256 on, all byte values occur.
    for (std::size_t length : {1u, 2u, 3u, 4u, 255u, 256u, 257u}) {
        Bytes bytes(length);
        // The cast wraps: at index 256 the value is 255 again.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
        const std::string text = base64Encode(bytes);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
    // The bits regroup as 62, 63, 62, 63, the two symbols that differ in the URL-safe alphabet.
    EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, AppendsBehindExistingText) {
    std::string out = "x:";
    base64Append(Bytes{'h', 'i'}, out);
    EXPECT_EQ(out, "x:aGk=");
}

TEST(Base64, RejectsAnythingButCanonicalText) {
    for (std::string_view text : {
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
         }) {
        EXPECT_FALSE(base64Decode(text)) << text;
    }
    // The explicit length keeps the NUL inside the view; built from the bare literal, as in the
    // list, it ends at "Zm".
    EXPECT_FALSE(base64Decode(std::string_view("Zm\0v", 4)));
    // Four bytes, so the length is acceptable and the non-ASCII values themselves must cause the
    // refusal.
    EXPECT_FALSE(base64Decode("\xC3\xA9\xC3\xA9"));
}

TEST(Base64, DecodeIntoReplacesWhatTheBufferHeld) {
    // Starts longer than the result, so leftover or appended bytes would show.
    Bytes out(10, 9);
    ASSERT_TRUE(base64DecodeInto("aGk=", out));
    EXPECT_EQ(out, (Bytes{'h', 'i'}));
    // Empty text is valid input: it succeeds and clears the buffer.
    ASSERT_TRUE(base64DecodeInto("", out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tidewell
