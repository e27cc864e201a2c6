#pragma once
// Displays as the test sets them. `failure` non-empty makes list() throw ScreenError with it;
// `onList` runs inside list() (e.g. to stop a capture while it is starting).
#include <functional>
#include <string>
#include <vector>

#include "core/platform/displays.h"
#include "core/platform/screen_stream.h"

namespace tidewell::testing {

class FakeDisplays : public Displays {
public:
    std::vector<DisplayInfo> displays{{1, "Built-in", {0, 0, 1920, 1080}, 1.0}};
    std::uint32_t main = 1;
    bool access = true;
    std::string failure;
    std::function<void()> onList;
    int lists = 0;

    std::vector<DisplayInfo> list() override {
        ++lists;
        if (onList) onList();
        if (!failure.empty()) throw ScreenError(failure);
        return displays;
    }
    std::uint32_t mainDisplay() override { return main; }
    bool screenAccess() override { return access; }
};

}  // namespace tidewell::testing
