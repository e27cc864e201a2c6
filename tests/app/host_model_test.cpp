// The window's model over a scripted port, without a window: which notifications a change
// causes, how often the controller is read, and when the extra-display program is looked up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

#include "app/host_model.h"
#include "app/login_item.h"
#include "fake_host_port.h"

namespace tidewell::app::testing {
namespace {

// A peer with only its name set; its other fields keep their defaults.
Endpoint paired(std::string name) {
    Endpoint peer;
    peer.name = std::move(name);
    return peer;
}

QCoreApplication& application() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static like the application itself. Only one application may exist in a process; every
    // test shares this one, built on the first call.
    static int argc = 1;
    static char name[] = "host_model_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Builds the port's starting state and hands out a model over it. The model is created on the
// first call of model(), so a test can still edit port_.now beforehand and see how a model starts
// from that state. Members are public because the case tables' lambdas call changeState() from
// outside the class. model_ is declared last and so destroyed first, before the port and login
// item it was given.
class HostModelTest : public ::testing::Test {
public:
    void SetUp() override {
        application();
        ASSERT_TRUE(config_.isValid());
        // From here on, whatever looks up the configuration directory through this variable gets
        // the temporary one. The check above comes first because an invalid temporary directory
        // has no usable path.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        // An invitation counting down, one paired device, two displays.
        HostSnapshot& now = port_.now;
        now.state.sharing = true;
        now.state.invite = true;
        now.state.seconds = 120;
        now.state.peers = 1;
        now.state.screens = 2;
        now.state.screenAccess = true;
        now.state.accessibility = true;
        now.state.ownWindowsInPicture = true;
        now.peers = {paired("Ana’s iPad")};
        now.screens = {{1, "Built-in", 1920, 1080}, {2, "HDMI-1", 2560, 1440}};
        now.display = 1;
        now.pairingCode = "tidewell:2:e30=";
        port_.devices = {{7, "BlackHole 2ch"}};
    }

    HostModel& model() {
        // A test that needs a second model replaces model_ itself; this only fills it when empty.
        if (!model_) model_ = std::make_unique<HostModel>(port_, login_);
        return *model_;
    }

    // The names of the properties whose notification was emitted while `change` ran, with
    // their values before.
    std::map<QString, QVariant> notifiedBy(const std::function<void()>& change) {
        // Reads every property's value, puts a spy on each distinct notify signal, runs the
        // change, and then lists the properties whose signal fired. Several properties may share a
        // signal, so a listed property was announced but did not necessarily change; callers
        // compare the returned old value with the present one to tell.
        const QMetaObject* meta = model().metaObject();
        std::map<int, std::unique_ptr<QSignalSpy>> spies;
        std::map<QString, QVariant> before;
        // Starting at the offset leaves out properties inherited from the base class, such as
        // QObject's objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            before[property.name()] = property.read(&model());
            // Spies are keyed by signal index, so properties with a common signal share one spy.
            // Those without a notify signal are read but can never appear in the result.
            if (property.hasNotifySignal() && !spies.count(property.notifySignalIndex()))
                spies[property.notifySignalIndex()] =
                    std::make_unique<QSignalSpy>(&model(), property.notifySignal());
        }
        // The spies are in place before this runs, so signals from the model's construction are
        // not counted.
        change();
        std::map<QString, QVariant> notified;
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal() && !spies[property.notifySignalIndex()]->isEmpty())
                notified[property.name()] = before[property.name()];
        }
        return notified;
    }

    // Edits the scripted state and then notifies, as a controller would. Editing port_.now alone
    // would leave an existing model untold.
    void changeState(const std::function<void(HostSnapshot&)>& change) {
        change(port_.now);
        port_.changed();
    }

    QTemporaryDir config_;
    FakeHostPort port_;
    LoginItem login_{"/usr/bin/true"};
    std::unique_ptr<HostModel> model_;
};

// One change and its expected effect. The change gets the fixture for edits of the port's state,
// the model for actions of the user, and the port for what alters without a notification.
// Properties named in neither list are not checked.
struct NotificationCase {
    const char* name;
    std::function<void(HostModelTest&, HostModel&, FakeHostPort&)> change;
    QStringList notified;   // their values changed, so they must be notified
    QStringList silent;     // other panels' values, which must not be
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages; the struct
// has no other printable form.
void PrintTo(const NotificationCase& c, std::ostream* out) { *out << c.name; }

class Notifications : public HostModelTest, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(Notifications, OnlyTheGroupsWhoseValuesMovedAreNotified) {
    const NotificationCase& c = GetParam();
    model();
    const auto notified = notifiedBy([&] { c.change(*this, model(), port_); });
    for (const QString& name : c.notified) {
        // Fatal, because the next line's at() would throw for a missing name.
        ASSERT_TRUE(notified.count(name)) << name.toStdString() << " was not notified";
        // The map holds the value from before the change, so equality here means that a
        // notification was sent for a value that stayed the same.
        EXPECT_NE(notified.at(name), model().property(name.toUtf8())) << name.toStdString() << " did not change";
    }
    for (const QString& name : c.silent) EXPECT_FALSE(notified.count(name)) << name.toStdString() << " was notified";
}

INSTANTIATE_TEST_SUITE_P(
    HostModel, Notifications,
    ::testing::Values(
        NotificationCase{"countdown",
                         [](HostModelTest& test, HostModel&, FakeHostPort&) {
                             // One second off the 120 from SetUp. This is the most frequent change
                             // during an invitation, so the silent list is long: a tick may renew
                             // the expiry text but not the other panels.
                             test.changeState([](HostSnapshot& s) { s.state.seconds = 119; });
                         },
                         {"expiresText"},
                         {"situation", "pairingCode", "screens", "allowed", "message", "peers", "audioAllowed",
                          "inputChoices", "intercomArea", "trayStatus", "trayIcon"}},
        NotificationCase{"paired device added",
                         [](HostModelTest& test, HostModel&, FakeHostPort&) {
                             test.changeState([](HostSnapshot& s) {
                                 // The list and the count in the state move together, so that the
                                 // snapshot stays consistent.
                                 s.peers.push_back(paired("Ben’s iPhone"));
                                 s.state.peers = 2;
                             });
                         },
                         {"peers"},
                         {"expiresText", "situation", "screens", "allowed", "intercomArea", "inputChoices"}},
        NotificationCase{"intercom requested",
                         [](HostModelTest& test, HostModel&, FakeHostPort&) {
                             test.changeState([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::waiting}; });
                         },
                         {"intercomArea", "showsIntercomStop"},
                         {"expiresText", "situation", "peers", "screens", "allowed"}},
        NotificationCase{"keyboard and pointer allowed",
                         [](HostModelTest&, HostModel& m, FakeHostPort&) { m.setAllowed(true); },
                         {"allowed"},
                         {"expiresText", "situation", "peers", "intercomArea", "inputChoices"}},
        NotificationCase{"pairing code copied",
                         [](HostModelTest&, HostModel& m, FakeHostPort&) { m.copyPairingCode(); },
                         {"copyLabel"},
                         {"expiresText", "screens", "peers", "intercomArea"}},
        NotificationCase{"a loopback device appeared",
                         [](HostModelTest&, HostModel& m, FakeHostPort& port) {
                             // Writing to the map sends no notification, so the new device can
                             // only be noticed through the refresh on the next line.
                             port.devices[42] = "BlackHole 16ch";
                             m.refreshAudioDevices();
                         },
                         {"inputChoices"},
                         {"expiresText", "situation", "screens", "peers", "allowed"}},
        NotificationCase{"screen lost where the host's window shows in the picture",
                         [](HostModelTest& test, HostModel&, FakeHostPort&) {
                             // SetUp has ownWindowsInPicture on, so losing the screen turns the
                             // own-window notice off while it turns the screen caption on.
                             test.changeState([](HostSnapshot& s) { s.state.screenAccess = false; });
                         },
                         {"showsOwnWindowsNotice", "showsScreenCaption", "screenRow"},
                         {"expiresText", "situation", "peers", "intercomArea", "inputChoices", "trayStatus",
                          "trayIcon"}},
        NotificationCase{"invitation ended",
                         [](HostModelTest& test, HostModel&, FakeHostPort&) {
                             test.changeState([](HostSnapshot& s) {
                                 // Both the flag and the code go, as the two describe one
                                 // invitation. The seconds stay at 120, which is why expiresText
                                 // is in neither list.
                                 s.state.invite = false;
                                 s.pairingCode.clear();
                             });
                         },
                         {"situation", "pairingCode", "showsRouteBlock"},
                         {"screens", "peers", "intercomArea", "inputChoices", "allowed"}}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so "paired device added"
        // becomes "paired_device_added". The cast keeps isalnum defined for bytes that are
        // negative as plain char.
        std::string name = param.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(HostModelTest, ANotificationThatChangesNothingShownNotifiesNothing) {
    model();
    // The port notifies, but its snapshot equals the one the model has already read, so the model
    // must compare before it emits.
    EXPECT_TRUE(notifiedBy([&] { port_.changed(); }).empty());
    // A setting written with the value it had.
    EXPECT_TRUE(notifiedBy([&] { model().setAwake(model().awake()); }).empty());
}

// Every action asks the controller once; its notification brings the new state, read once.
TEST_F(HostModelTest, AnActionReadsTheControllerOnce) {
    // The table runs top to bottom on a single model, so each action meets the state its
    // predecessors left. Revoking takes the id from the model's own peer list, which still has its
    // entry because the fake's revoke only records the call.
    const std::vector<std::pair<const char*, std::function<void(HostModel&)>>> actions = {
        {"setAllowed", [](HostModel& m) { m.setAllowed(true); }},
        {"setClipboard", [](HostModel& m) { m.setClipboard(true); }},
        {"setFiles", [](HostModel& m) { m.setFiles(true); }},
        {"setAudioAllowed", [](HostModel& m) { m.setAudioAllowed(true); }},
        {"setAwake", [](HostModel& m) { m.setAwake(false); }},
        {"setSharingAll", [](HostModel& m) { m.setSharingAll(true); }},
        {"setRoute", [](HostModel& m) { m.setRoute("host.example"); }},
        {"chooseDisplay", [](HostModel& m) { m.chooseDisplay(1); }},
        {"chooseInput", [](HostModel& m) { m.chooseInput(1); }},
        {"primary", [](HostModel& m) { m.primary(); }},
        {"approve", [](HostModel& m) { m.approve(); }},
        {"decline", [](HostModel& m) { m.decline(); }},
        {"copyPairingCode", [](HostModel& m) { m.copyPairingCode(); }},
        {"cancelInvite", [](HostModel& m) { m.cancelInvite(); }},
        {"pairAnother", [](HostModel& m) { m.pairAnother(); }},
        {"disconnect", [](HostModel& m) { m.disconnect(); }},
        {"extraDisplay", [](HostModel& m) { m.extraDisplay(); }},
        {"revoke", [](HostModel& m) { m.revoke(m.peers().front().toMap()["id"].toString()); }},
        {"stopIntercom", [](HostModel& m) { m.stopIntercom(); }},
        {"approveIntercom", [](HostModel& m) { m.approveIntercom(true); }},
    };
    // Created before the loop so that the reads of its construction are not charged to the first
    // action.
    model();
    for (const auto& [name, act] : actions) {
        // The count starts anew for each action. The fake notifies once per call, so 1 means that
        // the model read the state on that notification and neither before nor after it;
        // setAllowed writes two fields but still notifies once.
        port_.snapshots = 0;
        act(model());
        EXPECT_EQ(port_.snapshots, 1) << name;
    }
    // The values have made the round trip: written to the port by the action, then read back
    // through the snapshot that followed. Index 1 is the second display, while SetUp had chosen
    // the first.
    EXPECT_EQ(model().route(), "host.example");
    EXPECT_EQ(model().displayIndex(), 1);
    EXPECT_TRUE(model().allowed());
}

struct LookupCase {
    const char* name;
    bool offered;   // the desktop can add a virtual display
    bool sharing;   // the row is hidden while sharing
    int lookups;    // after the model starts and the countdown ticks
};

void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class ExtraDisplayLookups : public HostModelTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ExtraDisplayLookups, TheProgramIsLookedUpWhenItsRowAppears) {
    const LookupCase& c = GetParam();
    // Set before the model exists, so its first look at the port already decides whether the row
    // shows.
    port_.now.state.extraDisplayOffered = c.offered;
    port_.now.state.sharing = c.sharing;
    // Installed in every case, so the label below must be the one for opening the program, not for
    // getting it.
    port_.installed = true;
    model();
    // Nine ticks, 119 down to 111, each a notification with the row's visibility unchanged. A
    // lookup on every notification would give ten where one is expected.
    for (int second = 119; second > 110; --second)
        changeState([&](HostSnapshot& s) { s.state.seconds = second; });
    EXPECT_EQ(port_.lookups, c.lookups);
    // In these cases the row is visible exactly when a lookup was made, so the count also gives
    // the expected visibility.
    EXPECT_EQ(model().showsDeskPad(), c.lookups > 0);
    if (c.lookups) {
        EXPECT_EQ(model().deskPadLabel(), "Open DeskPad for an extra display");
    }
}

// Only a desktop that offers the display and is not sharing shows the row, hence one lookup in the
// first case and none in the others.
INSTANTIATE_TEST_SUITE_P(HostModel, ExtraDisplayLookups,
                         ::testing::Values(LookupCase{"shown", true, false, 1},
                                           LookupCase{"hidden_while_sharing", true, true, 0},
                                           LookupCase{"not_offered", false, false, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// One state of a desktop that adds the display itself. The label stands for two expectations: its
// text when the row shows, and null when the row must be hidden.
struct OwnDisplayCase {
    const char* name;
    bool offered;       // the desktop has a display of its own to add
    bool added;         // and it is there now
    bool sharing;
    const char* label;  // the button's text; null when the row is hidden
};

void PrintTo(const OwnDisplayCase& c, std::ostream* out) { *out << c.name; }

class OwnExtraDisplay : public HostModelTest, public ::testing::WithParamInterface<OwnDisplayCase> {};

TEST_P(OwnExtraDisplay, TheRowFollowsTheDesktopsAnswerAndNoProgramIsLookedUp) {
    const OwnDisplayCase& c = GetParam();
    port_.now.state.extraDisplayOffered = c.offered;
    // Follows the offer, so in each case that offers a display it is the desktop's own and no
    // separate program is involved.
    port_.now.state.extraDisplayOwn = c.offered;
    port_.now.state.extraDisplayAdded = c.added;
    port_.now.state.sharing = c.sharing;
    // Set although it should not matter here: the labels must come from extraDisplayAdded, not
    // from an installed program.
    port_.installed = true;
    model();
    EXPECT_EQ(model().showsDeskPad(), c.label != nullptr);
    if (c.label) {
        EXPECT_EQ(model().deskPadLabel(), QString::fromUtf8(c.label));
    }
    // Added or removed later: the label follows.
    changeState([&](HostSnapshot& s) { s.state.extraDisplayAdded = !c.added; });
    if (c.label) {
        EXPECT_EQ(model().deskPadLabel(), c.added ? "Add an extra display" : "Remove the extra display");
    }
    // Even an explicit request must not reach the port, and neither may the construction or the
    // change above, since the count covers the whole test.
    model().lookUpExtraDisplay();
    EXPECT_EQ(port_.lookups, 0);
}

INSTANTIATE_TEST_SUITE_P(
    HostModel, OwnExtraDisplay,
    ::testing::Values(OwnDisplayCase{"can_add", true, false, false, "Add an extra display"},
                      OwnDisplayCase{"can_remove", true, true, false, "Remove the extra display"},
                      OwnDisplayCase{"hidden_while_sharing", true, false, true, nullptr},
                      OwnDisplayCase{"desktop_has_none", false, false, false, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(HostModelTest, TheExtraDisplayRowFollowsAnInstallMadeWhileItWasHiddenOrAway) {
    // These edits precede the first model() call, so the row is visible from the model's start.
    port_.now.state.extraDisplayOffered = true;
    port_.now.state.sharing = false;
    port_.now.state.invite = false;
    // This call creates the model, and with it comes the first lookup. The fake starts out not
    // installed, hence the label that offers to get the program.
    EXPECT_EQ(model().deskPadLabel(), "Get DeskPad for an extra display ↗");
    EXPECT_EQ(port_.lookups, 1);

    // Installed while sharing hid the row: it is looked up again when the row comes back.
    changeState([](HostSnapshot& s) { s.state.sharing = true; });
    // Set without a notification while the row is hidden; the count of 2 after sharing ends shows
    // that the returning row caused a new lookup instead of reusing the old answer.
    port_.installed = true;
    changeState([](HostSnapshot& s) { s.state.sharing = false; });
    EXPECT_EQ(port_.lookups, 2);
    EXPECT_EQ(model().deskPadLabel(), "Open DeskPad for an extra display");

    // Removed while the window was in the background: looked up when it returns to the front.
    port_.installed = false;
    // The port's snapshot does not change here, so the label's notification has to come from the
    // lookup's differing answer.
    const auto notified = notifiedBy([&] { model().lookUpExtraDisplay(); });
    EXPECT_EQ(port_.lookups, 3);
    EXPECT_TRUE(notified.count("deskPadLabel"));
    EXPECT_EQ(model().deskPadLabel(), "Get DeskPad for an extra display ↗");

    // Not while the row is hidden.
    changeState([](HostSnapshot& s) { s.state.sharing = true; });
    // The program's answer is of no use to a hidden row, so the count stays at 3.
    model().lookUpExtraDisplay();
    EXPECT_EQ(port_.lookups, 3);
}

// The notice about the host's own window follows the backend's answer and the screen: said only
// while the picture is read on a desktop that cannot keep the window out of it.
TEST_F(HostModelTest, TheOwnWindowNoticeFollowsTheBackendAndTheScreen) {
    struct Case {
        const char* name;
        bool inPicture;
        bool screenAccess;
        bool shown;
    } cases[] = {
        {"Wayland, screen read", true, true, true},
        {"Wayland, screen not read", true, false, false},
        {"windows hidden (X11)", false, true, false},
        {"no desktop", false, false, false},
    };
    // The notice needs both conditions: only the first case, with the window in the picture and
    // the screen read, shows it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port_.now.state.ownWindowsInPicture = c.inPicture;
        port_.now.state.screenAccess = c.screenAccess;
        // Has to come before the new model is made: the port would otherwise keep calling back
        // into the model that the assignment destroys, and clearing afterwards would drop the new
        // model's observer too.
        port_.forgetObservers();
        model_ = std::make_unique<HostModel>(port_, login_);
        EXPECT_EQ(model().showsOwnWindowsNotice(), c.shown);
        // The views read the property by name, so it is checked beside the getter.
        EXPECT_EQ(model().property("showsOwnWindowsNotice").toBool(), c.shown);
    }
    // The last case hides the notice, yet its text is still available: visibility and wording are
    // separate answers.
    EXPECT_TRUE(model().ownWindowsNotice().contains("The device can see this window"));
    EXPECT_FALSE(model().ownWindowsNotice().contains("Mac"));
}

// A missing permission's button: the walkthrough while not sharing, the settings while sharing,
// except where the desktop says no setting grants the screen: then it looks again.
TEST_F(HostModelTest, APermissionPressOpensOnlySettingsThatCanGrantIt) {
    struct Case {
        const char* name;
        int grant;
        bool sharing;
        const char* screenIssue;
        const char* outcome;   // "walkthrough", "settings" or "refresh"
    } cases[] = {
        {"screen, not sharing", 0, false, "", "walkthrough"},
        {"screen, sharing", 0, true, "", "settings"},
        {"screen, sharing, no setting grants it", 0, true, "No setting grants this.", "refresh"},
        {"screen, not sharing, no setting grants it", 0, false, "No setting grants this.", "walkthrough"},
        {"input, sharing, the screen's issue aside", 1, true, "No setting grants this.", "settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both permissions are missing in every case, so either button has something to ask for
        // and only sharing and the screen's issue vary.
        port_.now.state.screenAccess = false;
        port_.now.state.accessibility = false;
        port_.now.state.sharing = c.sharing;
        port_.now.state.screenIssue = c.screenIssue;
        port_.forgetObservers();
        // The outcome is read from the recorded calls, so those of the previous case must go
        // first.
        port_.calls.clear();
        model_ = std::make_unique<HostModel>(port_, login_);
        // The spies are attached after construction and before the press, so they count only what
        // the press causes.
        QSignalSpy walkthrough(&model(), &HostModel::walkthroughWanted);
        QSignalSpy settings(&model(), &HostModel::settingsWanted);
        model().pressPermission(c.grant);
        // A signal takes precedence over the port's calls. "refresh" requires that to be the sole
        // call recorded; any other record without a signal gives "nothing", which matches no case.
        const std::string outcome = walkthrough.count() ? "walkthrough"
                                    : settings.count()  ? "settings"
                                    : port_.calls == std::vector<std::string>{"refresh"} ? "refresh"
                                                                                           : "nothing";
        EXPECT_EQ(outcome, c.outcome);
        // Rules out a press that does two things: either exactly one of the two signals came,
        // once, or none did and the port was asked to refresh.
        EXPECT_EQ(walkthrough.count() + settings.count(), outcome == "refresh" ? 0 : 1);
        if (settings.count()) {
            // The settings signal carries the grant that was pressed, so the receiver knows which
            // settings to open: 1 for the input case.
            EXPECT_EQ(settings.first().first().toInt(), c.grant);
        }
    }
}

// The caption under the permission rows says why where the desktop knows, else how to grant.
TEST_F(HostModelTest, TheScreenCaptionSaysWhyWhereTheDesktopKnows) {
    // Set before the model is created by the next line, so the caption is visible from the start,
    // with the general advice.
    port_.now.state.screenAccess = false;
    EXPECT_TRUE(model().showsScreenCaption());
    EXPECT_EQ(model().screenCaption(),
              "After granting screen access, quit and reopen Tidewell. The pad can work without video.");
    // The caption was visible before and stays so; only its text changes, from the advice to the
    // desktop's reason. That must still be announced, without stirring the expiry text or the
    // situation.
    const auto notified = notifiedBy([&] {
        changeState([](HostSnapshot& s) { s.state.screenIssue = "The compositor offers no screencopy."; });
    });
    EXPECT_TRUE(notified.count("screenCaption"));
    EXPECT_FALSE(notified.count("expiresText"));
    EXPECT_FALSE(notified.count("situation"));
    EXPECT_EQ(model().screenCaption(), "The compositor offers no screencopy.");
}

}  // namespace
}  // namespace tidewell::app::testing
