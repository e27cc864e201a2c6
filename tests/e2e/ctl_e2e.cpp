// tidewell-host-ctl against a running terminal host, on a session bus of the test's own: a device
// asks to pair, `watch` shows it with its digits and approves it with them, `devices` lists it,
// `disconnect` ends its session, `revoke` removes it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/private_bus.h"
#include "e2e/session.h"
#include "core/files/temp_folder.h"

namespace tidewell::e2e {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Runs tidewell-host-ctl next to a real host, the two meeting on a private session bus whose
// address both get through environment. Commands that end by themselves go through ctl, which
// returns their exit status and lines as a Ran. The long-running watch is kept as a Process, and
// its lines are awaited one step at a time. Device programs supply the other side: a request has
// to show up at the host or the watcher before it can be approved, and a device has to be paired
// before it can connect or be revoked.
struct Ran {
    // Stays -1 when the program gives no exit status in time, which matches none of the statuses
    // the tests expect.
    int status = -1;
    std::vector<std::string> lines;  // standard output and error, in order
    bool has(const std::string& text) const {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (const auto& line : lines) out += line + "\n";
        return out;
    }
};

class ControlCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << bus.problem();
        environment = {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    }
    // Returns at once with the program still running, for commands that are followed while they
    // work; ctl waits for the end.
    std::unique_ptr<Process> start(const std::vector<std::string>& arguments) {
        return std::make_unique<Process>(TIDEWELL_CTL_PROGRAM, arguments, environment);
    }
    Ran ctl(const std::vector<std::string>& arguments) {
        auto process = start(arguments);
        Ran ran;
        ran.status = process->wait(Process::Seconds(40)).value_or(-1);
        // The program has ended, but its last lines may still be on their way. The condition
        // accepts any line, so this takes them one by one until a second passes without one; only
        // then is output complete.
        while (process->waitFor([](const std::string&) { return true; }, Process::Seconds(1))) {
        }
        ran.lines = process->output();
        return ran;
    }

    PrivateBus bus;
    std::map<std::string, std::string> environment;
    TempFolder home;
};

TEST_F(ControlCommand, PairApproveListDisconnectAndRevokeFromAnotherTerminal) {
    Host host({"--local-test"}, home.path(), environment);
    const auto code = host.nextCode();
    ASSERT_TRUE(code) << host.process().transcript();

    auto watch = start({"watch"});
    // The watcher has to be listening before the first device asks, so that it reports the request
    // as it arrives.
    ASSERT_TRUE(watch->waitFor(startsWith("Watching for pairing requests."))) << watch->transcript();

    // A request whose device goes away is said to be withdrawn.
    auto gone = device({"pair", *code, "--name", "Gone", "--digits", "999000", "--save",
                        (home.path() / "gone.json").string(), "--timeout", "30"});
    ASSERT_TRUE(watch->waitFor(lineIs("A device asks to pair, showing the code 999000."))) << watch->transcript();
    // Killed outright, the device cannot take its request back, so the host has to notice the lost
    // connection by itself.
    gone->signal(SIGKILL);
    ASSERT_TRUE(watch->waitFor(lineIs("The pairing request was withdrawn."))) << watch->transcript();

    const fs::path record = home.path() / "pad.json";
    // The same code still serves, as the first request was withdrawn and not approved. The name
    // carries the terminal sequence that clears the screen, and the lines below expect its escape
    // character written out as \e.
    auto pairing = device({"pair", *code, "--name", "Pad\x1b[2J", "--digits", "123456", "--save", record.string(),
                           "--timeout", "30"});
    ASSERT_TRUE(watch->waitFor(lineIs("A device asks to pair, showing the code 123456."))) << watch->transcript();
    ASSERT_TRUE(watch->waitFor(lineIs("It calls itself “Pad\\e[2J”."))) << watch->transcript();

    const Ran status = ctl({"status"});
    EXPECT_EQ(status.status, 0) << status.all();
    EXPECT_TRUE(status.has("A device asks to pair, showing the code 123456.")) << status.all();

    // Digits that are not the request's approve nothing.
    watch->write("654321\n");
    EXPECT_TRUE(watch->waitFor(contains("other digits: 123456. Nothing was approved."))) << watch->transcript();
    // The wrong digits left the request waiting, so the right ones can still approve it.
    watch->write("123456\n");
    EXPECT_TRUE(watch->waitFor(lineIs("Approved."))) << watch->transcript();
    // The device ends with 0 once it is paired, and the connect below needs the record it saves.
    EXPECT_EQ(pairing->wait(), 0) << pairing->transcript();
    EXPECT_TRUE(host.process().waitFor(lineIs("Approved."))) << "the terminal shows it too";

    const Ran devices = ctl({"devices"});
    EXPECT_EQ(devices.status, 0) << devices.all();
    EXPECT_TRUE(devices.has("1  “Pad\\e[2J”")) << devices.all();

    auto session = device({"connect", record.string()});
    ASSERT_TRUE(session->waitFor(startsWith(R"({"snapshot":)"))) << session->transcript();
    EXPECT_TRUE(watch->waitFor(lineIs("Session started with “Pad\\e[2J”."))) << watch->transcript();
    EXPECT_TRUE(ctl({"status"}).has("Session with “Pad\\e[2J”."));
    const Ran disconnected = ctl({"disconnect"});
    EXPECT_EQ(disconnected.status, 0) << disconnected.all();
    EXPECT_TRUE(session->waitFor(startsWith(R"({"goodbye":)"))) << session->transcript();
    EXPECT_TRUE(watch->waitFor(lineIs("Session ended."))) << watch->transcript();
    // The session's program has ended before its device is revoked and the same record is tried
    // again.
    session->wait();

    // The 1 is the number that devices printed in front of the name.
    const Ran revoked = ctl({"revoke", "1"});
    EXPECT_EQ(revoked.status, 0) << revoked.all();
    EXPECT_TRUE(revoked.has("Revoked “Pad\\e[2J”.")) << revoked.all();
    EXPECT_TRUE(ctl({"devices"}).has("No paired devices."));
    // The device still has its record file; it is the host that no longer accepts it, and any exit
    // code but 0 will do.
    auto refused = device({"connect", record.string()});
    EXPECT_NE(refused->wait(Process::Seconds(30)), 0) << refused->transcript();

    // The host stops: the watcher says so and ends.
    host.type("quit");
    EXPECT_TRUE(watch->waitFor(lineIs("The host stopped."))) << watch->transcript();
    EXPECT_EQ(watch->wait(), 0);
    EXPECT_EQ(host.process().wait(), 0);
}

TEST_F(ControlCommand, InviteRefusalsAndNoHost) {
    // Asked before a host exists on this bus. The same command succeeds further down.
    const Ran none = ctl({"status"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.has("No Tidewell host runs for this user.")) << none.all();

    Host host({"--local-test"}, home.path(), environment);
    const auto first = host.nextCode();
    ASSERT_TRUE(first) << host.process().transcript();

    // A new invitation: the QR code and then its code text, which a device can pair with.
    const Ran invite = ctl({"invite"});
    EXPECT_EQ(invite.status, 0) << invite.all();
    // The QR code is drawn as rows of text, so a handful of lines would mean it is missing. The
    // code text is the last line, which relies on ctl having read the output to its end.
    ASSERT_GT(invite.lines.size(), 10u) << invite.all();
    const std::string code = invite.lines.back();
    EXPECT_TRUE(code.starts_with("tidewell:2:")) << invite.all();
    EXPECT_NE(code, *first);
    EXPECT_TRUE(host.process().waitFor(lineIs(code))) << "the terminal shows the same code";
    auto pairing = device({"pair", code, "--name", "Phone", "--digits", "246802", "--save",
                           (home.path() / "phone.json").string(), "--timeout", "30"});
    ASSERT_TRUE(host.process().waitFor(lineIs("A device asks to pair, showing the code 246802.")));
    // Approved from a separate program this time, with the digits given as an argument instead of
    // typed into watch.
    const Ran approved = ctl({"approve", "246802"});
    EXPECT_EQ(approved.status, 0) << approved.all();
    EXPECT_EQ(pairing->wait(), 0) << pairing->transcript();

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;
    };
    // The cases run in this order against one host and build on each other: the request is already
    // approved, so approve and decline find nobody waiting; revoking “Nobody” leaves “Phone” for
    // devices to list; and the second status shows what allow input on changed. Status 1 is a
    // request the host cannot meet at present, 2 a command line that is wrong in itself.
    const Case cases[] = {
        {{"approve"}, 1, "No device is waiting for approval."},
        {{"decline"}, 1, "No device is waiting for approval."},
        {{"disconnect"}, 1, "No session is running."},
        {{"revoke", "Nobody"}, 1, "No paired device matches “Nobody”."},
        {{"approve", "12"}, 2, "six digits"},
        {{"launch"}, 2, "Unknown command “launch”."},
        {{"devices"}, 0, "1  “Phone”"},
        {{"allow", "input", "on"}, 0, "Allowed: viewing, input."},
        {{"status"}, 0, "Allowed: viewing, input."},
        {{"allow", "mouse", "on"}, 2, "takes what and whether"},
        {{"help"}, 0, "revoke NUMBER|NAME|all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Ran ran = ctl(c.arguments);
        EXPECT_EQ(ran.status, c.status) << ran.all();
        EXPECT_TRUE(ran.has(c.says)) << ran.all();
    }
    const Ran raise = ctl({"--version"});
    EXPECT_EQ(raise.status, 0);
    EXPECT_TRUE(raise.has("tidewell-host-ctl ")) << raise.all();
}

// A bus that admits everyone, unlike a session bus: the host still serves only its own user.
TEST(ControlCommandCallers, AnotherUserIsRefusedEveryCall) {
    // Only root can start a program under another user id, which setpriv does below. The host
    // itself then runs as root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to call as another user";
    const auto setpriv = onPath("setpriv");
    if (!setpriv) GTEST_SKIP() << "setpriv is not installed";
    PrivateBus bus(true);
    if (bus.address().empty()) GTEST_SKIP() << bus.problem();
    const std::map<std::string, std::string> environment{{"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    TempFolder home;
    Host host({"--local-test"}, home.path(), environment);
    ASSERT_TRUE(host.nextCode()) << host.process().transcript();

    const auto asNobody = [&](const std::vector<std::string>& arguments) {
        // Both ids change and the extra groups are dropped, so nothing of root's identity is left
        // to the caller. The -- ends setpriv's own options, and what follows is the command it
        // runs.
        std::vector<std::string> line{"--reuid=65534", "--regid=65534", "--clear-groups", "--", TIDEWELL_CTL_PROGRAM};
        line.insert(line.end(), arguments.begin(), arguments.end());
        Process ctl(setpriv->string(), line, environment);
        const auto status = ctl.wait(Process::Seconds(40));
        // As in ctl, the remaining lines are read before the transcript is taken.
        while (ctl.waitFor([](const std::string&) { return true; }, Process::Seconds(1))) {
        }
        return std::make_pair(status.value_or(-1), ctl.transcript());
    };
    // Reading the state is refused just like changing it, so status stands beside the commands
    // that alter something.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"status"}, {"allow", "input", "on"}, {"invite"}, {"revoke", "all"}}) {
        SCOPED_TRACE(arguments.front());
        const auto [status, said] = asNobody(arguments);
        EXPECT_EQ(status, 1) << said;
        EXPECT_NE(said.find("Only the user running this host can control it."), std::string::npos) << said;
    }
    // The host's own user is still served on the same bus. “Viewing only” also shows that the
    // refused allow input on changed nothing.
    auto own = std::make_unique<Process>(TIDEWELL_CTL_PROGRAM, std::vector<std::string>{"status"}, environment);
    EXPECT_EQ(own->wait(), 0) << own->transcript();
    EXPECT_TRUE(own->waitFor(lineIs("Allowed: viewing only."), Process::Seconds(5))) << own->transcript();
}

}  // namespace
}  // namespace tidewell::e2e
