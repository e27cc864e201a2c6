// The terminal host's own conversation with the person at the keyboard, with tidewell-device on
// the other side: pairing requests that cannot forge what is shown, requests that go away,
// device names that cannot grow without bound, revoking by number, and recovery when the
// host's identity is gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Drives the terminal host by typing commands and waiting for its printed lines, while separate
// device processes pair with it or connect to it. Each test starts from a temporary home folder,
// takes a pairing code from the host and passes it to a device, then checks the exact wording
// shown to the owner. What was approved or revoked is judged from outside, through the device
// list, the device's exit status, its saved record or a new connection. Waiting for a line before
// the next step keeps the two processes in the intended order.
const Match codePrompt = startsWith("A device asks to pair, showing the code ");

// Counts lines that contain the text, not occurrences: a line holding it twice still counts once.
std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

TEST(TerminalEndToEnd, ANameCannotShowDigitsOfItsOwnWhereTheCodeIs) {
    TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    // The name carries a closing quote of its own, followed by a copy of the host's wording, so
    // printing it raw would seem to end the quotation and begin a second prompt.
    const std::string forged = "Phone” asks to pair, showing the code 111111.";
    auto pairing = device({"pair", *code, "--name", forged, "--digits", "123456", "--save",
                           (home.path() / "a.json").string(), "--timeout", "30"});
    // Matches only the fixed beginning, so that the digits are compared separately below and a
    // wrong code shows up as a difference instead of a timeout.
    const auto prompt = host.process().waitFor(codePrompt);
    ASSERT_TRUE(prompt) << host.process().transcript();
    EXPECT_EQ(*prompt, "A device asks to pair, showing the code 123456.");
    EXPECT_TRUE(host.process().waitFor(
        lineIs("It calls itself “Phone\\u201D asks to pair, showing the code 111111.”.")))
        << host.process().transcript();
    // The forged digits appear once, inside the quoted name, never where a code is shown.
    const auto& lines = host.process().output();
    EXPECT_EQ(count(lines, "111111"), 1u) << host.process().transcript();
    for (const auto& line : lines) {
        if (line.find("111111") == std::string::npos) continue;
        EXPECT_TRUE(line.starts_with("It calls itself “") && line.ends_with("”.")) << line;
        // Positions are in bytes. The closing quote takes three bytes in UTF-8 and the full stop
        // one, so the first closing quote must stand four bytes before the end; an earlier one
        // would mean the name had closed the quotation itself.
        EXPECT_EQ(line.find("”"), line.size() - std::string("”.").size()) << "one closing quote: " << line;
    }
    host.type("n");
    EXPECT_TRUE(host.process().waitFor(lineIs("Declined.")));
    EXPECT_NE(pairing->wait(), 0);
}

TEST(TerminalEndToEnd, AWithdrawnRequestIsSaidAndALaterYesApprovesNothing) {
    TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "gone.json";
    {
        auto leaving = device({"pair", *code, "--name", "Gone", "--digits", "111111", "--save", record.string(),
                               "--timeout", "30"});
        // The request must be on the terminal before the device is killed, or there would be
        // nothing to withdraw.
        ASSERT_TRUE(host.process().waitFor(lineIs("A device asks to pair, showing the code 111111.")))
            << host.process().transcript();
        // SIGKILL cannot be caught, so the device gets no chance to say goodbye and the host has
        // to notice the lost connection by itself.
        leaving->signal(SIGKILL);
        leaving->wait();
    }
    EXPECT_TRUE(host.process().waitFor(lineIs("The pairing request was withdrawn.")))
        << host.process().transcript();
    host.type("y");
    EXPECT_TRUE(host.process().waitFor(lineIs("No device is waiting for approval.")))
        << host.process().transcript();
    EXPECT_FALSE(fs::exists(record));

    // The invitation stays open: the next request is shown and answered on its own.
    const fs::path second = home.path() / "next.json";
    // Uses the same code as the request that was withdrawn, with no new invite typed in between.
    ASSERT_EQ(pair(host, *code, "Next", "222222", second), 0) << host.process().transcript();
    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(lineIs("Paired devices, newest first:")));
    EXPECT_TRUE(host.process().waitFor(deviceLine("Next"))) << host.process().transcript();
    // The abandoned request must not have left a device behind that could be revoked by name.
    host.type("revoke Gone");
    EXPECT_TRUE(host.process().waitFor(startsWith("No paired device matches “Gone”.")))
        << host.process().transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

// The owner types "y" just as the device leaves: the host is held still while both happen, so
// it reads the answer and the device's end together. Whichever it takes first, nothing is
// approved and the terminal says the request was withdrawn.
TEST(TerminalEndToEnd, ADeviceLeavingAsTheOwnerApprovesIsSaidToBeWithdrawn) {
    TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    auto leaving = device({"pair", *code, "--name", "Gone", "--digits", "111111", "--save",
                           (home.path() / "gone.json").string(), "--timeout", "30"});
    ASSERT_TRUE(host.process().waitFor(lineIs("A device asks to pair, showing the code 111111.")))
        << host.process().transcript();
    // A stopped process reads nothing, so the typed answer and the closed connection both wait for
    // it until SIGCONT.
    host.process().signal(SIGSTOP);
    leaving->signal(SIGKILL);
    // Waiting for the exit makes sure the device's end of the connection is closed before the host
    // resumes.
    leaving->wait();
    host.type("y");
    host.process().signal(SIGCONT);
    EXPECT_TRUE(host.process().waitFor(lineIs("The pairing request was withdrawn.")))
        << host.process().transcript();
    // An empty list shows that the answer did not pair the device that had left.
    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(lineIs("No paired devices."))) << host.process().transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

TEST(TerminalEndToEnd, AHugeCombiningNameIsCappedAndRevokedByNumber) {
    TempFolder home;
    Host host({"--local-test"}, home.path());
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();
    std::string marks;
    // U+0301 is a combining accent of two bytes in UTF-8, hence 100,000 bytes for 50,000 marks.
    for (int i = 0; i < 50'000; ++i) marks += "\u0301";  // 100,000 bytes on one letter
    std::string kept;
    // One byte for the letter and 31 times 2 for the marks make 63; a 32nd mark would make 65 and
    // pass the limit of 64. The letters after the marks are kept, so the limit applies to each
    // letter with its marks and not to the whole name.
    for (int i = 0; i < 31; ++i) kept += "\u0301";  // what fits in 64 bytes with the letter
    const fs::path record = home.path() / "marks.json";
    ASSERT_EQ(pair(host, *code, "a" + marks + "Pad", "333333", record), 0) << host.process().transcript();
    // The name comes on the line after the digits the pairing waited for.
    EXPECT_TRUE(host.process().waitFor(lineIs("It calls itself “a" + kept + "Pad”.")))
        << "the request shows the capped name";
    // With the capped name the request line is 89 bytes long, while the full name would add about
    // 100,000.
    for (const auto& line : host.process().output()) EXPECT_LT(line.size(), 1000u);

    // The first code has been used for a completed pairing, so a new one is asked for.
    host.type("invite");
    const auto again = host.nextCode();
    ASSERT_TRUE(again) << host.process().transcript();
    ASSERT_EQ(pair(host, *again, "Plain", "444444", home.path() / "plain.json"), 0) << host.process().transcript();

    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(lineIs("Paired devices, newest first:")));
    const auto first = host.process().waitFor(startsWith("  1  "));
    const auto second = host.process().waitFor(startsWith("  2  "));
    ASSERT_TRUE(first && second) << host.process().transcript();
    // The port is not known beforehand, so the end of the expected line is cut from the actual
    // one, 6 being the length of "(port ". If that text were missing, the comparison would still
    // fail, because the expected line always contains it.
    EXPECT_EQ(*first, "  1  “Plain”  (port " + first->substr(first->find("(port ") + 6));
    EXPECT_TRUE(second->starts_with("  2  “a" + kept + "Pad”  (port ")) << *second;

    host.type("revoke 2");
    EXPECT_TRUE(host.process().waitFor(lineIs("Revoked “a" + kept + "Pad”."))) << host.process().transcript();
    // The device still has its saved record, so a failure here comes from the host's side of the
    // pairing.
    auto revoked = device({"connect", record.string()});
    EXPECT_NE(revoked->wait(), 0) << "the revoked device's listener is closed";
    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(startsWith("  1  “Plain”")));
    // Numbers refer to the current list: after the first revocation only number 1 is left, so
    // repeating the command must not hit the remaining device.
    host.type("revoke 2");
    EXPECT_TRUE(host.process().waitFor(startsWith("No paired device matches “2”.")));
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

// The file store's item for the host key.
std::optional<fs::path> hostKeyFile(const fs::path& secrets) {
    // Iterating over a missing directory would throw, so that case is reported as no key.
    if (!fs::is_directory(secrets)) return std::nullopt;
    for (const auto& entry : fs::directory_iterator(secrets)) {
        if (entry.path().filename().string().find("host.tls") != std::string::npos) return entry.path();
    }
    return std::nullopt;
}

TEST(TerminalEndToEnd, WithTheHostKeyGoneOldDevicesAreRevokedAndSharingStarts) {
    if (!serviceRuns("TIDEWELL_TEST_X11")) GTEST_SKIP() << "needs the test desktop's X server (scripts/with-test-env.sh)";
    TempFolder home;
    const fs::path secrets = home.path() / "secrets";
    // Both runs get the same arguments and home folder, so the second finds the pairings of the
    // first.
    const std::vector<std::string> arguments = {"--route", "127.0.0.1", "--secrets", secrets.string(),
                                                "--no-keep-awake"};
    {
        Host host(arguments, home.path());
        const auto code = host.nextCode();
        ASSERT_TRUE(code) << host.process().transcript();
        ASSERT_EQ(pair(host, *code, "Old Pad", "135791", home.path() / "old-pad.json"), 0)
            << host.process().transcript();
        host.type("invite");
        const auto again = host.nextCode();
        ASSERT_TRUE(again) << host.process().transcript();
        ASSERT_EQ(pair(host, *again, "Old Phone", "246802", home.path() / "old-phone.json"), 0)
            << host.process().transcript();
        host.type("quit");
        // The first host must have exited before its key file is removed, so that it is not
        // running when the key disappears.
        ASSERT_EQ(host.process().wait(), 0) << host.process().transcript();
    }
    const auto key = hostKeyFile(secrets);
    ASSERT_TRUE(key) << "the file store holds the host key";
    // Only the key goes; the records of the paired devices stay, and that mismatch is what the
    // next start has to report.
    fs::remove(*key);

    Host host(arguments, home.path());
    EXPECT_TRUE(host.process().waitFor(
        lineIs("! This computer’s identity changed. Revoke old devices before pairing again.")))
        << host.process().transcript();
    EXPECT_TRUE(host.process().waitFor(startsWith("Sharing stays off until they are revoked")));
    // Inviting must be refused while devices paired under the old identity remain.
    host.type("invite");
    EXPECT_TRUE(host.process().waitFor(lineIs("Sharing is off until the old devices are revoked.")))
        << host.process().transcript();
    host.type("devices");
    EXPECT_TRUE(host.process().waitFor(startsWith("  1  “Old Phone”  (port "))) << host.process().transcript();
    EXPECT_TRUE(host.process().waitFor(startsWith("  2  “Old Pad”  (port ")));
    // Old Phone was paired last and is therefore number 1. Revoking it leaves Old Pad, so sharing
    // must stay off until that one is gone too.
    host.type("revoke 1");
    EXPECT_TRUE(host.process().waitFor(lineIs("Revoked “Old Phone”.")));
    EXPECT_TRUE(host.process().waitFor(lineIs("1 paired device left to revoke."))) << host.process().transcript();
    host.type("revoke all");
    EXPECT_TRUE(host.process().waitFor(lineIs("Revoked “Old Pad”.")));
    EXPECT_TRUE(host.process().waitFor(startsWith("Sharing is on."))) << host.process().transcript();

    // The new identity pairs a new device.
    const auto code = host.nextCode();
    // No invite was typed after the revocations: once sharing is on, the host shows a code
    // unasked.
    ASSERT_TRUE(code) << host.process().transcript();
    const fs::path record = home.path() / "new.json";
    ASSERT_EQ(pair(host, *code, "New Pad", "112233", record), 0) << host.process().transcript();
    // Pairing alone is not enough; the snapshot shows that the new record also opens a session.
    auto session = device({"connect", record.string()});
    EXPECT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    host.type("quit");
    EXPECT_EQ(host.process().wait(), 0) << host.process().transcript();
}

}  // namespace
}  // namespace tidewell::e2e
