/*
 * Reads and drives another process's accessibility tree through libatspi. attach() polls the
 * desktop for an application with the wanted process id and keeps it; findAll() then walks that
 * application's tree through each() and wraps accepted objects in Accessible, which owns one
 * GObject reference. waitFor() builds on waitUntil(), and both waits repeat a check and pump()
 * until a steady-clock deadline. Until attach() has succeeded, searches find nothing.
 */
#include "app/atspi_client.h"

#include <strings.h>

#include <thread>

namespace tidewell::app::testing {

namespace {

// Takes over a string that the caller of the AT-SPI getter must free: it is copied, then released.
// Null, as after a failed call, becomes an empty string.
std::string taken(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

void each(AtspiAccessible* object, int depth, const std::function<void(AtspiAccessible*)>& visit) {
    // Deep enough for the window's item tree; a guard against a cycle in a broken tree.
    if (!object || depth > 60) return;
    // The visitor only borrows the object. A child's reference is dropped once its subtree is
    // done, so a visitor that keeps an object must take a reference of its own.
    visit(object);
    const gint count = atspi_accessible_get_child_count(object, nullptr);
    for (gint i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr);
        if (!child) continue;
        each(child, depth + 1, visit);
        g_object_unref(child);
    }
}

}  // namespace

// Each copy holds its own reference, since every destructor gives one back.
Accessible::Accessible(const Accessible& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
}

// The parameter is already a copy, so swapping is enough: the old object is released when `other`
// goes, and self-assignment is harmless.
Accessible& Accessible::operator=(Accessible other) {
    std::swap(object_, other.object_);
    return *this;
}

Accessible::~Accessible() {
    if (object_) g_object_unref(object_);
}

std::string Accessible::name() const { return object_ ? taken(atspi_accessible_get_name(object_, nullptr)) : ""; }

AtspiRole Accessible::role() const {
    return object_ ? atspi_accessible_get_role(object_, nullptr) : ATSPI_ROLE_INVALID;
}

bool Accessible::has(AtspiStateType state) const {
    if (!object_) return false;
    AtspiStateSet* states = atspi_accessible_get_state_set(object_);
    const bool present = states && atspi_state_set_contains(states, state);
    if (states) g_object_unref(states);
    return present;
}

std::vector<std::string> Accessible::actions() const {
    std::vector<std::string> names;
    AtspiAction* action = object_ ? atspi_accessible_get_action_iface(object_) : nullptr;
    if (!action) return names;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count; ++i) names.push_back(taken(atspi_action_get_action_name(action, i, nullptr)));
    g_object_unref(action);
    return names;
}

bool Accessible::act(const std::string& wanted) const {
    AtspiAction* action = object_ ? atspi_accessible_get_action_iface(object_) : nullptr;
    if (!action) return false;
    bool done = false;
    const gint count = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < count && !done; ++i) {
        const std::string name = taken(atspi_action_get_action_name(action, i, nullptr));
        if (strcasecmp(name.c_str(), wanted.c_str()) != 0) continue;
        GError* error = nullptr;
        // A reported error counts as failure whatever the call returned. The loop then goes on, so
        // a later action of the same name still gets its try.
        done = atspi_action_do_action(action, i, &error);
        if (error) {
            g_error_free(error);
            done = false;
        }
    }
    g_object_unref(action);
    return done;
}

AtspiClient::AtspiClient() { atspi_init(); }

void AtspiClient::pump() {
    // Dispatches whatever is ready without blocking; the sleep afterwards keeps the polling loops
    // from spinning.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

bool AtspiClient::attach(pid_t process, Seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        AtspiAccessible* desktop = atspi_get_desktop(0);
        const gint count = desktop ? atspi_accessible_get_child_count(desktop, nullptr) : 0;
        for (gint i = 0; i < count && !application_; ++i) {
            Accessible app(atspi_accessible_get_child_at_index(desktop, i, nullptr));
            // An application without children has no window yet, so it is passed over and looked
            // for again on the next round.
            if (app && atspi_accessible_get_process_id(app.get(), nullptr) == guint(process) &&
                atspi_accessible_get_child_count(app.get(), nullptr) > 0)
                application_ = app;
        }
        if (desktop) g_object_unref(desktop);
        if (application_) {
            // Read the tree afresh on every search: names and states change as the app runs.
            atspi_accessible_set_cache_mask(application_.get(), ATSPI_CACHE_NONE);
            return true;
        }
        pump();
    }
    return false;
}

std::vector<Accessible> AtspiClient::findAll(const Test& test) {
    std::vector<Accessible> found;
    if (!application_) return found;
    atspi_accessible_clear_cache(application_.get());
    each(application_.get(), 0, [&](AtspiAccessible* object) {
        Accessible candidate(object);
        // The wrapper gives back a reference when it goes, but each() only lends the object; this
        // extra reference balances that.
        g_object_ref(object);
        if (test(candidate)) found.push_back(candidate);
    });
    return found;
}

Accessible AtspiClient::waitFor(AtspiRole role, const std::string& name, Seconds limit) {
    Accessible found;
    waitUntil(
        [&] {
            auto all = findAll(showing(role, name));
            if (!all.empty()) found = all.front();
            return bool(found);
        },
        limit);
    return found;
}

bool AtspiClient::waitUntil(const std::function<bool()>& condition, Seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        pump();
    }
    // One last check after the deadline counts a change that came during the final pump, and gives
    // a zero limit one check.
    return condition();
}

}  // namespace tidewell::app::testing
