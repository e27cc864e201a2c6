/*
 * Checks the rules that turn one SharingState into what the dashboard shows: the situation panel,
 * the status texts, the primary button, the permission rows and the settings form. States come
 * from shared helpers and are then changed in a field or two, so that a result can be traced to
 * the field that caused it. Several rules are ordered choices in which an earlier match hides a
 * later one, and some states satisfy two rules at once to pin that order. Most texts are compared
 * in full, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "states.h"
#include "core/ui/dashboard.h"

namespace tidewell {
namespace {

TEST(SituationPanel, RequestWinsOverInvitationWhichWinsOverStatus) {
    SharingState inviting = testing::states::sharing(0);
    inviting.invite = true;
    // Copied after invite is set, so this state has both an invitation and a request and shows
    // which of them wins.
    SharingState requestDuringInvite = inviting;
    requestDuringInvite.request = "Ana’s iPad";
    SharingState requestAlone = testing::states::sharing(0);
    // A request needs no open invitation to take over the panel.
    requestAlone.request = "Ana’s iPad";
    struct Case {
        const char* name;
        SharingState state;
        Situation panel;
    } cases[] = {
        {"off", SharingState{}, Situation::status},
        {"listening", testing::states::sharing(), Situation::status},
        {"invitation", inviting, Situation::invitation},
        {"request during invitation", requestDuringInvite, Situation::request},
        {"request", requestAlone, Situation::request},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(situation(c.state), c.panel);
    }
    EXPECT_EQ(requestTitle(requestAlone), "Pair with Ana’s iPad?");
}

TEST(StatusPanel, HeadlineDetailAndActions) {
    // Shared by two rows: once permissions are ready the same advice is given whether sharing is
    // on or off, and only the headline and actions differ.
    const std::string_view pairFrom = "Pair from your iPhone or iPad on Wi-Fi or a private VPN.";
    struct Case {
        const char* name;
        SharingState state;
        // A connected device's name becomes the headline itself, while both off states keep the
        // same headline and differ only in the detail.
        std::string headline;
        std::string_view detail;
        StatusActions actions;
    } cases[] = {
        {"connected", testing::states::connected("Ana’s iPhone"), "Ana’s iPhone", "Connected to this computer.",
         StatusActions::disconnect},
        {"sharing", testing::states::sharing(), "Ready to connect", pairFrom, StatusActions::pairAnother},
        {"off, not ready", testing::states::nothingGranted(), "Sharing is off",
         "Review permissions before pairing. Choose desktop access, the trackpad or both.",
         StatusActions::none},
        {"off, ready", testing::states::allReady(), "Sharing is off", pairFrom, StatusActions::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusPanel panel = statusPanel(c.state);
        EXPECT_EQ(panel.headline, c.headline);
        EXPECT_EQ(panel.detail, c.detail);
        EXPECT_EQ(panel.actions, c.actions);
    }
}

TEST(InvitationPanel, CountdownAndCopyLabel) {
    EXPECT_EQ(expiresText(9), "Expires in 9s");
    // Seconds are not turned into minutes, so two minutes read as 120s.
    EXPECT_EQ(expiresText(120), "Expires in 120s");
    EXPECT_EQ(expiresText(0), "Expires in 0s");
    EXPECT_EQ(copyLabel(false), "Copy pairing code");
    EXPECT_EQ(copyLabel(true), "Copied on this computer");
}

TEST(PrimaryButton, FirstMatchingRowWins) {
    // The permissions stay granted and only allowed is turned off, which is enough to send the
    // button back to the review.
    SharingState switchOff = testing::states::allReady(1);
    switchOff.allowed = false;
    // Matches two rows, sharing and missing permissions. Stop has to win, or the button would
    // offer no way to end sharing once a permission is gone.
    SharingState sharingNotReady = testing::states::nothingGranted();
    sharingNotReady.sharing = true;
    struct Case {
        const char* name;
        SharingState state;
        PrimaryButton button;
    } cases[] = {
        {"sharing", testing::states::sharing(), {"Stop sharing", PrimaryAction::stop}},
        {"sharing without permissions", sharingNotReady, {"Stop sharing", PrimaryAction::stop}},
        {"nothing granted", testing::states::nothingGranted(), {"Review permissions", PrimaryAction::setup}},
        {"both granted, switch off", switchOff, {"Review permissions", PrimaryAction::setup}},
        // Unlike the menu, the button starts also with no paired device (an invitation opens).
        {"ready, none paired", testing::states::allReady(0), {"Start sharing", PrimaryAction::start}},
        {"ready, paired", testing::states::allReady(3), {"Start sharing", PrimaryAction::start}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(primaryButton(c.state), c.button);
    }
}

TEST(PermissionRows, ButtonLabelFollowsSharingAndHidesWhenGranted) {
    // One grant is held and the other missing, so the same state serves for a row without a button
    // and a row with one.
    SharingState screenOnly;
    screenOnly.screenAccess = true;
    // Differs from screenOnly in sharing alone, so the change from "Set up" to "Open Settings"
    // comes from that field.
    SharingState screenOnlySharing = screenOnly;
    screenOnlySharing.sharing = true;
    struct Case {
        const char* name;
        HostGrant grant;
        SharingState state;
        std::string_view icon;
        bool button;
        std::string_view buttonLabel;
        PermissionPress press;
    } cases[] = {
        {"screen granted", HostGrant::screen, screenOnly, "checkmark-circle-fill", false, "Set up",
         PermissionPress::setup},
        {"input missing, off", HostGrant::input, screenOnly, "circle-dashed", true, "Set up",
         PermissionPress::setup},
        {"input missing, sharing", HostGrant::input, screenOnlySharing, "circle-dashed", true,
         "Open Settings", PermissionPress::openSettings},
        {"screen missing", HostGrant::screen, SharingState{}, "circle-dashed", true, "Set up",
         PermissionPress::setup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PermissionRow row = permissionRow(c.grant, c.state);
        // The row has to use the same name for the grant as label(), so the two cannot drift
        // apart.
        EXPECT_EQ(row.label, label(c.grant));
        EXPECT_EQ(row.icon, c.icon);
        EXPECT_EQ(row.showsButton, c.button);
        // The label and the press are compared only when the button shows, so those two values in
        // the "screen granted" row are never checked.
        if (c.button) {
            EXPECT_EQ(row.buttonLabel, c.buttonLabel);
            EXPECT_EQ(row.press, c.press);
        }
    }
    // The accessible name says which permission is meant, which the visible "Set up" does not. It
    // keeps that wording even while sharing and when the grant is already held.
    EXPECT_EQ(permissionRow(HostGrant::input, SharingState{}).accessibleName, "Set up Accessibility");
    EXPECT_EQ(permissionRow(HostGrant::screen, screenOnlySharing).accessibleName,
              "Set up Screen Recording");
}

TEST(SettingsForm, VisibilityAndEnabledRules) {
    // Everything else is ready, so the disabled input toggle can only come from the missing
    // accessibility grant.
    SharingState noAccessibility = testing::states::allReady(0);
    noAccessibility.accessibility = false;
    SharingState inviting = testing::states::sharing(0);
    inviting.invite = true;
    SharingState talking = testing::states::connected("Pad");
    // Only the id is set and the direction keeps its default: the id alone makes the stop control
    // appear, as the last pair of intercom checks below shows.
    talking.talk.id = Uuid::random();

    EXPECT_FALSE(inputToggleEnabled(noAccessibility));
    EXPECT_TRUE(inputToggleEnabled(testing::states::allReady()));

    // The extra-display button only where the desktop can add a display, and not while sharing.
    SharingState canAdd = testing::states::allReady();
    // The offer is a field of the state, so the form needs to know nothing about the desktop it
    // runs on.
    canAdd.extraDisplayOffered = true;
    SharingState canAddSharing = testing::states::sharing();
    canAddSharing.extraDisplayOffered = true;
    EXPECT_TRUE(showsDeskPad(canAdd));
    EXPECT_FALSE(showsDeskPad(testing::states::allReady()));   // X11: no virtual display to offer
    EXPECT_FALSE(showsDeskPad(canAddSharing));
    // While sharing the replay button is hidden.
    EXPECT_TRUE(showsReplay(true, testing::states::allReady()));
    EXPECT_FALSE(showsReplay(true, testing::states::sharing()));
    // Not sharing is not enough: the first argument must be true as well.
    EXPECT_FALSE(showsReplay(false, testing::states::allReady()));

    // The route stays visible but locked while connected, and is hidden during an invitation.
    EXPECT_TRUE(showsRouteBlock(testing::states::connected("Pad")));
    // Visible and enabled are separate rules: a connected state shows the block with its field
    // locked, and a sharing state without a connection unlocks it.
    EXPECT_FALSE(routeFieldEnabled(testing::states::connected("Pad")));
    EXPECT_TRUE(routeFieldEnabled(testing::states::sharing()));
    EXPECT_FALSE(showsRouteBlock(inviting));

    // The caption depends on screen access being missing and disappears once everything is ready.
    EXPECT_TRUE(showsScreenCaption(testing::states::nothingGranted()));
    EXPECT_FALSE(showsScreenCaption(testing::states::allReady()));
    EXPECT_TRUE(showsNoSavedDevices(testing::states::allReady(0)));
    // One saved device is enough to hide the note.
    EXPECT_FALSE(showsNoSavedDevices(testing::states::allReady(1)));
    EXPECT_TRUE(showsIntercomStop(talking));
    EXPECT_FALSE(showsIntercomStop(testing::states::connected("Pad")));

    EXPECT_EQ(deskPadLabel(true), "Open DeskPad for an extra display");
    EXPECT_EQ(deskPadLabel(false), "Get DeskPad for an extra display ↗");
}

// Where the desktop says why its screen cannot be read, the caption says that instead of how to
// grant access, and the screen row's "Open Settings" no longer opens an unrelated settings program.
TEST(PermissionRows, TheDesktopsReasonReplacesAdviceToGrant) {
    // Sharing is on, so by the rule for permission rows a missing grant leads to "Open Settings"
    // rather than "Set up".
    SharingState noScreenCopy = testing::states::sharing();
    noScreenCopy.screenAccess = false;
    noScreenCopy.screenIssue = "The compositor offers no screencopy.";
    // The two states differ only in screenIssue, so every difference in the table below comes from
    // it.
    SharingState x11 = noScreenCopy;
    x11.screenIssue.clear();
    struct Case {
        const char* name;
        SharingState state;
        std::string_view caption;
        bool screenSettings;
    } cases[] = {
        {"X11 without access", x11,
         "After granting screen access, quit and reopen Tidewell. The pad can work without video.", true},
        {"a desktop that says why", noScreenCopy, "The compositor offers no screencopy.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(showsScreenCaption(c.state));
        EXPECT_EQ(screenCaption(c.state), c.caption);
        // True only where the settings could help: a reason given by the desktop itself cannot be
        // cured by a grant.
        EXPECT_EQ(settingsCanGrant(HostGrant::screen, c.state), c.screenSettings);
        // The reason concerns the screen alone, so the input grant can still be given in settings.
        EXPECT_TRUE(settingsCanGrant(HostGrant::input, c.state));
        // The row's press is the same in both states, so it does not tell whether settings should
        // really open. Code that acts on the press has to ask settingsCanGrant as well.
        EXPECT_EQ(permissionRow(HostGrant::screen, c.state).press, PermissionPress::openSettings);
    }
}

}  // namespace
}  // namespace tidewell
