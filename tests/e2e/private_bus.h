/*
 * Starts a dbus-daemon as a child process and learns its address from the first output line that
 * begins with "unix:". The constructor does all the work and never reports failure by itself, so a
 * test must look at address() before it uses the bus. With `anyUser` a folder holding the
 * configuration and the socket is made first, and the destructor removes it after the daemon.
 */
#pragma once
// A session bus of a test's own (dbus-daemon --session), so that the host's well-known name on
// it belongs to that test alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "e2e/process.h"

namespace tidewell::e2e {

// Tries the folders in the order of PATH and takes the first hit, as a shell does.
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
    // Empty `address()` when dbus-daemon is missing or did not start; `problem` says why. With
    // `anyUser` the bus admits every user, unlike a session bus, in a folder all can reach.
    explicit PrivateBus(bool anyUser = false) {
        const auto daemon = onPath("dbus-daemon");
        if (!daemon) {
            problem_ = "dbus-daemon is not installed";
            return;
        }
        std::vector<std::string> arguments{"--session", "--nofork", "--print-address"};
        if (anyUser) {
            // mkdtemp writes the final name over the six X characters, so it needs a writable
            // string.
            std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-bus-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                problem_ = "no folder for the bus";
                return;
            }
            // Set only once the folder exists, so the destructor never removes anything else.
            folder_ = pattern;
            ::chmod(folder_.c_str(), 0755);
            std::ofstream(folder_ / "bus.conf")
                << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:path="
                << (folder_ / "bus").string()
                << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                   "</policy></busconfig>\n";
            // Replaces the whole list: the configuration file takes the place of --session.
            arguments = {"--config-file=" + (folder_ / "bus.conf").string(), "--nofork", "--print-address"};
        }
        process_ = std::make_unique<Process>(daemon->string(), arguments);
        // Comes back empty as soon as the daemon closes its output, or after the default timeout
        // of 20 seconds.
        const auto line = process_->waitFor(startsWith("unix:"));
        if (!line) {
            problem_ = "dbus-daemon did not start: " + process_->transcript();
            return;
        }
        address_ = *line;
    }
    const std::string& address() const { return address_; }
    const std::string& problem() const { return problem_; }
    ~PrivateBus() {
        // Resetting the process kills and reaps the daemon, so nothing uses the folder when it is
        // removed.
        process_.reset();
        if (!folder_.empty()) {
            // With an error code remove_all reports failure without throwing, which a destructor
            // must not do.
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

private:
    std::filesystem::path folder_;
    std::unique_ptr<Process> process_;
    std::string address_;
    std::string problem_;
};

}  // namespace tidewell::e2e
