// The terminal host as people run it: on the X display of the test desktop, identity and paired
// devices in the Secret Service. A pairing must survive a restart of the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "e2e/session.h"
#include "files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

bool present(const char* variable) {
    const char* value = std::getenv(variable);
    return value && std::string(value) == "1";
}

TEST(KeyringEndToEnd, APairingSurvivesARestartOfTheHost) {
    if (!present("TIDEWELL_TEST_X11") || !present("TIDEWELL_TEST_KEYRING"))
        GTEST_SKIP() << "needs the test desktop's X server and unlocked keyring (scripts/with-test-env.sh)";
    testing::TempFolder home;
    const fs::path record = home.path() / "pad.json";
    const std::vector<std::string> arguments = {"--route", "127.0.0.1"};
    {
        Host host(arguments, home.path());
        const auto code = host.nextCode();
        ASSERT_TRUE(code) << host.process().transcript();
        ASSERT_EQ(pair(host, *code, "Kept Pad", "246810", record), 0) << host.process().transcript();
        auto session = device({"connect", record.string()});
        const auto snapshot = session->waitFor(std::regex(R"(^\{"snapshot":)"));
        ASSERT_TRUE(snapshot) << session->transcript();
        EXPECT_NE(snapshot->find(R"("screens":[{)"), std::string::npos) << "the X display is shared: " << *snapshot;
        host.type("quit");
        EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
        EXPECT_EQ(session->wait(), 3) << "the session ended with the host";
    }
    {
        Host host(arguments, home.path());
        ASSERT_TRUE(host.process().waitFor(std::regex("^Sharing is on")))
            << host.process().transcript();
        host.type("devices");
        EXPECT_TRUE(host.process().waitFor(std::regex("^  Kept Pad  \\(port [0-9]+\\)$")))
            << host.process().transcript();
        auto session = device({"connect", record.string()});
        EXPECT_TRUE(session->waitFor(std::regex(R"(^\{"snapshot":)"))) << session->transcript();
        EXPECT_TRUE(host.process().waitFor(std::regex("^Session started with “Kept Pad”\\.$")));
        host.type("revoke Kept Pad");  // leaves the test keyring as it was found
        EXPECT_TRUE(host.process().waitFor(std::regex("^Revoked “Kept Pad”\\.$")));
        host.type("quit");
        EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    }
}

}  // namespace
}  // namespace tidewell::e2e
