/*
 * Collects changed rectangles into a short list that covers them all. Each one added is clipped to
 * the bounds, dropped if a listed one already covers it, and otherwise appended or merged with the
 * entry where merging wastes least. A merge can bring the result close to further entries, so
 * join() keeps folding until nothing more qualifies.
 */
#include "core/capture/changed_area.h"

#include <algorithm>
#include <limits>

namespace tidewell {

namespace {

std::int64_t areaOf(const Rect& r) { return r.width * r.height; }

bool covers(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Joining costs a little of the picture done twice and saves a pass over the rest: worth it
// while the union wastes no more than this much beside the two.
constexpr std::int64_t wasteAllowed = 32 * 32;

}  // namespace

Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle's position must not stretch the union, so it is left out altogether.
    if (isEmpty(a)) return b;
    if (isEmpty(b)) return a;
    const std::int64_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const std::int64_t right = std::max(a.x + a.width, b.x + b.width);
    const std::int64_t bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

ChangedArea::ChangedArea(std::int64_t width, std::int64_t height) : width_(width), height_(height) {
    rects_.reserve(most + 1);
}

void ChangedArea::addAll() {
    rects_.clear();
    if (width_ > 0 && height_ > 0) rects_.push_back(Rect{0, 0, width_, height_});
}

void ChangedArea::add(std::span<const Rect> areas) {
    for (const Rect& area : areas) add(area);
}

void ChangedArea::add(Rect area) {
    const std::int64_t left = std::max<std::int64_t>(area.x, 0), top = std::max<std::int64_t>(area.y, 0);
    const std::int64_t right = std::min(area.x + area.width, width_), bottom = std::min(area.y + area.height, height_);
    if (left >= right || top >= bottom) return;
    area = Rect{left, top, right - left, bottom - top};
    std::size_t best = rects_.size();
    std::int64_t bestWaste = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        if (covers(rects_[i], area)) return;
        // Pixels in the union that belong to neither, negative when the two overlap enough. Two
        // 100x100 squares side by side with a gap of 10 waste 1000 and are joined; with a gap of
        // 11 they waste 1100 and stay apart.
        const std::int64_t waste = areaOf(unite(rects_[i], area)) - areaOf(rects_[i]) - areaOf(area);
        if (waste < bestWaste) {
            bestWaste = waste;
            best = i;
        }
    }
    // A full list joins at whatever waste is least, which keeps it at `most` entries. The first
    // test covers the empty list, where there is nothing to join.
    if (best < rects_.size() && (bestWaste <= wasteAllowed || rects_.size() >= most)) return join(best, area);
    rects_.push_back(area);
}

// The union may now reach others: fold those in too until none overlaps it enough.
void ChangedArea::join(std::size_t index, Rect area) {
    Rect grown = unite(rects_[index], area);
    // Taken out first, so the scan below doesn't compare the grown rectangle with its own old
    // part.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(index));
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const std::int64_t waste = areaOf(unite(rects_[i], grown)) - areaOf(rects_[i]) - areaOf(grown);
            if (covers(grown, rects_[i]) || waste <= wasteAllowed) {
                grown = unite(rects_[i], grown);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                // The erase shifted the indices and `grown` is larger now, so entries already
                // passed need another look. Each round removes one entry, so this ends.
                break;
            }
        }
    }
    rects_.push_back(grown);
}

}  // namespace tidewell
