#pragma once
// A session bus of a test's own (dbus-daemon --session), so that the host's well-known name on
// it belongs to that test alone.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/process.h"

namespace tidewell::e2e {

inline std::optional<std::filesystem::path> onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

class PrivateBus {
public:
    // Empty `address()` when dbus-daemon is missing or did not start; `problem` says why.
    PrivateBus() {
        const auto daemon = onPath("dbus-daemon");
        if (!daemon) {
            problem_ = "dbus-daemon is not installed";
            return;
        }
        process_ = std::make_unique<Process>(daemon->string(),
                                             std::vector<std::string>{"--session", "--nofork", "--print-address"});
        const auto line = process_->waitFor(startsWith("unix:"));
        if (!line) {
            problem_ = "dbus-daemon did not start: " + process_->transcript();
            return;
        }
        address_ = *line;
    }
    const std::string& address() const { return address_; }
    const std::string& problem() const { return problem_; }

private:
    std::unique_ptr<Process> process_;
    std::string address_;
    std::string problem_;
};

}  // namespace tidewell::e2e
