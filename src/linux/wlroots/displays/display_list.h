#pragma once
// How the compositor's outputs become the host's displays: stable ids from output names, the
// logical layout as the bounds, and which one is the main display.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/displays.h"

namespace tidewell::wlroots {

// An output as the compositor describes it.
struct OutputDescription {
    std::string name;   // e.g. "HEADLESS-1", "DP-2"
    Rect logical;       // position and size in the compositor's layout
    int pixelWidth = 0;  // the current mode, turned as the output is turned
    int pixelHeight = 0;
    bool operator==(const OutputDescription&) const = default;
};

// A stable id for the output called `name`: the same name gives the same id in every run and in
// every connection; never 0 (which means "no display").
std::uint32_t displayId(const std::string& name);

// The displays, in the order given; outputs without a name or a logical size yet are left out.
std::vector<DisplayInfo> displaysOf(const std::vector<OutputDescription>& outputs);

// The display whose top-left corner is the layout's origin, else the first; 0 when none.
std::uint32_t mainDisplayOf(const std::vector<DisplayInfo>& displays);

}  // namespace tidewell::wlroots
