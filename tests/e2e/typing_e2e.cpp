// Typing through the terminal host: a device's `type` reaches an X client on the host's display
// exactly, and while a long text is still being typed the host keeps answering pings and stops
// at once when told to, giving the keyboard layout back.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "e2e/session.h"
#include "core/files/temp_folder.h"
#include "linux/x11/input/recording_window.h"
#include "linux/x11/input/test_support.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::RecordingWindow;
using testing::ideographScalars;
using testing::ideographs;

const Match pongLine = startsWith(R"({"pong":)");
const Match goodbyeLine = lineIs(R"({"goodbye":{"_0":"The Mac ended this session."}})");

std::string typeMessage(const std::string& utf8) { return R"({"type":{"_0":")" + utf8 + "\"}}\n"; }

class TypingEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(x.display().empty()) << "the private X server did not start";
        ::setenv("DISPLAY", x.display().c_str(), 1);  // the recording client's display
        recorder = RecordingWindow::open();
        ASSERT_TRUE(recorder);
        host = std::make_unique<Host>(std::vector<std::string>{"--local-test", "--allow-input"}, home.path(),
                                      std::map<std::string, std::string>{{"DISPLAY", x.display()}});
        const auto code = host->nextCode();
        ASSERT_TRUE(code) << host->process().transcript();
        const fs::path record = home.path() / "pad.json";
        ASSERT_EQ(pair(*host, *code, "Pad", "112233", record), 0) << host->process().transcript();
        session = device({"connect", record.string(), "--ping", "0.1"});
        ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    }

    std::u32string typedSoFar() { return RecordingWindow::typed(recorder->events()); }

    PrivateX x;
    testing::TempFolder home;
    std::unique_ptr<RecordingWindow> recorder;
    std::unique_ptr<Host> host;
    std::unique_ptr<Process> session;
};

TEST_F(TypingEndToEnd, TextArrivesExactlyAndTheHostStaysResponsiveWhileTyping) {
    const auto before = testing::keyboardMapping();
    const std::string shortText = ideographs(300);
    const std::string russian = "Съешь же ещё этих мягких французских булок, да выпей чаю.";
    const std::u32string expected = U"Съешь же ещё этих мягких французских булок, да выпей чаю." + ideographScalars(300);
    ASSERT_TRUE(session->write(typeMessage(russian + shortText)));
    const auto events = recorder->waitFor(
        [&](const auto& all) { return RecordingWindow::typed(all).size() >= expected.size(); },
        std::chrono::seconds(120));
    ASSERT_EQ(RecordingWindow::typed(events), expected);
    recorder->clear();

    // 8,192 distinct ideographs need a fresh spare code each, so typing them takes many
    // seconds. Meanwhile pings are answered, and the text is still under way after them.
    const std::u32string longScalars = ideographScalars(8192);
    ASSERT_TRUE(session->write(typeMessage(ideographs(8192))));
    ASSERT_FALSE(RecordingWindow::typed(recorder->waitFor(
                                            [](const auto& all) { return !RecordingWindow::typed(all).empty(); },
                                            std::chrono::seconds(60)))
                     .empty());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(session->waitFor(pongLine, std::chrono::seconds(30))) << "pong " << i << session->transcript();
    const auto typed = typedSoFar();
    EXPECT_LT(typed.size(), longScalars.size()) << "the pongs waited for the typing";
    EXPECT_EQ(typed, longScalars.substr(0, typed.size()));

    // Stopping cuts the text short, tells the device and puts the layout back.
    host->process().signal(SIGTERM);
    EXPECT_TRUE(session->waitFor(goodbyeLine, std::chrono::seconds(10))) << session->transcript();
    EXPECT_EQ(host->process().wait(std::chrono::seconds(10)), 0) << host->process().transcript();
    EXPECT_LT(typedSoFar().size(), longScalars.size());
    EXPECT_EQ(testing::keyboardMapping(), before) << "lent key codes were not given back";
}

}  // namespace
}  // namespace tidewell::e2e
