// The desktop application operated only through the accessibility bus, as a screen reader or
// switch access does it: the real program, its real main loop, and a device over real TLS.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/atspi_client.h"
#include "device/device_link.h"
#include "device/records_io.h"
#include "e2e/process.h"

namespace tidewell::app::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// What a screen reader would list: every showing object with its role and name.
std::string tree(AtspiClient& client) {
    std::ostringstream out;
    for (const Accessible& a : client.findAll([](const Accessible& a) { return a.has(ATSPI_STATE_SHOWING); })) {
        gchar* role = atspi_accessible_get_role_name(a.get(), nullptr);
        out << (role ? role : "?") << " \"" << a.name() << "\"" << (a.has(ATSPI_STATE_ENABLED) ? "" : " (disabled)")
            << (a.has(ATSPI_STATE_CHECKED) ? " (checked)" : "");
        for (const auto& action : a.actions()) out << " [" << action << "]";
        out << "\n";
        g_free(role);
    }
    return out.str();
}

std::string clipboardText() {
    std::string text;
    if (FILE* pipe = popen("xclip -o -selection clipboard 2>/dev/null", "r")) {
        char buffer[512];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// The next message of one kind from the device's link, skipping the others.
template <class Kind>
std::optional<Kind> next(device::DeviceLink& link, seconds limit = seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        auto packet = link.receive(std::chrono::milliseconds(200));
        if (!packet || !packet->message()) continue;
        if (auto found = std::get_if<Kind>(packet->message())) return *found;
    }
    return std::nullopt;
}

// The next snapshot that `accept` takes.
std::optional<Snapshot> snapshotWhere(device::DeviceLink& link, const std::function<bool(const Snapshot&)>& accept) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        auto state = next<msg::snapshot>(link, seconds(1));
        if (state && accept(state->state)) return state->state;
    }
    return std::nullopt;
}

class OperatedByAccessibility : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("TIDEWELL_TEST_X11") || !std::getenv("TIDEWELL_TEST_ATSPI"))
            GTEST_SKIP() << "needs the test X server and the AT-SPI bus (TIDEWELL_TEST_X11, TIDEWELL_TEST_ATSPI)";
        char pattern[] = "/tmp/tidewell-app-atspi.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        home_ = pattern;
        app_ = std::make_unique<e2e::Process>(
            TIDEWELL_APP_PROGRAM, std::vector<std::string>{"--local-test"},
            std::map<std::string, std::string>{{"HOME", home_.string()},
                                               {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                                               {"QT_QPA_PLATFORM", "xcb"},
                                               {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                               {"QT_ACCESSIBILITY", "1"}});
        ASSERT_TRUE(client_.attach(app_->pid())) << app_->transcript();
    }

    void TearDown() override {
        if (HasFailure() && app_) std::printf("%s\n--- output\n%s\n", tree(client_).c_str(), app_->transcript().c_str());
        app_.reset();
        if (!home_.empty()) fs::remove_all(home_);
    }

    // Does the action on the showing object of that role and name.
    void operate(AtspiRole role, const std::string& name, const std::string& action) {
        Accessible target = client_.waitFor(role, name);
        ASSERT_TRUE(target) << "no showing " << name;
        ASSERT_TRUE(target.act(action)) << action << " on " << name << " is not offered";
    }
    void press(const std::string& name) { operate(ATSPI_ROLE_PUSH_BUTTON, name, "Press"); }

    bool shows(AtspiRole role, const std::string& name) { return bool(client_.waitFor(role, name)); }

    fs::path home_;
    std::unique_ptr<e2e::Process> app_;
    AtspiClient client_;
};

// Through the walkthrough to an invitation, pairing approved, then the switches that decide
// what the device may do: each action must reach the controller, which the device sees in the
// snapshots it is sent.
TEST_F(OperatedByAccessibility, PairingAndTheSwitches) {
    press("Set up permissions");
    // Asking looks again: the test server's screen can be read and it takes synthetic input.
    press("Grant Screen Recording");
    ASSERT_TRUE(shows(ATSPI_ROLE_LABEL, "View only · Keyboard and pointer off"));
    // The walkthrough's switch: the readiness summary and the dashboard's button follow it.
    operate(ATSPI_ROLE_CHECK_BOX, "Keyboard and pointer", "Toggle");
    EXPECT_TRUE(shows(ATSPI_ROLE_LABEL, "Desktop, keyboard and pointer ready"));
    EXPECT_TRUE(shows(ATSPI_ROLE_PUSH_BUTTON, "Start sharing"));

    press("Review pairing");
    press("Start sharing & show code");
    press("Copy pairing code");
    ASSERT_TRUE(shows(ATSPI_ROLE_PUSH_BUTTON, "Copied on this computer"));
    std::string code;
    ASSERT_TRUE(client_.waitUntil([&] { return (code = clipboardText()).starts_with("tidewell:2:"); }));
    const Endpoint invite = device::decodePairingCode(code);

    // The device asks to pair; approving is a Press on "Approve".
    auto pairing = device::DeviceLink::open({"127.0.0.1", invite.port, invite.pin, invite.key});
    pairing->send(Packet(Message(msg::pair{"Ana’s iPhone", "482016"})));
    ASSERT_TRUE(shows(ATSPI_ROLE_LABEL, "Pair with Ana’s iPhone?"));
    press("Approve");
    const auto granted = next<msg::grant>(*pairing);
    ASSERT_TRUE(granted);

    auto session = device::DeviceLink::open({"127.0.0.1", granted->endpoint.port, invite.pin, granted->endpoint.key});
    session->send(Packet(Message(msg::hello{2})));
    ASSERT_TRUE(snapshotWhere(*session, [](const Snapshot& s) { return s.input && !s.clipboard && !s.files; }));
    ASSERT_TRUE(shows(ATSPI_ROLE_LABEL, "Ana’s iPhone"));

    // The dashboard's switches, one by one; each change reaches the device.
    operate(ATSPI_ROLE_CHECK_BOX, "Share clipboard text on request", "Toggle");
    EXPECT_TRUE(snapshotWhere(*session, [](const Snapshot& s) { return s.clipboard; }));
    operate(ATSPI_ROLE_CHECK_BOX, "Receive files in Downloads/Tidewell", "Toggle");
    EXPECT_TRUE(snapshotWhere(*session, [](const Snapshot& s) { return s.files; }));
    operate(ATSPI_ROLE_CHECK_BOX, "Keyboard and pointer", "Toggle");
    EXPECT_TRUE(snapshotWhere(*session, [](const Snapshot& s) { return !s.input; }));
    // A switch shows the setting, not merely the last action done on it.
    client_.waitUntil([&] { return !client_.waitFor(ATSPI_ROLE_CHECK_BOX, "Keyboard and pointer").has(ATSPI_STATE_CHECKED); });
    EXPECT_FALSE(client_.waitFor(ATSPI_ROLE_CHECK_BOX, "Keyboard and pointer").has(ATSPI_STATE_CHECKED));
    EXPECT_TRUE(client_.waitFor(ATSPI_ROLE_CHECK_BOX, "Share clipboard text on request").has(ATSPI_STATE_CHECKED));

    press("Disconnect");
    const auto bye = next<msg::goodbye>(*session);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->reason, "The Mac ended this session.");
}

// The header's help button, pressed by assistive technology, replays the introduction.
TEST_F(OperatedByAccessibility, ReplayIntroduction) {
    press("Skip");
    ASSERT_TRUE(client_.waitUntil([&] { return client_.findAll(showing(ATSPI_ROLE_LABEL, "Meet Tidewell")).empty(); }));
    press("Replay introduction");
    EXPECT_TRUE(shows(ATSPI_ROLE_LABEL, "Meet Tidewell"));
}

}  // namespace
}  // namespace tidewell::app::testing
