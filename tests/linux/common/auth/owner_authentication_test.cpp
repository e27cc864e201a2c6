/*
 * Exercises the owner check against real PAM services and scripted pkcheck programs kept in a
 * temporary directory. A test picks a service or an exit status, calls evaluate(), and runs the
 * loop through await() until the result arrives. ScriptedPrompt plays the password dialog and
 * records what it was asked, which shows whether PAM got as far as a password question. The handle
 * from evaluate() stays in scope while a test waits, and cancelling it must end the check as
 * failed.
 */
#include "linux/common/auth/linux_owner_authentication.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_loop.h"

namespace tidewell::testing {
namespace {

namespace fs = std::filesystem;
using common::PamSettings;

constexpr const char* reason = "Play sound on this Mac from Test Phone for up to two minutes.";
constexpr const char* password = "correct horse";

// The application's password dialog: answers as told, or holds the question.
class ScriptedPrompt : public common::PasswordPrompt {
public:
    struct Question {
        std::string reason;
        std::string label;
    };
    // The outer level says whether to answer, the inner one what: an inner none is a dismissed
    // dialog, a string is the typed password.
    std::optional<std::optional<std::string>> reply;  // none: keep the question open

    void ask(const std::string& why, const std::string& label, Answer answer) override {
        asked.push_back({why, label});
        if (reply) {
            answer(*reply);
        } else {
            // Kept so that a test can answer later, even after the question was withdrawn.
            open = std::move(answer);
        }
    }
    // Counts and nothing more; open stays callable, which the late-answer test needs.
    void withdraw() override { ++withdrawn; }

    std::vector<Question> asked;
    Answer open;
    int withdrawn = 0;
};

// A private pam.d and stand-in pkcheck programs, removed afterwards.
class OwnerAuthenticationTest : public ::testing::Test {
protected:
    OwnerAuthenticationTest() {
        // An array, not a pointer to a literal, because mkdtemp writes the chosen name over the X
        // characters.
        char pattern[] = "/tmp/tidewell-auth.XXXXXX";
        dir = mkdtemp(pattern);
        // With expose_authtok, pam_exec passes the password on standard input. IFS= and -r keep
        // blanks and backslashes as typed. The exit status of the last test is the script's
        // verdict, which pam_exec turns into success or failure.
        write("check-password", "#!/bin/sh\nIFS= read -r pw || true\n[ \"${pw%$(printf '\\0')}\" = '" +
                                    std::string(password) + "' ]\n", true);
        write("pam.d/tidewell-permit", "auth required pam_permit.so\naccount required pam_permit.so\n");
        // The account step permits, so a refusal comes from the auth step alone.
        write("pam.d/tidewell-deny", "auth required pam_deny.so\naccount required pam_permit.so\n");
        write("pam.d/tidewell-password", "auth required pam_exec.so expose_authtok quiet " +
                                             (dir / "check-password").string() +
                                             "\naccount required pam_permit.so\n");
    }
    ~OwnerAuthenticationTest() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text, bool executable = false) {
        fs::create_directories((dir / name).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is complete
        // before the file is made executable or run.
        std::ofstream(dir / name) << text;
        if (executable) chmod((dir / name).c_str(), 0755);
    }

    PamSettings pam(const std::string& service) {
        PamSettings settings;
        settings.service = service;
        settings.configDirectory = (dir / "pam.d").string();
        return settings;
    }

    // A pkcheck that records its arguments and exits with status (or waits to be stopped).
    std::string pkcheck(int status) {
        const std::string name = "pkcheck-" + std::to_string(status);
        // exec puts sleep in place of the shell under the same process id, so stopping the program
        // stops the sleep and leaves no child behind.
        const std::string body = status < 0 ? "exec sleep 60\n" : "exit " + std::to_string(status) + "\n";
        // One argument per line. The file is overwritten by each run, and its existence tells a
        // test that the program has started.
        write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir / "pkcheck.args").string() + "'\n" + body, true);
        return (dir / name).string();
    }

    std::vector<std::string> pkcheckArguments() {
        std::ifstream in(dir / "pkcheck.args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Runs the main thread until the reply comes (the limit only guards against a hang).
    std::optional<OwnerCheck> await(std::optional<OwnerCheck>& result) {
        // On a timeout the result is still empty, which equals none of the expected outcomes, so
        // the comparison in the test fails.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!result && std::chrono::steady_clock::now() < end) {
            loop.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return result;
    }

    fs::path dir;
    FakeLoop loop;
    ScriptedPrompt prompt;
};

TEST_F(OwnerAuthenticationTest, PamDecidesAndAsksForThePasswordBesideTheReason) {
    struct Case {
        const char* service;
        // None for services that should not ask. Should one ask anyway, the question stays open
        // and await() runs into its limit.
        std::optional<std::optional<std::string>> answer;
        OwnerCheck expected;
        bool asks;
    };
    for (const Case& c : std::vector<Case>{
             {"tidewell-permit", std::nullopt, OwnerCheck::approved, false},
             {"tidewell-deny", std::nullopt, OwnerCheck::failed, false},
             {"tidewell-password", std::optional<std::string>(password), OwnerCheck::approved, true},
             {"tidewell-password", std::optional<std::string>("wrong"), OwnerCheck::failed, true},
             {"tidewell-password", std::optional<std::string>(), OwnerCheck::failed, true},  // dismissed
         }) {
        SCOPED_TRACE(std::string(c.service) + (c.answer && *c.answer ? " " + **c.answer : ""));
        // Forgets the questions of the previous case, so the count below belongs to this one.
        prompt = {};
        prompt.reply = c.answer;
        auto owner = common::pamOwnerAuthentication(loop, prompt, pam(c.service));
        std::optional<OwnerCheck> result;
        auto handle = owner->evaluate(reason, [&](OwnerCheck check) { result = check; });
        // The reply has to come through the loop, never from within the call, when the caller does
        // not yet hold the handle.
        EXPECT_FALSE(result.has_value()) << "replied inside evaluate";
        EXPECT_EQ(await(result), c.expected);
        ASSERT_EQ(prompt.asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(prompt.asked[0].reason, reason);
            EXPECT_FALSE(prompt.asked[0].label.empty());
        }
    }
}

TEST_F(OwnerAuthenticationTest, WithdrawingClosesTheOpenPasswordQuestion) {
    auto owner = common::pamOwnerAuthentication(loop, prompt, pam("tidewell-password"));
    std::optional<OwnerCheck> result;
    auto handle = owner->evaluate(reason, [&](OwnerCheck check) { result = check; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (prompt.asked.empty() && std::chrono::steady_clock::now() < end) loop.drain();
    ASSERT_EQ(prompt.asked.size(), 1u);

    handle->cancel();
    EXPECT_EQ(prompt.withdrawn, 1);
    // The password is the right one: if the late answer still counted, the result would be
    // approved, not failed.
    prompt.open(std::string(password));  // a late answer changes nothing
    EXPECT_EQ(await(result), OwnerCheck::failed);
}

// Exit statuses 0, 1 and 3 are final answers. With 2, 127 or no program at all the decision passes
// to PAM, which asks for the password. Since 0 and the hand-over both end as approved, the number
// of questions is what tells them apart.
TEST_F(OwnerAuthenticationTest, PolkitAnswersOrHandsOverToPam) {
    struct Case {
        const char* what;
        int status;  // of pkcheck; 1000: no pkcheck program
        OwnerCheck expected;
        bool pamAsked;
    };
    for (const Case& c : std::vector<Case>{{"authorized", 0, OwnerCheck::approved, false},
                                           {"not authorized", 1, OwnerCheck::failed, false},
                                           {"dialog dismissed", 3, OwnerCheck::failed, false},
                                           {"no agent", 2, OwnerCheck::approved, true},
                                           {"no polkit authority", 127, OwnerCheck::approved, true},
                                           {"no pkcheck", 1000, OwnerCheck::approved, true}}) {
        SCOPED_TRACE(c.what);
        prompt = {};
        // The right password is ready in each case, so a failed result cannot come from PAM
        // turning down the password.
        prompt.reply = std::optional<std::string>(password);
        const std::string program = c.status == 1000 ? (dir / "missing").string() : pkcheck(c.status);
        auto owner = common::desktopOwnerAuthentication(loop, prompt, pam("tidewell-password"), program);
        std::optional<OwnerCheck> result;
        auto handle = owner->evaluate(reason, [&](OwnerCheck check) { result = check; });
        EXPECT_EQ(await(result), c.expected);
        EXPECT_EQ(prompt.asked.size(), c.pamAsked ? 1u : 0u);
        // No script ran here, so the arguments file would still be the one left by the previous
        // case.
        if (c.status == 1000) continue;
        const auto arguments = pkcheckArguments();
        auto has = [&](const std::vector<std::string>& run) {
            // Looks for the words side by side and in order, so a reason passed without its
            // --detail key would not match. The reason contains spaces but is a single argument,
            // hence a single line.
            return std::search(arguments.begin(), arguments.end(), run.begin(), run.end()) != arguments.end();
        };
        EXPECT_TRUE(has({"--action-id", common::polkitAction}));
        EXPECT_TRUE(has({"--allow-user-interaction"}));
        EXPECT_TRUE(has({"--detail", "reason", reason}));
    }
}

TEST_F(OwnerAuthenticationTest, WithdrawingEndsAPolkitCheck) {
    // The PAM service permits without asking. If cancelling were taken for a missing polkit and
    // handed over, the result would be approved, so the failed result below rules that out.
    auto owner = common::desktopOwnerAuthentication(loop, prompt, pam("tidewell-permit"), pkcheck(-1));
    std::optional<OwnerCheck> result;
    auto handle = owner->evaluate(reason, [&](OwnerCheck check) { result = check; });
    // Once the stand-in runs, stop the check: it must end long before its 60 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "pkcheck.args") && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    handle->cancel();
    // await() gives up after 20 seconds, well before the program's sleep of 60 would end by
    // itself.
    EXPECT_EQ(await(result), OwnerCheck::failed);
    EXPECT_TRUE(prompt.asked.empty());
}

}  // namespace
}  // namespace tidewell::testing
