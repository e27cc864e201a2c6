/*
 * Builds the device's application list and launches entries from it. Listing rebuilds apps_, the
 * map from id to location, and launching looks the id up there, so a request names an application
 * by id and the path comes from the host's own scan.
 */
#include <algorithm>

#include "core/input/input.h"
#include "core/input/text.h"

namespace tidewell {

std::vector<DesktopApp> Input::list() {
    apps_.clear();
    std::vector<std::pair<std::string, DesktopApp>> listed;  // (folded name, app)
    for (auto& entry : platform_.applications.installed()) {
        // The first folder, and within it the first entry, wins.
        if (!apps_.emplace(entry.id, entry.location).second) continue;
        listed.emplace_back(text::folded(entry.name), DesktopApp{entry.id, entry.name});
    }
    // Stable, so names that fold alike, such as "Mail" and "mail", keep the order they were
    // installed in the list.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DesktopApp> sorted;
    sorted.reserve(listed.size());
    for (auto& [key, app] : listed) sorted.push_back(std::move(app));
    return sorted;
}

void Input::open(const std::string& id, Reply reply) {
    // Installed since the last list? One refresh finds it.
    if (!apps_.contains(id)) list();
    auto found = apps_.find(id);
    // The map can be older than the disk, so the entry must still identify as the same id before
    // it is launched.
    if (found == apps_.end() || platform_.applications.identify(found->second) != id) {
        reply(msg::notice{std::string(unavailableApp)});
        return;
    }
    platform_.applications.launch(found->second, [reply = std::move(reply)](bool launched) {
        if (!launched) reply(msg::notice{std::string(openFailed)});
    });
}

}  // namespace tidewell
