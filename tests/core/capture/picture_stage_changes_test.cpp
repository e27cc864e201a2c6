// Working only where the screen changed: over a run of partial changes, every picture the stage
// composes equals, byte for byte, a full conversion of the same screen with the same windows
// hidden and the same cursor, whichever picture of the pool it lands in.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/capture/picture_scaling.h"
#include "core/capture/picture_stage.h"

namespace tidewell {
namespace {

// Tightly packed BGRA pixels, used both for the screen itself and for the view the backend reads
// into. The two are kept apart because composing draws on the view, while the screen must stay the
// true source.
struct Screen {
    Screen(int w, int h) : width(w), height(h), bytes(std::size_t(w) * 4 * std::size_t(h)) {}
    BgraView view() { return {bytes.data(), width * 4, width, height}; }
    // New content inside `area` (clipped): a pattern that differs from step to step.
    void paint(const Rect& area, unsigned step) {
        for (std::int64_t y = std::max<std::int64_t>(area.y, 0); y < std::min<std::int64_t>(area.y + area.height, height); ++y)
            for (std::int64_t x = std::max<std::int64_t>(area.x, 0); x < std::min<std::int64_t>(area.x + area.width, width); ++x) {
                std::uint8_t* p = &bytes[std::size_t(y * width + x) * 4];
                // With `step` mixed in, a repainted pixel gets a new value, so one left over from
                // an earlier step shows up. The products may wrap, which is well defined for
                // unsigned.
                const unsigned seed = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (step * 83492791u);
                p[0] = std::uint8_t(seed >> 3);
                p[1] = std::uint8_t(seed >> 11);
                p[2] = std::uint8_t(seed >> 19);
                p[3] = 0xFF;
            }
    }
    int width, height;
    std::vector<std::uint8_t> bytes;
};

// A 5x7 half-transparent cursor, hot spot (2, 3): blending shows whether what lies under it is right.
CursorImage cursor() {
    CursorImage image{5, 7, 2, 3, std::vector<std::uint32_t>(35)};
    // White at 0, 3, 6 and so on, half covering in between; with 5 pixels to a row the pattern
    // shifts from row to row. In 0x80402010 no colour exceeds the alpha, as premultiplied pixels
    // require.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = i % 3 ? 0x80402010u : 0xFFFFFFFFu;
    return image;
}

// An empty `pointer` means no cursor is drawn. `hidden` holds for this step alone, so what an
// earlier step blacked out has to come back.
struct Step {
    const char* what;
    bool damaged;
    std::vector<Rect> areas;  // painted anew and reported; empty with `damaged`: the whole screen
    std::optional<Point> pointer;
    std::vector<Rect> hidden;
};

// The order matters, since each step starts from the view and the pictures the earlier ones left
// behind. When the window moves from x 20 to x 22, columns 20 and 21 are not reported as changed,
// so the stage must itself ask again for what it had blacked out there. The fixed coordinates fit
// the smallest view, 64 by 48.
std::vector<Step> stepsFor(int w, int h) {
    const auto W = std::int64_t{w}, H = std::int64_t{h};
    return {
        {"the first picture", true, {}, Point{10, 10}, {}},
        {"one row", true, {{0, 7, W, 1}}, Point{10, 10}, {}},
        {"a rectangle", true, {{13, 9, 20, 11}}, Point{10, 10}, {}},
        {"the right column and the bottom row", true, {{W - 1, 0, 1, H}, {0, H - 1, W, 1}}, Point{10, 10}, {}},
        {"odd single pixels", true, {{33, 17, 1, 1}, {5, 31, 3, 3}, {W - 2, 1, 1, 1}}, Point{10, 10}, {}},
        {"the pointer moves, nothing else", false, {}, Point{40, 30}, {}},
        {"a window of the host appears", true, {{20, 20, 15, 10}}, Point{40, 30}, {{20, 20, 15, 10}}},
        {"it moves over a change", true, {{22, 18, 15, 10}, {25, 25, 4, 4}}, Point{41, 30}, {{22, 18, 15, 10}}},
        {"it goes; the pointer leaves", true, {{22, 18, 15, 10}}, std::nullopt, {}},
        {"a corner reaching past the screen", true, {{W - 3, H - 3, 10, 10}, {-4, -4, 7, 6}}, std::nullopt, {}},
        {"the pointer comes back at an edge", false, {}, Point{double(W) - 1, double(H) - 1}, {}},
        {"everything", true, {}, Point{3.7, 2.2}, {}},
        {"the pointer by one pixel", false, {}, Point{4.7, 2.2}, {}},
        {"many small changes", true, {{1, 1, 2, 2}, {9, 3, 3, 1}, {17, 5, 1, 5}, {25, 7, 2, 2}, {31, 9, 3, 3},
                                      {37, 11, 1, 1}, {43, 13, 2, 2}, {3, 21, 5, 1}, {11, 27, 1, 3},
                                      {19, 33, 2, 2}, {27, 39, 3, 1}, {35, 41, 1, 1}, {45, 43, 2, 2},
                                      {7, 45, 1, 1}},
         Point{4.7, 2.2}, {}},
    };
}

// Both pictures must have the same layout and size, as rows and bytes are worked out from `got`
// alone. Each keeps its own stride, and padding is not compared. An I420 picture of 84 by 56 has
// 56 rows of 84 bytes in plane 0 and 28 rows of 42 in planes 1 and 2. Only the first differing row
// is reported.
void expectSame(const Picture& got, const Picture& want) {
    const int planes = got.layout() == PixelLayout::i420 ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
        const int rows = p == 0 ? got.height() : got.height() / 2;
        const int bytes = got.layout() == PixelLayout::bgra ? got.width() * 4 : (p == 0 ? got.width() : got.width() / 2);
        for (int y = 0; y < rows; ++y) {
            if (std::memcmp(got.plane(p) + y * got.stride(p), want.plane(p) + y * want.stride(p), std::size_t(bytes)) != 0) {
                ADD_FAILURE() << "plane " << p << " differs in row " << y;
                return;
            }
        }
    }
}

TEST(PictureStageChanges, PartialPicturesEqualFullConversions) {
    struct Case {
        const char* what;
        int viewWidth, viewHeight, width, height;
        PixelLayout layout;
        int held;  // pictures the consumer still holds when the next one is composed
    };
    const std::vector<Case> cases = {
        {"I420, same size, one picture reused", 64, 48, 64, 48, PixelLayout::i420, 0},
        {"I420, same size, the pool rotating", 64, 48, 64, 48, PixelLayout::i420, 2},
        {"I420, 6:5 down, the pool rotating", 96, 60, 80, 50, PixelLayout::i420, 2},
        {"I420, 6:5 down, one picture reused", 96, 60, 80, 50, PixelLayout::i420, 0},
        {"I420, half size, rotating", 128, 96, 64, 48, PixelLayout::i420, 1},
        {"I420, odd view to even output, rotating", 101, 67, 84, 56, PixelLayout::i420, 2},
        {"BGRA, same size, rotating", 64, 48, 64, 48, PixelLayout::bgra, 2},
        {"BGRA, 4:3 down, rotating", 88, 64, 66, 48, PixelLayout::bgra, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureStage stage(StageSettings{c.viewWidth, c.viewHeight, c.width, c.height, c.layout, true, 3});
        Screen screen(c.viewWidth, c.viewHeight);
        Screen view(c.viewWidth, c.viewHeight);  // what the backend reads into; starts as garbage
        // The steps are numbered 1 to 14, so none of them paints pattern 999: a pixel the stage
        // fails to ask for will not match the screen.
        view.paint({0, 0, c.viewWidth, c.viewHeight}, 999);
        std::deque<std::shared_ptr<Picture>> held;
        std::vector<const Picture*> used;
        unsigned stepNumber = 0;
        bool cursorSent = false;
        for (const Step& step : stepsFor(c.viewWidth, c.viewHeight)) {
            SCOPED_TRACE(step.what);
            ++stepNumber;
            if (step.damaged && step.areas.empty()) screen.paint({0, 0, c.viewWidth, c.viewHeight}, stepNumber);
            for (const Rect& area : step.areas) screen.paint(area, stepNumber);
            SourceChanges changes{step.damaged, std::nullopt, step.pointer, step.areas};
            // The image goes out with the first step alone; the stage has to keep it for the later
            // ones.
            if (!cursorSent) changes.cursor = cursor();
            cursorSent = true;
            ASSERT_TRUE(stage.note(changes));
            auto picture = stage.freePicture();
            ASSERT_TRUE(picture);
            // These pointers are only compared, to count how many different pictures the stage
            // hands out.
            if (std::find(used.begin(), used.end(), picture.get()) == used.end()) used.push_back(picture.get());
            // The backend reads only what the stage asks for.
            for (const Rect& area : stage.toRead()) {
                // Copied row by row, as an area may be narrower than the view. Nothing is clipped
                // here, so the areas to read must lie inside the view.
                for (std::int64_t y = area.y; y < area.y + area.height; ++y)
                    std::memcpy(&view.bytes[std::size_t(y * c.viewWidth + area.x) * 4],
                                &screen.bytes[std::size_t(y * c.viewWidth + area.x) * 4], std::size_t(area.width) * 4);
            }
            ASSERT_TRUE(stage.compose(view.view(), step.hidden, *picture));

            // A copy, because blackOut and drawCursor write in place and the screen must stay
            // unmarked for the next step.
            Screen full = screen;
            for (const Rect& area : step.hidden) blackOut(full.view(), area);
            // Positions round down: (3.7, 2.2) becomes (3, 2), and with the hot spot at (2, 3) the
            // cursor starts at (1, -1) and loses its top row.
            if (step.pointer) drawCursor(full.view(), cursor(), int(std::floor(step.pointer->x)), int(std::floor(step.pointer->y)));
            Picture want(c.layout, c.width, c.height);
            std::vector<std::uint8_t> scratch;
            ASSERT_TRUE(scaleInto(full.view(), want, scratch));
            expectSame(*picture, want);

            // Dropping the oldest picture lets the stage use it again. With two held, step 4 can
            // get the picture of step 1, which also lacks the changes of steps 2 and 3, so
            // bringing in the latest change alone would not be enough.
            held.push_back(std::move(picture));
            while (held.size() > std::size_t(c.held)) held.pop_front();
        }
        EXPECT_EQ(used.size(), std::size_t(c.held) + 1);  // the rotation the case is about
    }
}

// A view that ends where a page that cannot be read begins, as a shared-memory grab does:
// reading past its last pixel faults instead of passing unnoticed.
class GuardedView {
public:
    GuardedView(int w, int h) : width(w), height(h) {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = std::size_t(w) * 4 * std::size_t(h);
        // The pixels' size rounded up to whole pages, plus one page to guard. With pages of 4096,
        // 100 bytes of pixels map 8192; the pixels start at 3996 and end exactly where the guard
        // page begins.
        mapped_ = (bytes + page - 1) / page * page + page;
        base_ = static_cast<std::uint8_t*>(mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // `pixels` stays null then, which the test checks before using the view.
        if (base_ == MAP_FAILED) return;
        mprotect(base_ + mapped_ - page, page, PROT_NONE);
        pixels = base_ + (mapped_ - page - bytes);
    }
    ~GuardedView() {
        if (base_ != MAP_FAILED) munmap(base_, mapped_);
    }
    // A copy would unmap the same memory a second time.
    GuardedView(const GuardedView&) = delete;
    GuardedView& operator=(const GuardedView&) = delete;
    BgraView view() { return {pixels, width * 4, width, height}; }

    int width, height;
    std::uint8_t* pixels = nullptr;

private:
    // MAP_FAILED rather than null stands for no mapping, as it is what mmap returns on failure and
    // what the destructor tests for.
    std::uint8_t* base_ = static_cast<std::uint8_t*>(MAP_FAILED);
    std::size_t mapped_ = 0;
};

TEST(PictureStageChanges, ScalingPartsReadsNothingBeyondTheView) {
    for (const PixelLayout layout : {PixelLayout::i420, PixelLayout::bgra}) {
        SCOPED_TRACE(layout == PixelLayout::i420 ? "I420" : "BGRA");
        GuardedView view(1920, 1080);
        ASSERT_TRUE(view.pixels);
        Screen screen(1920, 1080);
        screen.paint({0, 0, 1920, 1080}, 1);
        std::memcpy(view.pixels, screen.bytes.data(), screen.bytes.size());
        PictureStage stage(StageSettings{1920, 1080, 1600, 900, layout, false, 2});
        // No areas are given, so the first picture is converted whole; only the second compose can
        // work in parts.
        ASSERT_TRUE(stage.note(SourceChanges{true, std::nullopt, std::nullopt}));
        ASSERT_TRUE(stage.compose(view.view(), {}, *stage.freePicture()));
        // Changes at the bottom right and along the last row, away from the left edge.
        const std::vector<Rect> areas{{1800, 1060, 120, 20}, {900, 1077, 40, 3}};
        // Both areas end at the view's last row. At 6:5, view row 1060 falls inside output row
        // 883, which spans 1059.6 to 1060.8, so the output to redo begins a little above the
        // changed area.
        for (const Rect& area : areas) screen.paint(area, 2);
        std::memcpy(view.pixels, screen.bytes.data(), screen.bytes.size());
        ASSERT_TRUE(stage.note(SourceChanges{true, std::nullopt, std::nullopt, areas}));
        auto picture = stage.freePicture();
        ASSERT_TRUE(stage.compose(view.view(), {}, *picture));
        Picture want(layout, 1600, 900);
        std::vector<std::uint8_t> scratch;
        ASSERT_TRUE(scaleInto(screen.view(), want, scratch));
        expectSame(*picture, want);
    }
}

// The stage asks for no more than what changed and what it drew: a small change reads a small part.
TEST(PictureStageChanges, OnlyWhatChangedOrWasDrawnIsReadAgain) {
    PictureStage stage(StageSettings{400, 300, 400, 300, PixelLayout::i420, true, 3});
    Screen view(400, 300);
    const auto area = [](std::span<const Rect> rects) {
        std::int64_t sum = 0;
        // Overlaps would count twice, so the exact sums below also require the rectangles to lie
        // apart.
        for (const Rect& r : rects) sum += r.width * r.height;
        return sum;
    };
    ASSERT_TRUE(stage.note(SourceChanges{true, cursor(), Point{50, 50}}));
    EXPECT_EQ(area(stage.toRead()), 400 * 300);  // nothing read yet
    auto first = stage.freePicture();
    ASSERT_TRUE(stage.compose(view.view(), {}, *first));
    // With the pointer at (50, 50) the cursor covers x 48 to 52 and y 47 to 53, wholly in view, so
    // all 35 pixels must be read again before the next picture.
    EXPECT_EQ(area(stage.toRead()), 5 * 7);  // where the cursor was drawn on the view
    ASSERT_TRUE(stage.note(SourceChanges{true, std::nullopt, Point{50, 50}, {{300, 200, 8, 4}}}));
    // The change lies far from the cursor. Joining the two into one rectangle would read much more
    // than these 67 pixels.
    EXPECT_EQ(area(stage.toRead()), 5 * 7 + 8 * 4);
    auto second = stage.freePicture();
    ASSERT_TRUE(stage.compose(view.view(), std::vector<Rect>{{0, 250, 10, 10}}, *second));
    // Composing has used up the 32 changed pixels. What remains is what was drawn over the view:
    // the cursor and the blacked-out window, 135 pixels.
    EXPECT_EQ(area(stage.toRead()), 5 * 7 + 10 * 10);
    // A change reported without a place is a change anywhere.
    ASSERT_TRUE(stage.note(SourceChanges{true, std::nullopt, Point{50, 50}}));
    // The 135 pixels still waiting are part of the whole view and must not be added on top of its
    // 120,000.
    EXPECT_EQ(area(stage.toRead()), 400 * 300);
}

}  // namespace
}  // namespace tidewell
