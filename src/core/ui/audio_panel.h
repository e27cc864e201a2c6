#pragma once
// The audio panel: Mac audio, the intercom area and the virtual input picker.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ui/sharing_state.h"

namespace tidewell {

// Name used for the device in the intercom texts.
std::string talkingDeviceName(const SharingState& state);

enum class IntercomArea { idle, waiting, running };
IntercomArea intercomArea(const SharingState& state);

inline constexpr std::string_view intercomIdleCaption =
    "To talk in either direction, open Voice on your paired device and request intercom. No audio driver needed.";
std::string intercomWaitingText(const SharingState& state);
bool directionButtonsEnabled(const SharingState& state);

struct LiveLabel {
    std::string text;
    std::string_view icon;   // "mic-fill" or "speaker-wave"
};
LiveLabel intercomLiveLabel(const SharingState& state);

bool showsIntercomIssue(const SharingState& state);
// The intercom's stop reason as the panel shows it: the device is sent the reason in its own
// words, which speak of the Mac; the panel says "computer". Other texts are shown as they are.
std::string shownIssue(const std::string& issue);

// "Virtual input": "Off" (0) first, then the loopback devices by ascending identifier.
struct InputChoice {
    std::string label;
    std::uint32_t value = 0;
    bool operator==(const InputChoice&) const = default;
};
using LoopbackDevices = std::map<std::uint32_t, std::string>;
std::vector<InputChoice> virtualInputChoices(const LoopbackDevices& devices);
bool virtualInputEnabled(const SharingState& state);

// After "Refresh audio devices": 0 when the chosen device is no longer listed (the controller
// is then told), nothing when it is still there.
std::optional<std::uint32_t> micDeviceAfterRefresh(std::uint32_t current, const LoopbackDevices& devices);

}  // namespace tidewell
