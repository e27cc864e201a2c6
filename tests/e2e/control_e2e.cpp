// Remote control through the terminal host on a private X server: the clipboard text and the
// application list a device asks for, and the switch that keeps the clipboard closed.
#include <gtest/gtest.h>

#include <unistd.h>

#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;

// Drives the real host and device programs as child processes and judges them by the lines they
// print. A test first puts in place what the host is to find, a clipboard owner or a desktop
// entry, then calls startSession, which pairs and connects a device from scratch. ask then sends
// one action through the device's standard input, and the answer is awaited among its output
// lines. Each host is told to quit and its exit code is checked before the test goes on.
class ControlEndToEnd : public ::testing::Test {
protected:
    // A host in loopback test mode with these switches, and a session of a paired device.
    void startSession(const std::vector<std::string>& switches) {
        std::vector<std::string> arguments{"--local-test"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        // The display and the data folder are the test's own, so the host sees its clipboard and
        // its desktop entries. The new Host is constructed before the assignment destroys the old
        // one, so a test that starts twice ends its first host beforehand.
        host = std::make_unique<Host>(arguments, home.path(),
                                      std::map<std::string, std::string>{
                                          {"DISPLAY", x.display()},
                                          {"XDG_DATA_HOME", (home.path() / ".local" / "share").string()}});
        const auto code = host->nextCode();
        ASSERT_TRUE(code) << host->process().transcript();
        const fs::path record = home.path() / "pad.json";
        ASSERT_EQ(pair(*host, *code, "Pad", "112233", record), 0) << host->process().transcript();
        session = device({"connect", record.string()});
        // The snapshot shows that the session is running, so a following ask reaches a connected
        // device.
        ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    }
    void ask(const std::string& action) {
        // The closing quote and braces come from the second literal: ask("copyText") writes
        // {"action":{"_0":"copyText"}}, and the newline ends the record.
        ASSERT_TRUE(session->write(R"({"action":{"_0":")" + action + "\"}}\n"));
    }

    void SetUp() override {
        // x is a member and was constructed before this check, so its display is looked at only
        // once Xvfb is known to be there. Skipping here keeps the test body from running.
        if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(x.display().empty()) << "the private X server did not start";
    }

    // Members are destroyed in reverse order, so the session and the host go before their folder
    // and their display.
    PrivateX x;
    testing::TempFolder home;
    std::unique_ptr<Host> host;
    std::unique_ptr<Process> session;
};

TEST_F(ControlEndToEnd, CopyTextAnswersTheClipboardOnlyWhenAllowed) {
    // In X the clipboard's content stays with the program that owns it, so this xclip has to live
    // through both sessions. With -quiet it stays in the foreground and says when it is ready.
    Process owner("/usr/bin/xclip", {"-quiet", "-selection", "clipboard", "-display", x.display()});
    ASSERT_TRUE(owner.write("Tidewell clipboard ✓ 42"));
    // xclip reads its input to the end before it takes the selection, so without this the wait
    // below would run out.
    owner.closeInput();
    ASSERT_TRUE(owner.waitFor(contains("Waiting for selection requests"), std::chrono::seconds(10)))
        << owner.transcript();

    startSession({"--allow-input"});
    ask("copyText");
    EXPECT_TRUE(session->waitFor(lineIs(R"({"notice":{"_0":"Enable clipboard access on the Mac."}})")))
        << session->transcript();
    // The notice has arrived by now, so a clipboard line sent ahead of it would be among these.
    for (const auto& line : session->output())
        EXPECT_FALSE(line.starts_with(R"({"clipboard")")) << "the clipboard stays closed: " << line;
    host->type("quit");
    EXPECT_EQ(host->process().wait(), 0);

    startSession({"--allow-input", "--allow-clipboard"});
    ask("copyText");
    EXPECT_TRUE(session->waitFor(lineIs(R"({"clipboard":{"_0":"Tidewell clipboard ✓ 42"}})")))
        << session->transcript();
    host->type("quit");
    EXPECT_EQ(host->process().wait(), 0);
}

TEST_F(ControlEndToEnd, LaunchListHoldsTheInstalledApplications) {
    // Written before the host starts, in the folder that its XDG_DATA_HOME points to.
    const fs::path entries = home.path() / ".local" / "share" / "applications";
    fs::create_directories(entries);
    testing::writeFile(entries / "tidewell-e2e-notes.desktop",
                       "[Desktop Entry]\nType=Application\nName=Tidewell E2E Notes\nExec=/bin/true\n");
    startSession({"--allow-input"});
    ask("launchList");
    const auto apps = session->waitFor(startsWith(R"({"apps":)"));
    ASSERT_TRUE(apps) << session->transcript();
    EXPECT_NE(apps->find(R"("name":"Tidewell E2E Notes")"), std::string::npos) << *apps;
    // The end of the id is left open, so it matches with or without the .desktop suffix.
    EXPECT_NE(apps->find(R"("id":"tidewell-e2e-notes)"), std::string::npos) << *apps;
    host->type("quit");
    EXPECT_EQ(host->process().wait(), 0);
}

}  // namespace
}  // namespace tidewell::e2e
