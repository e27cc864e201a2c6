/*
 * Adapts displays, input and installed applications to the interfaces the controller uses.
 * Failures become plain values on the way: an exception from the displays turns into an empty list
 * or 0, an empty rectangle into nullopt, a failed launch into a message.
 */
#include "desktop/desktop_parts.h"


namespace tidewell {

std::vector<Screen> DesktopPart::screens() {
    try {
        return screensOf(displays_.list());
    } catch (const std::exception&) {
        return {};  // no display server: no screens, which keeps sharing off
    }
}

std::uint32_t DesktopPart::mainDisplay() {
    try {
        return displays_.mainDisplay();
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<Rect> DesktopPart::bounds(std::uint32_t display) {
    const Rect rect = input_->bounds(display);
    if (isEmpty(rect)) return std::nullopt;
    return rect;
}

std::optional<std::string> LauncherPart::find(const std::string& desktopId) {
    constexpr std::string_view suffix = ".desktop";
    std::string id = desktopId;
    // Strictly longer, so ".desktop" alone is not cut to an empty id; "editor.desktop" becomes
    // "editor".
    if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
        id.resize(id.size() - suffix.size());
    }
    std::optional<std::string> location;
    for (const InstalledApp& app : applications_.installed()) {
        if (app.id == id) location = app.location;  // later folders are the user's: they win
    }
    return location;
}

void LauncherPart::launch(const std::string& location, Launched done) {
    // done is moved into the callback, which then owns it after this call returns. It receives
    // nullopt on success.
    applications_.launch(location, [done = std::move(done)](bool launched) {
        done(launched ? std::nullopt : std::optional<std::string>(notStarted));
    });
}

}  // namespace tidewell
