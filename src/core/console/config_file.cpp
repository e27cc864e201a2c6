/*
 * Reads a file into memory and cuts its text into numbered lines, each rewritten as one
 * command-line argument. The two steps are separate: readConfigFile touches the disk and reports
 * failure as text, while configLines works on text alone and hands back a nameless line with an
 * empty argument, leaving the message to its caller.
 */
#include "core/console/config_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tidewell {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<ConfigLine> configLines(std::string_view text) {
    std::vector<ConfigLine> lines;
    int number = 0;
    // start may equal text.size(), so an empty text still counts as one blank line, which is
    // skipped. Once end is the size, start moves past it and the loop stops.
    for (std::size_t start = 0; start <= text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        // Only the first "=" splits, so "route = a=b" gives "--route=a=b". Without one, npos as
        // the length takes the whole line as the name.
        const std::string_view name = trimmed(line.substr(0, equals));
        ConfigLine parsed{number, {}};
        if (!name.empty()) {
            parsed.argument = "--" + std::string(name);
            if (equals != std::string_view::npos) parsed.argument += "=" + std::string(trimmed(line.substr(equals + 1)));
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

ConfigText readConfigFile(const std::string& path) {
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    // Tested before is_regular_file, which is false for a missing file too and would turn it into
    // an error.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    const std::string unreadable = "Couldn’t read the configuration file " + path + ".";
    if (!std::filesystem::is_regular_file(status)) return {{}, unreadable};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {{}, unreadable};
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return {{}, unreadable};
    return {std::move(text), {}};
}

}  // namespace tidewell
