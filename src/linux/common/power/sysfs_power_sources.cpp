/*
 * Lists the battery folders under the root afresh on every call. The entry paths are sorted, then
 * filtered by what their one-line files say; a file that cannot be read or parsed gives nullopt
 * instead of an error.
 */
#include "linux/common/power/sysfs_power_sources.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <string>

namespace tidewell::common {
namespace {

std::optional<std::string> firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

// The whole line must be a number: "85" gives 85, while "85%" or an empty line gives nullopt.
std::optional<std::int64_t> integer(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    auto [ptr, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::vector<PowerSource> SysfsPowerSources::sources() {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root_, error)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    std::vector<PowerSource> batteries;
    for (const auto& entry : entries) {
        if (firstLine(entry / "type") != "Battery") continue;
        // A missing "present" file gives nullopt, which differs from 0, so that battery stays in
        // the list.
        if (integer(firstLine(entry / "present")) == 0) continue;
        if (firstLine(entry / "scope") == "Device") continue;
        batteries.push_back({integer(firstLine(entry / "capacity"))});
    }
    return batteries;
}

}  // namespace tidewell::common
