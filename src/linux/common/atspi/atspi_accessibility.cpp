#include "linux/common/atspi/atspi_accessibility.h"

#include <algorithm>
#include <functional>
#include <string>

#include "linux/common/atspi/key_binding.h"
#include "linux/common/atspi/reading.h"

namespace tidewell::common {
namespace {

constexpr int searchDepth = 12;
constexpr int searchNodes = 3000;
constexpr int itemsPerMenu = 80;

// The AT-SPI application whose process is `pid`.
Object application(std::int64_t pid) {
    initialise();
    if (pid <= 0) return nullptr;
    Object desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    // The registry and the bus answer these, not the applications.
    Reading registry;
    for (int i = 0, n = registry.childCount(desktop.get()); i < n; ++i) {
        Object app = registry.child(desktop.get(), i);
        if (!app) continue;
        const auto appPid =
            registry.read<guint>([&](GError** e) { return atspi_accessible_get_process_id(app.get(), e); }, 0);
        if (appPid == static_cast<guint>(pid)) return app;
    }
    return nullptr;
}

// Depth-first search below `root` for the first object that `match` accepts, visiting only
// the children `descend` allows, within a bounded number of objects.
Object find(Reading& reading, AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& match,
            const std::function<bool(AtspiAccessible*)>& descend) {
    int visited = 0;
    std::function<Object(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) -> Object {
        for (int i = 0, n = reading.childCount(node); i < n && visited < searchNodes && !reading.stalled(); ++i) {
            Object next = reading.child(node, i);
            if (!next) continue;
            ++visited;
            if (match(next.get())) return next;
            if (depth < searchDepth && descend(next.get()))
                if (auto found = walk(next.get(), depth + 1)) return found;
        }
        return nullptr;
    };
    return walk(root, 0);
}

MenuItemInfo item(Reading& reading, AtspiAccessible* object) {
    MenuItemInfo info;
    info.title = reading.name(object);
    for (const auto& binding : reading.keyBindings(object)) {
        if (auto key = parseKeyBinding(binding)) {
            info.virtualKey = key->key;
            info.modifiers = key->modifiers;
            break;
        }
    }
    return info;
}

// A password field found by focus, as AT-SPI describes it. Each question is a reading of its own.
class Element : public AccessibleElement {
public:
    explicit Element(Object object) : object_(std::move(object)) {}
    bool isPasswordField() override { return Reading().role(object_.get()) == ATSPI_ROLE_PASSWORD_TEXT; }
    std::optional<bool> focused() override { return Reading().hasState(object_.get(), ATSPI_STATE_FOCUSED); }
    bool editable() override {
        if (Reading().hasState(object_.get(), ATSPI_STATE_EDITABLE) != true) return false;
        AtspiEditableText* text = atspi_accessible_get_editable_text_iface(object_.get());
        if (!text) return false;
        g_object_unref(text);
        return true;
    }
    bool setText(const std::string& utf8) override { return Reading().setText(object_.get(), utf8); }

private:
    Object object_;
};

}  // namespace

AtspiAccessibility::AtspiAccessibility(std::shared_ptr<DesktopWindows> windows)
    : windows_(std::move(windows)) {}

bool AtspiAccessibility::available() {
    initialise();
    Object desktop(atspi_get_desktop(0));
    if (!desktop) return false;
    GError* error = nullptr;
    atspi_accessible_get_child_count(desktop.get(), &error);
    if (!error) return true;
    g_error_free(error);
    return false;
}

std::optional<std::vector<MenuInfo>> AtspiAccessibility::menus(const RunningApp& app) {
    Object root = application(app.pid);
    if (!root) return std::nullopt;
    Reading reading;
    auto isBar = [&](AtspiAccessible* o) { return reading.role(o) == ATSPI_ROLE_MENU_BAR; };
    auto notMenus = [&](AtspiAccessible* o) {
        const AtspiRole r = reading.role(o);
        return r != ATSPI_ROLE_MENU && r != ATSPI_ROLE_MENU_ITEM && r != ATSPI_ROLE_POPUP_MENU;
    };
    // The active window's menu bar, else the first one.
    Object bar;
    for (int i = 0, n = reading.childCount(root.get()); i < n && !bar; ++i) {
        Object window = reading.child(root.get(), i);
        if (window && reading.hasState(window.get(), ATSPI_STATE_ACTIVE) == true)
            bar = find(reading, window.get(), isBar, notMenus);
    }
    if (!bar) bar = find(reading, root.get(), isBar, notMenus);
    if (!bar) return std::nullopt;

    std::vector<MenuInfo> menus;
    for (int i = 0, n = reading.childCount(bar.get()); i < n; ++i) {
        Object top = reading.child(bar.get(), i);
        if (!top) continue;
        MenuInfo menu;
        menu.title = reading.name(top.get());
        // GTK puts the items straight under the menu; Qt puts a menu under the bar's item.
        Object list;
        if (reading.role(top.get()) != ATSPI_ROLE_MENU) {
            for (int j = 0, m = reading.childCount(top.get()); j < m && !list; ++j) {
                Object inner = reading.child(top.get(), j);
                if (!inner) continue;
                const AtspiRole r = reading.role(inner.get());
                if (r == ATSPI_ROLE_MENU || r == ATSPI_ROLE_POPUP_MENU) list = std::move(inner);
            }
        }
        AtspiAccessible* items = list ? list.get() : top.get();
        for (int j = 0, m = std::min(reading.childCount(items), itemsPerMenu); j < m; ++j)
            if (Object entry = reading.child(items, j)) menu.items.push_back(item(reading, entry.get()));
        menus.push_back(std::move(menu));
    }
    // An application that stopped answering halfway has no readable menus.
    if (reading.stalled()) return std::nullopt;
    return menus;
}

std::unique_ptr<AccessibleWindow> AtspiAccessibility::focusedWindow(const RunningApp&) {
    return windows_ ? windows_->frontHandle() : nullptr;
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::focusedElement(const RunningApp& app) {
    Object root = application(app.pid);
    if (!root) return nullptr;
    Reading reading;
    Object focused = find(
        reading, root.get(), [&](AtspiAccessible* o) { return reading.hasState(o, ATSPI_STATE_FOCUSED) == true; },
        [&](AtspiAccessible* o) { return reading.hasState(o, ATSPI_STATE_SHOWING) == true; });
    if (!focused || reading.stalled()) return nullptr;
    return std::make_unique<Element>(std::move(focused));
}

}  // namespace tidewell::common
