// The terminal host keeping its key and paired devices in private files (--secrets DIR): a
// folder or file there that someone else could have changed or read is refused before any
// device is let in, with a line that names it and says what to do.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

// The one item file of the folder whose name ends with `suffix`.
fs::path itemEndingWith(const fs::path& folder, const std::string& suffix) {
    // A missing folder makes the iterator throw; only a folder without a match reaches the empty
    // return. Iteration order is unspecified, so the result is predictable only while one name at
    // most ends with the suffix.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with(suffix)) return entry.path();
    return {};
}

TEST(FileSecretsEndToEnd, AStoreOthersCouldHaveChangedIsRefusedWithItsPathAndTheFix) {
    // Declared before the hosts, so it is destroyed after them and the display outlasts each one.
    PrivateX x;
    if (x.display().empty()) GTEST_SKIP() << "no private X server (Xvfb) could start";
    testing::TempFolder home;
    const fs::path secrets = home.path() / "secrets";
    // Each host below starts with these same arguments and environment, so only the state of the
    // store differs between runs.
    const std::vector<std::string> arguments = {"--route", "127.0.0.1", "--secrets", secrets.string()};
    const std::map<std::string, std::string> environment = {{"DISPLAY", x.display()}};
    // Kept outside the secrets folder, so no case below touches it and the last connection can
    // still use it.
    const fs::path record = home.path() / "pad.json";
    {
        // The first run fills the store. Its exit is awaited before the modes are read.
        Host host(arguments, home.path(), environment);
        const auto code = host.nextCode();
        ASSERT_TRUE(code) << host.process().transcript();
        ASSERT_EQ(pair(host, *code, "Own Pad", "246810", record), 0) << host.process().transcript();
        host.type("quit");
        ASSERT_EQ(host.process().wait(), 0) << host.process().transcript();
    }
    EXPECT_EQ(modeOf(secrets), 0700u);
    const fs::path peers = itemEndingWith(secrets, "@peers");
    const fs::path key = itemEndingWith(secrets, "@signing-key");
    // The cases build their system calls and expected lines from these paths, so an empty one has
    // to stop the test here.
    ASSERT_FALSE(peers.empty());
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(modeOf(peers), 0600u);
    EXPECT_EQ(modeOf(key), 0600u);

    const struct {
        const char* what;
        // Both functions return the system call's own result, 0 on success. They capture the paths
        // by reference, which outlive the array.
        std::function<int()> spoil;
        // Puts back the mode or owner the first run left. In the chown calls a group of -1 leaves
        // the group as it is.
        std::function<int()> mend;
        std::string line;
        std::string then;  // what the refusal cost, in the folder's terms
    } cases[] = {
        {"folder anyone may change", [&] { return ::chmod(secrets.c_str(), 0777); },
         [&] { return ::chmod(secrets.c_str(), 0700); },
         "! The secrets folder " + secrets.string() +
             " can be changed by users other than you (mode 0777), so what it holds cannot be "
             "trusted. Check what it holds, then make it yours alone: chmod 700 " + secrets.string(),
         "! Couldn’t read the paired devices from the secrets folder, so sharing stays off. Mend the folder, then "
         "start the host again."},
        {"paired devices anyone may read", [&] { return ::chmod(peers.c_str(), 0644); },
         [&] { return ::chmod(peers.c_str(), 0600); },
         "! The secret file " + peers.string() +
             " can be read by users other than you (mode 0644), so it is not used. Make it yours "
             "alone: chmod 600 " + peers.string(),
         "! Couldn’t read the paired devices from the secrets folder, so sharing stays off. Mend the folder, then "
         "start the host again."},
        {"host key of another user", [&] { return ::chown(key.c_str(), 65534, static_cast<gid_t>(-1)); },
         [&] { return ::chown(key.c_str(), ::geteuid(), static_cast<gid_t>(-1)); },
         "! The secret file " + key.string() + " belongs to another user (uid 65534), so it is not used.",
         "! Couldn’t load this computer’s identity from the secrets folder, so sharing stays off. Mend the folder, "
         "then start the host again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Giving a file to another user needs privilege. A failed call changed nothing, so there
        // is nothing to mend and the next case can run.
        if (c.spoil() != 0) {
            ADD_FAILURE() << "could not set the case up (tests run as root)";
            continue;
        }
        // Started after the spoiling, because the store is judged at startup.
        Host host(arguments, home.path(), environment);
        EXPECT_TRUE(host.process().waitFor(lineIs(c.line))) << host.process().transcript();
        EXPECT_TRUE(host.process().waitFor(lineIs(c.then))) << host.process().transcript();
        // Nobody types quit here: the host must end by itself with 1. Waiting for that also means
        // the searches below see its whole output.
        EXPECT_EQ(host.process().wait(), 1) << host.process().transcript();
        const auto& lines = host.process().output();
        // This host has no keychain to send the user to.
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.find("Keychain") != std::string::npos; }))
            << host.process().transcript();
        // A successful start prints this line, as the last run shows, so it must be absent after a
        // refusal.
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.starts_with("Sharing is on"); }))
            << host.process().transcript();
        // The checks above are EXPECTs, so a failed one still gets here. A store left spoiled
        // would make the later cases fail for the wrong reason, hence the ASSERT.
        ASSERT_EQ(c.mend(), 0);
    }

    // Mended, the same store serves again: the refusals came from what was changed, nothing else.
    Host host(arguments, home.path(), environment);
    ASSERT_TRUE(host.process().waitFor(startsWith("Sharing is on"))) << host.process().transcript();
    // No new pairing takes place: the record from the first run must still be enough to get a
    // snapshot.
    auto session = device({"connect", record.string()});
    EXPECT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    // This prefix matches both "! The secret file" and "! The secrets folder".
    for (const auto& line : host.process().output()) EXPECT_FALSE(line.starts_with("! The secret")) << line;
}

}  // namespace
}  // namespace tidewell::e2e
