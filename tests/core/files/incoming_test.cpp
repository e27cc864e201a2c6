/*
 * Drives Incoming against a real temporary folder, from construction through append to the move to
 * the final name. The constructor checks the size, makes the folder and opens a hidden temporary
 * file; append writes to it, and the append that reaches the announced size also moves it. Refused
 * sizes and chunks show as PacketFailure, file system trouble as std::system_error. Each test then
 * lists the folder to see that an unfinished Incoming left nothing behind.
 */
#include "core/files/incoming.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "core/files/temp_folder.h"
#include "core/protocol/packet.h"

namespace tidewell {
namespace {

using testing::contentsOf;
using testing::namesIn;
using testing::TempFolder;
using testing::writeFile;

namespace fs = std::filesystem;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Known UUIDs so a test can plant something at the names an Incoming is about to use.
const Uuid prefixUuid = *Uuid::parse("ABCDEF12-0000-4000-8000-000000000001");
const Uuid tempUuid = *Uuid::parse("11111111-2222-4333-8444-555555555555");
// Gives prefixUuid on the first call and tempUuid on later ones, so it relies on Incoming drawing
// the prefix of the final name before the temporary name. The counter lives in the returned
// lambda, so each Incoming given a new knownUuids() starts again at the prefix.
Incoming::NewUuid knownUuids() {
    return [n = 0]() mutable { return n++ == 0 ? prefixUuid : tempUuid; };
}

TEST(Incoming, WritesBytesAsTheyArriveAndMovesToAPrefixedName) {
    TempFolder dir;
    const Uuid id = Uuid::random();
    Incoming file("notes.txt", 10, id, dir.path());
    EXPECT_EQ(file.temp().parent_path(), dir.path());
    EXPECT_EQ(file.temp().filename().string().front(), '.');
    EXPECT_TRUE(fs::is_regular_file(file.temp()));

    file.append(bytesOf("0123"));
    EXPECT_EQ(contentsOf(file.temp()), "0123") << "bytes are on disk before the transfer ends";
    EXPECT_FALSE(file.complete());
    file.append(bytesOf("456789"));
    EXPECT_TRUE(file.complete());
    EXPECT_EQ(file.count(), 10);

    // No separate finishing call exists: the second append brought the count to 10 of 10 and moved
    // the file itself.
    EXPECT_FALSE(fs::exists(file.temp()));
    EXPECT_TRUE(testing::prefixedName(file.destination().filename().string(), "notes.txt"))
        << file.destination();
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{file.destination().filename().string()});
    EXPECT_EQ(contentsOf(file.destination()), "0123456789");
}

TEST(Incoming, RefusesSizesOutsideOneByteTo512MiB) {
    TempFolder dir;
    for (std::int64_t size : {std::int64_t{0}, std::int64_t{-1}, Incoming::maxSize + 1}) {
        // The folder "in" does not exist yet, so its absence afterwards shows that the size is
        // checked before anything touches the disk.
        EXPECT_THROW(Incoming("a", size, Uuid::random(), dir.path() / "in"), PacketFailure) << size;
        EXPECT_FALSE(fs::exists(dir.path() / "in")) << "nothing is created for size " << size;
    }
    for (std::int64_t size : {std::int64_t{1}, Incoming::maxSize}) {
        Incoming file("a", size, Uuid::random(), dir.path());
        EXPECT_EQ(file.size(), size);
    }
}

TEST(Incoming, CreatesTheFolderWithItsParents) {
    TempFolder dir;
    const fs::path folder = dir.path() / "home" / "Downloads" / "Tidewell";
    Incoming file("x", 1, Uuid::random(), folder);
    EXPECT_TRUE(fs::is_directory(folder));
    file.append(bytesOf("x"));
    EXPECT_EQ(contentsOf(file.destination()), "x");
}

TEST(Incoming, FailsWhenTheFolderCannotBeMade) {
    TempFolder dir;
    // A regular file stands where a parent directory is needed, so the directories cannot be
    // created. The filesystem library's own exception derives from std::system_error, which is why
    // that type is expected.
    writeFile(dir.path() / "plain", "not a folder");
    EXPECT_THROW(Incoming("x", 1, Uuid::random(), dir.path() / "plain" / "Tidewell"), std::system_error);
    EXPECT_EQ(contentsOf(dir.path() / "plain"), "not a folder");
}

TEST(Incoming, RefusesChunksThatAreEmptyTooLongOrPastTheSize) {
    TempFolder dir;
    struct Case {
        const char* why;
        std::int64_t size;
        std::size_t before;  // bytes stored first
        std::size_t chunk;
    };
    // Each case breaks a single rule. The chunk above the limit is announced with exactly its own
    // size, so only the chunk limit can refuse it, and in the last case 6 stored bytes plus 5 make
    // 11 of 10.
    const Case cases[] = {
        {"empty chunk", 10, 0, 0},
        {"chunk above 256 KiB", Incoming::maxChunk + 1, 0, Incoming::maxChunk + 1},
        {"more bytes than announced at once", 10, 0, 11},
        {"more bytes than announced after some", 10, 6, 5},
    };
    for (const auto& c : cases) {
        Incoming file("x", c.size, Uuid::random(), dir.path());
        // Skipped for 0 because an empty append would itself be refused.
        if (c.before) file.append(Bytes(c.before, 'a'));
        EXPECT_THROW(file.append(Bytes(c.chunk, 'b')), PacketFailure) << c.why;
        // A refused chunk must not be counted even in part: after 6 bytes and a refused 5 the
        // count is still 6.
        EXPECT_EQ(file.count(), static_cast<std::int64_t>(c.before)) << c.why;
    }
    EXPECT_TRUE(namesIn(dir.path()).empty()) << "every temporary file went with its Incoming";

    // The limit itself is allowed: one chunk of exactly maxChunk bytes is accepted and completes
    // the file.
    Incoming exact("x", Incoming::maxChunk, Uuid::random(), dir.path());
    exact.append(Bytes(Incoming::maxChunk, 'c'));
    EXPECT_TRUE(exact.complete());
    EXPECT_EQ(fs::file_size(exact.destination()), Incoming::maxChunk);
}

TEST(Incoming, RemovesTheTemporaryFileWhenDroppedUnfinished) {
    TempFolder dir;
    fs::path temp;
    {
        Incoming file("x", 10, Uuid::random(), dir.path());
        file.append(bytesOf("abc"));
        // The path is copied out because the object is gone once the block ends, and its
        // destruction is what removes the file.
        temp = file.temp();
        ASSERT_TRUE(fs::exists(temp));
    }
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(Incoming, NeverWritesThroughALinkAtTheTemporaryName) {
    TempFolder dir;
    const fs::path outside = dir.path() / "outside";
    writeFile(outside, "precious");
    const fs::path folder = dir.path() / "in";
    fs::create_directories(folder);
    // Both kinds of link matter: opening through the first would overwrite an existing file,
    // opening through the second would create a new one elsewhere.
    for (const fs::path& target : {outside, dir.path() / "missing"}) {
        const fs::path planted = folder / ("." + tempUuid.string());
        // Removes the link from the round before, not its target; otherwise create_symlink would
        // fail because the name is taken.
        fs::remove(planted);
        fs::create_symlink(target, planted);
        EXPECT_THROW(Incoming("x", 3, Uuid::random(), folder, knownUuids()), std::system_error)
            << "link to " << target;
        // is_symlink looks at the link itself, whereas exists would follow it and report false for
        // the dangling one.
        EXPECT_TRUE(fs::is_symlink(planted)) << "the planted link is left as it was";
    }
    EXPECT_EQ(contentsOf(outside), "precious");
    EXPECT_FALSE(fs::exists(dir.path() / "missing")) << "a dangling link is not created through";
}

TEST(Incoming, NeverReplacesWhatIsAtTheFinalName) {
    TempFolder dir;
    const fs::path outside = dir.path() / "outside";
    writeFile(outside, "precious");
    const fs::path folder = dir.path() / "in";
    fs::create_directories(folder);
    // The first eight digits of prefixUuid, a hyphen and the offered name, which is where an
    // Incoming built with knownUuids() will want to move its file.
    const fs::path final = folder / "ABCDEF12-x";
    struct Case {
        const char* why;
        void (*plant)(const fs::path& at, const fs::path& outside);
    };
    const Case cases[] = {
        {"a link to a file", [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
        {"a dangling link", [](const fs::path& at, const fs::path& to) {
             fs::create_symlink(to.parent_path() / "missing", at);
         }},
        {"a regular file", [](const fs::path& at, const fs::path&) { writeFile(at, "mine"); }},
    };
    for (const auto& c : cases) {
        fs::remove(final);
        c.plant(final, outside);
        // For a link the target is compared, not the contents, since a dangling link has nothing
        // to read.
        const std::string before = fs::is_symlink(final) ? fs::read_symlink(final).string()
                                                           : contentsOf(final);
        {
            // Construction succeeds because only the final name is taken. The third of 3 bytes
            // then triggers the move, which has to fail, where a plain rename would silently
            // replace the entry. The block ends before the folder is listed so that the destructor
            // has removed the temporary file.
            Incoming file("x", 3, Uuid::random(), folder, knownUuids());
            ASSERT_EQ(file.destination(), final);
            EXPECT_THROW(file.append(bytesOf("new")), std::system_error) << c.why;
        }
        const std::string after = fs::is_symlink(final) ? fs::read_symlink(final).string()
                                                          : contentsOf(final);
        EXPECT_EQ(after, before) << c.why;
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"ABCDEF12-x"}) << c.why << ": temp removed";
    }
    EXPECT_EQ(contentsOf(outside), "precious");
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// A full disk: the write fails (here through the file size limit), the chunk is refused and the
// partial file goes.
TEST(Incoming, AFailingWriteFailsTheChunk) {
    TempFolder dir;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; once it is ignored, a write past the limit
    // returns an error instead.
    const auto previous = ::signal(SIGXFSZ, SIG_IGN);
    // Held in an optional so that it can be destroyed by hand further down, after the limit is
    // back and before the folder is listed.
    std::optional<Incoming> file;
    file.emplace("x", 100'000, Uuid::random(), dir.path());
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. With
    // 4096 bytes allowed, the first write of 8192 can store at most half.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        file->append(Bytes(8192, 'z'));
        file->append(Bytes(8192, 'z'));  // a short first write still leaves this one failing
    } catch (const std::system_error&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threw);
    file.reset();
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

}  // namespace
}  // namespace tidewell
