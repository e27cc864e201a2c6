// The autostart entry the app's login switch writes passes the validator distributions use,
// for the program where the package installs it and for paths that need quoting.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "app/login_item.h"

namespace tidewell::app {
namespace {

// The validator's verdict: its exit status and everything it said.
std::pair<int, std::string> validate(const QString& path) {
    const std::string command = "desktop-file-validate '" + path.toStdString() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "could not run desktop-file-validate"};
    std::string said;
    char buffer[512];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, count);
    return {::pclose(pipe), said};
}

TEST(AutostartEntry, WhatTheLoginSwitchWritesIsAValidDesktopEntry) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    for (const char* program : {TIDEWELL_INSTALLED_HOST, "/home/a b/100%/tidewell-host", "/opt/$x/\"q\"/host"}) {
        SCOPED_TRACE(program);
        ASSERT_EQ(LoginItem(program).setEnabled(true), std::nullopt);
        const auto [status, said] = validate(LoginItem::entryPath());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(said, "");
    }
}

}  // namespace
}  // namespace tidewell::app
