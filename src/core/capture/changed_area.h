#pragma once
// Where a picture changed: a few rectangles inside fixed bounds. Rectangles that overlap or
// nearly touch are joined, and past a handful the new one joins whichever grows least, so the
// list stays short and whatever covers it stays cheap to visit. The area only ever grows until
// cleared; it may cover more than was added, never less. Steady use allocates nothing.
#include <cstddef>
#include <span>
#include <vector>

#include "core/platform/geometry.h"

namespace tidewell {

class ChangedArea {
public:
    ChangedArea(std::int64_t width, std::int64_t height);

    void add(Rect area);  // clipped to the bounds
    void add(std::span<const Rect> areas);
    void addAll();
    void clear() { rects_.clear(); }

    bool empty() const { return rects_.empty(); }
    std::span<const Rect> rects() const { return rects_; }

    static constexpr std::size_t most = 12;

private:
    void join(std::size_t index, Rect area);

    std::int64_t width_, height_;
    std::vector<Rect> rects_;
};

// The smallest rectangle holding both; either may be empty.
Rect unite(const Rect& a, const Rect& b);

}  // namespace tidewell
