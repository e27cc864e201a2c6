#pragma once
// What every screen backend shares between reading the screen and handing a picture on: the
// pool of output pictures, whether a picture is due (a change stays pending until one shows it),
// the host's own windows blacked out, the cursor drawn in, scaling and conversion. A backend
// reports what it saw in its terms translated to the view it reads (a BGRA image of the whole
// display, (0, 0) at the display's top-left corner) and feeds that view when a picture is due.
// Only what changed is read, scaled and converted: each picture of the pool remembers what
// changed since it was last composed (the pool rotates, so that differs between pictures), and
// the view what was drawn on it or changed since it was last read.
// Used on one thread at a time (the backend's).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/capture/changed_area.h"
#include "core/capture/picture_drawing.h"
#include "core/platform/geometry.h"
#include "core/platform/picture.h"

namespace tidewell {

struct StageSettings {
    int viewWidth = 0;  // the display as the backend reads it, pixels
    int viewHeight = 0;
    int width = 0;  // output size, even, at most the view's
    int height = 0;
    PixelLayout layout = PixelLayout::i420;
    bool cursor = true;  // draw the pointer in
    int queueDepth = 3;  // pictures in the pool, at least 2
};

// What the backend saw since its previous turn.
struct SourceChanges {
    bool damaged = false;  // pixels of the view changed; always true for a backend that cannot tell
    std::optional<CursorImage> cursor;  // the cursor's new shape, when it changed
    // The cursor's hot spot in view pixels; none when the pointer is on another screen.
    std::optional<Point> pointer;
    // Where the view changed, view pixels (clipped to it); empty with `damaged`: anywhere.
    std::vector<Rect> areas{};
};

class PictureStage {
public:
    explicit PictureStage(const StageSettings& settings);

    // Takes in one turn's changes; true when a picture is due: something changed that no
    // picture has shown yet, or none was shown at all.
    bool note(const SourceChanges& changes);
    // A picture that nobody downstream holds any more, or null (every one is still in use:
    // reading the screen now would only wait and grow old).
    std::shared_ptr<Picture> freePicture();
    // The parts of the view (view pixels) the backend must read afresh before the next compose:
    // what changed since the last read and what the last compose drew on it. Everywhere else
    // the view must still hold what it held after the last compose.
    std::span<const Rect> toRead() const { return viewStale_.rects(); }
    // The view, with `hidden` (view pixels) blacked out and the cursor drawn, into `out`, a
    // picture of the pool: only where it differs from what `out` showed before. The view is
    // drawn on. Once it succeeds nothing is pending until the next change; false when the sizes
    // do not convert.
    bool compose(BgraView view, std::span<const Rect> hidden, Picture& out);

private:
    struct Pooled {
        std::shared_ptr<Picture> picture;
        ChangedArea changed;  // the view changed here since this picture was composed
        ChangedArea drawn;    // blacked out or under the cursor in this picture
    };
    bool near(const std::optional<Point>& p) const;
    // Where this compose draws on the view, into drawn_.
    void noteDrawing(std::span<const Rect> hidden);
    bool convert(BgraView view, Pooled* pooled, Picture& out);

    StageSettings settings_;
    std::vector<Pooled> pool_;
    ChangedArea viewStale_;  // what the backend must read again (see toRead)
    ChangedArea drawn_;      // what this compose draws
    ChangedArea region_;     // what this compose converts, view pixels
    ChangedArea output_;     // the same in output pixels
    std::vector<std::uint8_t> scratch_;
    CursorImage cursor_;
    std::optional<Point> pointer_;
    bool first_ = true;
    bool pending_ = false;
};

}  // namespace tidewell
