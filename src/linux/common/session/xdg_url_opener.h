#pragma once
// Opens web addresses with xdg-open, the address handed over as one argument (never a shell).
#include <string>

#include "core/platform/url_opener.h"

namespace tidewell::common {

class XdgUrlOpener : public UrlOpener {
public:
    explicit XdgUrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    // Only http and https addresses are opened: this opens a browser, nothing else.
    bool open(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace tidewell::common
