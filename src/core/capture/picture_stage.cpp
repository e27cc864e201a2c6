#include "core/capture/picture_stage.h"

#include <algorithm>
#include <cmath>

#include "core/capture/picture_scaling.h"

namespace tidewell {

PictureStage::PictureStage(const StageSettings& settings)
    : settings_(settings),
      viewStale_(settings.viewWidth, settings.viewHeight),
      drawn_(settings.viewWidth, settings.viewHeight),
      region_(settings.viewWidth, settings.viewHeight),
      output_(settings.width, settings.height) {
    for (int i = 0; i < std::max(2, settings_.queueDepth); ++i) {
        Pooled pooled{std::make_shared<Picture>(settings_.layout, settings_.width, settings_.height),
                      ChangedArea(settings_.viewWidth, settings_.viewHeight),
                      ChangedArea(settings_.viewWidth, settings_.viewHeight)};
        pooled.changed.addAll();  // nothing shown in it yet
        pool_.push_back(std::move(pooled));
    }
    viewStale_.addAll();
    if (settings_.width != settings_.viewWidth || settings_.height != settings_.viewHeight)
        scratch_.resize(static_cast<std::size_t>(settings_.width) * 4 * static_cast<std::size_t>(settings_.height));
}

// A pointer this close to the view can still draw part of the cursor into it.
bool PictureStage::near(const std::optional<Point>& p) const {
    if (!p) return false;
    const double reach = std::max(cursor_.width, cursor_.height);
    return p->x >= -reach && p->x < settings_.viewWidth + reach && p->y >= -reach && p->y < settings_.viewHeight + reach;
}

bool PictureStage::note(const SourceChanges& changes) {
    const bool cursorChanged = changes.cursor.has_value();
    if (cursorChanged) cursor_ = *changes.cursor;
    const bool drawn = settings_.cursor;
    const bool moved = drawn && changes.pointer != pointer_ && (near(changes.pointer) || near(pointer_));
    const bool cursorShown = drawn && cursorChanged && near(changes.pointer);
    pointer_ = changes.pointer;
    if (changes.damaged) {
        const Rect whole{0, 0, settings_.viewWidth, settings_.viewHeight};
        const std::span<const Rect> areas = changes.areas.empty() ? std::span<const Rect>(&whole, 1) : changes.areas;
        viewStale_.add(areas);
        for (Pooled& pooled : pool_) pooled.changed.add(areas);
    }
    // The backend's notifications are gone once read: a change stays pending until a picture shows it.
    pending_ = pending_ || first_ || changes.damaged || moved || cursorShown;
    return pending_;
}

std::shared_ptr<Picture> PictureStage::freePicture() {
    for (auto& pooled : pool_) {
        if (pooled.picture.use_count() == 1) return pooled.picture;
    }
    return nullptr;
}

void PictureStage::noteDrawing(std::span<const Rect> hidden) {
    drawn_.clear();
    drawn_.add(hidden);
    if (settings_.cursor && pointer_) {
        drawn_.add(Rect{static_cast<std::int64_t>(std::floor(pointer_->x)) - cursor_.hotX,
                        static_cast<std::int64_t>(std::floor(pointer_->y)) - cursor_.hotY, cursor_.width, cursor_.height});
    }
}

bool PictureStage::compose(BgraView view, std::span<const Rect> hidden, Picture& out) {
    noteDrawing(hidden);
    for (const Rect& area : hidden) blackOut(view, area);
    if (settings_.cursor && pointer_)
        drawCursor(view, cursor_, static_cast<int>(std::floor(pointer_->x)), static_cast<int>(std::floor(pointer_->y)));
    const auto pooled = std::find_if(pool_.begin(), pool_.end(), [&](const Pooled& p) { return p.picture.get() == &out; });
    if (!convert(view, pooled == pool_.end() ? nullptr : &*pooled, out)) {
        // Who knows what is where now: everything again next time.
        viewStale_.addAll();
        for (Pooled& p : pool_) p.changed.addAll();
        return false;
    }
    // What this compose drew must be read afresh before the next one draws elsewhere.
    viewStale_.clear();
    viewStale_.add(drawn_.rects());
    first_ = false;
    pending_ = false;
    return true;
}

// Where `out` differs from the view as drawn now: what changed since it was composed, what was
// drawn into it then (the cursor may have moved away) and what is drawn now. A picture from
// elsewhere gets everything.
bool PictureStage::convert(BgraView view, Pooled* pooled, Picture& out) {
    if (!pooled) return scaleInto(view, out, scratch_);
    region_.clear();
    region_.add(pooled->changed.rects());
    region_.add(pooled->drawn.rects());
    region_.add(drawn_.rects());
    pooled->changed.clear();
    pooled->drawn.clear();
    pooled->drawn.add(drawn_.rects());
    // Most of the picture: one pass over all of it costs less than many over parts.
    std::int64_t changed = 0;
    for (const Rect& area : region_.rects()) changed += area.width * area.height;
    if (changed * 4 >= std::int64_t{view.width} * view.height * 3) return scaleInto(view, out, scratch_);
    output_.clear();
    for (const Rect& area : region_.rects())
        output_.add(outputArea(area, view.width, view.height, out.width(), out.height(), out.layout()));
    return scaleInto(view, out, scratch_, output_.rects());
}

}  // namespace tidewell
