// File receiving as the device sees it: the controller on fakes and virtual time, with the real
// Incoming writing into a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/temp_folder.h"
#include "core/sharing/harness.h"
#include "core/sharing/texts.h"
#include "core/files/incoming.h"

namespace tidewell {
namespace {

using testing::contentsOf;
using testing::namesIn;
using testing::prefixedName;

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Fixture with an open session from a known device and receiving switched on. Tests speak as the
// device through offer and chunk, which return the reply, and compare it with received or failed;
// the folder shows what reached the disk.
class Receiving : public ::testing::Test {
protected:
    void SetUp() override {
        h.stored = {phone};
        SharingParts parts = h.parts();
        // Swaps in the real Incoming, aimed at the temporary folder. It has to happen before
        // Sharing::create, which takes the parts over.
        parts.receiveFile = [this](const std::string& name, std::int64_t size,
                                   const Uuid& id) -> std::shared_ptr<IncomingFile> {
            return std::make_shared<Incoming>(name, size, id, folder());
        };
        h.sharing = Sharing::create(
            std::move(parts), [this] { return h.stored; },
            [this](const std::vector<Endpoint>& list) { h.stored = list; }, false);
        h.started();
        // Without this each offer would be answered with filesOff and no file would be made.
        h.sharing->setFiles(true);
        link = h.session(phone);
        ASSERT_TRUE(link);
    }

    // Not created in advance: the first accepted offer makes it, and until then namesIn reports it
    // as empty.
    fs::path folder() const { return dir.path() / "Downloads" / "Tidewell"; }
    // The files still being received. Finished ones start with a hexadecimal digit of their
    // prefix, so the leading dot tells the two apart.
    std::set<std::string> hidden() const {
        std::set<std::string> names;
        for (const auto& name : namesIn(folder()))
            if (name.front() == '.') names.insert(name);
        return names;
    }

    // The device sends one message; the one file reply it got (received or transferFailed),
    // none when it got none. Two replies fail the test.
    std::optional<Message> send(Message message) {
        // Drops earlier messages, so a reply found below belongs to this message alone.
        link->sent.clear();
        link->deliver(std::move(message));
        // Runs the work queued on the loop before the replies are gathered.
        h.loop.drain();
        std::vector<Message> replies;
        for (const auto& m : link->messages())
            if (std::holds_alternative<msg::received>(m) || std::holds_alternative<msg::transferFailed>(m))
                replies.push_back(m);
        EXPECT_LE(replies.size(), 1u);
        if (replies.empty()) return std::nullopt;
        return replies.front();
    }
    std::optional<Message> offer(const Uuid& id, std::int64_t size, const std::string& name = "f") {
        return send(msg::offer{id, name, size});
    }
    std::optional<Message> chunk(const Uuid& id, const std::string& bytes) {
        return send(msg::chunk{id, bytesOf(bytes)});
    }
    // The count is the running total for the transfer, not the size of the last chunk; an accepted
    // offer is answered with 0.
    static Message received(const Uuid& id, std::int64_t count) { return msg::received{id, count}; }
    static Message failed(const Uuid& id, std::string_view text) {
        return msg::transferFailed{id, std::string(text)};
    }

    // The order of these members matters. phone is made by h and must follow it, and since members
    // are destroyed in reverse, the harness goes before dir removes the folder it writes to.
    testing::TempFolder dir;
    testing::Harness h;
    Endpoint phone = h.device("Phone", 50'001);
    std::shared_ptr<testing::FakePeerLink> link;
    const Uuid id = Uuid::random();
};

TEST_F(Receiving, TenBytesInChunksOfFourAndSix) {
    EXPECT_EQ(offer(id, 10, "holiday.jpg"), received(id, 0));
    EXPECT_EQ(hidden().size(), 1u) << "a hidden temporary file while receiving";
    // 4 bytes, then 4 + 6 = 10, which is the announced size, so the second reply also means the
    // file has its final name.
    EXPECT_EQ(chunk(id, "ABCD"), received(id, 4));
    EXPECT_EQ(chunk(id, "EFGHIJ"), received(id, 10));

    const auto names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(prefixedName(*names.begin(), "holiday.jpg")) << *names.begin();
    EXPECT_EQ(contentsOf(folder() / *names.begin()), "ABCDEFGHIJ");
    EXPECT_EQ(chunk(id, "K"), std::nullopt) << "after completion the id is unknown";
}

TEST_F(Receiving, NamesAreCleanedAndCut) {
    struct Case {
        const char* why;
        std::string offered;
        std::string stored;
    };
    // The name of slashes is cleaned to nothing and is still accepted; the stored name is then the
    // prefix and hyphen alone, 9 characters.
    const Case cases[] = {
        {"a name of slashes", "///", ""},
        {"a path", "../../etc/passwd", "....etcpasswd"},
        {"200 letters", std::string(200, 'z'), std::string(120, 'z')},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, as each case expects exactly one name in the folder.
        fs::remove_all(folder());
        const Uuid each = Uuid::random();
        ASSERT_EQ(offer(each, 1, c.offered), received(each, 0)) << c.why;
        ASSERT_EQ(chunk(each, "x"), received(each, 1)) << c.why;
        const auto names = namesIn(folder());
        ASSERT_EQ(names.size(), 1u) << c.why;
        EXPECT_TRUE(prefixedName(*names.begin(), c.stored)) << c.why << ": " << *names.begin();
    }
}

TEST_F(Receiving, TheSameFileTwiceLandsUnderTwoNames) {
    for (int round = 0; round < 2; ++round) {
        // The same id is offered again: once a transfer is complete its id is free for a new one.
        // Both files stay, so neither the id nor the offered name alone decides the stored name.
        ASSERT_EQ(offer(id, 2, "same"), received(id, 0));
        ASSERT_EQ(chunk(id, "ab"), received(id, 2));
    }
    EXPECT_EQ(namesIn(folder()).size(), 2u);
}

TEST_F(Receiving, OffersOutsideTheLimitsAreRefused) {
    struct Case {
        std::int64_t size;
        bool accepted;
    };
    // The transfers are left open on purpose of the order: the refused offer after the first
    // accepted one must leave 0 hidden files, so even a refused offer drops the transfer in
    // progress.
    for (const Case c : {Case{Incoming::maxSize, true}, Case{Incoming::maxSize + 1, false},
                         Case{0, false}, Case{-5, false}, Case{1, true}}) {
        const Uuid each = Uuid::random();
        EXPECT_EQ(offer(each, c.size), c.accepted ? received(each, 0) : failed(each, text::cannotReceive))
            << c.size;
        EXPECT_EQ(hidden().size(), c.accepted ? 1u : 0u) << c.size;
    }
}

TEST_F(Receiving, AnOfferIntoAFolderThatCannotBeMadeIsRefused) {
    fs::create_directories(dir.path() / "Downloads");
    // A regular file takes the folder's own path, so making the directory fails. The device has to
    // get a failure reply for it, and the chunk that follows finds no transfer and gets no answer.
    testing::writeFile(folder(), "a file where the folder should be");
    EXPECT_EQ(offer(id, 3), failed(id, text::cannotReceive));
    EXPECT_EQ(chunk(id, "abc"), std::nullopt);
}

TEST_F(Receiving, FailedChunksEndTheTransferOnceAndRemoveThePartialFile) {
    struct Case {
        const char* why;
        std::int64_t size;
        std::string bytes;  // after a first chunk of 4 bytes
    };
    // With 4 bytes already stored, 7 more make 11 of 10. The large case announces twice the chunk
    // limit, so its chunk is refused for its length and not for passing the size.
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
        EXPECT_EQ(chunk(each, c.bytes), failed(each, text::saveFileFailed)) << c.why;
        // The failure is reported once; the transfer is forgotten with it, so a device that keeps
        // sending is not answered again.
        EXPECT_EQ(chunk(each, "4"), std::nullopt) << c.why << ": later chunks of a failed transfer";
        EXPECT_TRUE(namesIn(folder()).empty()) << c.why;
    }
}

TEST_F(Receiving, AnotherTransfersChunkIsIgnored) {
    ASSERT_EQ(offer(id, 4), received(id, 0));
    // The unknown id neither gets a reply nor adds to the open transfer: the full 4 bytes still
    // fit afterwards.
    EXPECT_EQ(chunk(Uuid::random(), "ab"), std::nullopt);
    EXPECT_EQ(chunk(id, "abcd"), received(id, 4)) << "the transfer went on from 0";
}

TEST_F(Receiving, ASecondOfferReplacesTheFirstSilently) {
    const Uuid second = Uuid::random();
    ASSERT_EQ(offer(id, 10, "first"), received(id, 0));
    ASSERT_EQ(chunk(id, "abc"), received(id, 3));
    const auto firstTemp = hidden();
    // send allows one file reply at most, so this also shows that no failure is sent for the first
    // transfer.
    EXPECT_EQ(offer(second, 2, "second"), received(second, 0));
    const auto secondTemp = hidden();
    ASSERT_EQ(secondTemp.size(), 1u) << "the first temporary file is gone";
    EXPECT_NE(secondTemp, firstTemp);
    // The first id is unknown from here on, and its late chunk must not end up in the second file.
    EXPECT_EQ(chunk(id, "def"), std::nullopt);
    EXPECT_EQ(chunk(second, "xy"), received(second, 2));
    const auto names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(prefixedName(*names.begin(), "second")) << *names.begin();
}

TEST_F(Receiving, CancelAndReceivingSwitchedOffRemoveThePartialFile) {
    ASSERT_EQ(offer(id, 10), received(id, 0));
    ASSERT_EQ(chunk(id, "abc"), received(id, 3));
    EXPECT_EQ(send(msg::cancelTransfer{Uuid::random()}), std::nullopt);
    EXPECT_EQ(hidden().size(), 1u) << "another id's cancel changes nothing";
    EXPECT_EQ(send(msg::cancelTransfer{id}), std::nullopt);
    EXPECT_TRUE(namesIn(folder()).empty());
    EXPECT_EQ(chunk(id, "def"), std::nullopt);

    const Uuid next = Uuid::random();
    ASSERT_EQ(offer(next, 10), received(next, 0));
    ASSERT_EQ(chunk(next, "abc"), received(next, 3));
    // The next step comes from the host and not through send, so the earlier replies are cleared
    // by hand.
    link->sent.clear();
    h.sharing->setFiles(false);
    // A running transfer is told filesDisabled, while an offer made after the switch gets
    // filesOff; the device can tell the two apart.
    EXPECT_EQ(link->sentOf<msg::transferFailed>(),
              (std::vector<msg::transferFailed>{{next, std::string(text::filesDisabled)}}));
    EXPECT_TRUE(namesIn(folder()).empty());
    EXPECT_EQ(chunk(next, "def"), std::nullopt);
    EXPECT_EQ(offer(next, 10), failed(next, text::filesOff));
    EXPECT_TRUE(namesIn(folder()).empty()) << "nothing is made while receiving is off";
}

TEST_F(Receiving, TheEndOfTheSessionRemovesThePartialFileSilently) {
    struct Case {
        const char* why;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they get the harness and link as arguments.
        void (*end)(testing::Harness&, testing::FakePeerLink&);
    };
    const Case cases[] = {
        {"the host ends it", [](testing::Harness& harness, testing::FakePeerLink&) { harness.sharing->endSession(); }},
        {"the device goes away", [](testing::Harness&, testing::FakePeerLink& l) { l.vanish(); }},
    };
    for (const auto& c : cases) {
        // The first round uses the session opened in SetUp. That round ends it and resets link, so
        // the second has to open a new one.
        if (!link || !h.sharing->active()) link = h.session(phone);
        ASSERT_TRUE(link) << c.why;
        const Uuid each = Uuid::random();
        ASSERT_EQ(offer(each, 10), received(each, 0)) << c.why;
        ASSERT_EQ(chunk(each, "abc"), received(each, 3)) << c.why;
        // Leaves only what is sent from the end of the session on, so the check below can require
        // that no failure is reported.
        link->sent.clear();
        c.end(h, *link);
        // Lets the work queued by the ending finish before the messages and the folder are
        // checked.
        h.loop.drain();
        EXPECT_TRUE(link->sentOf<msg::transferFailed>().empty()) << c.why;
        EXPECT_TRUE(namesIn(folder()).empty()) << c.why;
        link.reset();
    }
}

}  // namespace
}  // namespace tidewell
