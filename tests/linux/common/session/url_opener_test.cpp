// Web addresses reach the browser as one argument, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "linux/common/session/xdg_url_opener.h"

namespace tidewell::common {
namespace {

namespace fs = std::filesystem;

// Tests what XdgUrlOpener passes to its program, with a shell script as the browser. FakeBrowser
// writes that script into a temporary directory; when run, it records its argument count and
// arguments there, and arguments() waits for that record. The directory goes with the object, so
// the object has to outlive the check.
struct FakeBrowser {
    FakeBrowser() {
        char pattern[] = "/tmp/tidewell-browser-XXXXXX";
        dir = ::mkdtemp(pattern);
        program = dir / "xdg-open";
        // The script writes to args.tmp and then renames it, so the polling reader finds args only
        // once it is complete.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir / "args.tmp").string()
                               << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string()
                               << "\"\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    ~FakeBrowser() { fs::remove_all(dir); }

    // What the program was given, once it has run (waits a generous while for the process).
    std::string arguments() const {
        // On a timeout the file cannot be read and the result is an empty string, which fails the
        // comparison.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(dir / "args") && std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(10);
        }
        std::ifstream file(dir / "args");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path dir;
    fs::path program;
};

TEST(XdgUrlOpener, HandsTheAddressOverAsOneArgument) {
    FakeBrowser browser;
    XdgUrlOpener opener(browser.program.string());
    // A shell would act on the semicolon, the $( ), the ampersand and the quotes; passed whole,
    // the address gives a count of 1 and then itself.
    const std::string url = "https://example.org/a;b?x=$(touch%20pwned)&y='1'";
    ASSERT_TRUE(opener.open(url));
    EXPECT_EQ(browser.arguments(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(browser.dir / "pwned"));
}

TEST(XdgUrlOpener, OpensOnlyWebAddresses) {
    FakeBrowser browser;
    XdgUrlOpener opener(browser.program.string());
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "", "not a url", "--help"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(opener.open(url));
    }
    EXPECT_TRUE(opener.open("http://example.org/"));
    EXPECT_EQ(browser.arguments(), "1\nhttp://example.org/\n");
}

TEST(XdgUrlOpener, AMissingProgramIsReported) {
    XdgUrlOpener opener("/nonexistent/xdg-open");
    EXPECT_FALSE(opener.open("https://example.org/"));
}

}  // namespace
}  // namespace tidewell::common
