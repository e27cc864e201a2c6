#pragma once
// Text that came from outside (a device's name, its digits) made safe to print on a terminal.
#include <string>
#include <string_view>

namespace tidewell {

// Control characters, escape sequences, format characters (bidirectional overrides, zero-width
// characters), line and paragraph separators and bytes that are not UTF-8 become visible escapes
// ("\e", "\n", "\x07", "\u202E", "\xFF"); a backslash becomes "\\" so no escape can be faked.
// The result never moves the cursor, changes colours or reorders what follows it.
std::string visibleText(std::string_view text);

// visibleText between “ and ”, with every double quotation mark inside (“ ” ") shown as its
// escape, so the text cannot seem to end early and go on as the terminal's own words.
std::string quotedText(std::string_view text);

}  // namespace tidewell
