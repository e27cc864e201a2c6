/*
 * Works out where received files go from the environment, the password database and the user-dirs
 * file. The home directory is found first, since the default config and download paths both hang
 * on it; a usable XDG_DOWNLOAD_DIR then replaces the default. Nothing is cached or created here,
 * so a changed setting shows at the next call.
 */
#include "core/files/receiving_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tidewell {
namespace {

// The quoted value of a user-dirs line, with the shell's backslash escapes undone.
std::optional<std::string> unquoted(std::string_view value) {
    if (value.size() < 2 || value.front() != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const char c = value[i];
        // An escaped quote does not end the value: `"a\"b"` yields `a"b`. Whatever follows the
        // closing quote is ignored.
        if (c == '\\' && i + 1 < value.size()) {
            out += value[++i];
        } else if (c == '"') {
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;  // no closing quote
}

// An empty HOME counts as unset; the password entry of the real user id is then tried.
std::optional<std::filesystem::path> homeDirectory(const Environment& environment) {
    if (auto home = environment("HOME"); home && !home->empty()) return std::filesystem::path(*home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> downloadDirFromUserDirs(std::string_view text,
                                                             const std::filesystem::path& home) {
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    std::optional<std::filesystem::path> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const auto value = unquoted(std::string_view(line).substr(start + key.size()));
        if (!value) continue;
        constexpr std::string_view homeVariable = "$HOME";
        // The variable must be the whole name. With home `/home/a`, `$HOME/Files` gives
        // `/home/a/Files`, while `$HOMEX/Files` fits neither branch and leaves an earlier result
        // standing.
        if (value->starts_with(homeVariable) &&
            (value->size() == homeVariable.size() || (*value)[homeVariable.size()] == '/')) {
            // `relative_path` strips the leading slash; joined as an absolute path, the rest would
            // replace `home`.
            const auto rest = std::filesystem::path(value->substr(homeVariable.size())).relative_path();
            found = rest.empty() ? home : home / rest;
        } else if (value->starts_with('/')) {
            found = std::filesystem::path(*value);
        }
        // Like the shell that sources this file, the last assignment wins.
    }
    return found;
}

std::filesystem::path receivingFolder(const Environment& environment) {
    const auto home = homeDirectory(environment);
    if (!home) throw std::runtime_error("no home directory");
    std::filesystem::path config = *home / ".config";
    // A relative XDG_CONFIG_HOME is ignored and `.config` stays.
    if (auto xdg = environment("XDG_CONFIG_HOME"); xdg && xdg->starts_with('/')) config = *xdg;
    std::filesystem::path downloads = *home / "Downloads";
    if (std::ifstream file(config / "user-dirs.dirs"); file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (auto dir = downloadDirFromUserDirs(text.str(), *home)) downloads = *dir;
    }
    return downloads / "Tidewell";
}

std::filesystem::path receivingFolder() {
    return receivingFolder([](const char* name) -> std::optional<std::string> {
        if (const char* value = std::getenv(name)) return std::string(value);
        return std::nullopt;
    });
}

}  // namespace tidewell
