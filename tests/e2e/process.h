#pragma once
// A program under test: its standard input is a pipe we write, its standard output and error a
// pipe we read line by line, with a deadline on every wait so a hang fails the test instead of
// stalling the run.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace tidewell::e2e {

class Process {
public:
    using Seconds = std::chrono::duration<double>;

    // `environment` entries are added to (or replace those of) this process's environment.
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment = {});
    ~Process();  // SIGKILL if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Writes all of `text` (blocking); false when the program no longer reads.
    bool write(const std::string& text);
    void closeInput();

    // The next output line matching `pattern`, skipping the others (all are kept in `output`);
    // none when the program ends or `timeout` passes first.
    std::optional<std::string> waitFor(const std::regex& pattern, Seconds timeout = Seconds(20));
    // Every line read so far.
    const std::vector<std::string>& output() const { return lines_; }
    std::string transcript() const;

    // Waits for the exit; its status (128 + signal when killed), or none after `timeout`.
    std::optional<int> wait(Seconds timeout = Seconds(20));
    void signal(int number);
    pid_t pid() const { return pid_; }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t nextUnread_ = 0;
    std::optional<int> status_;
};

}  // namespace tidewell::e2e
