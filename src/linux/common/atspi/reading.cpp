#include "linux/common/atspi/reading.h"

namespace tidewell::common {

void initialise() {
    static const bool once = [] {
        atspi_init();
        const int timeout = static_cast<int>(callTimeout.count());
        atspi_set_timeout(timeout, timeout);
        return true;
    }();
    (void)once;
}

int Reading::childCount(AtspiAccessible* object) {
    return read<int>([&](GError** e) { return atspi_accessible_get_child_count(object, e); }, 0);
}

Object Reading::child(AtspiAccessible* object, int index) {
    return Object(read<AtspiAccessible*>(
        [&](GError** e) { return atspi_accessible_get_child_at_index(object, index, e); }, nullptr));
}

AtspiRole Reading::role(AtspiAccessible* object) {
    return read<AtspiRole>([&](GError** e) { return atspi_accessible_get_role(object, e); }, ATSPI_ROLE_INVALID);
}

std::optional<std::string> Reading::name(AtspiAccessible* object) {
    gchar* text = read<gchar*>([&](GError** e) { return atspi_accessible_get_name(object, e); }, nullptr);
    if (!text) return std::nullopt;
    std::string out(text);
    g_free(text);
    return out;
}

std::optional<bool> Reading::hasState(AtspiAccessible* object, AtspiStateType state) {
    // The state set comes back filled (nothing is cached here); asking it for a state makes no
    // further call.
    AtspiStateSet* states =
        read<AtspiStateSet*>([&](GError**) { return atspi_accessible_get_state_set(object); }, nullptr);
    if (!states) return std::nullopt;
    const bool has = atspi_state_set_contains(states, state);
    g_object_unref(states);
    return has;
}

std::vector<std::string> Reading::keyBindings(AtspiAccessible* object) {
    std::vector<std::string> bindings;
    AtspiAction* action = atspi_accessible_get_action_iface(object);
    if (!action) return bindings;
    const int actions = read<int>([&](GError** e) { return atspi_action_get_n_actions(action, e); }, 0);
    for (int i = 0; i < actions; ++i) {
        gchar* binding = read<gchar*>([&](GError** e) { return atspi_action_get_key_binding(action, i, e); }, nullptr);
        if (!binding) continue;
        bindings.emplace_back(binding);
        g_free(binding);
    }
    g_object_unref(action);
    return bindings;
}

bool Reading::setText(AtspiAccessible* object, const std::string& utf8) {
    AtspiEditableText* text = atspi_accessible_get_editable_text_iface(object);
    if (!text) return false;
    const bool set = read<gboolean>(
        [&](GError** e) { return atspi_editable_text_set_text_contents(text, utf8.c_str(), e); }, FALSE);
    g_object_unref(text);
    return set;
}

}  // namespace tidewell::common
