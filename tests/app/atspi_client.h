#pragma once
// A screen reader's view of one running application: the AT-SPI tree of the process, searched
// by role and name, and the actions it offers (Press, Toggle) done as assistive technology does
// them. Every wait runs GLib's default context, so the bus's answers and events arrive.
#include <sys/types.h>

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::app::testing {

// One accessible object, owned (unreferenced when it goes).
class Accessible {
public:
    Accessible() = default;
    explicit Accessible(AtspiAccessible* object) : object_(object) {}
    Accessible(const Accessible& other);
    Accessible& operator=(Accessible other);
    ~Accessible();

    explicit operator bool() const { return object_ != nullptr; }
    AtspiAccessible* get() const { return object_; }

    std::string name() const;
    AtspiRole role() const;
    bool has(AtspiStateType state) const;
    // Showing on screen and operable.
    bool usable() const { return has(ATSPI_STATE_SHOWING) && has(ATSPI_STATE_ENABLED); }
    std::vector<std::string> actions() const;
    // Does the action of that name (case-insensitive); false when it is not offered or fails.
    bool act(const std::string& action) const;

private:
    AtspiAccessible* object_ = nullptr;
};

// The application of one process on the accessibility bus.
class AtspiClient {
public:
    using Seconds = std::chrono::duration<double>;
    using Test = std::function<bool(const Accessible&)>;

    AtspiClient();
    // Waits for the process to register an application with a window; false after the limit.
    bool attach(pid_t process, Seconds limit = Seconds(30));

    // Every object of the application, depth first, that `test` accepts.
    std::vector<Accessible> findAll(const Test& test);
    // The first showing object of that role and name, waiting for it to appear; none after the
    // limit.
    Accessible waitFor(AtspiRole role, const std::string& name, Seconds limit = Seconds(20));
    // Waits until `condition` holds (checked on fresh reads of the tree).
    bool waitUntil(const std::function<bool()>& condition, Seconds limit = Seconds(20));
    // Runs GLib's default context for a moment.
    static void pump();

private:
    Accessible application_;
};

// Role-and-name tests.
inline AtspiClient::Test showing(AtspiRole role, const std::string& name) {
    return [role, name](const Accessible& a) {
        return a.role() == role && a.name() == name && a.has(ATSPI_STATE_SHOWING);
    };
}

}  // namespace tidewell::app::testing
