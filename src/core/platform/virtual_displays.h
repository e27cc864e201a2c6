#pragma once
// A display the desktop itself adds for the host to share (a compositor's virtual monitor),
// listed among the displays while it lives. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace tidewell {

class VirtualDisplays {
public:
    virtual ~VirtualDisplays() = default;
    // Whether the host's extra display is there now (added and not yet gone).
    virtual bool present() const = 0;
    // `done` gets none once the display is listed, or why it could not be added.
    virtual void add(std::function<void(const std::optional<std::string>& error)> done) = 0;
    // Gone at once from the listing; nothing when there is none.
    virtual void remove() = 0;
};

}  // namespace tidewell
