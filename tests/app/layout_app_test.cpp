// What a person sees of the window's layout: nothing drawn over anything else, panels centred
// in their column, buttons of one row of one height, and the colours of the texts.
#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QtMath>

#include "fake_window.h"
#include "layout_checks.h"
#include "host/host_assembly.h"
#include "core/ui/dashboard.h"
#include "host/screen_issue.h"

namespace tidewell::app::testing {
namespace {

class Layout : public FakeWindow {};

struct Situation {
    const char* name;
    std::function<void(HostSnapshot&)> set;
};

const Situation situations[] = {
    {"off", [](HostSnapshot&) {}},
    {"off-ready",
     [](HostSnapshot& s) {
         s.state.screenAccess = s.state.accessibility = s.state.allowed = s.allowed = true;
         s.state.message = "Couldn’t save paired devices to Keychain.";
     }},
    {"no-sound-server",
     [](HostSnapshot& s) {
         s.state.issue = noSoundServerText;
     }},
    {"request",
     [](HostSnapshot& s) {
         s.state.sharing = s.state.invite = true;
         s.state.request = "Ana’s iPhone";
         s.confirmationCode = "482016";
     }},
    {"invitation",
     [](HostSnapshot& s) {
         s.state.sharing = s.state.invite = true;
         s.state.seconds = 119;
         s.pairingCode = "tidewell:2:eyJob3N0IjoibG9jYWxob3N0In0=";
     }},
    {"connected-intercom-waiting",
     [](HostSnapshot& s) {
         s.state.sharing = true;
         s.state.peers = 1;
         s.peers = {Endpoint{}};
         s.peers[0].name = "Ana’s iPad";
         s.state.active = "Ana’s iPad";
         s.state.talk = {Uuid::random(), TalkDirection::waiting};
     }},
    {"connected-intercom-running",
     [](HostSnapshot& s) {
         s.state.sharing = true;
         s.state.active = "Ana’s iPad";
         s.state.talk = {Uuid::random(), TalkDirection::toMac};
     }},
    // A Wayland desktop whose screen is read but which cannot keep the window out of the picture.
    {"wayland-window-in-picture",
     [](HostSnapshot& s) {
         s.state.screenAccess = s.state.accessibility = true;
         s.state.ownWindowsInPicture = true;
     }},
    // A Wayland desktop the host cannot read, and says why.
    {"wayland-screen-unread",
     [](HostSnapshot& s) {
         s.state.ownWindowsInPicture = true;
         s.state.screenIssue = screenIssueOf(DesktopKind::wlroots, false);
     }},
};

// Each situation as the window first shows it, and as it comes about while the window is open
// (from the one before it, as a connected device's intercom request arrives after the device).
TEST_F(Layout, NothingIsDrawnOverAnythingElseInAnySituation) {
    for (const Situation& situation : situations) {
        port_.now = {};
        situation.set(port_.now);
        open();
        item("phoneMicGroup")->setProperty("expanded", true);
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
        QStringList found = overlaps(*window());
        EXPECT_TRUE(found.isEmpty()) << situation.name << " at start:\n" << found.join("\n").toStdString();
        capture(QString("layout-") + situation.name);
    }
    for (std::size_t i = 1; i < std::size(situations); ++i) {
        port_.now = {};
        situations[i - 1].set(port_.now);
        open();
        show([&](HostSnapshot& s) {
            s = {};
            situations[i].set(s);
        });
        const QStringList found = overlaps(*window());
        EXPECT_TRUE(found.isEmpty()) << situations[i].name << " after " << situations[i - 1].name << ":\n"
                                     << found.join("\n").toStdString();
    }
}

// An intercom request that arrives while another panel is shown (a second device asking to
// pair) is in the status panel's row when that panel returns.
TEST_F(Layout, TheIntercomStopJoinsARowThatWasHidden) {
    situations[5].set(port_.now);
    port_.now.state.talk = {};
    open();
    show([](HostSnapshot& s) {
        s.state.request = "Ben’s iPad";
        s.confirmationCode = "111111";
    });
    show([](HostSnapshot& s) { s.state.talk = {Uuid::random(), TalkDirection::waiting}; });
    show([](HostSnapshot& s) { s.state.request.reset(); });
    QQuickItem* stop = shown("Stop intercom");
    QQuickItem* disconnect = shown("Disconnect");
    ASSERT_TRUE(stop && disconnect);
    EXPECT_TRUE(overlaps(*window()).isEmpty()) << overlaps(*window()).join("\n").toStdString();
    EXPECT_LE(drawn(stop).right(), drawn(disconnect).left());
}

// The situation panel sits halfway between the header and what follows it.
TEST_F(Layout, TheSituationIsCentredInItsColumn) {
    for (const Situation& situation : situations) {
        port_.now = {};
        show(situation.set);
        // What the shown panel draws: its visible rows, the illustration and symbols included.
        QRectF content;
        for (const char* name : {"requestPanel", "invitationPanel", "statusPanel"}) {
            QQuickItem* panel = item(name);
            ASSERT_NE(panel, nullptr);
            if (!panel->isVisible()) continue;
            for (QQuickItem* row : panel->childItems())
                if (row->isVisible() && row->height() > 0) content |= drawn(row);
        }
        ASSERT_FALSE(content.isEmpty()) << situation.name;
        const QRectF header = drawn(shown("Tidewell"));
        const QRectF below = drawn(item("primaryButton"));
        QRectF after = below;
        if (QQuickItem* route = item("routeField"); route && route->isVisible()) after = drawn(route);
        const double above = content.top() - header.bottom();
        const double under = after.top() - content.bottom();
        EXPECT_NEAR(above, under, 24) << situation.name << ": " << above << " above, " << under << " below";
    }
}

// The own-window notice and the screen's caption, as the window shows them on Wayland.
TEST_F(Layout, TheWindowSaysWhatTheDeviceSeesOfIt) {
    const QString notice = QString::fromUtf8(tidewell::ownWindowsNotice.data(), qsizetype(tidewell::ownWindowsNotice.size()));
    show(situations[7].set);
    EXPECT_NE(shown(notice), nullptr) << texts().join(" | ").toStdString();
    EXPECT_FALSE(item("screenCaption")->isVisible());
    capture("wayland-window-in-picture");

    show([](HostSnapshot& s) {
        s = {};
        situations[8].set(s);
    });
    EXPECT_EQ(shown(notice), nullptr);
    QQuickItem* caption = item("screenCaption");
    ASSERT_TRUE(caption && caption->isVisible());
    EXPECT_EQ(caption->property("text").toString().toStdString(), screenIssueOf(DesktopKind::wlroots, false));
    capture("wayland-screen-unread");
}

TEST_F(Layout, DeclineAndApproveAreOfOneHeight) {
    show(situations[3].set);
    QQuickItem* decline = shown("Decline");
    QQuickItem* approve = shown("Approve");
    ASSERT_TRUE(decline && approve);
    EXPECT_EQ(decline->height(), approve->height());
    EXPECT_EQ(drawn(decline).center().y(), drawn(approve).center().y());
}

// The countdown's digits keep their width as they change, the words around them do not use the
// monospaced font.
TEST_F(Layout, OnlyTheCountdownsDigitsAreMonospaced) {
    auto widthAt = [&](std::int64_t seconds) {
        show([&](HostSnapshot& s) {
            situations[4].set(s);
            s.state.seconds = seconds;
        });
        QQuickItem* label = item("expires");
        return label ? label->property("contentWidth").toDouble() : -1.0;
    };
    const double ones = widthAt(111);
    EXPECT_DOUBLE_EQ(ones, widthAt(100));
    EXPECT_DOUBLE_EQ(ones, widthAt(188));
    QQuickItem* label = item("expires");
    ASSERT_NE(label, nullptr);
    QFont mono = label->property("font").value<QFont>();
    mono.setFamily("monospace");
    EXPECT_GT(std::abs(QFontMetricsF(mono).horizontalAdvance("Expires in 188s") - ones), 2.0)
        << "the whole line is monospaced";
}

// The colour a text is drawn in: of the pixels in its box, the one farthest from the background
// (taken at the box's corner). Anti-aliased edges lie between the two; the strokes' middles
// are the text's own colour.
QColor inkOf(const QImage& image, QQuickItem* item) {
    const QRect box = drawn(item).toAlignedRect().intersected(image.rect());
    const QColor background = image.pixelColor(box.topLeft());
    QColor ink = background;
    int farthest = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = c;
            }
        }
    return ink;
}

bool red(const QColor& c) { return c.red() > 160 && c.green() < 90 && c.blue() < 90; }
bool dark(const QColor& c) { return c.red() + c.green() + c.blue() < 200 && std::abs(c.red() - c.blue()) < 50; }

// Errors are red, not pink; the walkthrough's Skip and "Set up later" are ink, not the accent.
TEST_F(Layout, TextsAreDrawnInTheirColours) {
    show([](HostSnapshot& s) { s.state.message = "Couldn’t save paired devices to Keychain."; });
    scrollFormToEnd();
    QImage image = capture("colour-message");
    QQuickItem* message = item("messageLine");
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_TRUE(red(inkOf(image, message))) << inkOf(image, message).name().toStdString();

    for (int page : {1, 2}) {
        shell_->tour().show(page);
        for (int i = 0; i < 10; ++i) QTest::qWait(20);
        image = capture(QString("colour-walkthrough-%1").arg(page));
        QQuickItem* dismiss = shown(page == 1 ? "Skip" : "Set up later");
        ASSERT_NE(dismiss, nullptr);
        EXPECT_TRUE(dark(inkOf(image, dismiss))) << page << ": " << inkOf(image, dismiss).name().toStdString();
    }

    // The pairing page's issue line, with nothing ready.
    shell_->tour().show(3);
    for (int i = 0; i < 10; ++i) QTest::qWait(20);
    image = capture("colour-walkthrough-3");
    QQuickItem* issue = item("issueLine");
    ASSERT_TRUE(issue && issue->isVisible());
    EXPECT_TRUE(red(inkOf(image, issue))) << inkOf(image, issue).name().toStdString();
}

}  // namespace
}  // namespace tidewell::app::testing
