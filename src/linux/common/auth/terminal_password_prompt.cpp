/*
 * Asks for a password on a terminal device and reads the line on a worker thread, so the loop
 * stays free. open_ holds the Question, and the loop task has only a weak reference to it:
 * releasing open_ wakes and joins the worker and silences its answer. Echo is turned off before
 * the question is written and restored by the worker when its reading ends.
 */
#include "linux/common/auth/terminal_password_prompt.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace tidewell::common {

// One question: its worker thread and the pipe that wakes it when the question is withdrawn.
struct TerminalPasswordPrompt::Question {
    int wake[2] = {-1, -1};
    std::thread worker;

    ~Question() {
        // The order matters: without the wake-up the join would wait for a typed line, and the
        // worker polls the pipe until it is joined, so the pipe is closed last.
        if (wake[1] >= 0) (void)!::write(wake[1], "x", 1);
        if (worker.joinable()) worker.join();
        for (int fd : wake) {
            if (fd >= 0) ::close(fd);
        }
    }
};

namespace {

void say(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        // A write may take only part: if 12 of 30 bytes went out, the next round offers the other
        // 18.
        at += static_cast<std::size_t>(n);
    }
}

// Turns echo off before the question shows (dropping what was typed ahead); the saved settings
// come back once the line is read.
std::optional<termios> quieten(int fd) {
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // Still shows the line break when Enter is pressed, although the typed characters stay hidden.
    quiet.c_lflag |= ECHONL;
    tcsetattr(fd, TCSAFLUSH, &quiet);
    return saved;
}

// Reads one line; none when withdrawn, at end of input or for an empty line.
std::optional<std::string> readSecretLine(int fd, int wake, const std::optional<termios>& saved) {
    std::string line;
    bool complete = false;
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the terminal, so a withdrawal wins over a line typed at the same time.
        if (fds[1].revents != 0) break;  // withdrawn
        char c = 0;
        // One byte at a time, so nothing after the line end is taken from the terminal.
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n' || c == '\r') {
            complete = true;
            break;
        }
        line.push_back(c);
    }
    // Each way out of the loop passes here, so the echo comes back after a withdrawal or an error
    // too.
    if (saved) tcsetattr(fd, TCSADRAIN, &*saved);
    std::optional<std::string> answer;
    if (complete && !line.empty()) answer = line;
    explicit_bzero(line.data(), line.size());
    return answer;
}

}  // namespace

TerminalPasswordPrompt::TerminalPasswordPrompt(Loop& loop, std::string terminal)
    : loop_(loop), terminal_(std::move(terminal)) {}

TerminalPasswordPrompt::~TerminalPasswordPrompt() { withdraw(); }

void TerminalPasswordPrompt::ask(const std::string& reason, const std::string& label, Answer answer) {
    // Waits until the previous worker has restored the terminal; otherwise the settings saved
    // below could be the ones with echo off.
    withdraw();
    auto question = std::make_shared<Question>();
    const int fd = ::open(terminal_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::pipe2(question->wake, O_CLOEXEC) != 0) {
        if (fd >= 0) ::close(fd);
        // Posted rather than called, so the answer never arrives while ask() is still running.
        loop_.post([answer = std::move(answer)] { answer(std::nullopt); });
        return;
    }
    const std::optional<termios> saved = quieten(fd);
    say(fd, reason + "\n" + (label.empty() ? "Password: " : label));
    std::weak_ptr<Question> asked = question;
    // The thread gets the descriptors and a weak reference only. Holding the Question itself would
    // keep it alive past withdraw().
    question->worker = std::thread([fd, wake = question->wake[0], loop = &loop_, asked, saved,
                                    answer = std::move(answer)]() mutable {
        auto password = readSecretLine(fd, wake, saved);
        ::close(fd);
        loop->post([asked, answer = std::move(answer), password = std::move(password)]() mutable {
            // A withdrawn question answers nothing.
            if (asked.lock()) answer(std::move(password));
            if (password) explicit_bzero(password->data(), password->size());
        });
    });
    open_ = std::move(question);
}

void TerminalPasswordPrompt::withdraw() { open_.reset(); }

}  // namespace tidewell::common
