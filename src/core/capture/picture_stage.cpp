#include "core/capture/picture_stage.h"

#include <algorithm>
#include <cmath>

#include "core/capture/picture_scaling.h"

namespace tidewell {

PictureStage::PictureStage(const StageSettings& settings) : settings_(settings) {
    for (int i = 0; i < std::max(2, settings_.queueDepth); ++i)
        pool_.push_back(std::make_shared<Picture>(settings_.layout, settings_.width, settings_.height));
    if (settings_.layout == PixelLayout::i420 &&
        (settings_.width != settings_.viewWidth || settings_.height != settings_.viewHeight))
        scratch_.resize(static_cast<std::size_t>(settings_.width) * 4 * static_cast<std::size_t>(settings_.height));
}

// A pointer this close to the view can still draw part of the cursor into it.
bool PictureStage::near(const std::optional<Point>& p) const {
    if (!p) return false;
    const double reach = std::max(cursor_.width, cursor_.height);
    return p->x >= -reach && p->x < settings_.viewWidth + reach && p->y >= -reach && p->y < settings_.viewHeight + reach;
}

bool PictureStage::note(SourceChanges changes) {
    const bool cursorChanged = changes.cursor.has_value();
    if (cursorChanged) cursor_ = std::move(*changes.cursor);
    const bool drawn = settings_.cursor;
    const bool moved = drawn && changes.pointer != pointer_ && (near(changes.pointer) || near(pointer_));
    const bool cursorShown = drawn && cursorChanged && near(changes.pointer);
    pointer_ = changes.pointer;
    // The backend's notifications are gone once read: a change stays pending until a picture shows it.
    pending_ = pending_ || first_ || changes.damaged || moved || cursorShown;
    return pending_;
}

std::shared_ptr<Picture> PictureStage::freePicture() {
    for (auto& picture : pool_) {
        if (picture.use_count() == 1) return picture;
    }
    return nullptr;
}

bool PictureStage::compose(BgraView view, std::span<const Rect> hidden, Picture& out) {
    for (const Rect& area : hidden) blackOut(view, area);
    if (settings_.cursor && pointer_)
        drawCursor(view, cursor_, static_cast<int>(std::floor(pointer_->x)), static_cast<int>(std::floor(pointer_->y)));
    if (!scaleInto(view, out, scratch_)) return false;
    first_ = false;
    pending_ = false;
    return true;
}

}  // namespace tidewell
