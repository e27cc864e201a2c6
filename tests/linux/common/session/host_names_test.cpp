// The computer's names.
#include <gtest/gtest.h>

#include "linux/common/session/host_names.h"

namespace tidewell::common {
namespace {

TEST(HostNames, PrettyHostNameIsReadAsTheShellWouldReadIt) {
    struct Case {
        const char* file;
        const char* pretty;
    };
    const Case cases[] = {
        {"PRETTY_HOSTNAME=Studio\n", "Studio"},
        {"CHASSIS=laptop\nPRETTY_HOSTNAME=\"Ann's Laptop\"\nDEPLOYMENT=dev\n", "Ann's Laptop"},
        {"PRETTY_HOSTNAME='Büro \"Nord\"'", "Büro \"Nord\""},
        {"PRETTY_HOSTNAME=My\\ Desk", "My Desk"},
        {"PRETTY_HOSTNAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"# PRETTY_HOSTNAME=Commented\nICON_NAME=computer", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(prettyHostName(c.file), c.pretty);
    }
}

TEST(HostNames, TheNetworkNameIsAQualifiedName) {
    const std::string name = networkHostName();
    ASSERT_FALSE(name.empty());
    // A dot is needed, but not at the end: host.local passes, while host and host.local. do not.
    EXPECT_NE(name.find('.'), std::string::npos);
    EXPECT_NE(name.back(), '.');
}

}  // namespace
}  // namespace tidewell::common
