#pragma once
// The two commands of tidewell-device.
#include <optional>
#include <string>

namespace tidewell::device {

struct PairOptions {
    std::string code;
    std::string name;
    std::string digits;
    std::string save;
    int timeoutSeconds = 130;  // an invitation lasts 120 s
};

struct ConnectOptions {
    std::string record;
    std::optional<std::string> framesDirectory;
    bool stats = false;
    bool noFrameSeen = false;
    double pingSeconds = 5.0;
};

int pair(const PairOptions& options);
int connect(const ConnectOptions& options);

}  // namespace tidewell::device
