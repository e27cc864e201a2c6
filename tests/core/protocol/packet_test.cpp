/*
 * Checks the framing around messages and frames: four bytes of length, one byte of kind (1 for a
 * message, 2 for a frame), then the payload. Packet::bytes writes the whole form, while reading
 * takes two steps: Packet::size turns the first four bytes into a length, and Packet::fromBody
 * takes that many bytes, starting with the kind. Framing faults throw PacketFailure, whereas a
 * fault in the JSON keeps its CodingError.
 */
#include "core/protocol/packet.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tidewell {
namespace {

// Most significant byte first. Each cast keeps the low eight bits of the shifted value, so
// 0x00C00000 gives 00 C0 00 00.
Bytes header(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

// A notice whose JSON text is exactly `size` bytes long.
Message noticeOfSize(std::size_t size) {
    // The envelope is 20 bytes, and "n" needs no escape, so each one adds exactly one byte. A size
    // below 20 would wrap around in the unsigned subtraction.
    const std::size_t envelope = std::string_view(R"({"notice":{"_0":""}})").size();
    return msg::notice{std::string(size - envelope, 'n')};
}

TEST(Packet, MessageWireForm) {
    const Bytes wire = Packet(Message{msg::ping{42}}).bytes();
    const std::string json = R"({"ping":{"_0":42}})";
    // The length counts the kind byte but not itself: 18 bytes of JSON give 19, and the wire form
    // has 23 bytes.
    Bytes expected = header(static_cast<std::uint32_t>(json.size() + 1));
    expected.push_back(1);
    expected.insert(expected.end(), json.begin(), json.end());
    EXPECT_EQ(wire, expected);
}

TEST(Packet, FrameWireFormIsThePrefixThenTheBytesUnchanged) {
    EXPECT_EQ(Packet(Frame{}).bytes(), (Bytes{0, 0, 0, 1, 2}));
    EXPECT_EQ(Packet(Frame{{0x48, 0x00, 0xFF}}).bytes(), (Bytes{0, 0, 0, 4, 2, 0x48, 0x00, 0xFF}));
}

TEST(Packet, LargestBodyEncodesAndOneByteMoreFails) {
    const Bytes wire = Packet(noticeOfSize(Packet::maxBody)).bytes();
    // maxBody leaves out the kind byte. The length field reads 12,582,912, so maxBody is
    // 12,582,911 and the wire form is five bytes longer. This has to stop the test on failure,
    // because the next lines index into the result.
    ASSERT_EQ(wire.size(), Packet::maxBody + 5);
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 5), (Bytes{0x00, 0xC0, 0x00, 0x00, 0x01}));
    EXPECT_EQ(Packet::size(std::span(wire).first(4)), 12'582'912);
    EXPECT_THROW(Packet(noticeOfSize(Packet::maxBody + 1)).bytes(), PacketFailure);

    Bytes frame(Packet::maxBody, 0xAB);
    const Bytes frameWire = Packet(Frame{frame}).bytes();
    EXPECT_EQ(Bytes(frameWire.begin(), frameWire.begin() + 5),
              (Bytes{0x00, 0xC0, 0x00, 0x00, 0x02}));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), frameWire.begin() + 5));
    // One byte over the limit, which applies to frames just as to messages.
    frame.push_back(0);
    EXPECT_THROW(Packet(Frame{frame}).bytes(), PacketFailure);
}

TEST(Packet, MessageThatCannotBeEncodedFailsWithTheCodersError) {
    // The coder's exception passes through bytes() and is not turned into a PacketFailure.
    EXPECT_THROW(Packet(Message{msg::position{std::nan(""), 0}}).bytes(), CodingError);
}

TEST(Packet, SizeAcceptsTwoTo12MiB) {
    // Both limits are tested from either side. A header must also be exactly four bytes long:
    // three bytes, five bytes and none are refused whatever they hold.
    const struct {
        Bytes header;
        std::int64_t length;  // 0: refused
    } cases[] = {
        {{0, 0, 0, 0}, 0},
        {{0, 0, 0, 1}, 0},
        {{0, 0, 0, 2}, 2},
        {{0, 0x08, 0, 0x01}, 524'289},  // over what the host reads, yet a valid header
        {{0, 0xBF, 0xFF, 0xFF}, 12'582'911},
        {{0, 0xC0, 0, 0}, 12'582'912},
        {{0, 0xC0, 0, 1}, 0},
        {{0x01, 0, 0, 2}, 0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {{0, 0, 2}, 0},
        {{0, 0, 0, 0, 2}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        // Zero can serve as the mark for refusal because no accepted length is zero.
        if (c.length == 0) {
            EXPECT_THROW(Packet::size(c.header), PacketFailure)
                << ::testing::PrintToString(c.header);
        } else {
            EXPECT_EQ(Packet::size(c.header), c.length);
        }
    }
}

TEST(Packet, BodyKinds) {
    EXPECT_EQ(Packet::fromBody(Bytes{2}), Packet(Frame{}));
    EXPECT_EQ(Packet::fromBody(Bytes{2, 1, 2, 3}), Packet(Frame{{1, 2, 3}}));
    const std::string json = R"({"frameSeen":{}})";
    Bytes body{1};
    body.insert(body.end(), json.begin(), json.end());
    EXPECT_EQ(Packet::fromBody(body), Packet(Message{msg::frameSeen{}}));

    // An empty message body is the decoder's failure, not a framing one.
    EXPECT_THROW(Packet::fromBody(Bytes{1}), CodingError);
    EXPECT_THROW(Packet::fromBody(Bytes{}), PacketFailure);
    // Kinds other than 1 and 2 are refused, both before valid JSON and alone, so the kind is
    // judged whatever follows it. The loop uses int so that a failure prints a number and not a
    // character.
    for (int kind : {0, 3, 4, 0x7B, 254, 255}) {
        body[0] = static_cast<std::uint8_t>(kind);
        EXPECT_THROW(Packet::fromBody(body), PacketFailure) << kind;
        EXPECT_THROW(Packet::fromBody(Bytes{static_cast<std::uint8_t>(kind)}), PacketFailure)
            << kind;
    }
}

// White space may follow the JSON value, but nothing else may. The fault is in the text and not in
// the framing, so it comes as a CodingError.
TEST(Packet, MessageBodyEndsWithItsJsonValue) {
    const std::string ping = R"({"ping":{"_0":6}})";
    const struct {
        std::string json;
        bool accepted;
    } cases[] = {
        {ping, true},
        {ping + " \n\t\r", true},
        {ping + '\0', false},
        {ping + '\0' + "garbage", false},
        {ping + " \0" + R"({"ping":{"_0":7}})", false},
        {ping + "x", false},
    };
    for (const auto& c : cases) {
        Bytes body{1};
        body.insert(body.end(), c.json.begin(), c.json.end());
        // Prints the text with its NUL bytes escaped, so the rows can be told apart in a failure.
        SCOPED_TRACE(::testing::PrintToString(c.json));
        if (c.accepted) {
            EXPECT_EQ(Packet::fromBody(body), Packet(Message{msg::ping{6}}));
        } else {
            EXPECT_THROW(Packet::fromBody(body), CodingError);
        }
    }
}

TEST(Packet, WireFormReadsBack) {
    const Packet packets[] = {Packet(Message{msg::chunk{Uuid::random(), Bytes(70'000, 3)}}),
                              Packet(Frame{Bytes(100'000, 0x48)}),
                              Packet(Message{msg::jpegFallback{}})};
    for (const auto& p : packets) {
        const Bytes wire = p.bytes();
        // Splits the wire form as a receiver would: the length from the first four bytes, then a
        // body that must be exactly that long.
        const std::int64_t length = Packet::size(std::span(wire).first(4));
        ASSERT_EQ(static_cast<std::size_t>(length), wire.size() - 4);
        EXPECT_EQ(Packet::fromBody(std::span(wire).subspan(4)), p);
    }
}

}  // namespace
}  // namespace tidewell
