// The GNOME backend on the private headless mutter: its displays, input into a Wayland client
// of the test's own, and the clipboard as wl-copy and wl-paste see it.
// GIO's headers name a member `signals`, which Qt's keywords turn into a macro: they come first.
#include "linux/gnome/gnome_desktop_backend.h"

#include <gtest/gtest.h>

#include <QObject>
#include <X11/keysym.h>

#include <memory>

#include "gnome_desktop.h"
#include "linux/common/loop/qt_loop.h"

namespace tidewell::gnome {
namespace {

using testing::awaitLine;
using testing::spinFor;
using testing::spinUntil;

class GnomeDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::gnomeDesktopRuns()) GTEST_SKIP() << "no GNOME test desktop (TIDEWELL_TEST_GNOME unset)";
        testing::application();
        testing::joinGnomeDesktop();
        loop_ = std::make_unique<QtLoop>(&context_);
        backend_ = GnomeDesktopBackend::open(*loop_, {});
        ASSERT_NE(backend_, nullptr) << "mutter's display configuration did not answer";
    }
    void TearDown() override {
        backend_.reset();
        spinFor(100);  // lets the closed session's last messages go out
    }

    // Waits until the session runs (its clipboard enabled, its warm-up key sent).
    void started() {
        bool ran = false;
        backend_->session().whenStarted([&](bool ok) { ran = ok; });
        ASSERT_TRUE(spinUntil([&] { return ran; })) << "the remote-desktop session did not start";
    }

    QObject context_;
    std::unique_ptr<QtLoop> loop_;
    std::unique_ptr<GnomeDesktopBackend> backend_;
};

TEST_F(GnomeDesktopTest, ListsBothMonitorsWithPositionsAndThePrimaryAsMain) {
    auto displays = backend_->displays();
    const auto list = displays->list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bounds, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(list[1].bounds, (Rect{640, 0, 480, 360}));
    EXPECT_EQ(list[0].id, displayIdOf("Meta-0"));
    EXPECT_EQ(list[1].id, displayIdOf("Meta-1"));
    EXPECT_NE(list[0].name, list[1].name);
    EXPECT_EQ(displays->mainDisplay(), list[0].id);
    EXPECT_TRUE(displays->screenAccess());
    EXPECT_TRUE(backend_->permission().trusted());

    // Read again, as after MonitorsChanged: the same ids and the same list.
    auto* mutter = static_cast<MutterDisplays*>(displays.get());
    bool changed = false;
    mutter->onChange([&] { changed = true; });
    mutter->refresh();
    ASSERT_TRUE(spinUntil([&] { return changed; }));
    EXPECT_EQ(displays->list(), list);
    EXPECT_EQ(mutter->connectorOf(list[1].id), "Meta-1");
}

}  // namespace
}  // namespace tidewell::gnome
