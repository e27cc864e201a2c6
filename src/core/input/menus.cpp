/*
 * Collects the keyboard shortcuts the device can offer for the frontmost application. It reads
 * that application's menus through accessibility, keeps those with a known title, and converts
 * each usable item's modifiers to the mask Input::key() takes.
 */
#include <algorithm>
#include <array>

#include "core/input/input.h"
#include "core/input/keys.h"

namespace tidewell {
namespace {

// Menus whose items are offered; others (Window, Help, ...) are never read.
constexpr std::array<std::string_view, 14> offeredMenus = {
    "File", "Edit", "View", "Format", "Navigate", "Product", "Build",
    "Run", "Debug", "Go", "Tab", "Tools", "Insert", "Text"};
constexpr std::size_t maxItemsPerMenu = 80;

bool offered(const std::optional<std::string>& title) {
    // An exact, case-sensitive match; a menu without a title is not offered.
    return title && std::find(offeredMenus.begin(), offeredMenus.end(), *title) != offeredMenus.end();
}

}  // namespace

std::vector<Shortcut> Input::commands() {
    auto front = platform_.applications.frontmost();
    if (!front) return {};
    auto menus = platform_.accessibility.menus(*front);
    if (!menus) return {};
    std::vector<Shortcut> shortcuts;
    for (const auto& menu : *menus) {
        if (!offered(menu.title)) continue;
        // The limit counts items before they are filtered: in a menu of 100, the last 20 are not
        // looked at even if earlier ones were skipped.
        const std::size_t count = std::min(menu.items.size(), maxItemsPerMenu);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& item = menu.items[i];
            // The same range key() accepts, checked before the cast below narrows the value.
            if (!item.virtualKey || *item.virtualKey < 0 || *item.virtualKey > 127) continue;
            if (!item.modifiers || !item.title || item.title->empty()) continue;
            Shortcut shortcut;
            shortcut.title = *item.title;
            shortcut.key = static_cast<std::uint16_t>(*item.virtualKey);
            shortcut.modifiers = keys::menuMask(*item.modifiers);
            shortcuts.push_back(std::move(shortcut));
        }
    }
    return shortcuts;
}

}  // namespace tidewell
