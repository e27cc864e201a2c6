#pragma once
// The commands of tidewell-device.
#include <optional>
#include <string>
#include <vector>

namespace tidewell::device {

struct PairOptions {
    std::string code;
    std::string name;
    std::string digits;
    std::string save;
    int timeoutSeconds = 130;  // an invitation lasts 120 s
    std::optional<std::string> host;  // connect here instead of the code's address
};

struct ConnectOptions {
    std::string record;
    std::optional<std::string> framesDirectory;
    bool stats = false;
    bool noFrameSeen = false;
    double pingSeconds = 5.0;
    std::optional<std::string> host;  // connect here instead of the record's address
};

struct ViewOptions {
    std::string record;
    std::optional<std::string> host;
    std::vector<std::string> files;  // offered to the host once the session runs
};

int pair(const PairOptions& options);
int view(const ViewOptions& options);
int connect(const ConnectOptions& options);

}  // namespace tidewell::device
