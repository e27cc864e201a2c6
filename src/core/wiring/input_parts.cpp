/*
 * Adapts the injector, the displays and the installed applications to the types the controller
 * expects. Failures to list displays become plain values here, and a launch result becomes an
 * optional error text.
 */
#include "wiring/input_parts.h"


namespace tidewell {

std::optional<PointerMove> InputPart::lastMove() const {
    const auto& move = input_->lastMove();
    if (!move) return std::nullopt;
    return PointerMove{move->point.x, move->point.y, move->time, move->display};
}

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
        // 0 stands for "no main display" when the query throws.
        return 0;
    }
}

std::optional<Bounds> DesktopPart::bounds(std::uint32_t display) {
    const auto rect = input_->bounds(display);
    // An empty or negative size counts as no bounds, so callers get a usable area or nothing.
    if (!(rect.width > 0) || !(rect.height > 0)) return std::nullopt;
    return Bounds{static_cast<double>(rect.x), static_cast<double>(rect.y), static_cast<double>(rect.width),
                  static_cast<double>(rect.height)};
}

std::optional<std::string> LauncherPart::find(const std::string& desktopId) {
    constexpr std::string_view suffix = ".desktop";
    std::string id = desktopId;
    // "editor.desktop" becomes "editor" to match app.id; a bare ".desktop" is left alone, as the
    // id must be longer than the suffix.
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
    applications_.launch(location, [done = std::move(done)](bool launched) {
        // nullopt reports success; otherwise the caller gets the notStarted text.
        done(launched ? std::nullopt : std::optional<std::string>(notStarted));
    });
}

}  // namespace tidewell
