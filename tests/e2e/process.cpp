/*
 * Runs a program between two pipes and turns its output into lines. Both waitFor() and wait() pull
 * output through readSome(), which fills `lines_`; `nextUnread_` marks how far the matching has
 * come. Once wait() has reaped the child, `status_` is set, and from then on no signal is sent to
 * its pid. Nothing is locked, so one object belongs to one thread at a time.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tidewell::e2e {

Process::Process(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, bool ownGroup) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended shows as a failed write, not our death
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of other children. A copy of a write end held elsewhere
    // would keep the end of input or output from ever showing. The copies made by dup2 do not
    // carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Pointers are taken only when the strings are complete, since a growing vector would move
    // them. All of it happens before the fork, which leaves the child only system calls to make.
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited entry such as HOME=/root is left out when `environment` has HOME, so each
        // overridden name appears once.
        if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
    std::vector<char*> envPointers;
    for (auto& e : env) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        if (ownGroup) ::setpgid(0, 0);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(out[1], STDERR_FILENO);
        ::execve(pointers[0], pointers.data(), envPointers.data());
        ::_exit(127);
    }
    if (ownGroup) ::setpgid(pid_, pid_);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
}

Process::~Process() {
    // A child already reaped is left alone, as its pid may belong to another process by now.
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
}

bool Process::write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the rest is offered again from `done`.
        const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Process::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

// True means that it is worth calling again, even if no full line came. False means the deadline,
// an error or the end of the output.
bool Process::readSome(std::chrono::steady_clock::time_point deadline) {
    if (output_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) {  // end of output
        // A last line without a newline still counts as a line.
        if (!partial_.empty()) lines_.push_back(std::exchange(partial_, {}));
        ::close(output_);
        output_ = -1;
        return false;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    // From "ab\ncd" the line "ab" is stored and "cd" stays in `partial_` for the next read.
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
    return true;
}

// Lines passed over are not offered to later calls, so tests must wait for lines in the order they
// are printed.
std::optional<std::string> Process::waitFor(const Match& match, Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    for (;;) {
        while (nextUnread_ < lines_.size()) {
            const std::string& line = lines_[nextUnread_++];
            if (match(line)) return line;
        }
        if (!readSome(deadline)) {
            // The end of the output can add a last line although readSome() returned false.
            if (nextUnread_ < lines_.size()) continue;
            return std::nullopt;
        }
    }
}

std::string Process::transcript() const {
    std::string all;
    for (const auto& line : lines_) all += (line.size() > 300 ? line.substr(0, 300) + "…" : line) + "\n";
    return all;
}

std::optional<int> Process::wait(Seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // A program killed by SIGKILL gives 128 + 9 = 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Keep draining output so a chatty program never blocks on a full pipe.
        if (output_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Reads in slices of at most 20 ms, so that the exit is noticed soon after it happens.
        if (!readSome(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) &&
            std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
    }
    // Collects what was still in the pipe at the exit, until the output ends or stays quiet for 50
    // ms.
    while (readSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) {
    }
    return status_;
}

void Process::signal(int number) {
    if (!status_ && pid_ > 0) ::kill(pid_, number);
}

void Process::signalGroup(int number) {
    // A negative pid addresses the process group with that number.
    if (!status_ && pid_ > 0) ::kill(-pid_, number);
}

}  // namespace tidewell::e2e
