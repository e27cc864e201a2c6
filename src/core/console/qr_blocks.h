#pragma once
// A QR code drawn in a terminal: two rows of modules per line with Unicode half blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace tidewell {

// `dark(x, y)` for a square of `modules` modules (quiet zone included). Each line holds two
// module rows: "█" both dark, "▀" top dark, "▄" bottom dark, " " neither. With `colours` the
// lines set black on white, so the code scans on dark and light terminals alike.
template <class Dark>
std::vector<std::string> qrBlocks(int modules, Dark dark, bool colours) {
    std::vector<std::string> lines;
    for (int y = 0; y < modules; y += 2) {
        std::string line = colours ? "\x1b[30;47m" : "";
        for (int x = 0; x < modules; ++x) {
            const bool top = dark(x, y);
            const bool bottom = y + 1 < modules && dark(x, y + 1);
            line += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
        }
        if (colours) line += "\x1b[0m";
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace tidewell
