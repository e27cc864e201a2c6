// The private-file secret store: permissions, statuses, and atomic replacement.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "secrets/file_store.h"

namespace tidewell {
namespace {

// Gives each test a fresh temporary root. The store's directory lies two levels below it and is
// not created here, so a store has to make the missing levels itself.
class FileStore : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tidewell-filestore-XXXXXX";
        root = ::mkdtemp(pattern);
        directory = root + "/nested/secrets";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    static unsigned modeOf(const std::string& path) {
        struct stat info{};
        ::stat(path.c_str(), &info);
        // Masks off the file type bits, leaving the permissions to compare with values such as
        // 0700.
        return info.st_mode & 0777;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
        return names;
    }

    std::string root;
    std::string directory;
};

TEST_F(FileStore, ItemsLiveInAPrivateDirectoryAsPrivateFiles) {
    FileSecretStore store(directory);
    ASSERT_EQ(store.add("org.tidewell.host.v2", "peers", Bytes{1, 2, 3}), SecretStatus::success);
    EXPECT_EQ(modeOf(directory), 0700u);
    EXPECT_EQ(modeOf(store.pathOf("org.tidewell.host.v2", "peers")), 0600u);
    const auto copy = store.copy("org.tidewell.host.v2", "peers");
    EXPECT_EQ(copy.status, SecretStatus::success);
    EXPECT_EQ(copy.data, (Bytes{1, 2, 3}));
}

TEST_F(FileStore, StatusesOfMissingAndExistingItems) {
    FileSecretStore store(directory);
    EXPECT_EQ(store.copy("svc", "acct").status, SecretStatus::notFound);
    // An update never creates the item, and the add after it succeeds because nothing was left
    // behind.
    EXPECT_EQ(store.update("svc", "acct", Bytes{1}), SecretStatus::notFound);
    EXPECT_EQ(store.add("svc", "acct", Bytes{1}), SecretStatus::success);
    EXPECT_EQ(store.add("svc", "acct", Bytes{2}), SecretStatus::duplicate);
    // The refused add must leave the first value in place.
    EXPECT_EQ(store.copy("svc", "acct").data, Bytes{1});
    EXPECT_EQ(store.update("svc", "acct", Bytes{3, 4}), SecretStatus::success);
    EXPECT_EQ(store.copy("svc", "acct").data, (Bytes{3, 4}));
    EXPECT_EQ(store.copy("svc", "other").status, SecretStatus::notFound);
}

TEST_F(FileStore, UpdatesReplaceTheFileWholeAndLeaveNoTemporaries) {
    FileSecretStore store(directory);
    // Large first and one byte later: overwriting in place without truncating would leave a tail
    // of old bytes, which the comparison of the data would show.
    ASSERT_EQ(store.add("svc", "acct", Bytes(10'000, 0xAA)), SecretStatus::success);
    struct stat before{};
    ::stat(store.pathOf("svc", "acct").c_str(), &before);
    ASSERT_EQ(store.update("svc", "acct", Bytes{9}), SecretStatus::success);
    struct stat after{};
    ::stat(store.pathOf("svc", "acct").c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(store.copy("svc", "acct").data, Bytes{9});
    // The directory holds one file, named service@account; a leftover temporary would be a second
    // entry.
    EXPECT_EQ(entries(), std::vector<std::string>{"svc@acct"});
}

TEST_F(FileStore, NamesThatCouldLeaveTheDirectoryAreRefused) {
    FileSecretStore store(directory);
    // Each name is tried as the service in add and as the account in copy, so both halves of the
    // file name are covered. The refusal is failed, not notFound, even for a copy.
    for (const char* name : {"../escape", "a/b", "", ".hidden", "x y"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store.add(name, "acct", Bytes{1}), SecretStatus::failed);
        EXPECT_EQ(store.copy("svc", name).status, SecretStatus::failed);
    }
    // Joined unchecked, "../escape" and "acct" would give nested/secrets/../escape@acct, which is
    // this path.
    EXPECT_FALSE(std::filesystem::exists(root + "/nested/escape@acct"));
}

TEST_F(FileStore, AnExistingDirectoryIsMadePrivate) {
    // The mode is set by a separate chmod because the umask does not affect that call, so the
    // directory really starts at 0755.
    std::filesystem::create_directories(directory);
    ::chmod(directory.c_str(), 0755);
    FileSecretStore store(directory);
    ASSERT_EQ(store.add("svc", "acct", Bytes{1}), SecretStatus::success);
    EXPECT_EQ(modeOf(directory), 0700u);
}

}  // namespace
}  // namespace tidewell
