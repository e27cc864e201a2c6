/*
 * Chooses what the audio panel shows from the sharing state and the list of loopback devices. The
 * talk channel's identifier decides whether an intercom exists at all, and its direction then
 * separates a waiting request from a running one. The texts share one way of naming the device,
 * and the picker uses the value 0 for "Off".
 */
#include "core/ui/audio_panel.h"

namespace tidewell {

std::string talkingDeviceName(const SharingState& state) {
    return state.active.value_or("paired device");
}

IntercomArea intercomArea(const SharingState& state) {
    // The direction counts only once the channel has an identifier; without one the area is idle
    // whatever the direction says.
    if (!state.talk.id) return IntercomArea::idle;
    return state.talk.direction == TalkDirection::waiting ? IntercomArea::waiting
                                                          : IntercomArea::running;
}

std::string intercomWaitingText(const SharingState& state) {
    return talkingDeviceName(state) +
           " requested intercom. Remote control is paused. Choose one direction and verify on this computer. "
           "The request expires after two minutes.";
}

bool directionButtonsEnabled(const SharingState& state) { return !state.authorizing; }

LiveLabel intercomLiveLabel(const SharingState& state) {
    // Every direction other than fromMac gets the listening text, waiting included, so this label
    // fits only the running area.
    if (state.talk.direction == TalkDirection::fromMac)
        return {"Computer microphone live to " + talkingDeviceName(state), "mic-fill"};
    return {"Listening to " + talkingDeviceName(state), "speaker-wave"};
}

bool showsIntercomIssue(const SharingState& state) { return !state.issue.empty(); }

std::string shownIssue(const std::string& issue) {
    // The keys must equal the whole reason, character for character; a reworded reason is no
    // longer found and appears unchanged. The views point at string literals, so they stay valid
    // for the life of the static map.
    static const std::map<std::string_view, std::string_view> hostWords{
        {"Allow Microphone for Tidewell Host in Privacy & Security on the Mac.",
         "Allow Microphone for Tidewell Host in Privacy & Security on this computer."},
        {"Choose speakers or headphones as the Mac output and try again.",
         "Choose speakers or headphones as this computer’s output and try again."},
        {"Mac audio output changed. Start intercom again.", "Computer audio output changed. Start intercom again."},
        {"Mac input changed. Start intercom again.", "Computer input changed. Start intercom again."},
    };
    const auto found = hostWords.find(issue);
    return found == hostWords.end() ? issue : std::string(found->second);
}

std::vector<InputChoice> virtualInputChoices(const LoopbackDevices& devices) {
    std::vector<InputChoice> choices{{"Off", 0}};
    for (const auto& [id, name] : devices) choices.push_back({name, id});
    return choices;
}

// Locked as soon as a channel has an identifier, so also while a request still waits for its
// direction.
bool virtualInputEnabled(const SharingState& state) { return !state.talk.id; }

std::optional<std::uint32_t> micDeviceAfterRefresh(std::uint32_t current,
                                                  const LoopbackDevices& devices) {
    // An empty result means keep the choice. A current value of 0 that is not a key of the map
    // yields 0 again.
    if (devices.contains(current)) return std::nullopt;
    return 0;
}

}  // namespace tidewell
