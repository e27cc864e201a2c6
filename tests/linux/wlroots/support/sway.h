#pragma once
// The sway test desktop (scripts/services/55-sway.sh): where it is, and swaymsg on its IPC socket.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tidewell::testing {

inline bool swayRuns() { return std::getenv("TIDEWELL_TEST_SWAY") != nullptr; }
inline std::string swaySocket() {
    const char* s = std::getenv("TIDEWELL_TEST_SWAY_WAYLAND");
    return s ? s : "";
}

// Runs swaymsg with `arguments` on the test desktop; true when it succeeded.
inline bool swaymsg(std::vector<std::string> arguments) {
    const char* ipc = std::getenv("TIDEWELL_TEST_SWAYSOCK");
    arguments.insert(arguments.begin(), {"swaymsg", "-q", "-s", ipc ? ipc : ""});
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "swaymsg", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tidewell::testing
