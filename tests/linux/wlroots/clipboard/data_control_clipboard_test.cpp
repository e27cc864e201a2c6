// The data-control clipboard on the sway test desktop, checked from outside with wl-copy and
// wl-paste: text others copy is read (exactly, in any script) and counted as a change; text
// the host puts is served with the password-manager hint and counted once; clearing empties
// the seat's clipboard.
#include "linux/wlroots/clipboard/data_control_clipboard.h"

#include <gtest/gtest.h>

#include <memory>

#include "linux/wlroots/sway_seat_test.h"

namespace tidewell::testing {
namespace {

using wlroots::DataControlClipboard;

struct ToolRun {
    std::optional<int> status;
    std::string output;
};

// Runs a wl-clipboard tool against the test desktop while the main loop keeps serving.
ToolRun clipboardTool(const std::string& program, const std::vector<std::string>& arguments) {
    e2e::Process process(program, arguments, {{"WAYLAND_DISPLAY", swaySocket()}});
    ToolRun run;
    spinUntil([&] { return (run.status = process.wait(e2e::Process::Seconds(0.01))).has_value(); });
    run.output = process.transcript();
    return run;
}

class DataControl : public SwaySeatTest {
protected:
    void SetUp() override {
        SwaySeatTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        clipboard = std::make_unique<DataControlClipboard>(*connection, *globals);
        ASSERT_TRUE(clipboard->available());
    }

    // Copies with wl-copy and waits until the clipboard has seen the change.
    void copyFromOutside(const std::string& text) {
        const auto before = clipboard->changeCount();
        ASSERT_EQ(clipboardTool("/usr/bin/wl-copy", {text}).status, 0);
        ASSERT_TRUE(spinUntil([&] { return clipboard->changeCount() > before; }));
    }

    std::unique_ptr<DataControlClipboard> clipboard;
};

TEST_F(DataControl, TextOthersCopyIsReadAndEveryCopyCounts) {
    copyFromOutside("Grüße €, 😀");
    EXPECT_EQ(clipboard->text(), "Grüße €, 😀");
    const auto count = clipboard->changeCount();
    copyFromOutside("second line\nthird");
    EXPECT_EQ(clipboard->changeCount(), count + 1);
    EXPECT_EQ(clipboard->text(), "second line\nthird");
}

TEST_F(DataControl, TextTheHostPutsIsServedWithTheSecretHintAndCountedOnce) {
    copyFromOutside("before");
    const auto before = clipboard->changeCount();
    ASSERT_TRUE(clipboard->putSecret("pairing 123-456"));
    EXPECT_EQ(clipboard->changeCount(), before + 1);

    const ToolRun types = clipboardTool("/usr/bin/wl-paste", {"--list-types"});
    EXPECT_NE(types.output.find("text/plain;charset=utf-8"), std::string::npos) << types.output;
    EXPECT_NE(types.output.find(DataControlClipboard::secretHint), std::string::npos) << types.output;
    const ToolRun pasted = clipboardTool("/usr/bin/wl-paste", {"--no-newline"});
    EXPECT_EQ(pasted.status, 0);
    EXPECT_EQ(pasted.output, "pairing 123-456\n");  // the transcript ends each line
    const ToolRun hint =
        clipboardTool("/usr/bin/wl-paste", {"--no-newline", "--type", DataControlClipboard::secretHint});
    EXPECT_EQ(hint.output, "secret\n");
    EXPECT_EQ(clipboard->text(), "pairing 123-456");
    // Its own selection coming back from the compositor is no change by someone else.
    spinFor(200);
    EXPECT_EQ(clipboard->changeCount(), before + 1);

    // Someone copying over it is.
    copyFromOutside("theirs");
    EXPECT_EQ(clipboard->changeCount(), before + 2);
    EXPECT_EQ(clipboard->text(), "theirs");
}

TEST_F(DataControl, ClearEmptiesTheSeatsClipboard) {
    ASSERT_TRUE(clipboard->putSecret("to be cleared"));
    const auto before = clipboard->changeCount();
    clipboard->clear();
    EXPECT_EQ(clipboard->changeCount(), before + 1);
    EXPECT_EQ(clipboard->text(), std::nullopt);
    const ToolRun pasted = clipboardTool("/usr/bin/wl-paste", {});
    EXPECT_NE(pasted.status, 0) << pasted.output;
    spinFor(200);
    EXPECT_EQ(clipboard->changeCount(), before + 1);

    // Cleared after someone else's copy too.
    copyFromOutside("someone's");
    clipboard->clear();
    EXPECT_NE(clipboardTool("/usr/bin/wl-paste", {}).status, 0);
}

}  // namespace
}  // namespace tidewell::testing
