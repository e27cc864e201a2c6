#pragma once
// A program under test: its standard input is a pipe we write, its standard output and error a
// pipe we read line by line, with a deadline on every wait so a hang fails the test instead of
// stalling the run.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <functional>
#include <string>
#include <vector>

namespace tidewell::e2e {

// What an awaited output line must be. (Plain predicates, not std::regex: GCC 12 warns falsely
// inside <regex> under the sanitizers.)
using Match = std::function<bool(const std::string& line)>;
inline Match lineIs(std::string text) {
    return [text = std::move(text)](const std::string& line) { return line == text; };
}
inline Match startsWith(std::string text) {
    return [text = std::move(text)](const std::string& line) { return line.starts_with(text); };
}
inline Match contains(std::string text) {
    return [text = std::move(text)](const std::string& line) { return line.find(text) != std::string::npos; };
}

class Process {
public:
    using Seconds = std::chrono::duration<double>;

    // `environment` entries are added to (or replace those of) this process's environment.
    // With `ownGroup` the program leads a process group of its own, as a shell's foreground job.
    Process(const std::string& program, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment = {}, bool ownGroup = false);
    ~Process();  // SIGKILL if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Writes all of `text` (blocking); false when the program no longer reads.
    bool write(const std::string& text);
    void closeInput();

    // The next output line that `match` accepts, skipping the others (all are kept in
    // `output`); none when the program ends or `timeout` passes first.
    std::optional<std::string> waitFor(const Match& match, Seconds timeout = Seconds(20));
    // Every line read so far.
    const std::vector<std::string>& output() const { return lines_; }
    std::string transcript() const;

    // Waits for the exit; its status (128 + signal when killed), or none after `timeout`.
    std::optional<int> wait(Seconds timeout = Seconds(20));
    void signal(int number);
    // To every process of its group, as a terminal sends Ctrl-C (needs `ownGroup`).
    void signalGroup(int number);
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
