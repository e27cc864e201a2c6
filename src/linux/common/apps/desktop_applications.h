#pragma once
// Applications from XDG desktop entries: the system data folders in order, then the user's;
// hidden and NoDisplay entries skipped; id = the desktop file id without ".desktop". Launched
// with GIO; a launch counts as failed when GIO cannot start it or the process ends with a failure
// within a second. The frontmost application is the focused window's process, named by its entry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/applications.h"
#include "core/platform/desktop_windows.h"
#include "core/platform/loop.h"

namespace tidewell::common {

class DesktopApplications : public Applications {
public:
    // `dataFolders`: where "applications" folders are looked for; by default XDG_DATA_DIRS
    // then XDG_DATA_HOME. `windows` may be null (no frontmost application then).
    DesktopApplications(Loop& loop, std::shared_ptr<DesktopWindows> windows,
                        std::vector<std::string> dataFolders = defaultDataFolders());
    ~DesktopApplications() override;
    DesktopApplications(const DesktopApplications&) = delete;
    DesktopApplications& operator=(const DesktopApplications&) = delete;

    std::vector<InstalledApp> installed() override;
    std::optional<std::string> identify(const std::string& location) override;
    void launch(const std::string& location, std::function<void(bool)> done) override;
    std::optional<RunningApp> frontmost() override;

    static std::vector<std::string> defaultDataFolders();

    // The name users see for a window (an X11 class, or a Wayland app_id as both parts): the
    // entry whose window class or program matches; else the window class; else the process.
    // Empty when none of them is known.
    std::string nameFor(const FrontWindow& window);

private:
    struct Entry {
        InstalledApp app;
        std::string windowClass;  // StartupWMClass
        std::string program;      // base name of the executable
    };
    // A started process watched for a while: one that ends at once with a failure did not
    // really start (the launcher helper could not run the program).
    struct Watch {
        std::function<void(bool)> done;
        double waited = 0;
        std::unique_ptr<Timer> timer;
    };
    static constexpr double watchInterval = 0.05;
    static constexpr double watchFor = 1.0;

    std::vector<Entry> scan();
    void check(int pid);

    Loop& loop_;
    std::shared_ptr<DesktopWindows> windows_;
    std::vector<std::string> dataFolders_;
    std::vector<Entry> known_;
    std::map<int, Watch> watches_;
    bool scanned_ = false;
};

}  // namespace tidewell::common
