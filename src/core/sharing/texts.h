/*
 * Holds the wording as inline constexpr views, so every source file that includes it shares one
 * definition. The first group ends up in the controller's message field, while the second goes out
 * over the device's link as notices or closing reasons. Callers copy a view into a std::string
 * where a field or packet has to own its text.
 */
#pragma once
// Every fixed text the controller shows its user or sends to the device.
#include <string_view>

namespace tidewell::text {

// For the host's user, in `message`.
inline constexpr std::string_view keychainLocked = "Unlock the Keychain and reopen Tidewell.";
// Set when start() catches an exception from building or loading the identity. The identity stays
// unset, so the next start tries again.
inline constexpr std::string_view identityUnavailable =
    "Couldn’t load this computer’s identity. Check Keychain access and retry.";
// A single paired device whose pin differs from the current identity's is enough for start() to
// show this and leave sharing off.
inline constexpr std::string_view identityChanged =
    "This computer’s identity changed. Revoke old devices before pairing again.";
inline constexpr std::string_view badRoute = "Enter a local hostname or VPN address.";
// Ends in a space because it is an opening to be completed, not a whole sentence.
inline constexpr std::string_view listenFailed = "Couldn’t listen for ";
inline constexpr std::string_view saveFailed = "Couldn’t save paired devices to Keychain.";
inline constexpr std::string_view revokeFailed =
    "Sharing stopped. Keychain couldn’t remove the device. Unlock it and retry revocation.";
inline constexpr std::string_view displayGone =
    "The shared display went away. Select a display before sharing again.";
// Shown at most once per controller; keepAwakeRefusalShown_ suppresses later refusals.
inline constexpr std::string_view keepAwakeRefused =
    "Couldn’t keep this computer awake while sharing; it may sleep when idle.";
inline constexpr std::string_view extraDisplayStarted =
    "Select the DeskPad display above, then start sharing. Leave DeskPad open.";
inline constexpr std::string_view ownExtraDisplayAdded =
    "Select the extra display above, then start sharing. It is removed when sharing stops.";

// For the device.
inline constexpr std::string_view disconnected = "Disconnected";
// Passed to finish() by endSession(), so a device that went silent or a loss of screen access uses
// it too.
inline constexpr std::string_view sessionEnded = "The Mac ended this session.";
inline constexpr std::string_view pairingEnded = "Pairing ended. Ask for a new code on the Mac.";
inline constexpr std::string_view anotherDevice = "Another device is connected. Disconnect it first.";
inline constexpr std::string_view enableAudio = "Enable Mac audio in Tidewell Host.";
inline constexpr std::string_view intercomBlocked =
    "Turn off virtual input and Mac sound before using intercom.";
inline constexpr std::string_view enableClipboard = "Enable clipboard access on the Mac.";
inline constexpr std::string_view filled = "Filled. Review on the Mac before submitting.";
inline constexpr std::string_view fillDeclined =
    "Mac declined. Select a supported secure field and try again.";
// Sent by restart() in place of starting a capture; the session itself stays open.
inline constexpr std::string_view allowScreen =
    "Allow Screen Recording on the Mac. The trackpad still works with Accessibility.";
inline constexpr std::string_view micStopped = "Microphone stopped. Check BlackHole on your Mac.";
inline constexpr std::string_view filesOff = "Enable receiving files on the Mac.";
inline constexpr std::string_view cannotReceive =
    "Cannot receive this file. Check available space and file size.";
inline constexpr std::string_view saveFileFailed = "Couldn’t save file.";
inline constexpr std::string_view filesDisabled = "File receiving was disabled on the Mac.";

// The reason given to the system for the keep-awake lock.
inline constexpr std::string_view activityReason = "Tidewell sharing";

}  // namespace tidewell::text
