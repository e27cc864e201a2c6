// What a person sees of the window's layout: nothing drawn over anything else, panels centred
// in their column, buttons of one row of one height, and the colours of the texts.
#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QtMath>

#include "fake_window.h"
#include "headless/host_assembly.h"

namespace tidewell::app::testing {
namespace {

// Where an item draws, in window coordinates: a text may draw beyond its box when it wraps.
QRectF drawn(QQuickItem* item) {
    double width = item->width();
    double height = item->height();
    if (item->inherits("QQuickText")) {
        width = std::max(width, item->property("contentWidth").toDouble());
        height = std::max(height, item->property("contentHeight").toDouble());
    }
    return item->mapRectToScene(QRectF(0, 0, width, height));
}

bool insideControl(QQuickItem* item) {
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->inherits("QQuickTextField") ||
            (up->inherits("QQuickControl") && !up->inherits("QQuickScrollView") && !up->inherits("QQuickPopupItem")))
            return true;
    return false;
}

// Every visible text and control of the window that a person reads or presses.
QList<QQuickItem*> readable(QQuickWindow& window) {
    QList<QQuickItem*> items;
    visit(window.contentItem(), [&](QQuickItem* item) {
        if (!item->isVisible() || item->width() <= 0 || item->height() <= 0) return;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (!up->isVisible() || up->opacity() == 0) return;
        const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
        const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextField") ||
                             item->inherits("QQuickComboBox");
        if ((text || control) && !insideControl(item)) items << item;
    });
    return items;
}

QString describe(QQuickItem* item) {
    return QString("%1 \"%2\" at %3,%4 %5x%6")
        .arg(item->metaObject()->className(), item->property("text").toString())
        .arg(drawn(item).x()).arg(drawn(item).y()).arg(drawn(item).width()).arg(drawn(item).height());
}

// Pairs of readable items that draw over each other by more than a pixel each way.
QStringList overlaps(QQuickWindow& window) {
    QStringList found;
    const auto items = readable(window);
    for (int i = 0; i < items.size(); ++i)
        for (int j = i + 1; j < items.size(); ++j) {
            const QRectF both = drawn(items[i]).intersected(drawn(items[j]));
            if (both.width() > 1 && both.height() > 1)
                found << describe(items[i]) + " over " + describe(items[j]);
        }
    return found;
}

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

}  // namespace
}  // namespace tidewell::app::testing
