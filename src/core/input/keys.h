#pragma once
// Pure conversions of the keyboard side, shared by Input and its tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::keys {

inline constexpr std::size_t maxTypedScalars = 8192;
inline constexpr std::size_t maxUnitsPerEvent = 20;

// Event flags for the device's modifier mask (bit 0 Command, 1 Shift, 2 Option, 3 Control).
std::uint64_t eventFlags(std::int64_t mask);
// The text to type cut into runs of at most 20 UTF-16 units, never splitting a surrogate pair.
std::vector<std::u16string> typingRuns(std::string_view utf8);
// The device's mask for an accessibility menu modifier value (bit 0 Shift, 1 Option, 2 Control,
// 3 "no Command").
std::int64_t menuMask(std::int64_t accessibilityModifiers);

}  // namespace tidewell::keys
