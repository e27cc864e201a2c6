#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fakes/fake_input_platform.h"

namespace tidewell::testing {
namespace {

struct Menus {
    FakeInputPlatform fake;
    std::shared_ptr<Input> input = fake.makeInput();
    Menus() { fake.applications.front = RunningApp{"Editor", 42}; }

    // (title, key, mask) of every shortcut offered for the given menu bar.
    std::vector<std::tuple<std::string, std::uint16_t, std::int64_t>> offered(std::vector<MenuInfo> bar) {
        fake.accessibility.menuBar = std::move(bar);
        std::vector<std::tuple<std::string, std::uint16_t, std::int64_t>> out;
        for (const auto& s : input->commands()) {
            EXPECT_EQ(s.app, "");
            EXPECT_FALSE(s.following);
            out.emplace_back(s.title, s.key, s.modifiers);
        }
        return out;
    }
};

using Offered = std::vector<std::tuple<std::string, std::uint16_t, std::int64_t>>;

TEST(InputCommands, OnlyTheFourteenMenusAreRead) {
    Menus m;
    EXPECT_EQ(m.offered({{"Edit", {{"Copy", 8, 0}}},
                         {"Window", {{"Minimise", 46, 0}}},
                         {"Help", {{"Search", 44, 0}}},
                         {std::nullopt, {{"Untitled", 1, 0}}},
                         {"edit", {{"Lower case", 2, 0}}},
                         {"Tools", {{"Build", 11, 0}}}}),
              (Offered{{"Copy", 8, 1}, {"Build", 11, 1}}));
}

TEST(InputCommands, ItemsNeedAKeyUpTo127ModifiersAndATitle) {
    Menus m;
    EXPECT_EQ(m.offered({{"File",
                          {{"Too far", 128, 0},
                           {"Negative", -1, 0},
                           {"No key", std::nullopt, 0},
                           {"No modifiers", 3, std::nullopt},
                           {std::nullopt, 4, 0},
                           {"", 5, 0},
                           {"Last key", 127, 0},
                           {"First key", 0, 0}}}}),
              (Offered{{"Last key", 127, 1}, {"First key", 0, 1}}));
}

TEST(InputCommands, ModifierValuesBecomeTheDeviceMask) {
    struct Case {
        std::int64_t accessibility;
        std::int64_t mask;
    };
    const std::vector<Case> cases = {{8, 0}, {0, 1}, {3, 7}, {1, 3}, {2, 5}, {4, 9}, {15, 14}, {7, 15}, {16, 1}};
    for (const auto& c : cases) {
        Menus m;
        EXPECT_EQ(m.offered({{"File", {{"Item", 1, c.accessibility}}}}), (Offered{{"Item", 1, c.mask}}))
            << "modifiers " << c.accessibility;
    }
}

TEST(InputCommands, AtMost80ItemsPerMenuWithAFreshIdEach) {
    Menus m;
    std::vector<MenuItemInfo> many;
    for (int i = 0; i < 100; ++i) many.push_back({"Item " + std::to_string(i), i % 128, 0});
    many[3].virtualKey = 200;  // dropped, but still one of the first 80
    m.fake.accessibility.menuBar = std::vector<MenuInfo>{{"File", many}, {"View", many}};
    const auto first = m.input->commands();
    const auto second = m.input->commands();
    EXPECT_EQ(first.size(), 158u);
    EXPECT_EQ(first[78].title, "Item 79");
    EXPECT_EQ(first[79].title, "Item 0");
    std::set<Uuid> ids;
    for (const auto& s : first) ids.insert(s.id);
    for (const auto& s : second) ids.insert(s.id);
    EXPECT_EQ(ids.size(), first.size() + second.size());
}

TEST(InputCommands, NothingWhenTheFrontmostAppOrItsMenuBarIsMissing) {
    Menus m;
    m.fake.accessibility.menuBar = std::nullopt;
    EXPECT_TRUE(m.input->commands().empty());
    m.fake.accessibility.menuBar = std::vector<MenuInfo>{{"File", {{"Quit", 12, 0}}}};
    m.fake.applications.front = std::nullopt;
    EXPECT_TRUE(m.input->commands().empty());
}

}  // namespace
}  // namespace tidewell::testing
