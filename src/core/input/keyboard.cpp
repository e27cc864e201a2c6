/*
 * Turns key codes, text and media keys into pairs of down and up events for the event poster. Text
 * takes its own path: it is decoded to scalars, cut into short UTF-16 runs, and posted run by run
 * without modifiers.
 */
#include <utility>

#include "core/input/input.h"
#include "core/input/keys.h"
#include "core/input/text.h"

namespace tidewell {
namespace keys {

std::uint64_t eventFlags(std::int64_t mask) {
    std::uint64_t flags = 0;
    if (mask & modifier::command) flags |= eventFlag::command;
    if (mask & modifier::shift) flags |= eventFlag::shift;
    if (mask & modifier::option) flags |= eventFlag::alternate;
    if (mask & modifier::control) flags |= eventFlag::control;
    return flags;
}

std::vector<std::u16string> typingRuns(std::string_view utf8) {
    std::vector<std::u16string> runs;
    std::u16string run;
    for (char32_t scalar : text::scalars(utf8, maxTypedScalars)) {
        const std::size_t units = scalar < 0x10000 ? 1 : 2;
        // With 19 units in the run, a two-unit scalar would make 21, so the run closes at 19 and
        // the pair opens the next one.
        if (!run.empty() && run.size() + units > maxUnitsPerEvent) runs.push_back(std::exchange(run, {}));
        if (units == 1) {
            run.push_back(static_cast<char16_t>(scalar));
        } else {
            // U+1F600 leaves offset 0xF600: the high ten bits give 0xD83D, the low ten 0xDE00.
            const char32_t offset = scalar - 0x10000;
            run.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            run.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        }
    }
    if (!run.empty()) runs.push_back(std::move(run));
    return runs;
}

std::int64_t menuMask(std::int64_t accessibilityModifiers) {
    // Three bits move up one place and Command is set unless bit 3 is: 0 gives 1 (Command), 9
    // gives 2 (Shift alone).
    return (accessibilityModifiers & 7) * 2 + ((accessibilityModifiers & 8) ? 0 : 1);
}

}  // namespace keys

void Input::key(std::uint16_t code, std::int64_t modifiers) {
    if (code > 127) return;
    const std::uint64_t flags = keys::eventFlags(modifiers);
    platform_.events.post(KeyEvent{code, true, flags, {}});
    platform_.events.post(KeyEvent{code, false, flags, {}});
}

void Input::type(std::string_view utf8) {
    for (auto& run : keys::typingRuns(utf8)) {
        platform_.events.post(KeyEvent{0, true, 0, run});
        // The up event takes the run over, so it must come after the down event has copied it.
        platform_.events.post(KeyEvent{0, false, 0, std::move(run)});
    }
}

void Input::media(MediaKey key) {
    platform_.events.postMedia(key, true);
    platform_.events.postMedia(key, false);
}

}  // namespace tidewell
