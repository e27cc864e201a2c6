#pragma once
// What an X server shows: a rectangle of its root window read back as a BGRA image, and a
// picture put on the root window as its background, for tests that look at the screen.
#include <optional>
#include <string>

#include "decoding/decoding.h"

namespace tidewell::e2e {

// None when the display cannot be opened or the rectangle is not on it.
std::optional<testing::Image> grabScreen(const std::string& display, int x, int y, int width, int height);
// The whole screen.
std::optional<testing::Image> grabScreen(const std::string& display);
// Makes `picture` the root window's background (tiled from the top-left corner); false on failure.
bool showOnRoot(const std::string& display, const testing::Image& picture);

}  // namespace tidewell::e2e
