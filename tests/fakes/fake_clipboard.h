/*
 * Keeps one string, a secret flag and a change counter that both the program's calls and the
 * simulated outside copies update, so a rise in changeCount shows that something wrote in between.
 * Empty content reads back as no text.
 */
#pragma once
// A clipboard in memory; other programs' copies are simulated with copyElsewhere().
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/clipboard.h"

namespace tidewell::testing {

class FakeClipboard : public Clipboard {
public:
    std::int64_t changeCount() const override { return changes; }
    bool putSecret(const std::string& value) override {
        // A refusal leaves content, flag and counter as they were.
        if (refuse) return false;
        content = value;
        secret = true;
        ++changes;
        return true;
    }
    void clear() override {
        content.clear();
        secret = false;
        ++changes;
        ++clears;
    }

    std::optional<std::string> text() override {
        if (content.empty()) return std::nullopt;
        return content;
    }

    // Another program copies something.
    void copyElsewhere(const std::string& value) {
        content = value;
        secret = false;
        ++changes;
    }

    std::string content;
    bool secret = false;
    std::int64_t changes = 0;
    int clears = 0;
    bool refuse = false;
};

}  // namespace tidewell::testing
