#pragma once
// Where received files go: "Tidewell" in the user's download directory.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tidewell {

using Environment = std::function<std::optional<std::string>(const char* name)>;

// The value of XDG_DOWNLOAD_DIR in the text of a user-dirs.dirs file ("$HOME/…" or an absolute
// path, double-quoted), or none when the file does not set it in one of those forms.
std::optional<std::filesystem::path> downloadDirFromUserDirs(std::string_view text,
                                                             const std::filesystem::path& home);

// The XDG download directory from $XDG_CONFIG_HOME (else ~/.config)/user-dirs.dirs, else
// ~/Downloads, with "Tidewell" appended. Throws std::runtime_error when no home is known.
std::filesystem::path receivingFolder(const Environment& environment);
std::filesystem::path receivingFolder();  // from the process environment

}  // namespace tidewell
