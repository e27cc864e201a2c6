#pragma once
// What every screen backend shares between reading the screen and handing a picture on: the
// pool of output pictures, whether a picture is due (a change stays pending until one shows it),
// the host's own windows blacked out, the cursor drawn in, scaling and conversion. A backend
// reports what it saw in its terms translated to the view it reads (a BGRA image of the whole
// display, (0, 0) at the display's top-left corner) and feeds that view when a picture is due.
// Used on one thread at a time (the backend's).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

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
};

class PictureStage {
public:
    explicit PictureStage(const StageSettings& settings);

    // Takes in one turn's changes; true when a picture is due: something changed that no
    // picture has shown yet, or none was shown at all.
    bool note(SourceChanges changes);
    // A picture that nobody downstream holds any more, or null (every one is still in use:
    // reading the screen now would only wait and grow old).
    std::shared_ptr<Picture> freePicture();
    // The view, with `hidden` (view pixels) blacked out and the cursor drawn, into `out`. The
    // view is drawn on. Once it succeeds nothing is pending until the next change; false when
    // the sizes do not convert.
    bool compose(BgraView view, std::span<const Rect> hidden, Picture& out);

private:
    bool near(const std::optional<Point>& p) const;

    StageSettings settings_;
    std::vector<std::shared_ptr<Picture>> pool_;
    std::vector<std::uint8_t> scratch_;
    CursorImage cursor_;
    std::optional<Point> pointer_;
    bool first_ = true;
    bool pending_ = false;
};

}  // namespace tidewell
