/*
 * Table-driven checks of the functions that turn a SharingState into the tray menu's status,
 * start/stop label, choice and icon. Two further tables cover when the walkthrough opens unasked
 * and how a login status maps to a toggle and a review entry. Tests build their states as local
 * values, mostly from testing::states, so none depends on another having run. Inside the loops
 * SCOPED_TRACE tags a failure with its row.
 */
#include <gtest/gtest.h>

#include "states.h"
#include "core/ui/shell.h"

namespace tidewell {
namespace {

using Kind = StartStopChoice::Kind;
using Page = HostTour::Page;

// screenAccess stays true and one device is paired, yet the table expects the permissions page: a
// screen grant alone does not lead to Kind::start here.
SharingState screenOnlySwitchOff() {
    SharingState s = testing::states::allReady(1);
    s.allowed = false;   // Accessibility granted, "Keyboard and pointer" off
    return s;
}

struct MenuCase {
    const char* name;
    SharingState state;
    std::string status;
    std::string_view startStop;
    StartStopChoice choice;
    std::string_view icon;
};

TEST(TrayMenu, EntriesAndStartStopChoiceFollowTheState) {
    // Sharing stays false while active is set. The status text then follows active, but label,
    // choice and icon follow sharing, so the row mixes a device name with "Start sharing".
    SharingState connectedWhileOff = testing::states::allReady(1);
    connectedWhileOff.active = "Ana’s iPhone";   // a name is shown whatever the sharing state
    // "Start sharing" does not identify the action: with 0 peers it opens the pairing page, with 2
    // it starts. Label and choice are therefore checked separately.
    const MenuCase cases[] = {
        {"nothing granted", testing::states::nothingGranted(), "Sharing off", "Review permissions…",
         {Kind::openWalkthrough, Page::permissions}, "cursor-arrow"},
        {"ready, nothing paired", testing::states::allReady(0), "Sharing off", "Start sharing",
         {Kind::openWalkthrough, Page::pairing}, "cursor-arrow"},
        {"ready and paired", testing::states::allReady(2), "Sharing off", "Start sharing", {Kind::start},
         "cursor-arrow"},
        {"switch off, screen granted", screenOnlySwitchOff(), "Sharing off",
         "Review permissions…", {Kind::openWalkthrough, Page::permissions}, "cursor-arrow"},
        {"sharing", testing::states::sharing(), "Ready to connect", "Stop sharing", {Kind::stop},
         "display-arrow-down"},
        {"connected", testing::states::connected("Ana’s iPhone"), "Ana’s iPhone", "Stop sharing",
         {Kind::stop}, "display-arrow-down"},
        {"connected, off", connectedWhileOff, "Ana’s iPhone", "Start sharing", {Kind::start},
         "cursor-arrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trayStatus(c.state), c.status);
        EXPECT_EQ(startStopLabel(c.state), c.startStop);
        EXPECT_EQ(startStopChoice(c.state), c.choice);
        EXPECT_EQ(trayIconName(c.state), c.icon);
    }
}

TEST(TrayMenu, ReviewLabelEndsInOneEllipsisCharacter) {
    const std::string_view label = startStopLabel(testing::states::nothingGranted());
    // U+2026 takes three bytes in UTF-8, hence the last three bytes. A label shorter than that
    // would make the unsigned position wrap and substr throw.
    EXPECT_EQ(label.substr(label.size() - 3), "\u2026");
    EXPECT_EQ(label.find("..."), std::string_view::npos);
}

TEST(Walkthrough, OpensByItselfOnlyOnAQuietFirstLaunch) {
    // The rows that stay closed each change one condition of the first row, so each condition must
    // block the opening by itself.
    SharingState withMessage;
    withMessage.message = "Unlock the Keychain and reopen Tidewell.";
    SharingState paired;
    paired.peers = 1;
    SharingState on;
    on.sharing = true;
    struct Case {
        const char* name;
        bool shown;
        bool seen;
        SharingState state;
        bool opens;
    } cases[] = {
        {"first launch", false, false, SharingState{}, true},
        {"store unreadable", false, false, withMessage, false},
        {"seen before", false, true, SharingState{}, false},
        {"already shown", true, false, SharingState{}, false},
        {"a device is paired", false, false, paired, false},
        {"sharing", false, false, on, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opensWalkthroughByItself(c.shown, c.seen, c.state), c.opens);
    }
}

TEST(LoginItem, ToggleIsOnOnlyWhenEnabledAndReviewOnlyWhenApprovalIsNeeded) {
    struct Case {
        LoginStatus status;
        bool on;
        bool review;
    } cases[] = {
        {LoginStatus::notRegistered, false, false},
        {LoginStatus::enabled, true, false},
        {LoginStatus::requiresApproval, false, true},
        {LoginStatus::notFound, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(loginToggleOn(c.status), c.on);
        EXPECT_EQ(showsReviewLoginItems(c.status), c.review);
    }
}

}  // namespace
}  // namespace tidewell
