// The dashboard's permission rows pressed while sharing, in the whole window over a scripted
// port, on a desktop with no settings program at all (PATH holds none): the press says so in
// the message line, and where the desktop says no setting grants the screen, the press only
// looks again and nothing is said or started.
#include <QTemporaryDir>

#include "core/ui/readiness.h"
#include "fake_window.h"

namespace tidewell::app::testing {
namespace {

class PermissionRows : public FakeWindow {
protected:
    void prepare(FakeHostPort& port) override { port.now.state.sharing = true; }
    void SetUp() override {
        path_ = qgetenv("PATH");
        ASSERT_TRUE(empty_.isValid());
        qputenv("PATH", empty_.path().toUtf8());
        FakeWindow::SetUp();
    }
    void TearDown() override {
        qputenv("PATH", path_);
        FakeWindow::TearDown();
    }

    QByteArray path_;
    QTemporaryDir empty_;
};

TEST_F(PermissionRows, APressWithoutASettingsProgramSaysSo) {
    struct Case {
        const char* name;
        int grant;
        std::string screenIssue;
        std::string message;     // the message line afterwards
        bool lookedAgain;
    } cases[] = {
        {"screen", 0, "", tidewell::noSettingsProgram(tidewell::HostGrant::screen), false},
        {"input", 1, "", tidewell::noSettingsProgram(tidewell::HostGrant::input), false},
        {"screen where no setting grants it", 0, "The compositor offers no screencopy.", "", true},
        {"input beside the screen's reason", 1, "The compositor offers no screencopy.",
         tidewell::noSettingsProgram(tidewell::HostGrant::input), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show([&](HostSnapshot& s) {
            s.state.message.clear();
            s.state.screenIssue = c.screenIssue;
        });
        port_.calls.clear();
        shell_->model().pressPermission(c.grant);
        for (int i = 0; i < 5; ++i) QTest::qWait(20);
        EXPECT_EQ(port_.now.state.message, c.message);
        EXPECT_EQ(port_.calls == std::vector<std::string>{"refresh"}, c.lookedAgain);
        if (!c.message.empty()) {
            EXPECT_TRUE(item("messageLine")->isVisible());
        }
    }
}

}  // namespace
}  // namespace tidewell::app::testing
