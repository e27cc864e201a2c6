#include "linux/atspi/atspi_accessibility.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <functional>
#include <string>

#include "linux/atspi/key_binding.h"
#include "linux/input/ewmh.h"

namespace tidewell::atspi {
namespace {

// Applications are asked over D-Bus; one that hangs must not hold the host for long.
constexpr int callTimeoutMs = 800;
constexpr int searchDepth = 12;
constexpr int searchNodes = 3000;
constexpr int itemsPerMenu = 80;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Object = std::unique_ptr<AtspiAccessible, Unref>;

void initialise() {
    static const bool once = [] {
        atspi_init();
        atspi_set_timeout(callTimeoutMs, callTimeoutMs);
        return true;
    }();
    (void)once;
}

// Reads that fail (the application went away, a call timed out) count as "absent".
template <typename T, typename Call>
T read(Call call, T fallback) {
    GError* error = nullptr;
    T value = call(&error);
    if (error) {
        g_error_free(error);
        return fallback;
    }
    return value;
}

int childCount(AtspiAccessible* object) {
    return read<int>([&](GError** e) { return atspi_accessible_get_child_count(object, e); }, 0);
}

Object child(AtspiAccessible* object, int index) {
    return Object(read<AtspiAccessible*>([&](GError** e) { return atspi_accessible_get_child_at_index(object, index, e); },
                                         nullptr));
}

AtspiRole role(AtspiAccessible* object) {
    return read<AtspiRole>([&](GError** e) { return atspi_accessible_get_role(object, e); }, ATSPI_ROLE_INVALID);
}

std::optional<std::string> name(AtspiAccessible* object) {
    gchar* text = read<gchar*>([&](GError** e) { return atspi_accessible_get_name(object, e); }, nullptr);
    if (!text) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

bool hasState(AtspiAccessible* object, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(object);
    if (!states) return false;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

// The AT-SPI application whose process is `pid`.
//
// Every read here asks the application afresh: libatspi answers from its cache only once
// caching is switched on (a cache mask set, or its own event loop run), and this never does
// either. Nor may it: the library's signal handlers run inside libdbus's dispatch on the host's
// main loop, and they look at the states of every object they know. States that are not marked
// cached (a cache mask without states, or a cleared cache) send them to ask the application
// with a blocking call from inside that dispatch; on an application's own connection (GTK's)
// that call waits for a dispatch its own thread holds, and the host freezes for good.
Object application(std::int64_t pid) {
    initialise();
    if (pid <= 0) return nullptr;
    Object desktop(atspi_get_desktop(0));
    if (!desktop) return nullptr;
    for (int i = 0, n = childCount(desktop.get()); i < n; ++i) {
        Object app = child(desktop.get(), i);
        if (!app) continue;
        const auto appPid = read<guint>([&](GError** e) { return atspi_accessible_get_process_id(app.get(), e); }, 0);
        if (appPid == static_cast<guint>(pid)) return app;
    }
    return nullptr;
}

// Depth-first search below `root` for the first object that `match` accepts, visiting only
// the children `descend` allows, within a bounded number of objects.
Object find(AtspiAccessible* root, const std::function<bool(AtspiAccessible*)>& match,
            const std::function<bool(AtspiAccessible*)>& descend) {
    int visited = 0;
    std::function<Object(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) -> Object {
        for (int i = 0, n = childCount(node); i < n && visited < searchNodes; ++i) {
            Object next = child(node, i);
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

MenuItemInfo item(AtspiAccessible* object) {
    MenuItemInfo info;
    info.title = name(object);
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (!action) return info;
    const int actions = read<int>([&](GError** e) { return atspi_action_get_n_actions(action, e); }, 0);
    for (int i = 0; i < actions && !info.virtualKey; ++i) {
        gchar* binding = read<gchar*>([&](GError** e) { return atspi_action_get_key_binding(action, i, e); }, nullptr);
        if (!binding) continue;
        if (auto key = parseKeyBinding(binding)) {
            info.virtualKey = key->key;
            info.modifiers = key->modifiers;
        }
        g_free(binding);
    }
    g_object_unref(action);
    return info;
}

// A password field found by focus, as AT-SPI describes it.
class Element : public AccessibleElement {
public:
    explicit Element(Object object) : object_(std::move(object)) {}
    bool isPasswordField() override { return role(object_.get()) == ATSPI_ROLE_PASSWORD_TEXT; }
    std::optional<bool> focused() override {
        AtspiStateSet* states = atspi_accessible_get_state_set(object_.get());
        if (!states) return std::nullopt;
        const bool is = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        g_object_unref(states);
        return is;
    }
    bool editable() override {
        if (!hasState(object_.get(), ATSPI_STATE_EDITABLE)) return false;
        AtspiEditableText* text = atspi_accessible_get_editable_text_iface(object_.get());
        if (!text) return false;
        g_object_unref(text);
        return true;
    }
    bool setText(const std::string& utf8) override {
        AtspiEditableText* text = atspi_accessible_get_editable_text_iface(object_.get());
        if (!text) return false;
        const bool set = read<gboolean>(
            [&](GError** e) { return atspi_editable_text_set_text_contents(text, utf8.c_str(), e); }, FALSE);
        g_object_unref(text);
        return set;
    }

private:
    Object object_;
};

}  // namespace

AtspiAccessibility::AtspiAccessibility(std::shared_ptr<x11::XConnection> x) : x_(std::move(x)) {}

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
    auto notMenus = [](AtspiAccessible* o) {
        const AtspiRole r = role(o);
        return r != ATSPI_ROLE_MENU && r != ATSPI_ROLE_MENU_ITEM && r != ATSPI_ROLE_POPUP_MENU;
    };
    // The active window's menu bar, else the first one.
    Object bar;
    for (int i = 0, n = childCount(root.get()); i < n && !bar; ++i) {
        Object window = child(root.get(), i);
        if (window && hasState(window.get(), ATSPI_STATE_ACTIVE))
            bar = find(window.get(), [](AtspiAccessible* o) { return role(o) == ATSPI_ROLE_MENU_BAR; }, notMenus);
    }
    if (!bar) bar = find(root.get(), [](AtspiAccessible* o) { return role(o) == ATSPI_ROLE_MENU_BAR; }, notMenus);
    if (!bar) return std::nullopt;

    std::vector<MenuInfo> menus;
    for (int i = 0, n = childCount(bar.get()); i < n; ++i) {
        Object top = child(bar.get(), i);
        if (!top) continue;
        MenuInfo menu;
        menu.title = name(top.get());
        // GTK puts the items straight under the menu; Qt puts a menu under the bar's item.
        Object list;
        if (role(top.get()) != ATSPI_ROLE_MENU) {
            for (int j = 0, m = childCount(top.get()); j < m && !list; ++j) {
                Object inner = child(top.get(), j);
                if (inner && (role(inner.get()) == ATSPI_ROLE_MENU || role(inner.get()) == ATSPI_ROLE_POPUP_MENU))
                    list = std::move(inner);
            }
        }
        AtspiAccessible* items = list ? list.get() : top.get();
        for (int j = 0, m = std::min(childCount(items), itemsPerMenu); j < m; ++j)
            if (Object entry = child(items, j)) menu.items.push_back(item(entry.get()));
        menus.push_back(std::move(menu));
    }
    return menus;
}

std::unique_ptr<AccessibleWindow> AtspiAccessibility::focusedWindow(const RunningApp&) {
    if (!x_) return nullptr;
    const xcb_window_t window = x11::activeWindow(*x_);
    if (window == XCB_WINDOW_NONE) return nullptr;
    return std::make_unique<x11::EwmhWindow>(x_, window);
}

std::unique_ptr<AccessibleElement> AtspiAccessibility::focusedElement(const RunningApp& app) {
    Object root = application(app.pid);
    if (!root) return nullptr;
    Object focused = find(
        root.get(), [](AtspiAccessible* o) { return hasState(o, ATSPI_STATE_FOCUSED); },
        [](AtspiAccessible* o) { return hasState(o, ATSPI_STATE_SHOWING); });
    if (!focused) return nullptr;
    return std::make_unique<Element>(std::move(focused));
}

}  // namespace tidewell::atspi
