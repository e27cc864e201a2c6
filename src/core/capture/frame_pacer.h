#pragma once
// Keeps frames at least one frame interval apart on average and never closer than the interval
// less a little slack. The slack absorbs timer jitter: ticks due every interval arrive a little
// late by varying amounts, and a strict gap would turn away every tick that came less late than
// the one before. Late ticks that the timer makes up in a burst are turned away, because the
// next frame is due a whole interval after the previous one was due.
#include <algorithm>
#include <limits>

#include "core/platform/loop.h"

namespace tidewell {

class FramePacer {
public:
    FramePacer() = default;  // no pacing
    explicit FramePacer(Loop::Seconds interval) : interval_(interval) {}

    bool due(Loop::Seconds now) const { return now >= next_; }
    // A frame went out at `now`.
    void sent(Loop::Seconds now) { next_ = std::max(next_ + interval_, now + interval_ - interval_ * slack); }

    static constexpr double slack = 0.25;  // of the interval

private:
    Loop::Seconds interval_ = 0;
    Loop::Seconds next_ = -std::numeric_limits<Loop::Seconds>::infinity();
};

}  // namespace tidewell
