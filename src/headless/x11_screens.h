#pragma once
// The X displays and their capture runs, behind types of their own: this header names neither
// the capture's nor the controller's interfaces (each defines a `CaptureFactory`), so either
// side can include it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "protocol/bytes.h"
#include "protocol/records.h"

namespace tidewell {

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    std::function<void(Bytes)> frame = [](Bytes) {};
    std::function<void(Bytes)> audio = [](Bytes) {};
    std::function<void(const std::string&)> failed = [](const std::string&) {};
    virtual void start(std::uint32_t display, Quality quality, bool sound, bool useVideo) = 0;
    virtual void stop() = 0;
    virtual void acknowledge() = 0;
};

struct DisplayBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class X11Screens {
public:
    // The display of $DISPLAY; `loop` outlives this object and every capture it makes.
    explicit X11Screens(Loop& loop);
    ~X11Screens();

    std::vector<Screen> screens();
    std::uint32_t mainDisplay();
    std::optional<DisplayBounds> bounds(std::uint32_t display);
    bool screenAccess();
    std::unique_ptr<ScreenCapture> newCapture();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tidewell
