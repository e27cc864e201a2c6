/*
 * Starts helper programs and makes sure they are reaped. pid_ is the whole state: a value of 0 or
 * more is a child still to be waited for, and -1 means there is none. running and wait both
 * collect an exited child and reset pid_, so a number the system may have reused is not signalled
 * later. The destructor and move assignment go through end.
 */
#include "headless/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace tidewell {
namespace {

// Keep the argument below 1000: all of it goes into the nanosecond field, which must stay under
// one second.
void napMilliseconds(long milliseconds) {
    timespec pause{0, milliseconds * 1'000'000L};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           int keepOpen) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // Built before the fork because allocating memory is not allowed in the child. The pointers
    // refer into argv, which must not change from here on.
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        // A group of its own: Ctrl-C in the terminal signals the host's group only, and the host
        // ends its helpers itself, in order, after it has said goodbye.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal is not sent for a parent that died before prctl ran; a changed parent
        // id reveals that case.
        if (::getppid() != parent) ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // Clears close-on-exec in the child only, so the parent's descriptor keeps its flag.
        if (keepOpen >= 0) ::fcntl(keepOpen, F_SETFD, 0);
        ::execvp(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also from here, so no signal to the host's group can reach it before exec
    pid_ = pid;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held until now is ended first, which can block for about two seconds.
        end();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() { end(); }

bool ChildProcess::running() {
    if (pid_ < 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Polls every 20 ms, so 0 seconds means a single check. The result is also -1 for a child killed
// by a signal; pid_ tells that apart from a timeout.
int ChildProcess::wait(double seconds) {
    for (double waited = 0; pid_ >= 0; waited += 0.02) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            pid_ = -1;
            return done == -1 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        if (waited >= seconds) return -1;
        napMilliseconds(20);
    }
    return -1;
}

void ChildProcess::end() {
    if (pid_ < 0) return;
    ::kill(pid_, SIGTERM);
    const pid_t pid = pid_;
    // Only a timeout leaves pid_ set, and only then is SIGKILL needed.
    if (wait(2.0) == -1 && pid_ >= 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid_ = -1;
    }
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // For “/usr/bin:/bin” the passes take 0 to 8 and 9 to 13; start then becomes 14, past the size
    // of 13, and the loop ends.
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tidewell
