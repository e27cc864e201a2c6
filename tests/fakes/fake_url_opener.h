#pragma once
// Records the addresses it was asked to open.
#include <string>
#include <vector>

#include "core/platform/url_opener.h"

namespace tidewell::testing {

class FakeUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        opened.push_back(url);
        return !fail;
    }
    std::vector<std::string> opened;
    bool fail = false;
};

}  // namespace tidewell::testing
