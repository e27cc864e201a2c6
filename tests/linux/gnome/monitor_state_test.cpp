// mutter's display state read into displays: sizes in points per layout mode, turned monitors,
// mirrored monitors, names that need their connector, and replies of another shape.
#include <gtest/gtest.h>

#include <string>

#include "linux/gnome/monitor_state.h"

namespace tidewell::gnome {
namespace {

// One monitor: connector, display name and current mode size.
std::string monitor(const std::string& connector, const std::string& name, int w, int h) {
    // Connector and name go into the GVariant text unescaped, so neither may hold a single quote.
    // The 800x600 mode is listed but not current, so a reader has to go by the is-current flag to
    // get w x h.
    return "(('" + connector + "', 'Vendor', 'Product', '0x01'), [('" + std::to_string(w) + "x" + std::to_string(h) +
           "@60', " + std::to_string(w) + ", " + std::to_string(h) +
           ", 60.0, 1.0, [1.0], {'is-current': <true>}), ('800x600@60', 800, 600, 60.0, 1.0, [1.0], "
           "{'is-current': <false>})], {'display-name': <'" + name + "'>})";
}

// One logical monitor: position, scale, transform, primary, members.
std::string logical(int x, int y, double scale, unsigned transform, bool primary, const std::string& members) {
    // The text carries its own types: std::to_string writes the scale 2.0 as 2.000000, which
    // parses as a double, a bare transform would parse as int32, and an empty dictionary has no
    // type unless it is annotated.
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(scale) + ", uint32 " +
           std::to_string(transform) + ", " + (primary ? "true" : "false") + ", [" + members + "], @a{sv} {})";
}

// These four strings must equal the first tuple that monitor() writes, since they tie a logical
// monitor to its physical one.
std::string member(const std::string& connector) { return "('" + connector + "', 'Vendor', 'Product', '0x01')"; }

// Both lists need at least one entry, because the type of an empty array cannot be inferred. Text
// that does not parse records a failure and gives no displays, so the callers' size checks stop
// the test before anything is indexed.
std::vector<MonitorDisplay> read(const std::string& monitors, const std::string& logicals, unsigned layoutMode) {
    const std::string text = "(uint32 7, [" + monitors + "], [" + logicals + "], {'layout-mode': <uint32 " +
                             std::to_string(layoutMode) + ">})";
    GError* error = nullptr;
    GVariant* state = g_variant_parse(nullptr, text.c_str(), nullptr, nullptr, &error);
    if (!state) {
        ADD_FAILURE() << error->message << "\n" << text;
        g_error_free(error);
        return {};
    }
    // The state is released before the displays are returned, so they must not point into it.
    auto displays = monitorDisplaysOf(state);
    g_variant_unref(state);
    return displays;
}

TEST(MonitorState, SizesPositionsAndPrimaryPerLayoutMode) {
    struct Case {
        const char* what;
        double scale;
        unsigned transform;
        unsigned layoutMode;
        Rect second;
        double pointScale;
    };
    // HDMI-1 has 1280x1024 pixels. At scale 2.0, layout mode 1 keeps that size and reports scale
    // 1.0, while mode 2 gives 1280/2 x 1024/2 = 640x512 and scale 2.0. Transform 1 swaps the
    // sides, transform 2 does not.
    const Case cases[] = {
        {"physical layout: pixels", 2.0, 0, 1, {1920, 0, 1280, 1024}, 1.0},
        {"logical layout: points", 2.0, 0, 2, {1920, 0, 640, 512}, 2.0},
        {"turned a quarter", 1.0, 1, 2, {1920, 0, 1024, 1280}, 1.0},
        {"turned half way", 1.0, 2, 2, {1920, 0, 1280, 1024}, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto displays = read(monitor("eDP-1", "Built-in display", 1920, 1080) + ", " +
                                       monitor("HDMI-1", "Dell U2412M", 1280, 1024),
                                   logical(0, 0, 1.0, 0, false, member("eDP-1")) + ", " +
                                       logical(1920, 0, c.scale, c.transform, true, member("HDMI-1")),
                                   c.layoutMode);
        ASSERT_EQ(displays.size(), 2u);
        EXPECT_EQ(displays[0].info.bounds, (Rect{0, 0, 1920, 1080}));
        EXPECT_EQ(displays[1].info.bounds, c.second);
        EXPECT_EQ(displays[1].info.scale, c.pointScale);
        // The primary is the second entry, so taking the first one for it would fail here.
        EXPECT_FALSE(displays[0].primary);
        EXPECT_TRUE(displays[1].primary);
        EXPECT_EQ(displays[0].info.name, "Built-in display");
        EXPECT_EQ(displays[1].connector, "HDMI-1");
        EXPECT_EQ(displays[1].info.id, displayIdOf("HDMI-1"));
    }
}

TEST(MonitorState, MirroredMonitorsAreOneDisplayAndLikeNamesGetTheirConnector) {
    const auto displays = read(monitor("DP-1", "LG", 1920, 1080) + ", " + monitor("DP-2", "LG", 1920, 1080) + ", " +
                                   monitor("DP-3", "LG", 1920, 1080),
                               logical(0, 0, 1.0, 0, true, member("DP-1") + ", " + member("DP-2")) + ", " +
                                   logical(1920, 0, 1.0, 0, false, member("DP-3")),
                               2);
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].connector, "DP-1");
    // Both displays would be called LG, so each name gains its connector; the mirrored pair goes
    // by its first member, DP-1.
    EXPECT_EQ(displays[0].info.name, "LG (DP-1)");
    EXPECT_EQ(displays[1].info.name, "LG (DP-3)");
    EXPECT_NE(displays[0].info.id, displays[1].info.id);
}

TEST(MonitorState, IdsAreFixedPerConnectorAndNeverZero) {
    // The second string is put together at run time, so equal ids have to come from the
    // characters.
    EXPECT_EQ(displayIdOf("Meta-0"), displayIdOf(std::string("Meta-") + "0"));
    EXPECT_NE(displayIdOf("Meta-0"), displayIdOf("Meta-1"));
    EXPECT_NE(displayIdOf(""), 0u);
}

TEST(MonitorState, AReplyOfAnotherShapeGivesNoDisplays) {
    // g_variant_new returns a floating reference; sinking it makes this test the owner, which the
    // unref below relies on.
    GVariant* other = g_variant_ref_sink(g_variant_new("(u)", 3u));
    EXPECT_TRUE(monitorDisplaysOf(other).empty());
    g_variant_unref(other);
    EXPECT_TRUE(monitorDisplaysOf(nullptr).empty());
}

}  // namespace
}  // namespace tidewell::gnome
