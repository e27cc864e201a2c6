/*
 * Carries out system actions and sends their answers through the caller's `reply`. Window moves
 * may be answered later: `moveWindow` keeps the window in `moving_` until then, and `action`
 * queues what arrives meanwhile. The answer leads through `moveAnswered` to `finishMove`, which
 * lets the window go and runs the queue in order until it is empty or another move is pending.
 */
#include <algorithm>

#include "core/input/input.h"
#include "core/protocol/unicode.h"

namespace tidewell {
namespace {

constexpr std::size_t maxClipboardCharacters = 8192;

std::optional<MediaKey> mediaKeyFor(SystemAction action) {
    switch (action) {
    case SystemAction::louder: return MediaKey::soundUp;
    case SystemAction::quieter: return MediaKey::soundDown;
    case SystemAction::mute: return MediaKey::mute;
    case SystemAction::play: return MediaKey::play;
    case SystemAction::next: return MediaKey::next;
    case SystemAction::previous: return MediaKey::previous;
    default: return std::nullopt;
    }
}

}  // namespace

void Input::action(SystemAction action, std::uint32_t display, const Reply& reply) {
    if (moving_) {
        // Once the queue is full, further actions are dropped without a reply.
        if (waiting_.size() < maxWaitingActions) waiting_.push_back({action, display, reply});
        return;
    }
    perform(action, display, reply);
}

void Input::perform(SystemAction action, std::uint32_t display, const Reply& reply) {
    if (auto media = mediaKeyFor(action)) {
        this->media(*media);
        return;
    }
    switch (action) {
    case SystemAction::lock:
        platform_.power.lock();
        break;
    case SystemAction::displaySleep:
        if (auto failure = platform_.power.sleepDisplay()) reply(msg::notice{*failure});
        break;
    case SystemAction::wake:
        platform_.power.wakeDisplay();
        break;
    case SystemAction::bring:
    case SystemAction::move:
        moveWindow(action, display, reply);
        break;
    case SystemAction::copyText: {
        // A missing clipboard function or an absent text is still answered, with an empty string.
        std::string text = platform_.clipboardText ? platform_.clipboardText().value_or("") : "";
        text.resize(characterPrefix(text, maxClipboardCharacters));
        reply(msg::clipboard{std::move(text)});
        break;
    }
    case SystemAction::launchList:
        reply(msg::apps{list()});
        break;
    case SystemAction::menu:
        reply(msg::menu{commands()});
        break;
    default:
        break;
    }
}

// The window goes to (left + 30, top + 45) of the target display: clear of the top panel and
// far enough in that its title bar stays reachable.
void Input::moveWindow(SystemAction action, std::uint32_t display, const Reply& reply) {
    auto front = platform_.applications.frontmost();
    auto window = front ? platform_.accessibility.focusedWindow(*front) : nullptr;
    if (!window) {
        reply(msg::notice{std::string(noMovableWindow)});
        return;
    }
    const Point position = window->position().value_or(Point{});
    const auto displays = this->displays();
    if (displays.empty()) return;

    Rect target;
    if (action == SystemAction::bring) {
        // A selected display that has gone has no place to bring the window to.
        auto selected = std::find_if(displays.begin(), displays.end(),
                                     [&](const DisplayInfo& info) { return info.id == display; });
        if (selected == displays.end()) return;
        target = selected->bounds;
    } else {
        // When no display contains the position, the index stays 0. With three displays, a window
        // on the last goes to (2 + 1) % 3 = 0, the first; a single display is its own target.
        std::size_t index = 0;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            if (contains(displays[i].bounds, position)) {
                index = i;
                break;
            }
        }
        target = displays[(index + 1) % displays.size()].bounds;
    }
    // The handle stays until the answer: dropping it would drop the answer too.
    moving_ = std::move(window);
    // `moveTo` may answer before it returns. While this flag is set `moveAnswered` only records
    // that, so the window is not destroyed with its own call still running.
    insideMoveTo_ = true;
    answeredInside_ = false;
    // A display whose bounds start at (1920, 0) gives (1950, 45). The callback holds `Input`
    // weakly, so an answer that outlives it does nothing; a successful move sends no reply.
    moving_->moveTo({static_cast<double>(target.x) + 30, static_cast<double>(target.y) + 45},
                    [self = weak_from_this(), reply](bool moved) {
                        auto input = self.lock();
                        if (!input) return;
                        if (!moved) reply(msg::notice{std::string(windowCantMove)});
                        input->moveAnswered();
                    });
    insideMoveTo_ = false;
    // Handles the answer recorded during the call; without it `moving_` would stay set and later
    // actions would only pile up in the queue.
    if (answeredInside_) finishMove();
}

void Input::moveAnswered() {
    if (insideMoveTo_) {
        answeredInside_ = true;
        return;
    }
    // The answer comes from inside the window's own watch, which must not be destroyed under it.
    platform_.loop.post([self = weak_from_this()] {
        if (auto input = self.lock()) input->finishMove();
    });
}

void Input::finishMove() {
    moving_.reset();
    // `perform` may start another move, so `moving_` is tested each time round. With mute, move
    // and lock queued, mute runs, the move starts, and lock waits if its answer is still due.
    while (!moving_ && !waiting_.empty()) {
        auto next = std::move(waiting_.front());
        // The entry leaves the queue before it runs, because a move answered at once calls this
        // method again from within `perform`.
        waiting_.pop_front();
        perform(next.action, next.display, next.reply);
    }
}

}  // namespace tidewell
