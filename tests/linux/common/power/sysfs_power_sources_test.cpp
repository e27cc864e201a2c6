/*
 * Each test builds a small imitation of the sysfs power supply folder and compares what
 * SysfsPowerSources reads from it. The fixture makes a fresh temporary root, supply writes one
 * folder per device with one file per attribute, and teardown deletes it all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "linux/common/power/sysfs_power_sources.h"

namespace tidewell::common {
namespace {

class SysfsPower : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tidewell-power.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        root = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    void supply(const std::string& name, const std::map<std::string, std::string>& files) {
        std::filesystem::create_directories(root / name);
        // The newline matches sysfs, whose attribute files end in one, so the reader has to cope
        // with it.
        for (const auto& [file, content] : files) std::ofstream(root / name / file) << content << "\n";
    }

    std::filesystem::path root;
};

TEST_F(SysfsPower, BatteriesInNameOrderWithTheirCapacity) {
    supply("AC", {{"type", "Mains"}, {"online", "1"}});
    supply("BAT1", {{"type", "Battery"}, {"capacity", "64"}});
    // Written after BAT1, so the expected order cannot come from the order of creation.
    supply("BAT0", {{"type", "Battery"}, {"capacity", "87"}, {"present", "1"}});
    supply("BAT2", {{"type", "Battery"}, {"capacity", "12"}, {"present", "0"}});
    supply("hidpp_battery_0", {{"type", "Battery"}, {"capacity_level", "Normal"}});
    supply("odd", {{"type", "Battery"}, {"capacity", "9x"}});
    supply("BAT3", {{"type", "Battery"}, {"capacity", "41"}, {"scope", "System"}});
    // The mains adapter and BAT2, which is not present, drop out. The last two entries are
    // hidpp_battery_0 and odd: a battery without a numeric capacity, or with an unreadable one
    // such as "9x", is still listed, but without a value.
    EXPECT_EQ(SysfsPowerSources(root).sources(),
              (std::vector<PowerSource>{{87}, {64}, {41}, {std::nullopt}, {std::nullopt}}));
}

TEST_F(SysfsPower, AttachedDevicesBatteriesAreNotTheComputers) {
    supply("hid-mouse-battery", {{"type", "Battery"}, {"capacity", "15"}, {"scope", "Device"}});
    supply("wacom_battery_1", {{"type", "Battery"}, {"capacity", "70"}, {"scope", "Device"}});
    EXPECT_TRUE(SysfsPowerSources(root).sources().empty());
    // Only the scope "Device" excludes a battery; "Unknown" counts as the computer's own.
    supply("BAT0", {{"type", "Battery"}, {"capacity", "55"}, {"scope", "Unknown"}});
    EXPECT_EQ(SysfsPowerSources(root).sources(), (std::vector<PowerSource>{{55}}));
}

TEST_F(SysfsPower, NoBatteryOrNoFolderMeansNoSources) {
    supply("AC", {{"type", "Mains"}});
    EXPECT_TRUE(SysfsPowerSources(root).sources().empty());
    EXPECT_TRUE(SysfsPowerSources(root / "missing").sources().empty());
}

}  // namespace
}  // namespace tidewell::common
