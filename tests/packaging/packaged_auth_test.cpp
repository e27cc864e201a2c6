// The package's polkit action and PAM service, read as the host reads them: under the names the
// code asks for, from the files the package installs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "linux/common/auth/linux_owner_authentication.h"
#include "linux/common/auth/pam_check.h"

namespace tidewell::common {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PackagedPolkitAction, DeclaresTheActionTheHostChecksWithTheOwnersOwnPassword) {
    const std::string policy = readFile(fs::path(TIDEWELL_DATA_DIR) / "polkit/org.tidewell.host.policy");
    ASSERT_FALSE(policy.empty());
    const std::string opening = "<action id=\"";
    const auto start = policy.find(opening);
    ASSERT_NE(start, std::string::npos);
    const auto idEnd = policy.find('"', start + opening.size());
    const auto end = policy.find("</action>", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(policy.substr(start + opening.size(), idEnd - start - opening.size()), polkitAction);
    const std::string body = policy.substr(idEnd, end - idEnd);
    // Every kind of session answers with the person's own password, never an administrator's.
    for (const char* kind : {"allow_any", "allow_inactive", "allow_active"}) {
        SCOPED_TRACE(kind);
        EXPECT_NE(body.find(std::string("<") + kind + ">auth_self</" + kind + ">"), std::string::npos);
    }
}

// The packaged PAM file in a private configuration folder, next to stand-ins of the system's
// common stacks it includes: what those stacks decide is what the host's check answers. PAM
// looks for included files in /etc/pam.d even then, so the copy names the stand-ins' folder.
class PackagedPamService : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tidewell-pam.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        const std::string packaged = readFile(fs::path(TIDEWELL_DATA_DIR) / "pam" / pamService);
        ASSERT_FALSE(packaged.empty());
        std::istringstream lines(packaged);
        std::ofstream copy(dir_ / pamService);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("@include ")) line.insert(9, dir_.string() + "/");
            copy << line << "\n";
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    OwnerCheck check(const char* commonAuth, const char* commonAccount) {
        std::ofstream(dir_ / "common-auth") << "auth required " << commonAuth << "\n";
        std::ofstream(dir_ / "common-account") << "account required " << commonAccount << "\n";
        PamSettings settings;  // the service name the host uses
        settings.configDirectory = dir_.string();
        settings.user = "root";
        PamExchange exchange;
        // The stand-ins never ask; a question would come from a stack that is not theirs.
        return runPam(settings, exchange, [this, &exchange](const std::string& label) {
            asked_.push_back(label);
            std::lock_guard lock(exchange.mutex);
            exchange.cancelled = true;
            exchange.answered.notify_all();
        });
    }

    fs::path dir_;
    std::vector<std::string> asked_;
};

TEST_F(PackagedPamService, AsksTheSystemsCommonAuthAndAccountStacks) {
    struct Case {
        const char* commonAuth;
        const char* commonAccount;
        OwnerCheck expected;
    };
    const Case cases[] = {
        {"pam_permit.so", "pam_permit.so", OwnerCheck::approved},
        {"pam_deny.so", "pam_permit.so", OwnerCheck::failed},
        {"pam_permit.so", "pam_deny.so", OwnerCheck::failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commonAuth) + " / " + c.commonAccount);
        EXPECT_EQ(check(c.commonAuth, c.commonAccount), c.expected);
    }
    EXPECT_TRUE(asked_.empty()) << asked_.front();
}

}  // namespace
}  // namespace tidewell::common
