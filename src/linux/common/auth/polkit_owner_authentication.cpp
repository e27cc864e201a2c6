/*
 * Asks polkit by running a check program as a child process, and turns to PAM when that gives no
 * verdict. evaluate starts a worker that blocks in runPkcheck; the exit status is posted to the
 * loop, where it becomes either the reply or a PAM evaluation with the same reply. The worker, the
 * loop task and the caller's handle share one Attempt, whose mutex guards cancelled and child, so
 * a cancel reaches whichever stage is running.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "linux/common/auth/linux_owner_authentication.h"

extern char** environ;

namespace tidewell::common {
namespace {

// pkcheck's exit statuses.
constexpr int authorized = 0;
constexpr int notAuthorized = 1;
// Not a verdict on the user, so unlike the other three it leads to PAM.
constexpr int noAgent = 2;
constexpr int dismissed = 3;

// "pid,start-time,uid": the race-free way to name this process to polkit.
std::string processSubject() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (start time) counted after the command name, which ends with the last ')'.
    const auto close = text.rfind(')');
    std::string start = "0";
    if (close != std::string::npos) {
        // Skips the parenthesis and the space after it, so the first field read is number 3. For
        // "77 (a) b) S 1 ..." the last ')' is the one after b, and field 3 is S; counting from the
        // first one would shift the fields.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 22 && fields >> field; ++i) {
            if (i == 22) start = field;
        }
    }
    return std::to_string(getpid()) + "," + start + "," + std::to_string(getuid());
}

// Runs pkcheck and returns its exit status (-1 when it could not run or was stopped by a signal).
int runPkcheck(const std::string& program, const std::string& reason, pid_t& child, std::mutex& mutex,
               const bool& cancelled) {
    std::vector<std::string> arguments{program,        "--action-id",   polkitAction, "--process",
                                       processSubject(), "--allow-user-interaction", "--detail",
                                       "reason",       reason};
    // argv points into the strings of arguments, which must stay unchanged until the spawn.
    // posix_spawn expects the null at the end.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child gets no terminal input and its output is discarded; only the exit status is used.
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = 0;
    {
        // Checking cancelled and recording the child happen under one lock. A cancel therefore
        // comes either before the spawn, and nothing is started, or after it, and finds the pid to
        // signal.
        std::lock_guard lock(mutex);
        if (cancelled) {
            posix_spawn_file_actions_destroy(&files);
            return -1;
        }
        spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
        if (spawned == 0) child = pid;
    }
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal handled by this process can interrupt the wait; giving up then would leave the
    // child unreaped and its status unread.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard lock(mutex);
        // With -1 here a later cancel sends no signal, so it can't hit a process that has since
        // been given the same pid.
        child = -1;
    }
    // An exit with 3 returns 3; a child ended by the SIGTERM of a cancel has no exit status and
    // returns -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Attempt {
    std::atomic<bool> done{false};  // the worker thread has finished
    std::mutex mutex;
    bool cancelled = false;
    pid_t child = -1;
    // Set once PAM has taken over, so that cancelling the attempt cancels the PAM check as well.
    std::unique_ptr<OwnerPrompt> fallback;  // main thread only
};

// The caller's handle for both stages. Destroying it cancels the check, so it must be held until
// the reply; after that a cancel finds no child and merely sets the flag.
class PolkitPrompt : public OwnerPrompt {
public:
    explicit PolkitPrompt(std::shared_ptr<Attempt> attempt) : attempt_(std::move(attempt)) {}
    ~PolkitPrompt() override { cancel(); }
    void cancel() override {
        {
            std::lock_guard lock(attempt_->mutex);
            if (attempt_->cancelled) return;
            attempt_->cancelled = true;
            // Ending the check makes the agent close its dialog.
            if (attempt_->child > 0) kill(attempt_->child, SIGTERM);
        }
        if (attempt_->fallback) attempt_->fallback->cancel();
    }

private:
    std::shared_ptr<Attempt> attempt_;
};

class DesktopOwnerAuthentication : public OwnerAuthentication {
public:
    DesktopOwnerAuthentication(Loop& loop, PasswordPrompt& prompt, PamSettings settings,
                               std::string program)
        : loop_(loop), pam_(pamOwnerAuthentication(loop, prompt, std::move(settings))),
          program_(std::move(program)) {}

    ~DesktopOwnerAuthentication() override {
        for (auto& [thread, attempt] : workers_) {
            // Cancelling first ends a child that still runs; the join would otherwise wait for the
            // person to answer its dialog.
            PolkitPrompt(attempt).cancel();
            thread.join();
        }
    }

    std::unique_ptr<OwnerPrompt> evaluate(const std::string& reason,
                                          std::function<void(OwnerCheck)> reply) override {
        std::erase_if(workers_, [](auto& worker) {
            if (!worker.second->done) return false;
            worker.first.join();
            return true;
        });
        auto attempt = std::make_shared<Attempt>();
        // With no program to run, PAM is asked at once and no thread is started. Its prompt goes
        // into fallback, so the caller gets the same kind of handle either way.
        if (access(program_.c_str(), X_OK) != 0) {
            attempt->fallback = pam_->evaluate(reason, std::move(reply));
            return std::make_unique<PolkitPrompt>(attempt);
        }
        std::weak_ptr<bool> alive = alive_;
        Loop* loop = &loop_;
        OwnerAuthentication* pam = pam_.get();
        std::thread thread([attempt, reason, reply = std::move(reply), program = program_, loop, alive,
                            pam] {
            const int status = runPkcheck(program, reason, attempt->child, attempt->mutex, attempt->cancelled);
            loop->post([attempt, reason, reply, status, alive, pam] {
                // 0 is approved, 1 and 3 are final refusals. Anything else, such as 2 or the -1 of
                // a failed start, goes on to PAM, unless the attempt was cancelled: that also
                // yields -1 but must not bring up a second question.
                const bool usePam = status != authorized && status != notAuthorized && status != dismissed;
                {
                    std::lock_guard lock(attempt->mutex);
                    if (attempt->cancelled || !alive.lock() || !usePam) {
                        reply(status == authorized && !attempt->cancelled ? OwnerCheck::approved
                                                                          : OwnerCheck::failed);
                        return;
                    }
                }
                // No agent could ask (or polkit is not there): ask for the password ourselves.
                attempt->fallback = pam->evaluate(reason, reply);
            });
            attempt->done = true;
        });
        workers_.emplace_back(std::move(thread), attempt);
        return std::make_unique<PolkitPrompt>(attempt);
    }

private:
    Loop& loop_;
    // Serves the fallbacks of all attempts. Loop tasks hold it as a plain pointer and may use it
    // only while alive_ can be locked.
    std::unique_ptr<OwnerAuthentication> pam_;
    std::string program_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::pair<std::thread, std::shared_ptr<Attempt>>> workers_;
};

}  // namespace

std::unique_ptr<OwnerAuthentication> desktopOwnerAuthentication(Loop& loop, PasswordPrompt& prompt,
                                                                PamSettings settings,
                                                                std::string polkitProgram) {
    return std::make_unique<DesktopOwnerAuthentication>(loop, prompt, std::move(settings),
                                                        std::move(polkitProgram));
}

}  // namespace tidewell::common
