#pragma once
// A helper program started by the terminal host and ended with it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tidewell {

class ChildProcess {
public:
    ChildProcess() = default;
    // Runs `program` (searched in PATH) with `arguments`, standard output and error to /dev/null,
    // `keepOpen` left open in the child, in a process group of its own (signals from the
    // terminal reach only the host). The child gets SIGTERM if the host dies first.
    // Throws std::system_error when it cannot be started.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 int keepOpen = -1);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Ends the child: SIGTERM, then SIGKILL if it has not gone within two seconds.
    ~ChildProcess();

    bool running();
    // Waits up to `seconds` for the child to exit by itself; its exit status, or -1.
    int wait(double seconds);
    pid_t pid() const { return pid_; }

private:
    void end();
    pid_t pid_ = -1;
};

// True when `program` is an executable file in one of the folders of PATH.
bool onPath(const std::string& program);

}  // namespace tidewell
