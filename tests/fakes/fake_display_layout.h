/*
 * Answers from two public fields the test sets; main is not checked against the ids in list.
 */
#pragma once
#include <vector>

#include "platform/display_layout.h"

namespace tidewell::testing {

class FakeDisplayLayout : public DisplayLayout {
public:
    std::vector<DisplayArea> list;
    std::uint32_t main = 0;

    std::vector<DisplayArea> displays() override { return list; }
    std::uint32_t mainDisplay() override { return main; }
};

}  // namespace tidewell::testing
