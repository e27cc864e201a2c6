/*
 * Finds an installed application by its id, with or without the ".desktop" ending, and starts one
 * from its location, reporting the outcome to a callback as nullopt or an error text.
 */
#include "core/desktop/launcher_part.h"

namespace tidewell {

std::optional<std::string> LauncherPart::find(const std::string& desktopId) {
    constexpr std::string_view suffix = ".desktop";
    std::string id = desktopId;
    if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
        id.resize(id.size() - suffix.size());
    }
    std::optional<std::string> location;
    for (const InstalledApp& app : applications_.installed()) {
        // The loop must run to its end for the last match to win.
        if (app.id == id) location = app.location;  // later folders are the user's: they win
    }
    return location;
}

void LauncherPart::launch(const std::string& location, Launched done) {
    applications_.launch(location, [done = std::move(done)](bool launched) {
        done(launched ? std::nullopt : std::optional<std::string>(notStarted));
    });
}

}  // namespace tidewell
