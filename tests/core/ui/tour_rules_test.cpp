/*
 * Checks the rules behind the setup tour: readiness summaries, page texts, the pairing page's
 * issue line, permission rows with their hints, and the step that starts sharing. HostTour keeps
 * the current page and the permission last asked for; back() and advance() move the page, press()
 * moves the request, and the texts are derived from those two plus the SharingState passed in. On
 * the pairing page advance() also drives a TourHost, which ScriptedHost plays here while recording
 * the order of refresh and start. The static HostTour functions need no tour object, only a page
 * or a state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "states.h"
#include "core/ui/tour.h"

namespace tidewell {
namespace {

using Page = HostTour::Page;

// Differs from allReady() only in screenAccess, which keeps its default. Display and route stay
// valid, so a test that uses this state sees the effect of the missing screen grant and nothing
// else.
SharingState trackpadOnly() {
    SharingState s;
    s.accessibility = true;
    s.allowed = true;
    s.screens = 1;
    s.routeValid = true;
    return s;
}

TEST(Readiness, FourSummaries) {
    SharingState switchOff = testing::states::allReady();
    switchOff.allowed = false;   // the switch counts: input is not ready without it
    // Copied after allowed was cleared, so accessibility is still true here. Without the switch it
    // counts for nothing: the expected summary is the same as with no permission at all.
    SharingState accessibilityOnlySwitchOff = switchOff;
    accessibilityOnlySwitchOff.screenAccess = false;
    struct Case {
        const char* name;
        SharingState state;
        std::string_view summary;
        bool any;
        bool all;
    } cases[] = {
        {"all", testing::states::allReady(), "Desktop, keyboard and pointer ready", true, true},
        {"screen, switch off", switchOff, "View only · Keyboard and pointer off", true, false},
        {"trackpad only", trackpadOnly(), "Trackpad only · No desktop video", true, false},
        {"nothing", testing::states::nothingGranted(), "Set up at least one permission", false, false},
        {"accessibility, switch off", accessibilityOnlySwitchOff, "Set up at least one permission",
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // anyReady and allReady are checked apart because the partial states sit between them:
        // trackpad only gives true and false, nothing granted gives false twice.
        const HostReadiness r = readiness(c.state);
        EXPECT_EQ(r.summary(), c.summary);
        EXPECT_EQ(r.anyReady(), c.any);
        EXPECT_EQ(r.allReady(), c.all);
    }
}

TEST(TourPages, FrameTextsPerPage) {
    struct Case {
        Page page;
        std::string_view title;
        std::string step;
        std::string_view dismiss;
        bool back;
        int height;
        TourStep illustration;
    } cases[] = {
        {Page::welcome, "Meet Tidewell", "Step 1 of 3", "Skip", false, 314, TourStep::welcome},
        {Page::permissions, "Set up permissions", "Step 2 of 3", "Set up later", true, 476,
         TourStep::host},
        {Page::pairing, "Ready to pair?", "Step 3 of 3", "Set up later", true, 476, TourStep::pairing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.page));
        // title() and step() take the page as an argument, while the other texts come from the
        // tour object, so the row's page is used both ways.
        HostTour tour(c.page);
        EXPECT_EQ(HostTour::title(c.page), c.title);
        EXPECT_EQ(tour.stepLine(), c.step);
        EXPECT_EQ(tour.dismissLabel(), c.dismiss);
        EXPECT_EQ(tour.showsBack(), c.back);
        EXPECT_EQ(tour.rightColumnHeight(), c.height);
        EXPECT_EQ(HostTour::step(c.page), c.illustration);
        EXPECT_EQ(tour.showsSummary(), c.page != Page::welcome);
    }
}

TEST(TourPages, BackGoesOnePageDownAndStopsAtWelcome) {
    HostTour tour(Page::pairing);
    tour.back();
    EXPECT_EQ(tour.page, Page::permissions);
    tour.back();
    EXPECT_EQ(tour.page, Page::welcome);
    // A third back() from pairing has no page left to go to. It must leave the page at welcome
    // rather than step below the first enumerator.
    tour.back();
    EXPECT_EQ(tour.page, Page::welcome);
}

TEST(TourPages, NoteShowsOffWelcomeUntilAllIsReady) {
    EXPECT_FALSE((HostTour(Page::welcome).showsNote(testing::states::nothingGranted())));
    EXPECT_TRUE((HostTour(Page::permissions).showsNote(testing::states::nothingGranted())));
    // One usable permission does not remove the note: trackpadOnly() is ready enough to start
    // sharing, but not everything is ready.
    EXPECT_TRUE((HostTour(Page::pairing).showsNote(trackpadOnly())));
    EXPECT_FALSE((HostTour(Page::pairing).showsNote(testing::states::allReady())));
}

TEST(PrimaryButtonOfTour, TitleAndEnabledPerPage) {
    // These states start from allReady(0) and break one thing each, so a disabled button can be
    // put down to that one cause.
    SharingState noDisplay = testing::states::allReady(0);
    noDisplay.screens = 0;
    SharingState badRoute = testing::states::allReady(0);
    badRoute.routeValid = false;
    // The route is still invalid in this copy. Adding two peers must enable the button again and
    // also shorten its title, since no code has to be shown first.
    SharingState badRoutePaired = badRoute;
    badRoutePaired.peers = 2;
    struct Case {
        const char* name;
        Page page;
        SharingState state;
        std::string_view title;
        bool enabled;
    } cases[] = {
        {"welcome, nothing", Page::welcome, testing::states::nothingGranted(), "Set up permissions", true},
        {"permissions, nothing", Page::permissions, testing::states::nothingGranted(), "Review pairing", false},
        {"permissions, trackpad", Page::permissions, trackpadOnly(), "Review pairing", true},
        {"pairing, nothing", Page::pairing, testing::states::nothingGranted(), "Start sharing & show code", false},
        {"pairing, trackpad", Page::pairing, trackpadOnly(), "Start sharing & show code", true},
        {"pairing, no display", Page::pairing, noDisplay, "Start sharing & show code", false},
        {"pairing, bad route", Page::pairing, badRoute, "Start sharing & show code", false},
        // With paired devices the route does not matter.
        {"pairing, paired", Page::pairing, badRoutePaired, "Start sharing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostTour tour(c.page);
        EXPECT_EQ(tour.primaryTitle(c.state), c.title);
        EXPECT_EQ(tour.primaryEnabled(c.state), c.enabled);
    }
}

TEST(PairingPage, IssueLineInPrecedence) {
    // Applies a change to a fresh state that is ready but unpaired, and returns the result by
    // value. The change gets a reference, so it may set single fields or, as in the first row,
    // replace the whole state.
    auto with = [](auto change) {
        SharingState s = testing::states::allReady(0);
        change(s);
        return s;
    };
    // The order under test is readiness, display, route, then message. The first three rows also
    // set a message, so "boom" would surface if the message were looked at too early. No line is
    // given when nothing applies.
    struct Case {
        const char* name;
        SharingState state;
        std::optional<std::string> line;
    } cases[] = {
        {"nothing ready beats all", with([](SharingState& s) {
             s = SharingState{};
             s.message = "boom";
         }), "Go back to enable access first."},
        {"no display even with a valid route", with([](SharingState& s) {
             s.screens = 0;
             s.message = "boom";
         }), "Connect a display to continue."},
        {"invalid route", with([](SharingState& s) {
             s.routeValid = false;
             s.message = "boom";
         }), "Enter a valid hostname or IP address."},
        {"message", with([](SharingState& s) { s.message = "Couldn’t load this computer’s identity."; }),
         "Couldn’t load this computer’s identity."},
        {"paired devices make any route valid", with([](SharingState& s) {
             s.routeValid = false;
             s.peers = 1;
         }), std::nullopt},
        {"all fine", testing::states::allReady(0), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HostTour::issueLine(c.state), c.line);
    }
}

TEST(PairingPage, RouteFieldAndNumberedLinesDependOnPairedDevices) {
    EXPECT_TRUE(HostTour::showsRouteField(testing::states::allReady(0)));
    EXPECT_FALSE(HostTour::showsRouteField(testing::states::allReady(1)));
    EXPECT_EQ(HostTour::pairingLine(1, testing::states::allReady(0)),
              "1. Join the same Wi-Fi or private VPN. On your iPhone or iPad, tap Pair a Mac and follow the network check.");
    EXPECT_EQ(HostTour::pairingLine(2, testing::states::allReady(0)),
              "2. Click Start sharing below. Allow local network access if asked. Scan the code within two minutes.");
    EXPECT_EQ(HostTour::pairingLine(1, testing::states::allReady(1)),
              "1. Join the same Wi-Fi or private VPN. Start sharing below and allow local network access if asked.");
    EXPECT_EQ(HostTour::pairingLine(2, testing::states::allReady(1)),
              "2. For a saved device, open its desktop or pad. To add a device, click Pair another device and scan the code.");
    EXPECT_EQ(HostTour::pairingLine(3, testing::states::allReady(0)), HostTour::pairingLine(3, testing::states::allReady(1)));
}

TEST(GrantRows, FirstPressAsksSecondOpensSettings) {
    // The whole test uses one tour, because the request left by each press decides the next label.
    // The order of the steps therefore matters.
    HostTour tour(Page::permissions);
    const SharingState none;
    GrantRow row = tour.grant(HostGrant::screen, none);
    EXPECT_TRUE(row.showsButton);
    EXPECT_EQ(row.buttonLabel, "Grant access");
    EXPECT_EQ(row.accessibleName, "Grant Screen Recording");
    EXPECT_EQ(row.icon, "circle-dashed");

    // The first press returns askSystem and records the request. The state passed to grant() has
    // not changed, so the new label below comes from the tour alone.
    EXPECT_EQ(tour.press(HostGrant::screen), GrantPress::askSystem);
    row = tour.grant(HostGrant::screen, none);
    EXPECT_EQ(row.buttonLabel, "Open Settings");
    EXPECT_EQ(row.accessibleName, "Open Settings for Screen Recording");
    EXPECT_EQ(tour.hint(none).text,
              "Look under Screen & System Audio Recording. If already enabled, quit and reopen the host.");
    // The other row is untouched by this request.
    EXPECT_EQ(tour.grant(HostGrant::input, none).buttonLabel, "Grant access");
    // The screen request is still on record, so the same button now leads to Settings instead of
    // asking again.
    EXPECT_EQ(tour.press(HostGrant::screen), GrantPress::openSettings);

    // Asking for the other permission moves the request there.
    EXPECT_EQ(tour.press(HostGrant::input), GrantPress::askSystem);
    // The tour holds one request at a time. Asking for input replaced the screen request, so the
    // screen row falls back to its first label although it was pressed twice.
    EXPECT_EQ(tour.grant(HostGrant::screen, none).buttonLabel, "Grant access");
    EXPECT_EQ(tour.grant(HostGrant::input, none).accessibleName, "Open Settings for Accessibility");

    // The recorded request is for input at this point. A granted permission hides its button and
    // changes its icon from the state alone.
    SharingState granted;
    granted.screenAccess = true;
    row = tour.grant(HostGrant::screen, granted);
    EXPECT_FALSE(row.showsButton);
    EXPECT_EQ(row.icon, "checkmark-circle-fill");
}

// A requested permission that is still missing comes first, as a callout. Next comes the switch
// hint, when accessibility is granted but the switch is off, and last the general fallback. Once
// the requested permission is granted, the request no longer affects the hint.
TEST(GrantRows, HintPrecedence) {
    SharingState accessibilitySwitchOff;
    accessibilitySwitchOff.accessibility = true;
    SharingState screenGranted;
    screenGranted.screenAccess = true;
    const std::string_view switchHint =
        "Turn on Keyboard and pointer above to control this computer. It starts off each time you reopen the host.";
    const std::string_view fallback = "If the system asks you to quit and reopen, do that before pairing.";
    // Accessibility is granted with the switch off here too, so the switch hint could also apply.
    // The expected callout shows that a missing requested permission wins, and that screenIssue
    // replaces the standard text for the screen.
    SharingState noScreenCopy = accessibilitySwitchOff;
    noScreenCopy.screenIssue = "The compositor offers no screencopy.";
    struct Case {
        const char* name;
        std::optional<HostGrant> requested;
        SharingState state;
        Hint hint;
    } cases[] = {
        {"nothing requested, switch off", std::nullopt, accessibilitySwitchOff,
         {switchHint, HintStyle::plain}},
        {"nothing requested, nothing granted", std::nullopt, SharingState{},
         {fallback, HintStyle::secondary}},
        {"screen requested, missing", HostGrant::screen, accessibilitySwitchOff,
         {"Look under Screen & System Audio Recording. If already enabled, quit and reopen the host.",
          HintStyle::callout}},
        {"screen requested, missing, the desktop says why", HostGrant::screen, noScreenCopy,
         {"The compositor offers no screencopy.", HintStyle::callout}},
        {"screen requested, now granted", HostGrant::screen, screenGranted,
         {fallback, HintStyle::secondary}},
        {"input requested, missing", HostGrant::input, SharingState{},
         {"If Tidewell Host is missing, click + in Accessibility and select it from Applications.",
          HintStyle::callout}},
        {"input requested, granted, switch off", HostGrant::input, accessibilitySwitchOff,
         {switchHint, HintStyle::plain}},
        {"all ready", HostGrant::input, testing::states::allReady(), {fallback, HintStyle::secondary}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is handed to the constructor, so a row can start from any request without
        // pressing buttons first.
        HostTour tour(Page::permissions, c.requested);
        EXPECT_EQ(tour.hint(c.state), c.hint);
    }
}

// A controller whose refresh and start change the state the way the test asks.
class ScriptedHost : public TourHost {
public:
    // What state() returns. Tests set it before the tour runs and read it afterwards to see what
    // refresh and start left behind.
    SharingState now;
    // Replaces now as a whole on refresh. Left at its default it means that every permission is
    // gone after a refresh.
    SharingState afterRefresh;
    bool startSucceeds = true;
    // Records refresh and start in call order. Calls to state() are not recorded, so an empty list
    // does not mean that the state was never read.
    std::vector<std::string> calls;

    SharingState state() const override { return now; }
    void refresh() override {
        calls.push_back("refresh");
        now = afterRefresh;
    }
    // Returns nothing, so the caller learns the outcome only by reading state() again: either
    // sharing is true or a message is set.
    void start() override {
        calls.push_back("start");
        if (startSucceeds) now.sharing = true;
        else now.message = "Couldn’t load this computer’s identity. Check Keychain access and retry.";
    }
};

TEST(Advance, FirstPagesOnlyMoveOn) {
    // Nothing is granted in this host, yet advance() moves from permissions to pairing. Holding
    // the user back on that page is the work of primaryEnabled(), which is false for such a state.
    ScriptedHost host;
    HostTour tour(Page::welcome);
    EXPECT_FALSE(tour.advance(host));
    EXPECT_EQ(tour.page, Page::permissions);
    EXPECT_FALSE(tour.advance(host));
    EXPECT_EQ(tour.page, Page::pairing);
    EXPECT_TRUE(host.calls.empty());
}

// advance() returns true when the sheet may close. In the last row the state before the refresh
// still allows sharing, but the refreshed one does not, so start must not be called and the page
// drops back to permissions.
TEST(Advance, PairingRefreshesThenStartsAndClosesOnlyWhenSharing) {
    struct Case {
        const char* name;
        SharingState afterRefresh;
        bool startSucceeds;
        std::vector<std::string> calls;
        bool closes;
        Page page;
    } cases[] = {
        {"starts", trackpadOnly(), true, {"refresh", "start"}, true, Page::pairing},
        {"start fails", trackpadOnly(), false, {"refresh", "start"}, false, Page::pairing},
        // Permission withdrawn meanwhile: the refresh shows it and the sheet goes back.
        {"permission gone", SharingState{}, true, {"refresh"}, false, Page::permissions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        // Every row begins ready to start, so the difference between rows comes from the refresh
        // or the start and not from the state the tour opened with.
        host.now = trackpadOnly();
        host.afterRefresh = c.afterRefresh;
        host.startSucceeds = c.startSucceeds;
        HostTour tour(Page::pairing);
        EXPECT_EQ(tour.advance(host), c.closes);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(tour.page, c.page);
        if (!c.startSucceeds) {
            // The failed start leaves readiness, display and route in order, so nothing ranks
            // above the message and the issue line must show it unchanged.
            EXPECT_EQ(HostTour::issueLine(host.now), host.now.message);
        }
    }
}

}  // namespace
}  // namespace tidewell
