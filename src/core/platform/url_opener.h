#pragma once
// Opens a web address in the user's default browser. Real: xdg-open, the address passed as one
// argument and never through a shell.
#include <string>

namespace tidewell {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no browser could be started.
    virtual bool open(const std::string& url) = 0;
};

}  // namespace tidewell
