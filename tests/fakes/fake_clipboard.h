#pragma once
// A clipboard in memory; other programs' copies are simulated with copyElsewhere().
#include <cstdint>
#include <string>

#include "core/platform/clipboard.h"

namespace tidewell::testing {

class FakeClipboard : public Clipboard {
public:
    std::int64_t changeCount() const override { return changes; }
    bool putSecret(const std::string& value) override {
        if (refuse) return false;
        text = value;
        secret = true;
        ++changes;
        return true;
    }
    void clear() override {
        text.clear();
        secret = false;
        ++changes;
        ++clears;
    }

    // Another program copies something.
    void copyElsewhere(const std::string& value) {
        text = value;
        secret = false;
        ++changes;
    }

    std::string text;
    bool secret = false;
    std::int64_t changes = 0;
    int clears = 0;
    bool refuse = false;
};

}  // namespace tidewell::testing
