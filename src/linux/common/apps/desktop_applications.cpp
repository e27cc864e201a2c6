#include "linux/common/apps/desktop_applications.h"

#include <gio/gdesktopappinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "linux/common/glib/gobject_ref.h"
#include "linux/x11/input/ewmh.h"

namespace tidewell::apps {
namespace {

namespace fs = std::filesystem;

using AppInfo = glib::Ref<GDesktopAppInfo>;

AppInfo load(const std::string& path) { return AppInfo(g_desktop_app_info_new_from_filename(path.c_str())); }

// The desktop file id: the path below "applications/" with "/" turned into "-".
std::optional<std::string> idOf(const fs::path& file, const fs::path& folder) {
    std::string relative = file.lexically_relative(folder).generic_string();
    if (relative.empty() || relative.starts_with("..") || !relative.ends_with(".desktop")) return std::nullopt;
    relative.resize(relative.size() - std::string_view(".desktop").size());
    std::replace(relative.begin(), relative.end(), '/', '-');
    return relative;
}

std::optional<std::string> idOfLocation(const std::string& location) {
    const auto at = location.rfind("/applications/");
    if (at == std::string::npos) return std::nullopt;
    return idOf(location, location.substr(0, at + std::string_view("/applications").size()));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string baseName(const std::string& path) { return fs::path(path).filename().string(); }

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

}  // namespace

DesktopApplications::DesktopApplications(Loop& loop, std::shared_ptr<x11::XConnection> x,
                                         std::vector<std::string> dataFolders)
    : loop_(loop), x_(std::move(x)), dataFolders_(std::move(dataFolders)) {}

std::vector<std::string> DesktopApplications::defaultDataFolders() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> folders = split(dirs && *dirs ? dirs : "/usr/local/share:/usr/share", ':');
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home) {
        folders.emplace_back(home);
    } else if (const char* user = std::getenv("HOME")) {
        folders.push_back(std::string(user) + "/.local/share");
    }
    return folders;
}

std::vector<DesktopApplications::Entry> DesktopApplications::scan() {
    std::vector<Entry> entries;
    for (const auto& data : dataFolders_) {
        const fs::path folder = fs::path(data) / "applications";
        std::error_code error;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            auto id = idOf(file, folder);
            auto info = id ? load(file.string()) : nullptr;
            if (!info || g_desktop_app_info_get_is_hidden(info.get()) || g_desktop_app_info_get_nodisplay(info.get()))
                continue;
            const char* name = g_app_info_get_name(G_APP_INFO(info.get()));
            const char* wmClass = g_desktop_app_info_get_startup_wm_class(info.get());
            const char* program = g_app_info_get_executable(G_APP_INFO(info.get()));
            entries.push_back({{*id, name ? name : *id, file.string()},
                               wmClass ? wmClass : "",
                               program ? baseName(program) : ""});
        }
    }
    return entries;
}

std::vector<InstalledApp> DesktopApplications::installed() {
    known_ = scan();
    scanned_ = true;
    std::vector<InstalledApp> apps;
    apps.reserve(known_.size());
    for (const auto& entry : known_) apps.push_back(entry.app);
    return apps;
}

std::optional<std::string> DesktopApplications::identify(const std::string& location) {
    auto info = load(location);
    if (!info || g_desktop_app_info_get_is_hidden(info.get())) return std::nullopt;
    return idOfLocation(location);
}

void DesktopApplications::launch(const std::string& location, std::function<void(bool)> done) {
    GPid pid = 0;
    bool started = false;
    if (auto info = load(location)) {
        GError* error = nullptr;
        GAppLaunchContext* context = g_app_launch_context_new();
        started = g_desktop_app_info_launch_uris_as_manager(
            info.get(), nullptr, context, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
            nullptr, nullptr,
            [](GDesktopAppInfo*, GPid child, gpointer data) { *static_cast<GPid*>(data) = child; }, &pid, &error);
        g_object_unref(context);
        if (error) g_error_free(error);
    }
    if (!started || pid <= 0) {
        loop_.post([done = std::move(done), started] { done(started); });
        return;
    }
    auto& watch = watches_[pid];
    watch.done = std::move(done);
    watch.timer = loop_.every(watchInterval, [this, pid] { check(pid); });
}

void DesktopApplications::check(int pid) {
    auto found = watches_.find(pid);
    if (found == watches_.end()) return;
    auto& watch = found->second;
    watch.waited += watchInterval;
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    bool launched = true;
    if (ended == pid) {
        launched = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else if (watch.waited < watchFor) {
        return;
    } else {
        // Running: it started. Someone must still collect it when it ends.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }
    auto done = std::move(watch.done);
    watches_.erase(found);
    done(launched);
}

DesktopApplications::~DesktopApplications() {
    for (auto& [pid, watch] : watches_) {
        const int child = pid;
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    }
}

std::string DesktopApplications::nameFor(std::int64_t pid, xcb_window_t window) {
    return nameFor(pid, x11::windowClass(*x_, window));
}

std::string DesktopApplications::nameFor(std::int64_t pid, const std::optional<x11::WindowClass>& windowClass) {
    if (!scanned_) installed();
    std::string program;
    if (pid > 0) {
        std::error_code error;
        program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename().string();
    }
    if (windowClass) {
        const std::string instance = lower(windowClass->instance);
        const std::string name = lower(windowClass->name);
        for (const auto& entry : known_) {
            const std::string wm = lower(entry.windowClass);
            const std::string id = lower(entry.app.id);
            const std::string lastPart = id.substr(id.rfind('.') + 1);
            if ((!wm.empty() && (wm == instance || wm == name)) || id == name || id == instance ||
                lastPart == name || lastPart == instance)
                return entry.app.name;
        }
    }
    if (!program.empty()) {
        for (const auto& entry : known_)
            if (entry.program == program) return entry.app.name;
    }
    if (windowClass && !windowClass->name.empty()) return windowClass->name;
    if (pid > 0) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && !name.empty()) return name;
    }
    return {};
}

std::optional<RunningApp> DesktopApplications::frontmost() {
    if (!x_) return std::nullopt;
    const xcb_window_t window = x11::activeWindow(*x_);
    if (window == XCB_WINDOW_NONE) return std::nullopt;
    const std::int64_t pid = x11::windowPid(*x_, window).value_or(0);
    std::string name = nameFor(pid, window);
    if (name.empty()) return std::nullopt;
    return RunningApp{std::move(name), pid};
}

}  // namespace tidewell::apps
