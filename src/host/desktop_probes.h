#pragma once
// Asks a Wayland session's compositor what it offers, before the host picks its desktop. Each
// question is quick and leaves nothing behind (its connection closes before it returns).
#include <string>

namespace tidewell {

// mutter's remote desktop and screen cast answer on the session bus.
bool mutterAnswers();
// The compositor on `waylandDisplay` (a name in XDG_RUNTIME_DIR or a full path) offers the
// wlroots screencopy, virtual pointer and virtual keyboard.
bool wlrootsAnswers(const std::string& waylandDisplay);

}  // namespace tidewell
