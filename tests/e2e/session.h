#pragma once
// The terminal host and tidewell-device driven together: start the host, pair a device with it
// (approving on the host's standard input), connect.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace tidewell::e2e {

inline const Match codeLine = startsWith("tidewell:2:");

class Host {
public:
    Host(const std::vector<std::string>& arguments, const std::filesystem::path& home,
         std::map<std::string, std::string> environment = {}, bool ownGroup = false)
        : process_(TIDEWELL_HOST_PROGRAM, withHeadless(arguments), withHome(std::move(environment), home),
                   ownGroup) {}

    Process& process() { return process_; }
    // The next pairing code the host prints.
    std::optional<std::string> nextCode() { return process_.waitFor(codeLine); }
    void type(const std::string& line) { process_.write(line + "\n"); }

private:
    static std::vector<std::string> withHeadless(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--headless");
        return arguments;
    }
    static std::map<std::string, std::string> withHome(std::map<std::string, std::string> environment,
                                                       const std::filesystem::path& home) {
        environment["HOME"] = home.string();
        environment.emplace("XDG_CONFIG_HOME", (home / ".config").string());
        return environment;
    }
    Process process_;
};

inline std::unique_ptr<Process> device(const std::vector<std::string>& arguments) {
    return std::make_unique<Process>(TIDEWELL_DEVICE_PROGRAM, arguments);
}

// Pairs a device called `name` with the code the host shows next, approving with "y". The
// granted record goes to `record`; returns the pair run's exit status.
inline std::optional<int> pair(Host& host, const std::string& code, const std::string& name,
                               const std::string& digits, const std::filesystem::path& record) {
    auto pairing = device({"pair", code, "--name", name, "--digits", digits, "--save", record.string(),
                           "--timeout", "30"});
    if (!host.process().waitFor(lineIs("A device asks to pair, showing the code " + digits + "."))) return std::nullopt;
    host.type("y");
    return pairing->wait();
}

// Pairs a device called "Pad" with the code the host shows next (approving it on the host) and
// connects it, with `options` after the record (as {"--frames", DIR}): the session's device
// once its first snapshot came; else none, and `problem` says what went wrong.
inline std::unique_ptr<Process> connectPaired(Host& host, const std::filesystem::path& home, std::string& problem,
                                              const std::vector<std::string>& options = {}) {
    const auto code = host.nextCode();
    if (!code) {
        problem = "no pairing code\n" + host.process().transcript();
        return nullptr;
    }
    const std::filesystem::path record = home / "pad.json";
    if (pair(host, *code, "Pad", "112233", record) != 0) {
        problem = "pairing failed\n" + host.process().transcript();
        return nullptr;
    }
    std::vector<std::string> arguments{"connect", record.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto session = device(arguments);
    if (!session->waitFor(startsWith(R"({"snapshot":)"))) {
        problem = "no snapshot\n" + session->transcript();
        return nullptr;
    }
    return session;
}

// The line `devices` prints for a paired device of this name (as printed, without its quotes),
// whatever its number.
inline Match deviceLine(const std::string& name) {
    return [middle = "  “" + name + "”  (port "](const std::string& line) {
        const std::size_t at = line.find(middle);
        return line.starts_with("  ") && at != std::string::npos && at > 2 &&
               line.find_first_not_of("0123456789", 2) == at && line.ends_with(")");
    };
}

// True when the test desktop says a service of its runs (TIDEWELL_TEST_<NAME>=1).
inline bool serviceRuns(const char* variable) {
    const char* value = std::getenv(variable);
    return value && std::string(value) == "1";
}

// A private X server for one test, so that nothing else on the test desktop (another test that
// takes the clipboard, say) can change what the test sees.
class PrivateX {
public:
    explicit PrivateX(const std::string& screen = "1280x800x24")
        : server_("/usr/bin/Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", screen}) {
        const auto number = server_.waitFor([](const std::string& line) {
            return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
        }, std::chrono::seconds(15));
        if (number) display_ = ":" + *number;
    }
    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    Process server_;
    std::string display_;
};

inline unsigned modeOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

}  // namespace tidewell::e2e
