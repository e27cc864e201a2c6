#pragma once
// The desktop clipboard, as far as the pairing code and the device's copyText need it. Real: QClipboard, with the change
// count kept by the seam itself. Tests: tests/fakes/fake_clipboard.h.
#include <cstdint>
#include <optional>
#include <string>

namespace tidewell {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Grows by one at every change of the clipboard's contents, whoever made it.
    virtual std::int64_t changeCount() const = 0;
    // Puts text on the clipboard marked as a secret, so clipboard managers and history tools do
    // not keep it, and for this computer only. False when the clipboard refused it.
    virtual bool putSecret(const std::string& text) = 0;
    // Empties the clipboard.
    virtual void clear() = 0;
    // The text on the clipboard; none when it holds no text or cannot be read.
    virtual std::optional<std::string> text() = 0;
};

}  // namespace tidewell
