// The picture stage without any screen: when a picture is due, that a change waits for a free
// picture, and what compose makes of a view.
#include "core/capture/picture_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidewell {
namespace {

// A 4x4 opaque red cursor with its hot spot at (1, 1).
CursorImage redCursor() { return CursorImage{4, 4, 1, 1, std::vector<std::uint32_t>(16, 0xFFFF0000u)}; }

StageSettings settingsFor(int viewWidth, int viewHeight, int width, int height, PixelLayout layout = PixelLayout::bgra) {
    return StageSettings{viewWidth, viewHeight, width, height, layout, true, 2};
}

// A grey BGRA view the test owns.
struct View {
    View(int w, int h) : width(w), height(h), bytes(std::size_t(w) * 4 * std::size_t(h), 100) {}
    BgraView view() { return {bytes.data(), width * 4, width, height}; }
    int width, height;
    std::vector<std::uint8_t> bytes;
};

const std::uint8_t* at(const Picture& p, int x, int y) { return p.plane(0) + y * p.stride(0) + x * 4; }

SourceChanges pointerAt(double x, double y) { return SourceChanges{false, std::nullopt, Point{x, y}}; }

TEST(PictureStage, APictureIsDueForEveryChangeThatCanShow) {
    // A 100x80 view; the cursor reaches 4 pixels. Each due turn is composed before the next.
    struct Turn {
        const char* what;
        SourceChanges changes;
        bool due;
    };
    const std::vector<Turn> turns = {
        {"the first turn, whatever happened", SourceChanges{false, redCursor(), Point{-500, -500}}, true},
        {"nothing since", pointerAt(-500, -500), false},
        {"damage", SourceChanges{true, std::nullopt, Point{-500, -500}}, true},
        {"a move far outside the view", pointerAt(-400, -500), false},
        {"the pointer onto another screen", SourceChanges{}, false},
        {"back, still far", pointerAt(-400, -500), false},
        {"a move into the view", pointerAt(50, 40), true},
        {"the pointer still", pointerAt(50, 40), false},
        {"a move inside the view", pointerAt(51, 40), true},
        {"a move out: the cursor must go", pointerAt(300, 40), true},
        {"just outside, where the cursor reaches in", pointerAt(102, 40), true},
        {"a new shape as the pointer leaves", SourceChanges{false, redCursor(), Point{300, 300}}, true},
        {"another shape, far away", SourceChanges{false, redCursor(), Point{300, 300}}, false},
        {"just beyond the cursor's reach", pointerAt(104, 40), false},
        {"the pointer back in", pointerAt(10, 10), true},
        {"a new shape under the pointer", SourceChanges{false, redCursor(), Point{10, 10}}, true},
        {"the pointer off the screen from inside", SourceChanges{}, true},
    };
    PictureStage stage(settingsFor(100, 80, 100, 80));
    View view(100, 80);
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        const bool due = stage.note(t.changes);
        EXPECT_EQ(due, t.due);
        if (!due) continue;
        auto picture = stage.freePicture();
        ASSERT_TRUE(picture);
        ASSERT_TRUE(stage.compose(view.view(), {}, *picture));
    }
}

TEST(PictureStage, WithoutTheCursorOnlyDamageMakesAPictureDue) {
    StageSettings settings = settingsFor(100, 80, 100, 80);
    settings.cursor = false;
    PictureStage stage(settings);
    View view(100, 80);
    ASSERT_TRUE(stage.note(SourceChanges{false, redCursor(), Point{10, 10}}));
    auto picture = stage.freePicture();
    ASSERT_TRUE(stage.compose(view.view(), {}, *picture));
    EXPECT_EQ(at(*picture, 10, 10)[2], 100);  // no cursor drawn
    EXPECT_FALSE(stage.note(pointerAt(20, 20)));
    EXPECT_FALSE(stage.note(SourceChanges{false, redCursor(), Point{20, 20}}));
    EXPECT_TRUE(stage.note(SourceChanges{true, std::nullopt, Point{20, 20}}));
}

// x264 slower than the frame interval: the consumer holds every picture when the screen changes.
TEST(PictureStage, AChangeStaysDueUntilAFreePictureShowsIt) {
    PictureStage stage(settingsFor(100, 80, 100, 80));
    View view(100, 80);
    std::vector<std::shared_ptr<Picture>> held;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(stage.note(SourceChanges{true, std::nullopt, std::nullopt}));
        auto picture = stage.freePicture();
        ASSERT_TRUE(picture);
        ASSERT_TRUE(stage.compose(view.view(), {}, *picture));
        held.push_back(std::move(picture));
    }
    EXPECT_TRUE(stage.note(SourceChanges{true, std::nullopt, std::nullopt}));
    EXPECT_FALSE(stage.freePicture());  // the whole pool is held
    EXPECT_TRUE(stage.note(SourceChanges{}));  // nothing new, but the change is not shown yet
    held.erase(held.begin());
    EXPECT_TRUE(stage.note(SourceChanges{}));
    auto picture = stage.freePicture();
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, held.front());
    ASSERT_TRUE(stage.compose(view.view(), {}, *picture));
    EXPECT_FALSE(stage.note(SourceChanges{}));  // shown once, then settled
}

TEST(PictureStage, ComposeHidesTheHostsWindowsDrawsTheCursorAndScales) {
    struct Case {
        const char* what;
        int outWidth, outHeight;
        PixelLayout layout;
    };
    // A 40x20 view: the left half is the host's window; the pointer sits at (30, 10).
    for (const Case& c : {Case{"same size", 40, 20, PixelLayout::bgra}, Case{"half size", 20, 10, PixelLayout::bgra},
                          Case{"half size I420", 20, 10, PixelLayout::i420}}) {
        SCOPED_TRACE(c.what);
        PictureStage stage(settingsFor(40, 20, c.outWidth, c.outHeight, c.layout));
        View view(40, 20);
        ASSERT_TRUE(stage.note(SourceChanges{false, redCursor(), Point{30, 10}}));
        auto picture = stage.freePicture();
        ASSERT_TRUE(picture);
        const std::vector<Rect> hidden{{-5, -5, 25, 40}};  // reaches past the view's corner
        ASSERT_TRUE(stage.compose(view.view(), hidden, *picture));
        ASSERT_EQ(picture->width(), c.outWidth);
        ASSERT_EQ(picture->height(), c.outHeight);
        ASSERT_EQ(picture->layout(), c.layout);
        const int f = 40 / c.outWidth;
        if (c.layout == PixelLayout::bgra) {
            const std::uint8_t* black = at(*picture, 4 / f, 8 / f);
            EXPECT_EQ(black[0] + black[1] + black[2], 0);
            const std::uint8_t* grey = at(*picture, 36 / f, 4 / f);
            EXPECT_EQ(grey[0], 100);
            const std::uint8_t* cursor = at(*picture, 30 / f, 10 / f);  // inside the 4x4 cursor
            EXPECT_GT(cursor[2], 200);
            EXPECT_LT(cursor[1], 60);
        } else {
            const auto luma = [&](int x, int y) { return int(picture->plane(0)[y * picture->stride(0) + x]); };
            EXPECT_EQ(luma(4 / f, 8 / f), 16);  // black in limited range
            EXPECT_GT(luma(36 / f, 4 / f), 80);
            EXPECT_LT(luma(30 / f, 10 / f), luma(36 / f, 4 / f));  // red is darker than this grey
        }
    }
}

}  // namespace
}  // namespace tidewell
