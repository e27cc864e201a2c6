#pragma once
// The host's injector of synthetic input: pointer gestures, keys, typing, media keys, system
// actions, the application list and launching, menu shortcuts, window moves and protected
// entry. Created once by the controller; main thread only, like everything it calls.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/accessibility.h"
#include "core/platform/applications.h"
#include "core/platform/displays.h"
#include "core/platform/event_poster.h"
#include "core/platform/geometry.h"
#include "core/platform/loop.h"
#include "core/platform/session_power.h"
#include "core/protocol/message.h"
#include "core/protocol/records.h"
#include "core/sharing/parts.h"

namespace tidewell {

class Input : public InputControl, public std::enable_shared_from_this<Input> {
public:
    // The seams Input posts through. All must outlive the Input.
    struct Platform {
        Loop& loop;
        EventPoster& events;
        Displays& displays;
        SessionPower& power;
        Applications& applications;
        Accessibility& accessibility;
        // The clipboard's plain text; none when it holds no text.
        std::function<std::optional<std::string>()> clipboardText;
    };

    static std::shared_ptr<Input> create(Platform platform);

    // The device's gesture on `display`. Impossible requests (non-finite numbers, a missing
    // display) are ignored; `up` releases a held button even when the display has gone.
    void pointer(PointerAction action, double x, double y, std::uint32_t display) override;

    // One press (down, then up) of device key `code` (0..127; others are ignored) with the
    // modifier mask (bit 0 Command, 1 Shift, 2 Option, 3 Control; other bits ignored).
    void key(std::uint16_t code, std::int64_t modifiers) override;
    // Types UTF-8 text as Unicode input, whatever the keyboard layout; at most 8,192 scalars.
    void type(std::string_view utf8) override;
    void media(MediaKey key);

    // Carries out a system action on the selected `display`. `reply` gets the answer (apps,
    // menu, clipboard, or a notice), at most once: before this returns, except for a window move
    // that waits for the window manager. Actions asked meanwhile wait behind that move, so
    // answers keep the order of the requests; past maxWaitingActions they are dropped.
    void action(SystemAction action, std::uint32_t display, const Reply& reply) override;

    // The launchable applications, sorted by name case-insensitively; refreshes apps().
    std::vector<DesktopApp> list();
    // Launches application `id` from the last list (refreshing the list once when it is not
    // there). Replies "This app is unavailable. Refresh the app list." at once when it cannot
    // be found, or later "The Mac couldn't open this app." when the launch fails; the caller's
    // reply must check that its connection still exists.
    void open(const std::string& id, Reply reply) override;
    // Keyboard shortcuts of the frontmost application's menus; empty when anything is missing.
    std::vector<Shortcut> commands();
    // Puts `text` into the frontmost application's focused password field; true when it did.
    bool fill(std::string_view text, std::string_view app) override;

    // The rectangle of `display`; empty when it is not connected.
    Rect bounds(std::uint32_t display);
    // The displays in the system's order; empty when they cannot be read.
    std::vector<DisplayInfo> displays();

    bool dragging() const { return dragging_; }
    std::optional<PointerMove> lastMove() const override { return lastMove_; }
    // Application id -> where its entry is, from the last list().
    const std::map<std::string, std::string>& apps() const { return apps_; }

    // The device's texts; typographic apostrophes where the host uses them.
    static constexpr std::string_view unavailableApp = "This app is unavailable. Refresh the app list.";
    static constexpr std::string_view openFailed = "The Mac couldn't open this app.";
    static constexpr std::string_view noMovableWindow = "No movable window.";
    static constexpr std::string_view windowCantMove = "This window can’t move.";

    static constexpr std::size_t maxWaitingActions = 64;

    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

private:
    explicit Input(Platform platform);

    void perform(SystemAction action, std::uint32_t display, const Reply& reply);
    void moveWindow(SystemAction action, std::uint32_t display, const Reply& reply);
    void moveAnswered();
    void finishMove();

    struct WaitingAction {
        SystemAction action;
        std::uint32_t display;
        Reply reply;
    };

    Platform platform_;
    // The window being moved, until its window manager answers; actions wait behind it.
    std::unique_ptr<AccessibleWindow> moving_;
    bool insideMoveTo_ = false;
    bool answeredInside_ = false;
    std::deque<WaitingAction> waiting_;
    bool dragging_ = false;
    std::map<std::string, std::string> apps_;
    std::optional<PointerMove> lastMove_;
};

// The display number a screen reports, else the main display's.
std::uint32_t screenId(std::optional<std::uint32_t> reported, Displays& displays);

}  // namespace tidewell
