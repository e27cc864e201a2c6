/*
 * Drives FileReceiver with offer, chunk and cancel messages, then checks its replies and what is
 * left on disk. The fixture points the receiver into a temporary folder, and its helpers send
 * messages with receiving switched on. An offer opens a transfer with a hidden file, and the chunk
 * that reaches the offered size leaves one file with a visible name. Transfers that end early must
 * leave no partial file.
 */
#include "files/file_receiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "files/temp_folder.h"

namespace tidewell {
namespace {

using testing::contentsOf;
using testing::namesIn;
using testing::TempFolder;

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class FileReceiverTest : public ::testing::Test {
protected:
    // Two levels below dir, neither made by the fixture, so the first accepted offer has to create
    // both.
    fs::path folder() const { return dir.path() / "Downloads" / "Tidewell"; }
    std::set<std::string> hidden() const {
        std::set<std::string> names;
        for (const auto& name : namesIn(folder()))
            if (name.front() == '.') names.insert(name);
        return names;
    }
    std::optional<Message> offer(const Uuid& id, std::int64_t size, const std::string& name = "f") {
        return receiver.handle(msg::offer{id, name, size}, true);
    }
    std::optional<Message> chunk(const Uuid& id, const std::string& bytes) {
        return receiver.handle(msg::chunk{id, bytesOf(bytes)}, true);
    }
    // count is the running total of the transfer, not the size of the last chunk: after 4 and then
    // 6 bytes it is 10.
    static Message received(const Uuid& id, std::int64_t count) { return msg::received{id, count}; }
    static Message failed(const Uuid& id, std::string_view text) {
        return msg::transferFailed{id, std::string(text)};
    }

    TempFolder dir;
    // Declared after dir and so destroyed before it, which ends the receiver while its folder is
    // still there.
    FileReceiver receiver{[this] { return folder(); }};
    const Uuid id = Uuid::random();
};

TEST_F(FileReceiverTest, TenBytesInChunksOfFourAndSix) {
    EXPECT_EQ(offer(id, 10, "holiday.jpg"), received(id, 0));
    EXPECT_EQ(hidden().size(), 1u) << "a hidden temporary file while receiving";
    EXPECT_EQ(chunk(id, "ABCD"), received(id, 4));
    EXPECT_EQ(chunk(id, "EFGHIJ"), received(id, 10));
    // No closing message is sent: reaching the offered 10 bytes is what ends the transfer.
    EXPECT_EQ(receiver.transfer(), nullptr);

    const auto names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(*names.begin(), std::regex("[0-9A-F]{8}-holiday\\.jpg")));
    EXPECT_EQ(contentsOf(folder() / *names.begin()), "ABCDEFGHIJ");
    EXPECT_EQ(chunk(id, "K"), std::nullopt) << "after completion the id is unknown";
}

TEST_F(FileReceiverTest, ANameOfSlashesLeavesOnlyThePrefix) {
    ASSERT_EQ(offer(id, 1, "///"), received(id, 0));
    ASSERT_EQ(chunk(id, "x"), received(id, 1));
    const auto names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(*names.begin(), std::regex("[0-9A-F]{8}-")));
}

// The id is reused too, which works because the first transfer has finished; only the prefix can
// keep the two names apart.
TEST_F(FileReceiverTest, TheSameFileTwiceLandsUnderTwoNames) {
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(offer(id, 2, "same"), received(id, 0));
        ASSERT_EQ(chunk(id, "ab"), received(id, 2));
    }
    EXPECT_EQ(namesIn(folder()).size(), 2u);
}

TEST_F(FileReceiverTest, OffersOutsideTheLimitsAreRefused) {
    struct Case {
        std::int64_t size;
        bool accepted;
    };
    // Accepted offers are left unfinished, so the second case starts with the first one's hidden
    // file present; expecting none afterwards shows that a refused offer also drops the running
    // transfer. The last case shows that refusals do not block later offers.
    for (const Case c : {Case{Incoming::maxSize, true}, Case{Incoming::maxSize + 1, false},
                         Case{0, false}, Case{-5, false}, Case{1, true}}) {
        const Uuid each = Uuid::random();
        EXPECT_EQ(offer(each, c.size), c.accepted ? received(each, 0) : failed(each, FileReceiver::refusedText))
            << c.size;
        EXPECT_EQ(hidden().size(), c.accepted ? 1u : 0u) << c.size;
    }
}

TEST_F(FileReceiverTest, AnOfferIntoAFolderThatCannotBeMadeIsRefused) {
    fs::create_directories(dir.path() / "Downloads");
    // A plain file occupies the folder's path, so no directory can be created there.
    testing::writeFile(folder(), "a file where the folder should be");
    EXPECT_EQ(offer(id, 3), failed(id, FileReceiver::refusedText));
    EXPECT_EQ(receiver.transfer(), nullptr);
}

TEST_F(FileReceiverTest, FailedChunksEndTheTransferOnceAndRemoveThePartialFile) {
    struct Case {
        const char* why;
        std::int64_t size;
        std::string bytes;  // after a first chunk of 4 bytes
    };
    // With 4 bytes already in, 7 more make 11 of 10. The oversized chunk belongs to an offer of
    // twice maxChunk, so 4 + maxChunk + 1 bytes still fit the offer and only the chunk limit can
    // refuse it.
    const Case cases[] = {
        {"one byte past the announced size", 10, "0123456"},
        {"empty chunk", 10, ""},
        {"chunk above 256 KiB", 2 * static_cast<std::int64_t>(Incoming::maxChunk),
         std::string(Incoming::maxChunk + 1, 'x')},
    };
    for (const auto& c : cases) {
        const Uuid each = Uuid::random();
        ASSERT_EQ(offer(each, c.size), received(each, 0));
        ASSERT_EQ(chunk(each, "0123"), received(each, 4));
        EXPECT_EQ(chunk(each, c.bytes), failed(each, FileReceiver::failedText)) << c.why;
        EXPECT_EQ(chunk(each, "4"), std::nullopt) << c.why << ": later chunks of a failed transfer";
        EXPECT_TRUE(namesIn(folder()).empty()) << c.why;
    }
}

TEST_F(FileReceiverTest, AnotherTransfersChunkIsIgnored) {
    ASSERT_EQ(offer(id, 4), received(id, 0));
    EXPECT_EQ(chunk(Uuid::random(), "ab"), std::nullopt);
    ASSERT_NE(receiver.transfer(), nullptr);
    // The stray chunk must neither count toward this transfer nor end it: all 4 bytes are still
    // needed to finish.
    EXPECT_EQ(receiver.transfer()->count(), 0);
    EXPECT_EQ(chunk(id, "abcd"), received(id, 4));
}

TEST_F(FileReceiverTest, ASecondOfferReplacesTheFirstSilently) {
    const Uuid second = Uuid::random();
    ASSERT_EQ(offer(id, 10, "first"), received(id, 0));
    ASSERT_EQ(chunk(id, "abc"), received(id, 3));
    const auto firstTemp = hidden();
    // The only reply concerns the new id; the first transfer gets no failure notice, just silence
    // for its later chunks.
    EXPECT_EQ(offer(second, 2, "second"), received(second, 0));
    const auto secondTemp = hidden();
    ASSERT_EQ(secondTemp.size(), 1u) << "the first temporary file is gone";
    EXPECT_NE(secondTemp, firstTemp);
    EXPECT_EQ(chunk(id, "def"), std::nullopt);
    EXPECT_EQ(chunk(second, "xy"), received(second, 2));
    const auto names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names.begin()->ends_with("-second"));
}

TEST_F(FileReceiverTest, EveryWayOutOfAnUnfinishedTransferRemovesItsFile) {
    struct Case {
        const char* why;
        // The lambdas capture nothing, so they convert to this pointer. Those returning nullopt
        // spell out their return type, which would otherwise be deduced as nullopt_t and not
        // convert.
        std::optional<Message> (*end)(FileReceiver&, const Uuid&);
        bool notice;
    };
    const Case cases[] = {
        {"cancelTransfer", [](FileReceiver& r, const Uuid& i) -> std::optional<Message> {
             r.handle(msg::cancelTransfer{i});
             return std::nullopt;
         }, false},
        {"files switched off", [](FileReceiver& r, const Uuid&) { return r.disable(); }, true},
        {"end of the session", [](FileReceiver& r, const Uuid&) -> std::optional<Message> {
             r.clear();
             return std::nullopt;
         }, false},
    };
    for (const auto& c : cases) {
        const Uuid each = Uuid::random();
        ASSERT_EQ(offer(each, 10), received(each, 0));
        ASSERT_EQ(chunk(each, "abc"), received(each, 3));
        const auto reply = c.end(receiver, each);
        // Of the three endings, only switching off produces a notice, and it names the transfer
        // that was ended.
        EXPECT_EQ(reply, c.notice ? std::optional(failed(each, FileReceiver::switchedOffText)) : std::nullopt)
            << c.why;
        EXPECT_EQ(receiver.transfer(), nullptr) << c.why;
        EXPECT_TRUE(namesIn(folder()).empty()) << c.why;
        EXPECT_EQ(chunk(each, "def"), std::nullopt) << c.why;
    }
}

TEST_F(FileReceiverTest, CancelOfAnotherIdAndDisableWhenIdleChangeNothing) {
    EXPECT_EQ(receiver.disable(), std::nullopt);
    ASSERT_EQ(offer(id, 4), received(id, 0));
    receiver.handle(msg::cancelTransfer{Uuid::random()});
    EXPECT_EQ(chunk(id, "abcd"), received(id, 4));
    EXPECT_EQ(namesIn(folder()).size(), 1u);
}

TEST_F(FileReceiverTest, WithReceivingOffNothingIsCreatedAndChunksAreIgnored) {
    EXPECT_EQ(receiver.handle(msg::offer{id, "f", 4}, false), failed(id, FileReceiver::disabledText));
    EXPECT_FALSE(fs::exists(folder()));
    ASSERT_EQ(offer(id, 4), received(id, 0));
    // Unlike disable(), a chunk handled with receiving off leaves the transfer open: it still
    // exists, with a count of 0.
    EXPECT_EQ(receiver.handle(msg::chunk{id, bytesOf("ab")}, false), std::nullopt);
    EXPECT_EQ(receiver.transfer()->count(), 0);
}

}  // namespace
}  // namespace tidewell
