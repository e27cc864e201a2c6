#pragma once
// Counts the keep-awake locks held; can be told to refuse them.
#include <memory>
#include <string>
#include <vector>

#include "core/platform/sleep_inhibitor.h"

namespace tidewell::testing {

class FakeSleepInhibitor : public SleepInhibitor {
public:
    std::unique_ptr<Token> begin(const std::string& reason) override {
        reasons.push_back(reason);
        if (refuse) return nullptr;
        return std::make_unique<Held>(held);
    }
    int holding() const { return *held; }

    std::vector<std::string> reasons;
    bool refuse = false;  // as a system without the lock, or one that says no

private:
    class Held : public Token {
    public:
        explicit Held(std::shared_ptr<int> count) : count_(std::move(count)) { ++*count_; }
        ~Held() override { --*count_; }

    private:
        std::shared_ptr<int> count_;
    };
    std::shared_ptr<int> held = std::make_shared<int>(0);
};

}  // namespace tidewell::testing
