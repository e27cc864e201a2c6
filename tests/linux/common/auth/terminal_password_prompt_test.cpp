/*
 * The tests stand in for a person at a terminal by opening a pseudo terminal pair and giving the
 * prompt the path of the device end. What the prompt writes is read from the keyboard end, and
 * text written to the keyboard end reaches the prompt as typed input. The answer comes back
 * through a callback, so a test first waits for the question on the screen, then types, then turns
 * the fake loop by hand.
 */
#include "linux/common/auth/terminal_password_prompt.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "fakes/fake_loop.h"

namespace tidewell::testing {
namespace {

// A pseudo terminal standing in for the person at the keyboard.
class TerminalPromptTest : public ::testing::Test {
protected:
    // When openpty fails, path stays empty and both descriptors stay -1. Each test asserts on path
    // first, and the destructor skips descriptors that were not opened.
    TerminalPromptTest() {
        char name[256] = {};
        if (openpty(&keyboard, &device, name, nullptr, nullptr) == 0) path = name;
    }
    ~TerminalPromptTest() override {
        if (keyboard >= 0) close(keyboard);
        if (device >= 0) close(device);
    }

    // What the terminal shows: until text appears in it, or (text empty) what is there now.
    std::string screenUntil(const std::string& text) {
        std::string shown;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // With a text to look for, quiet spells are waited out for up to ten seconds, and whatever
        // arrived is returned even if the text never came, so the caller has to check. With an
        // empty text the first 50 ms without output ends the loop.
        while ((text.empty() || shown.find(text) == std::string::npos) &&
               std::chrono::steady_clock::now() < end) {
            pollfd fd{keyboard, POLLIN, 0};
            if (poll(&fd, 1, 50) <= 0) {
                if (text.empty()) break;
                continue;
            }
            char buffer[256];
            const ssize_t n = read(keyboard, buffer, sizeof buffer);
            if (n > 0) shown.append(buffer, static_cast<std::size_t>(n));
        }
        return shown;
    }

    void type(const std::string& keys) { ASSERT_EQ(write(keyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

    // The flag is taken by reference because the prompt's callback sets it while this loop runs; a
    // copy would never change.
    bool await(const bool& answered) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < end) {
            loop.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answered;
    }

    // The fixture keeps its own device end open: on Linux, reading the keyboard end fails once
    // nobody holds the device end.
    int keyboard = -1, device = -1;
    std::string path;
    FakeLoop loop;
};

TEST_F(TerminalPromptTest, AsksBesideTheReasonAndReadsWithoutEcho) {
    ASSERT_FALSE(path.empty()) << "no pseudo terminal";
    struct Case {
        std::string keys;
        std::optional<std::string> answer;
    };
    // Enter on an empty line has to give no answer at all, not an empty password.
    for (const Case& c : std::vector<Case>{{"hunter two\n", "hunter two"}, {"\n", std::nullopt}}) {
        common::TerminalPasswordPrompt prompt(loop, path);
        bool answered = false;
        std::optional<std::string> got;
        prompt.ask("Send this Mac’s microphone to Pad for up to two minutes.", "Password: ",
                   [&](std::optional<std::string> password) {
                       answered = true;
                       got = std::move(password);
                   });
        EXPECT_NE(screenUntil("Password: ").find("Send this Mac’s microphone to Pad"), std::string::npos);
        type(c.keys);
        ASSERT_TRUE(await(answered));
        EXPECT_EQ(got, c.answer);
        if (c.answer) {
            // Any echo was written while it was typed, before the answer came.
            EXPECT_EQ(screenUntil("").find(*c.answer), std::string::npos) << "the password was echoed";
        }
    }
}

TEST_F(TerminalPromptTest, AWithdrawnQuestionAnswersNothing) {
    ASSERT_FALSE(path.empty()) << "no pseudo terminal";
    common::TerminalPasswordPrompt prompt(loop, path);
    bool answered = false;
    prompt.ask("reason", "Password: ", [&](std::optional<std::string>) { answered = true; });
    // The question has to be on the screen before it is withdrawn, so that an open question is
    // what gets withdrawn.
    screenUntil("Password: ");
    prompt.withdraw();
    type("late\n");
    loop.advance(1);
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace tidewell::testing
