#pragma once
// The terminal host and tidewell-device driven together: start the host, pair a device with it
// (approving on the host's standard input), connect.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace tidewell::e2e {

inline const std::regex codeLine("^tidewell:2:[A-Za-z0-9+/=]+$");

class Host {
public:
    Host(const std::vector<std::string>& arguments, const std::filesystem::path& home,
         std::map<std::string, std::string> environment = {})
        : process_(TIDEWELL_HOST_PROGRAM, withHeadless(arguments), withHome(std::move(environment), home)) {}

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
    if (!host.process().waitFor(std::regex("asks to pair, showing the code " + digits))) return std::nullopt;
    host.type("y");
    return pairing->wait();
}

inline unsigned modeOf(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

}  // namespace tidewell::e2e
