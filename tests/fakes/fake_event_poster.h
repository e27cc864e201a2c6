/*
 * Puts every post into one vector of variants, so the order between mouse, scroll, key and media
 * events is kept, and only() picks out a single kind for checking.
 */
#pragma once
// Records every posted event in order; the pointer location is whatever the test sets.
#include <optional>
#include <variant>
#include <vector>

#include "core/platform/event_poster.h"

namespace tidewell::testing {

struct MediaPress {
    MediaKey key = MediaKey::play;
    bool down = true;
    bool operator==(const MediaPress&) const = default;
};

using PostedEvent = std::variant<MouseEvent, ScrollEvent, KeyEvent, MediaPress>;

class FakeEventPoster : public EventPoster {
public:
    // Starts at a default Point; set it to nullopt to make pointerLocation() report no position.
    std::optional<Point> location = Point{};
    std::vector<PostedEvent> posted;

    std::optional<Point> pointerLocation() override { return location; }
    void post(const MouseEvent& event) override { posted.emplace_back(event); }
    void post(const ScrollEvent& event) override { posted.emplace_back(event); }
    void post(const KeyEvent& event) override { posted.emplace_back(event); }
    void postMedia(MediaKey key, bool down) override { posted.emplace_back(MediaPress{key, down}); }

    // T must be one of the PostedEvent alternatives; the copies keep posting order.
    template <typename T>
    std::vector<T> only() const {
        std::vector<T> out;
        for (const auto& event : posted)
            if (auto* e = std::get_if<T>(&event)) out.push_back(*e);
        return out;
    }
};

}  // namespace tidewell::testing
