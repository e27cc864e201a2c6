#include "headless/paused_input_prompt.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_loop.h"
#include "support/qt_events.h"

namespace tidewell::testing {
namespace {

// The command reader and the password question on one pseudo terminal: what is typed while the
// question is open is the password and never a command, and commands flow again afterwards.
class PausedInputPromptTest : public ::testing::Test {
protected:
    PausedInputPromptTest() {
        application();
        char name[256] = {};
        if (openpty(&keyboard, &device, name, nullptr, nullptr) == 0) path = name;
    }
    ~PausedInputPromptTest() override {
        if (keyboard >= 0) close(keyboard);
        if (device >= 0) close(device);
    }
    void type(const std::string& keys) {
        ASSERT_EQ(write(keyboard, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    bool spin(const std::function<bool()>& done) {
        return spinUntil([&] {
            loop.drain();
            return done();
        });
    }

    int keyboard = -1;
    int device = -1;
    std::string path;
    FakeLoop loop;
    std::vector<std::string> commands;
};

TEST_F(PausedInputPromptTest, TheQuestionHasTheKeyboardUntilItIsAnsweredOrWithdrawn) {
    ASSERT_FALSE(path.empty()) << "no pseudo terminal";
    LineReader reader(device, [this](const std::string& line) { commands.push_back(line); });
    PausedInputPrompt prompt(loop, reader, path);

    type("devices\n");
    ASSERT_TRUE(spin([&] { return commands.size() == 1; }));

    std::optional<std::optional<std::string>> answer;
    prompt.ask("Send this computer’s microphone to Pad for up to two minutes.", "Password: ",
               [&](std::optional<std::string> password) { answer = std::move(password); });
    type("hunter2\n");
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, "hunter2");
    type("help\n");
    ASSERT_TRUE(spin([&] { return commands.size() == 2; }));
    EXPECT_EQ(commands, (std::vector<std::string>{"devices", "help"}));

    // Withdrawn: no answer, and the reader takes the keyboard back.
    bool answered = false;
    prompt.ask("again", "Password: ", [&](std::optional<std::string>) { answered = true; });
    prompt.withdraw();
    type("quit\n");
    ASSERT_TRUE(spin([&] { return commands.size() == 3; }));
    EXPECT_EQ(commands.back(), "quit");
    EXPECT_FALSE(answered);
}

// A question that cannot reach its terminal answers none on the next turn of the loop; until then
// it is open, and what is typed stays unread instead of becoming a command.
TEST_F(PausedInputPromptTest, NothingTypedIsACommandWhileTheQuestionIsOpen) {
    ASSERT_FALSE(path.empty()) << "no pseudo terminal";
    LineReader reader(device, [this](const std::string& line) { commands.push_back(line); });
    PausedInputPrompt prompt(loop, reader, "/nonexistent/tty");

    std::optional<std::optional<std::string>> answer;
    prompt.ask("reason", "Password: ", [&](std::optional<std::string> password) { answer = std::move(password); });
    type("disconnect\n");
    spinFor(200);
    EXPECT_TRUE(commands.empty());
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
    ASSERT_TRUE(spin([&] { return commands.size() == 1; }));
    EXPECT_EQ(commands.front(), "disconnect");
}

}  // namespace
}  // namespace tidewell::testing
