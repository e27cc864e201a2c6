#pragma once
// Stand-ins for the desktop pieces a host without a desktop backend (or without a clipboard) cannot
// drive. Each one refuses plainly (no screens, no input) instead of pretending. Sound has its own
// stand-ins, for a host without a sound server (audio/unavailable_audio.h).
#include "core/platform/clipboard.h"
#include "core/sharing/parts.h"

namespace tidewell {

class AbsentDesktop : public DesktopState {
public:
    std::vector<Screen> screens() override { return {}; }
    std::uint32_t mainDisplay() override { return 0; }
    std::optional<Rect> bounds(std::uint32_t) override { return std::nullopt; }
    bool screenAccess() override { return false; }
    bool accessibility() override { return false; }
    std::optional<std::string> frontmostApp() override { return std::nullopt; }
    std::optional<std::int64_t> batteryLevel() override { return std::nullopt; }
    std::map<std::uint32_t, std::string> loopbacks() override { return {}; }
};

class AbsentInput : public InputControl {
public:
    void pointer(PointerAction, double, double, std::uint32_t) override {}
    std::optional<PointerMove> lastMove() const override { return std::nullopt; }
    void key(std::uint16_t, std::int64_t) override {}
    void type(std::string_view) override {}
    void action(SystemAction, std::uint32_t, const Reply&) override {}
    void open(const std::string&, Reply) override {}
    bool fill(std::string_view, std::string_view) override { return false; }
};

class AbsentLauncher : public AppLauncher {
public:
    std::optional<std::string> find(const std::string&) override { return std::nullopt; }
    void launch(const std::string&, Launched done) override { done(std::string("Launching is not available.")); }
};

class AbsentClipboard : public Clipboard {
public:
    std::int64_t changeCount() const override { return 0; }
    bool putSecret(const std::string&) override { return false; }
    void clear() override {}
    std::optional<std::string> text() override { return std::nullopt; }
};

class AbsentCapture : public CaptureRun {
public:
    void start(std::uint32_t, Quality, bool, bool) override { failed("Screen capture is not available."); }
    void stop() override {}
    void acknowledge() override {}
};

}  // namespace tidewell
