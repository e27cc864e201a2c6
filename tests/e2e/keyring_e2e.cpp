// The terminal host as people run it: on the X display of the test desktop, identity and paired
// devices in the Secret Service. A pairing must survive a restart of the host.
#include <gtest/gtest.h>


#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

TEST(KeyringEndToEnd, APairingSurvivesARestartOfTheHost) {
    if (!serviceRuns("TIDEWELL_TEST_X11") || !serviceRuns("TIDEWELL_TEST_KEYRING"))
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
        const auto snapshot = session->waitFor(startsWith(R"({"snapshot":)"));
        ASSERT_TRUE(snapshot) << session->transcript();
        EXPECT_NE(snapshot->find(R"("screens":[{)"), std::string::npos) << "the X display is shared: " << *snapshot;
        host.type("quit");
        EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
        EXPECT_EQ(session->wait(), 3) << "the session ended with the host";
    }
    {
        Host host(arguments, home.path());
        ASSERT_TRUE(host.process().waitFor(startsWith("Sharing is on")))
            << host.process().transcript();
        host.type("devices");
        EXPECT_TRUE(host.process().waitFor(deviceLine("Kept Pad")))
            << host.process().transcript();
        auto session = device({"connect", record.string()});
        EXPECT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
        EXPECT_TRUE(host.process().waitFor(lineIs("Session started with “Kept Pad”.")));
        host.type("revoke Kept Pad");  // leaves the test keyring as it was found
        EXPECT_TRUE(host.process().waitFor(lineIs("Revoked “Kept Pad”.")));
        host.type("quit");
        EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
    }
}

}  // namespace
}  // namespace tidewell::e2e
