#pragma once
// Tells when the sound server's default output changes, so that system audio can follow it
// to the new sink's monitor.
#include <functional>
#include <memory>
#include <string>

#include "linux/common/audio/pulse_connection.h"

namespace tidewell::common {

class DefaultSinkWatch {
public:
    // None when the sound server does not answer. `changed` runs on the sound server
    // connection's thread, with the new default sink's name; keep it short.
    static std::unique_ptr<DefaultSinkWatch> open(std::function<void(const std::string&)> changed);
    ~DefaultSinkWatch();  // no call of `changed` once it returns
    DefaultSinkWatch(const DefaultSinkWatch&) = delete;
    DefaultSinkWatch& operator=(const DefaultSinkWatch&) = delete;

    DefaultSinkWatch(std::shared_ptr<PulseConnection> connection,
                     std::function<void(const std::string&)> changed);  // use open()

private:
    pa_operation* ask();  // lock held
    void answered(const std::string& name);

    std::shared_ptr<PulseConnection> connection_;
    std::function<void(const std::string&)> changed_;
    PendingOperations operations_;
    std::string current_;
    bool known_ = false;
    int listener_ = 0;
};

}  // namespace tidewell::common
