// The private-file secret store: permissions, the refusal of what is not the user's alone,
// statuses, and atomic replacement.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "linux/common/secrets/file_store.h"

namespace tidewell::common {
namespace {

// Gives each test its own temporary root, with the store's folder two levels below it.
class FileStore : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tidewell-filestore-XXXXXX";
        root = ::mkdtemp(pattern);
        // Neither level exists yet, so a test that does not create them itself has the store do
        // it.
        directory = root + "/nested/secrets";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    static unsigned modeOf(const std::string& path) {
        struct stat info{};
        ::stat(path.c_str(), &info);
        // Keeps the permission bits only, without the file type, so the result compares directly
        // with 0700 or 0600.
        return info.st_mode & 0777;
    }
    // Directory order is unspecified, so the tests compare this only with an empty list or a
    // single name.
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
    EXPECT_EQ(store.update("svc", "acct", Bytes{1}), SecretStatus::notFound);
    EXPECT_EQ(store.add("svc", "acct", Bytes{1}), SecretStatus::success);
    // A refused add must leave the first value alone, which the next line checks.
    EXPECT_EQ(store.add("svc", "acct", Bytes{2}), SecretStatus::duplicate);
    EXPECT_EQ(store.copy("svc", "acct").data, Bytes{1});
    EXPECT_EQ(store.update("svc", "acct", Bytes{3, 4}), SecretStatus::success);
    EXPECT_EQ(store.copy("svc", "acct").data, (Bytes{3, 4}));
    EXPECT_EQ(store.copy("svc", "other").status, SecretStatus::notFound);
}

TEST_F(FileStore, UpdatesReplaceTheFileWholeAndLeaveNoTemporaries) {
    FileSecretStore store(directory);
    // Far longer than its replacement: leftovers of the old content would show in the one-byte
    // copy below.
    ASSERT_EQ(store.add("svc", "acct", Bytes(10'000, 0xAA)), SecretStatus::success);
    struct stat before{};
    ::stat(store.pathOf("svc", "acct").c_str(), &before);
    ASSERT_EQ(store.update("svc", "acct", Bytes{9}), SecretStatus::success);
    struct stat after{};
    ::stat(store.pathOf("svc", "acct").c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
    EXPECT_EQ(store.copy("svc", "acct").data, Bytes{9});
    // Checks two things at once: the item's file is named service@account, and no temporary file
    // stayed beside it.
    EXPECT_EQ(entries(), std::vector<std::string>{"svc@acct"});
}

// Each name is tried once as the service and once as the account, since both become part of the
// file's name. The result is failed rather than notFound, so a bad name is told apart from a
// missing item.
TEST_F(FileStore, NamesThatCouldLeaveTheDirectoryAreRefused) {
    FileSecretStore store(directory);
    for (const char* name : {"../escape", "a/b", "", ".hidden", "x y"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(store.add(name, "acct", Bytes{1}), SecretStatus::failed);
        EXPECT_EQ(store.copy("svc", name).status, SecretStatus::failed);
    }
    // Where "../escape" would have ended up, one level above the secrets folder.
    EXPECT_FALSE(std::filesystem::exists(root + "/nested/escape@acct"));
}

// Like ssh with StrictModes: an item is read only from a folder that nobody but the user can
// change and from a file that nobody but the user can open. Anyone who could write the folder
// could have planted, say, a paired device's key.
TEST_F(FileStore, ReadsOnlyFromAFolderAndFilesThatAreTheUsersAlone) {
    const uid_t me = ::geteuid();
    // Any uid that differs from the one running the test would do; the expected messages below
    // spell this one out.
    const uid_t someoneElse = 65534;
    const std::string file = directory + "/svc@acct";
    // The messages are compared in full, so the reason, the mode in four octal digits and the
    // chmod command to run are all part of what is tested.
    const auto folderOpen = [&](const std::string& mode) {
        return "The secrets folder " + directory + " can be changed by users other than you (mode " +
               mode + "), so what it holds cannot be trusted. Check what it holds, then make it " +
               "yours alone: chmod 700 " + directory;
    };
    const auto fileOpen = [&](const std::string& how, const std::string& mode) {
        return "The secret file " + file + " can be " + how + " by users other than you (mode " +
               mode + "), so it is not used. Make it yours alone: chmod 600 " + file;
    };
    // For the folder, write permission for group or others is what counts: 0755 passes, while 0703
    // fails although others cannot list it. For the file, read permission is already too much, so
    // 0640 fails, and 0400 passes because the owner needs no write permission to read.
    const struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        mode_t fileMode;
        uid_t fileOwner;
        std::string refusal;  // empty: the item is read
    } cases[] = {
        {"private folder and file", 0700, me, 0600, me, ""},
        {"folder others may list", 0755, me, 0600, me, ""},
        {"file only its owner may read", 0700, me, 0400, me, ""},
        {"folder anyone may change", 0777, me, 0600, me, folderOpen("0777")},
        {"folder its group may change", 0770, me, 0600, me, folderOpen("0770")},
        {"folder others may change but not list", 0703, me, 0600, me, folderOpen("0703")},
        {"folder of another user", 0700, someoneElse, 0600, me,
         "The secrets folder " + directory +
             " belongs to another user (uid 65534), so what it holds cannot be trusted. Use a "
             "folder of your own."},
        {"file anyone may read", 0700, me, 0644, me, fileOpen("read", "0644")},
        {"file its group may read", 0700, me, 0640, me, fileOpen("read", "0640")},
        {"file others may change", 0700, me, 0602, me, fileOpen("changed", "0602")},
        {"file others may read and change", 0700, me, 0666, me, fileOpen("read and changed", "0666")},
        {"file of another user", 0700, me, 0600, someoneElse,
         "The secret file " + file + " belongs to another user (uid 65534), so it is not used."},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts every case from nothing, so the owner and mode set by the previous one do not
        // carry over.
        std::filesystem::remove_all(root + "/nested");
        // The item is stored while everything is still private; only then are owner and mode
        // changed, so the case tests reading alone.
        ASSERT_EQ(FileSecretStore(directory).add("svc", "acct", Bytes{7, 8}), SecretStatus::success);
        if ((c.folderOwner != me || c.fileOwner != me) && me != 0) {
            skipped = true;  // only root can give a file away
            continue;
        }
        // The file is set up before its folder, while that is still private and our own. A group
        // of -1 leaves the group as it is.
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(directory.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(directory.c_str(), c.folderMode), 0);

        // A new store, opened on the changed folder, so that refusal() speaks of this copy alone.
        FileSecretStore store(directory);
        const auto copy = store.copy("svc", "acct");
        EXPECT_EQ(store.refusal(), c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(copy.status, SecretStatus::success);
            EXPECT_EQ(copy.data, (Bytes{7, 8}));
        } else {
            EXPECT_EQ(copy.status, SecretStatus::denied);
            // A refused item yields no data at all, not just a status the caller might overlook.
            EXPECT_FALSE(copy.data);
        }
        // A missing item of a refused folder is refused too, rather than reported as missing:
        // the host would otherwise go on to create its items there.
        const bool folderRefused = c.refusal.starts_with("The secrets folder");
        // When only the item's file is refused, the folder is still fine and another name is
        // simply not found.
        EXPECT_EQ(FileSecretStore(directory).copy("svc", "other").status,
                  folderRefused ? SecretStatus::denied : SecretStatus::notFound);
    }
    // Comes after the loop, so the cases that need no root have all run and their failures still
    // count.
    if (skipped) GTEST_SKIP() << "the cases of another user's folder or file need root";
}

TEST_F(FileStore, WritesNothingIntoAFolderOthersMayChange) {
    std::filesystem::create_directories(directory);
    // Set explicitly, because the umask limits the mode that create_directories gives.
    ASSERT_EQ(::chmod(directory.c_str(), 0777), 0);
    FileSecretStore store(directory);
    EXPECT_EQ(store.add("svc", "acct", Bytes{1}), SecretStatus::denied);
    // The item does not exist, yet the answer is denied and not notFound: the folder is judged
    // before the item is looked up.
    EXPECT_EQ(store.update("svc", "acct", Bytes{1}), SecretStatus::denied);
    EXPECT_NE(store.refusal().find("(mode 0777)"), std::string::npos) << store.refusal();
    EXPECT_TRUE(entries().empty());
    // Left as found: making it private now would bless whatever someone else put there.
    EXPECT_EQ(modeOf(directory), 0777u);
}

// Others may list a 0755 folder but not change it, so nothing in it can have been planted and the
// store may tighten it to 0700. The test before this one shows the opposite case, where the mode
// is left alone.
TEST_F(FileStore, AnExistingDirectoryIsMadePrivate) {
    std::filesystem::create_directories(directory);
    ::chmod(directory.c_str(), 0755);
    FileSecretStore store(directory);
    ASSERT_EQ(store.add("svc", "acct", Bytes{1}), SecretStatus::success);
    EXPECT_EQ(modeOf(directory), 0700u);
}

}  // namespace
}  // namespace tidewell::common
