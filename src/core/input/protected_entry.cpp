// Protected entry: the text goes into a focused password field of the named application only,
// and is kept nowhere.
#include "core/input/input.h"
#include "core/protocol/unicode.h"

namespace tidewell {
namespace {
constexpr std::size_t maxProtectedCharacters = 512;
}

bool Input::fill(std::string_view text, std::string_view app) {
    if (text.empty() || app.empty()) return false;
    if (characterPrefix(text, maxProtectedCharacters) < text.size()) return false;
    auto front = platform_.applications.frontmost();
    if (!front || front->name != app) return false;
    auto element = platform_.accessibility.focusedElement(*front);
    if (!element || !element->isPasswordField()) return false;
    if (element->focused() != true || !element->editable()) return false;
    return element->setText(std::string(text));
}

}  // namespace tidewell
