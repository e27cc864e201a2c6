#pragma once
// OwnerAuthentication that answers yes, no, error or never, as the test says. Replies go through
// the loop (never inside evaluate); a held answer ("never") can be given later with answer().
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/loop.h"
#include "core/platform/owner_authentication.h"

namespace tidewell::testing {

class FakeOwnerAuthentication : public OwnerAuthentication {
public:
    explicit FakeOwnerAuthentication(Loop& loop) : loop_(loop) {}

    // nullopt: never answers until answer() is called.
    std::optional<OwnerCheck> result = OwnerCheck::approved;

    std::unique_ptr<OwnerPrompt> evaluate(const std::string& reason,
                                          std::function<void(OwnerCheck)> reply) override {
        reasons.push_back(reason);
        auto prompt = std::make_shared<Record>();
        prompt->reply = std::move(reply);
        prompts.push_back(prompt);
        if (result) answer(*result, prompts.size() - 1);
        return std::make_unique<Handle>(prompt);
    }

    // Answers prompt number index (default: the latest) through the loop.
    void answer(OwnerCheck check, std::optional<std::size_t> index = std::nullopt) {
        auto prompt = prompts.at(index.value_or(prompts.size() - 1));
        loop_.post([prompt, check] {
            if (prompt->reply) std::exchange(prompt->reply, nullptr)(check);
        });
    }

    // How many prompts were withdrawn by the asker.
    std::size_t cancelled() const {
        std::size_t count = 0;
        for (auto& prompt : prompts) count += prompt->cancelled ? 1 : 0;
        return count;
    }

    std::vector<std::string> reasons;  // reason text of every prompt shown

private:
    struct Record {
        std::function<void(OwnerCheck)> reply;
        bool cancelled = false;
    };
    class Handle : public OwnerPrompt {
    public:
        explicit Handle(std::shared_ptr<Record> record) : record_(std::move(record)) {}
        ~Handle() override { cancel(); }
        // Like a real prompt, a withdrawn one may still answer: the reply is kept.
        void cancel() override { record_->cancelled = true; }

    private:
        std::shared_ptr<Record> record_;
    };

    Loop& loop_;
    std::vector<std::shared_ptr<Record>> prompts;
};

}  // namespace tidewell::testing
