#pragma once
// A `wev` window on one output of the sway test desktop: wev prints every input event its
// surface receives, so what the host posted can be read back as the client saw it. sway tiles
// the only window of an output over all of it, so surface positions are output positions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "linux/wlroots/sway_desktop.h"
#include "support/process_lines.h"

namespace tidewell::testing {

class WevWindow {
public:
    // Opens on `output` and waits until sway shows it there; `ok()` says whether it did.
    explicit WevWindow(const std::string& output) {
        swaymsg({"focus", "output", output});
        process_ = std::make_unique<e2e::Process>(
            "/usr/bin/stdbuf", std::vector<std::string>{"-oL", "wev"},
            std::map<std::string, std::string>{{"WAYLAND_DISPLAY", swaySocket()}});
        pid_ = "\"pid\": " + std::to_string(process_->pid()) + ",";
        for (int i = 0; i < 100 && !ok_; ++i) {
            ok_ = swayReply({"-t", "get_tree"}).find(pid_) != std::string::npos;
            if (!ok_) spinFor(50);
        }
        // The window is mapped once it has been configured and shown.
        ok_ = ok_ && next({"xdg_surface"}).has_value();
    }
    // Closes the window and waits until sway has taken it off its output, so the next test on
    // the desktop starts with the outputs as they were.
    ~WevWindow() {
        process_->signal(SIGTERM);
        process_->wait(e2e::Process::Seconds(5));
        for (int i = 0; i < 100 && swayReply({"-t", "get_tree"}).find(pid_) != std::string::npos; ++i) spinFor(50);
    }

    bool ok() const { return ok_; }
    // The next line that holds every one of `parts` (in any order), while the main loop runs.
    std::optional<std::string> next(const std::vector<std::string>& parts, int milliseconds = 10'000) {
        return nextLineWith(*process_, parts, milliseconds);
    }
    // The text the next key presses type, until it is `bytes` long (UTF-8) or nothing more
    // comes: each press prints its character, releases print none.
    std::string typed(std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) {
            auto line = next({"utf8: '"});
            if (!line) break;
            const auto from = line->find("utf8: '") + 7;
            text += line->substr(from, line->rfind('\'') - from);
        }
        return text;
    }
    std::string transcript() const { return process_->transcript(); }

private:
    std::unique_ptr<e2e::Process> process_;
    std::string pid_;  // as the tree shows it
    bool ok_ = false;
};

}  // namespace tidewell::testing
