#pragma once
// Installed and running applications as the test sets them. Launches complete through the
// loop (as the real one does), with the result in `launchSucceeds`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/applications.h"
#include "core/platform/loop.h"

namespace tidewell::testing {

class FakeApplications : public Applications {
public:
    explicit FakeApplications(Loop& loop) : loop_(loop) {}

    std::vector<InstalledApp> entries;
    // location -> id read from it now; by default the id of the entry at that location.
    std::map<std::string, std::optional<std::string>> identities;
    std::optional<RunningApp> front;
    bool launchSucceeds = true;
    std::vector<std::string> launched;
    int scans = 0;

    std::vector<InstalledApp> installed() override {
        ++scans;
        return entries;
    }
    std::optional<std::string> identify(const std::string& location) override {
        if (auto found = identities.find(location); found != identities.end()) return found->second;
        for (const auto& entry : entries)
            if (entry.location == location) return entry.id;
        return std::nullopt;
    }
    void launch(const std::string& location, std::function<void(bool)> done) override {
        launched.push_back(location);
        loop_.post([done = std::move(done), ok = launchSucceeds] { done(ok); });
    }
    std::optional<RunningApp> frontmost() override { return front; }

private:
    Loop& loop_;
};

}  // namespace tidewell::testing
