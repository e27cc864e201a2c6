/*
 * Runs each PAM check on a thread of its own, while its questions and its result travel through
 * the main loop. evaluate starts the worker; a question is posted to the loop, shown by the
 * PasswordPrompt, and its answer stored in the PamExchange, which wakes the worker. The exchange
 * is shared by the worker, the queued tasks and the returned handle, so it lives as long as the
 * last of them.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "linux/common/auth/linux_owner_authentication.h"
#include "linux/common/auth/pam_check.h"

namespace tidewell::common {
namespace {

// The caller's hold on one check. Destroying it cancels, so it has to be kept until the reply
// comes.
class PamPrompt : public OwnerPrompt {
public:
    PamPrompt(std::shared_ptr<PamExchange> exchange, PasswordPrompt& prompt)
        : exchange_(std::move(exchange)), prompt_(prompt) {}
    ~PamPrompt() override { cancel(); }

    void cancel() override {
        bool wasAsking = false;
        {
            std::lock_guard lock(exchange_->mutex);
            if (exchange_->cancelled) return;
            exchange_->cancelled = true;
            wasAsking = exchange_->asking;
        }
        exchange_->answered.notify_all();
        // The mutex is released by now, because the answer callback takes it too. A second cancel
        // returns early, so the question is withdrawn once.
        if (wasAsking) prompt_.withdraw();
    }

private:
    std::shared_ptr<PamExchange> exchange_;
    PasswordPrompt& prompt_;
};

class PamOwnerAuthentication : public OwnerAuthentication {
public:
    PamOwnerAuthentication(Loop& loop, PasswordPrompt& prompt, PamSettings settings)
        : loop_(loop), prompt_(prompt), settings_(std::move(settings)) {}

    ~PamOwnerAuthentication() override {
        // All checks are cancelled before the first join, so that their waits end together. alive_
        // expires after this body, which keeps questions still queued on the loop from reaching
        // the prompt.
        for (auto& worker : workers_) {
            {
                std::lock_guard lock(worker.exchange->mutex);
                worker.exchange->cancelled = true;
            }
            worker.exchange->answered.notify_all();
        }
        for (auto& worker : workers_) worker.thread.join();
    }

    std::unique_ptr<OwnerPrompt> evaluate(const std::string& reason,
                                          std::function<void(OwnerCheck)> reply) override {
        std::erase_if(workers_, [](Worker& worker) {
            // done is the last thing the thread sets, so this join hardly waits. Erasing a thread
            // that was not joined would end the program.
            if (!*worker.done) return false;
            worker.thread.join();
            return true;
        });
        auto exchange = std::make_shared<PamExchange>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Queued tasks can outlast this object, so they carry plain pointers and a weak alive
        // instead of this.
        Loop* loop = &loop_;
        PasswordPrompt* prompt = &prompt_;
        std::weak_ptr<bool> alive = alive_;
        // Puts PAM's question on screen from the main thread; the answer wakes the worker.
        auto ask = [loop, prompt, alive, exchange, reason](const std::string& label) {
            loop->post([prompt, alive, exchange, reason, label] {
                {
                    std::lock_guard lock(exchange->mutex);
                    if (!alive.lock()) exchange->cancelled = true;
                    if (exchange->cancelled) {
                        exchange->answered.notify_all();
                        return;
                    }
                }
                // Asked without the lock: a prompt that answers at once would otherwise lock the
                // same mutex twice.
                prompt->ask(reason, label, [exchange](std::optional<std::string> password) {
                    {
                        std::lock_guard lock(exchange->mutex);
                        // The first answer counts; a later one, or one after a cancel, is dropped.
                        if (!exchange->cancelled && !exchange->answer) exchange->answer = std::move(password);
                    }
                    exchange->answered.notify_all();
                });
            });
        };
        std::thread thread([settings = settings_, exchange, ask, loop, reply = std::move(reply), done] {
            const OwnerCheck result = runPam(settings, *exchange, ask);
            loop->post([reply, result] { reply(result); });
            *done = true;
        });
        workers_.push_back({std::move(thread), exchange, done});
        return std::make_unique<PamPrompt>(exchange, prompt_);
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<PamExchange> exchange;
        std::shared_ptr<std::atomic<bool>> done;
    };

    Loop& loop_;
    PasswordPrompt& prompt_;
    PamSettings settings_;
    // The value is never read; tasks only test whether it still exists.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<Worker> workers_;
};

}  // namespace

std::unique_ptr<OwnerAuthentication> pamOwnerAuthentication(Loop& loop, PasswordPrompt& prompt,
                                                            PamSettings settings) {
    return std::make_unique<PamOwnerAuthentication>(loop, prompt, std::move(settings));
}

}  // namespace tidewell::common
