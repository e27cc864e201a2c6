#pragma once
// The fixture applications of the accessibility tests, one per toolkit: the two lay out menus
// and report shortcuts differently, and GTK talks to readers over a connection of its own.
#include <gtest/gtest.h>

#include <ostream>

namespace tidewell::testing {

struct Toolkit {
    const char* label;    // in test names
    const char* program;
    const char* name;     // as its desktop entry names it
};

inline void PrintTo(const Toolkit& toolkit, std::ostream* out) { *out << toolkit.label; }

inline constexpr Toolkit qtFixture{"Qt", TIDEWELL_FIXTURE_APP, "Tidewell Fixture"};
inline constexpr Toolkit gtkFixture{"Gtk3", TIDEWELL_GTK_FIXTURE_APP, "Tidewell GTK Fixture"};
inline constexpr Toolkit toolkits[] = {qtFixture, gtkFixture};

inline const char* toolkitLabel(const ::testing::TestParamInfo<Toolkit>& each) { return each.param.label; }

}  // namespace tidewell::testing
