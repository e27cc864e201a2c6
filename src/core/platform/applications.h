#pragma once
// Installed desktop applications, launching them, and which one is in front.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tidewell {

struct InstalledApp {
    std::string id;        // desktop file id without ".desktop"
    std::string name;      // the entry's Name
    std::string location;  // where the entry was found (a path)
    bool operator==(const InstalledApp&) const = default;
};

struct RunningApp {
    std::string name;  // the name users see, from its desktop entry where one is found
    std::int64_t pid = 0;
    bool operator==(const RunningApp&) const = default;
};

class Applications {
public:
    virtual ~Applications() = default;
    // Every launchable entry in scanning order (system folders first, then the user's);
    // duplicates of an id are kept, the caller decides which wins.
    virtual std::vector<InstalledApp> installed() = 0;
    // The id of the entry at `location` as it reads now; none when it cannot be read.
    virtual std::optional<std::string> identify(const std::string& location) = 0;
    // Starts the application. `done(true/false)` runs later on the main thread, never inside
    // this call.
    virtual void launch(const std::string& location, std::function<void(bool launched)> done) = 0;
    // The application owning the active window.
    virtual std::optional<RunningApp> frontmost() = 0;
};

}  // namespace tidewell
