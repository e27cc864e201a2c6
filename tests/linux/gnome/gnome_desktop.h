#pragma once
// The private GNOME test desktop (scripts/services/50-gnome.sh) as the GNOME tests use it: this
// process joins its bus and runtime folder, programs started for it get its environment, and
// waits turn the Qt loop (which dispatches GLib) while a program's output is awaited.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "e2e/process.h"
#include "support/qt_events.h"

namespace tidewell::testing {

inline bool gnomeDesktopRuns() { return std::getenv("TIDEWELL_TEST_GNOME") != nullptr; }

// The desktop's environment, for this process (before anything opens the bus) and its children.
inline std::map<std::string, std::string> gnomeEnvironment() {
    std::map<std::string, std::string> env{
        {"DBUS_SESSION_BUS_ADDRESS", std::getenv("TIDEWELL_TEST_GNOME_BUS")},
        {"XDG_RUNTIME_DIR", std::getenv("TIDEWELL_TEST_GNOME_RUNTIME")},
        {"WAYLAND_DISPLAY", std::getenv("TIDEWELL_TEST_GNOME_WAYLAND")},
        {"XDG_SESSION_TYPE", "wayland"},
        {"DISPLAY", ""},
    };
    return env;
}

inline void joinGnomeDesktop() {
    for (const auto& [name, value] : gnomeEnvironment()) setenv(name.c_str(), value.c_str(), 1);
}

// The next line of `process` that `match` accepts, while the loop turns; none after `ms`.
inline std::optional<std::string> awaitLine(e2e::Process& process, const e2e::Match& match, int ms = 15'000) {
    std::optional<std::string> line;
    spinUntil([&] {
        line = process.waitFor(match, e2e::Process::Seconds(0.02));
        return line.has_value();
    }, ms);
    return line;
}

// Runs a program of the desktop (by its full path) to its end while the loop turns; its output, or none when it
// failed or did not end within `ms`.
inline std::optional<std::string> runInDesktop(const std::string& program, const std::vector<std::string>& arguments,
                                               int ms = 10'000) {
    e2e::Process process(program, arguments, gnomeEnvironment());
    process.closeInput();
    std::optional<int> status;
    spinUntil([&] {
        status = process.wait(e2e::Process::Seconds(0.02));
        return status.has_value();
    }, ms);
    if (status != 0) return std::nullopt;
    std::string out;
    for (const auto& line : process.output()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

}  // namespace tidewell::testing
