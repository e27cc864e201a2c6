#pragma once
// The displays as RandR 1.5 monitors: id = the monitor's name atom, bounds in root-window
// coordinates, main = the primary monitor, else the first. A server without monitors is one
// display covering the root window.
#include <memory>

#include "linux/input/x_connection.h"
#include "platform/display_layout.h"

namespace tidewell::x11 {

class RandrLayout : public DisplayLayout {
public:
    explicit RandrLayout(std::shared_ptr<XConnection> connection) : connection_(std::move(connection)) {}
    std::vector<DisplayArea> displays() override;
    std::uint32_t mainDisplay() override;

private:
    std::vector<DisplayArea> read(std::uint32_t* primary);
    std::shared_ptr<XConnection> connection_;
};

}  // namespace tidewell::x11
