/*
 * Assembles the desktop's parts, most of them around one shared connection; displays_ and screens_
 * get the display name instead.
 */
#include "linux/x11/desktop/x11_desktop_backend.h"

namespace tidewell::x11 {

std::unique_ptr<X11DesktopBackend> X11DesktopBackend::open(Loop& loop, const std::string& display) {
    auto x = XConnection::open(display.empty() ? nullptr : display.c_str());
    if (!x) return nullptr;
    return std::unique_ptr<X11DesktopBackend>(new X11DesktopBackend(loop, std::move(x), display));
}

// Members initialize in declaration order, so gate_ can refer to poster_ and targets_. The empty
// function makes targets_ report no own windows until protectOwnWindows supplies a list.
X11DesktopBackend::X11DesktopBackend(Loop& loop, std::shared_ptr<XConnection> x, const std::string& display)
    : x_(std::move(x)),
      displays_(std::make_shared<X11Displays>(display)),
      screens_(std::make_shared<X11ScreenSource>(display)),
      poster_(x_),
      targets_(x_, {}),
      gate_(poster_, targets_),
      power_(x_),
      windows_(std::make_shared<EwmhDesktopWindows>(x_)),
      applications_(loop, windows_),
      accessibility_(windows_),
      permission_(x_) {}

}  // namespace tidewell::x11
