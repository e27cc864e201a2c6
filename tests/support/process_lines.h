#pragma once
// Reading a test program's output line by line while the main loop keeps running, so that a
// client of the desktop and the host's own connections are served as it waits.
#include <optional>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "support/qt_events.h"

namespace tidewell::testing {

// The next line of `process` that holds every one of `parts` (in any order).
inline std::optional<std::string> nextLineWith(e2e::Process& process, const std::vector<std::string>& parts,
                                               int milliseconds = 10'000) {
    std::optional<std::string> found;
    spinUntil(
        [&] {
            found = process.waitFor(
                [&](const std::string& line) {
                    for (const auto& part : parts)
                        if (line.find(part) == std::string::npos) return false;
                    return true;
                },
                e2e::Process::Seconds(0.01));
            return found.has_value();
        },
        milliseconds);
    return found;
}

}  // namespace tidewell::testing
