#pragma once
// Asks a Wayland session's compositor what it offers, before the host picks its desktop. Each
// question is quick and leaves nothing behind (its connection closes before it returns).
#include <set>
#include <string>

namespace tidewell {

// mutter's remote desktop and screen cast answer on the session bus.
bool mutterAnswers();
// The interface names of the globals the compositor on `waylandDisplay` (a name in
// XDG_RUNTIME_DIR or a full path) offers; empty when it does not answer.
using WaylandGlobals = std::set<std::string>;
WaylandGlobals waylandGlobals(const std::string& waylandDisplay);
// The wlroots screencopy, virtual pointer and virtual keyboard are among them.
bool wlrootsOffered(const WaylandGlobals& globals);
// KWin's fake input and the output layout (xdg-output) are among them.
bool kwinOffered(const WaylandGlobals& globals);

}  // namespace tidewell
