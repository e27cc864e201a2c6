#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <atomic>
#include <thread>

#include "app_harness.h"
#include "layout_checks.h"
#include "device/device_link.h"

namespace tidewell::app::testing {
namespace {

QStringList menuTexts(Shell& shell) {
    QStringList texts;
    for (QAction* action : shell.trayMenu()->actions()) texts << action->text();
    return texts;
}

using AppStart = AppHarness;

TEST_F(AppStart, FirstLaunchShowsTheWindowAndOpensTheWalkthroughAtWelcome) {
    EXPECT_EQ(window().title(), "Tidewell Host");
    EXPECT_EQ(window().width(), 730);
    EXPECT_EQ(window().height(), 615);
    EXPECT_EQ(window().minimumSize(), window().maximumSize());   // not resizable
    ASSERT_TRUE(shell_->tour().isOpen());
    EXPECT_EQ(shell_->tour().page(), 1);
    capture("walkthrough-welcome");
    expectTexts({"Step 1 of 3", "Skip", "Meet Tidewell",
                 "Use your iPhone or iPad to see and control this computer on the same Wi-Fi.",
                 "First, choose what to share. Then scan a code and confirm the connection on this computer.",
                 "Sharing stays off until you start it.", "Set up permissions"});
    // The summary and the back button are not on the first page.
    expectNotShown({"Set up at least one permission", "Back"});
}

TEST_F(AppStart, DismissingTheWalkthroughIsRememberedAcrossLaunches) {
    ASSERT_TRUE(shell_->tour().isOpen());
    shell_->tour().dismiss();
    EXPECT_TRUE(settings_->value("hasSeenHostPermissionSetup").toBool());
    launch();
    EXPECT_FALSE(shell_->tour().isOpen());
}

TEST_F(AppStart, WalkthroughPagesShowTheirTextsAndRules) {
    // Loopback test mode polls nothing: until the sheet asks, nothing counts as granted.
    TourModel& tour = shell_->tour();
    tour.show(3);
    settle();
    capture("walkthrough-pairing-not-ready");
    expectTexts({"Step 3 of 3", "Set up later", "Ready to pair?", "Computer hostname or VPN address",
                 "Keep this name on Wi-Fi. On a private VPN, enter this computer’s VPN address.",
                 "1. Join the same Wi-Fi or private VPN. On your iPhone or iPad, tap Pair a Mac and follow the network check.",
                 "2. Click Start sharing below. Allow local network access if asked. Scan the code within two minutes.",
                 "3. Approve a new device only if all six digits match on both screens.",
                 "Go back to enable access first.", "Back", "Start sharing & show code"});
    auto* primary = findItem(window(), "tourPrimary");
    ASSERT_NE(primary, nullptr);
    EXPECT_FALSE(primary->isEnabled());

    tour.back();
    settle();
    ASSERT_EQ(tour.page(), 2);
    capture("walkthrough-permissions");
    expectTexts({"Step 2 of 3", "Set up later", "Set up permissions", "Screen Recording", "Accessibility",
                 "Grant access", "See this computer’s display on your device.",
                 "Let this computer accept clicks and typing.", "Keyboard and pointer",
                 "Set up at least one permission",
                 "Allow just what you need. Change access later on the dashboard.",
                 "If the system asks you to quit and reopen, do that before pairing.", "Back", "Review pairing"});
    EXPECT_FALSE(primary->isEnabled());

    // Asking for screen access looks again; the private X server's screen can be read, so the
    // row turns green and the page may go on.
    tour.pressGrant(0);
    ASSERT_TRUE(eventually([&] { return sharing_->screenAccess(); }));
    settle();
    EXPECT_TRUE(tour.screenGrant().value("granted").toBool());
    expectTexts({"View only · Keyboard and pointer off"});
    EXPECT_TRUE(primary->isEnabled());

    // Asking for Accessibility: a second press would open the settings while it is missing.
    tour.pressGrant(1);
    settle();
    capture("walkthrough-permissions-asked");
    if (!sharing_->accessibility()) {
        expectTexts({"Open Settings",
                     "If Tidewell Host is missing, click + in Accessibility and select it from Applications."});
    } else {
        expectTexts({"Turn on Keyboard and pointer above to control this computer. It starts off each time you reopen the host."});
    }

    // With the display found and a valid route, the pairing page has nothing to object to.
    tour.advance();
    settle();
    ASSERT_EQ(tour.page(), 3);
    capture("walkthrough-pairing");
    expectNotShown({"Go back to enable access first.", "Connect a display to continue.",
                    "Enter a valid hostname or IP address."});
    EXPECT_TRUE(primary->isEnabled());

    // A new sheet forgets what the previous one asked for.
    tour.dismiss();
    tour.show(2);
    settle();
    expectNotShown({"Open Settings"});
}

TEST_F(AppStart, TheIllustrationAnimatesOnlyInAnActiveWindowWithMotionAllowed) {
    QQuickItem* scene = findItem(window(), "tourScene");
    ASSERT_NE(scene, nullptr);
    // Other test programs may share this X server and take the focus: ask again until it holds.
    EXPECT_TRUE(eventually([&] {
        window().requestActivate();
        return window().isActive() && scene->property("animating").toBool();
    }));

    launch(true);   // the desktop asks for reduced motion
    scene = findItem(window(), "tourScene");
    ASSERT_NE(scene, nullptr);
    window().requestActivate();
    settle();
    EXPECT_FALSE(scene->property("animating").toBool());
    const int drawn = scene->property("frames").toInt();
    QTest::qWait(300);
    EXPECT_EQ(scene->property("frames").toInt(), drawn);   // a still frame: nothing redrawn
}

// Every visible control of the window, with the name assistive technology reads for it.
QList<QPair<QString, QString>> controlNames(QQuickWindow& window) {
    QList<QPair<QString, QString>> names;
    visit(window.contentItem(), [&](QQuickItem* item) {
        const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
                             item->inherits("QQuickTextField");
        if (!control || !item->isVisible()) return;
        // A picker's own text field is part of the picker, which carries the name.
        if (item->parentItem() && item->parentItem()->inherits("QQuickComboBox")) return;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        names.append({QString::fromUtf8(item->metaObject()->className()),
                      accessible ? accessible->text(QAccessible::Name) : QString()});
    });
    return names;
}

TEST_F(AppStart, EveryControlHasAnAccessibleName) {
    QAccessible::setActive(true);
    auto check = [&](const char* where) {
        settle();
        const auto names = controlNames(window());
        EXPECT_FALSE(names.isEmpty()) << where;
        for (const auto& [kind, name] : names)
            EXPECT_FALSE(name.isEmpty()) << where << ": a " << kind.toStdString() << " without a name";
    };
    for (int page = 1; page <= 3; ++page) {
        shell_->tour().show(page);
        check("walkthrough");
    }
    shell_->tour().dismiss();
    findItem(window(), "phoneMicGroup")->setProperty("expanded", true);
    check("dashboard");
    port_->start();
    ASSERT_TRUE(eventually([&] { return shell_->model().situation() == "invitation"; }));
    check("invitation");
}

using Dashboard = AppHarness;

TEST_F(Dashboard, StatusPanelWhileOff) {
    shell_->tour().dismiss();
    settle();
    capture("dashboard-status-off");
    expectTexts({"Tidewell", "Sharing is off",
                 "Review permissions before pairing. Choose desktop access, the trackpad or both.",
                 "Computer hostname or VPN address", "Address for new pairings", "Review permissions",
                 "This computer", "Open Tidewell at login", "Display", "Allow switching to other displays",
                 "Keep computer awake while sharing", "Screen Recording", "Accessibility", "Set up",
                 "After granting screen access, quit and reopen Tidewell. The pad can work without video.",
                 "Remote access", "Keyboard and pointer", "Share clipboard text on request",
                 "Receive files in Downloads/Tidewell", "Share computer audio",
                 "To talk in either direction, open Voice on your paired device and request intercom. No audio driver needed.",
                 "Paired devices", "No saved devices"});
    // X11 cannot add a display: no button sends anyone to a program for another system.
    expectNotShown({"Get DeskPad for an extra display ↗", "Open DeskPad for an extra display"});
    // Accessibility is not granted: "Keyboard and pointer" cannot be switched on.
    auto* toggle = findItem(window(), "keyboardToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_TRUE(findItem(window(), "replayButton")->isVisible());

    // The phone-microphone group opens to its texts and the virtual input picker.
    auto* group = findItem(window(), "phoneMicGroup");
    ASSERT_NE(group, nullptr);
    expectNotShown({"Refresh audio devices"});
    group->setProperty("expanded", true);
    settle();
    expectTexts({"Nearby iPhone? Lock it and choose its microphone in your computer app or Settings → Sound → Input.",
                 "For remote input, select an installed BlackHole device here and in the destination app. Then start forwarding in Voice.",
                 "Virtual input", "Off", "Refresh audio devices"});
    auto* picker = findItem(window(), "virtualInput");
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isEnabled());   // no intercom exchange

    // The primary button opens the walkthrough at its permissions page.
    shell_->model().primary();
    EXPECT_TRUE(shell_->tour().isOpen());
    EXPECT_EQ(shell_->tour().page(), 2);
}

TEST_F(Dashboard, StartingSharingShowsTheInvitationAndClosesTheWalkthrough) {
    ASSERT_TRUE(shell_->tour().isOpen());
    port_->start();
    ASSERT_TRUE(eventually([&] { return shell_->model().situation() == "invitation"; }));
    EXPECT_FALSE(shell_->tour().isOpen());
    EXPECT_TRUE(settings_->value("hasSeenHostPermissionSetup").toBool());
    capture("dashboard-invitation");
    expectTexts({"Scan with Tidewell", "Copy pairing code", "Cancel", "Stop sharing"});
    // The countdown as a screen reader reads it (on screen only its digits are monospaced).
    QAccessibleInterface* countdown = QAccessible::queryAccessibleInterface(findItem(window(), "expires"));
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->text(QAccessible::Name), "Expires in 120s");
    // While an invitation is shown the route block and the replay button are hidden.
    expectNotShown({"Address for new pairings"});
    EXPECT_FALSE(findItem(window(), "replayButton")->isVisible());
    auto* code = findItem(window(), "qrCode");
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->property("hasImage").toBool());
    EXPECT_EQ(code->width(), 212);
    EXPECT_EQ(code->height(), 212);
    EXPECT_TRUE(code->property("text").toString().startsWith("tidewell:2:"));

    shell_->model().copyPairingCode();
    settle();
    expectTexts({"Copied on this computer"});
    // A new invitation after another panel reads "Copy pairing code" again.
    shell_->model().cancelInvite();
    settle();
    EXPECT_EQ(shell_->model().situation(), "status");
    expectTexts({"Ready to connect", "Pair another device"});
    capture("dashboard-status-sharing");
    shell_->model().pairAnother();
    ASSERT_TRUE(eventually([&] { return shell_->model().situation() == "invitation"; }));
    settle();
    expectTexts({"Copy pairing code"});
}

TEST_F(Dashboard, APairingRequestReplacesTheInvitation) {
    shell_->tour().dismiss();
    port_->start();
    ASSERT_TRUE(eventually([&] { return sharing_->invite().has_value(); }));
    const Endpoint invite = *sharing_->invite();

    // A device on another thread: it connects to the invitation and asks to pair.
    std::unique_ptr<device::DeviceLink> link;
    std::string failure;
    std::thread phone([&] {
        try {
            link = device::DeviceLink::open({"127.0.0.1", invite.port, invite.pin, invite.key});
            link->send(Packet(Message(msg::pair{"Ana’s iPhone", "482016"})));
        } catch (const std::exception& error) {
            failure = error.what();
        }
    });
    const bool requested = eventually([&] { return shell_->model().situation() == "request"; });
    phone.join();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(requested);
    capture("dashboard-request");
    expectTexts({"Pair with Ana’s iPhone?", "482016",
                 "Check that the numbers match on both devices. An approved device can reconnect whenever sharing is on.",
                 "Decline", "Approve"});
    // The device hangs up: the request goes and the invitation panel returns.
    link.reset();
    ASSERT_TRUE(eventually([&] { return shell_->model().situation() == "invitation"; }));
}

TEST_F(Dashboard, AnApprovedDeviceThatConnectsIsShownByName) {
    shell_->tour().dismiss();
    port_->start();
    ASSERT_TRUE(eventually([&] { return sharing_->invite().has_value(); }));
    const Endpoint invite = *sharing_->invite();

    // The device pairs on its own thread while this one runs the host.
    std::atomic<bool> done = false;
    std::optional<Endpoint> granted;
    std::string failure;
    std::thread pairing([&] {
        try {
            auto link = device::DeviceLink::open({"127.0.0.1", invite.port, invite.pin, invite.key});
            link->send(Packet(Message(msg::pair{"Ana’s iPhone", "482016"})));
            while (auto packet = link->receive(std::chrono::seconds(10))) {
                const Message* message = packet->message();
                if (!message) continue;
                if (auto grant = std::get_if<msg::grant>(message)) {
                    granted = grant->endpoint;
                    break;
                }
            }
        } catch (const std::exception& error) {
            failure = error.what();
        }
        done = true;
    });
    ASSERT_TRUE(eventually([&] { return shell_->model().situation() == "request" || done; }));
    shell_->model().approve();
    EXPECT_TRUE(eventually([&] { return done.load(); }));
    pairing.join();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(granted.has_value());

    // It connects on its own listener and says hello.
    std::unique_ptr<device::DeviceLink> session;
    done = false;
    std::thread hello([&] {
        try {
            session = device::DeviceLink::open({"127.0.0.1", granted->port, invite.pin, granted->key});
            session->send(Packet(Message(msg::hello{2})));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        done = true;
    });
    const bool connected = eventually([&] { return sharing_->active().has_value(); });
    hello.join();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(connected);
    capture("dashboard-connected");
    expectTexts({"Ana’s iPhone", "Connected to this computer.", "Disconnect", "Revoke", "Stop sharing"});
    expectNotShown({"Stop intercom"});

    // The device asks for intercom: "Stop intercom" joins "Disconnect" in the row, beside it.
    session->send(Packet(Message(msg::intercom{Uuid::random()})));
    ASSERT_TRUE(eventually([&] { return sharing_->intercomChannel().id.has_value(); }));
    settle();
    capture("dashboard-connected-intercom-waiting");
    expectTexts({"Stop intercom", "Disconnect"});
    EXPECT_TRUE(overlaps(window()).isEmpty()) << overlaps(window()).join("\n").toStdString();
    expectNotShown({"No saved devices", "Pair another device"});
    EXPECT_EQ(menuTexts(*shell_).first(), "Ana’s iPhone");
    // The route stays but cannot be edited while a device is connected.
    auto* route = findItem(window(), "routeField");
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(route->isVisible());
    EXPECT_FALSE(route->isEnabled());

    // The device leaves: the session ends and the status panel says so.
    session.reset();
    ASSERT_TRUE(eventually([&] { return menuTexts(*shell_).first() == "Ready to connect"; }));
    EXPECT_FALSE(sharing_->active().has_value());
    expectTexts({"Ready to connect"});
}

// Without a sound server the audio panel says why, under its idle caption and not over it.
TEST_F(Dashboard, WithoutASoundServerTheReasonIsShownBesideTheIntercomCaption) {
    const QByteArray before = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/tidewell-no-sound");
    launch();
    if (before.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", before);
    shell_->tour().dismiss();
    settle();
    ASSERT_FALSE(shell_->model().intercomIssue().isEmpty());
    expectTexts({shell_->model().intercomIdleCaption(), shell_->model().intercomIssue()});
    capture("dashboard-no-sound-server");
    EXPECT_TRUE(overlaps(window()).isEmpty()) << overlaps(window()).join("\n").toStdString();
}

TEST_F(Dashboard, ALoginItemThatCannotBeWrittenShowsTheErrorInRedAndStaysOff) {
    shell_->tour().dismiss();
    // A plain file where the autostart folder belongs.
    const QString folder = QFileInfo(LoginItem::entryPath()).path();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    shell_->model().setLogin(true);
    settle();
    EXPECT_FALSE(shell_->model().loginOn());
    EXPECT_FALSE(shell_->model().message().isEmpty());
    auto* line = findItem(window(), "messageLine");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->property("text").toString(), shell_->model().message());
    QFile::remove(folder);

    shell_->model().setLogin(true);
    EXPECT_TRUE(shell_->model().loginOn());
    shell_->model().setLogin(false);
    EXPECT_FALSE(shell_->model().loginOn());
    QDir(folder).removeRecursively();
}

TEST_F(Dashboard, TrayMenuFollowsTheState) {
    EXPECT_EQ(menuTexts(*shell_), (QStringList{"Sharing off", "Open Tidewell", "Review permissions…", "Quit Tidewell"}));
    EXPECT_FALSE(shell_->trayMenu()->actions().first()->isEnabled());
    port_->start();
    ASSERT_TRUE(eventually([&] { return menuTexts(*shell_).first() == "Ready to connect"; }));
    EXPECT_EQ(menuTexts(*shell_), (QStringList{"Ready to connect", "Open Tidewell", "Stop sharing", "Quit Tidewell"}));
    // "Stop sharing" from the menu.
    shell_->chooseStartStop();
    ASSERT_TRUE(eventually([&] { return menuTexts(*shell_).first() == "Sharing off"; }));
    EXPECT_FALSE(sharing_->sharing());
}

TEST_F(Dashboard, MenuOpensTheWalkthroughAtPermissionsWhenNotReady) {
    shell_->tour().dismiss();
    shell_->chooseStartStop();
    EXPECT_TRUE(shell_->tour().isOpen());
    EXPECT_EQ(shell_->tour().page(), 2);
    EXPECT_FALSE(sharing_->sharing());
}

}  // namespace
}  // namespace tidewell::app::testing
