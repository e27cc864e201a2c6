/*
 * Checks how the folder for received files is worked out: first the parsing of user-dirs.dirs text
 * alone, then the whole lookup through an injected environment. The lookup test builds up its
 * state step by step, so each expectation depends on the files and variables set before it.
 */
#include "core/files/receiving_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/files/temp_folder.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;

TEST(DownloadDirFromUserDirs, ReadsTheTwoFormsXdgUserDirsWrites) {
    const fs::path home = "/home/ann";
    struct Case {
        const char* why;
        std::string text;
        std::optional<fs::path> expected;
    };
    // A value counts only when it is quoted and is either absolute or starts with $HOME as a whole
    // name; "$HOMEX/dl" shares the letters but is another variable. Everything else gives nullopt,
    // which leaves the choice of a fallback to the caller.
    const Case cases[] = {
        {"relative to home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n",
         home / "Téléchargements"},
        {"absolute", "XDG_DOWNLOAD_DIR=\"/data/dl\"", fs::path("/data/dl")},
        {"shell escapes", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"", home / "My \"Files\""},
        {"home itself", "XDG_DOWNLOAD_DIR=\"$HOME\"", home},
        {"comment and indentation", "# XDG_DOWNLOAD_DIR=\"/no\"\n  XDG_DOWNLOAD_DIR=\"$HOME/dl\"", home / "dl"},
        {"the last assignment wins", "XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"", fs::path("/b")},
        {"not set", "XDG_MUSIC_DIR=\"$HOME/Music\"", std::nullopt},
        {"unquoted", "XDG_DOWNLOAD_DIR=$HOME/dl", std::nullopt},
        {"relative path", "XDG_DOWNLOAD_DIR=\"dl\"", std::nullopt},
        {"another variable", "XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"", std::nullopt},
        {"no closing quote", "XDG_DOWNLOAD_DIR=\"/dl", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(downloadDirFromUserDirs(c.text, home), c.expected) << c.why;
}

TEST(ReceivingFolder, IsTidewellInTheXdgDownloadDirElseInDownloads) {
    testing::TempFolder dir;
    std::map<std::string, std::string> variables{{"HOME", (dir.path() / "home").string()}};
    // Captures the map by reference, so later changes to it are seen by the next call without
    // touching the environment of the test process.
    const Environment environment = [&](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    // No user-dirs.dirs exists yet, so this is the fallback below HOME.
    EXPECT_EQ(receivingFolder(environment), dir.path() / "home" / "Downloads" / "Tidewell");

    fs::create_directories(dir.path() / "home" / ".config");
    testing::writeFile(dir.path() / "home" / ".config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Get\"\n");
    EXPECT_EQ(receivingFolder(environment), dir.path() / "home" / "Get" / "Tidewell");

    fs::create_directories(dir.path() / "config");
    testing::writeFile(dir.path() / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/in\"\n");
    // The file in home/.config is still there and names "Get", so the result shows that
    // XDG_CONFIG_HOME is preferred over it. Only the path is compared; /srv/in need not exist.
    variables["XDG_CONFIG_HOME"] = (dir.path() / "config").string();
    EXPECT_EQ(receivingFolder(environment), fs::path("/srv/in/Tidewell"));

    variables["XDG_CONFIG_HOME"] = "relative";  // ignored, as the basedir rules say
    EXPECT_EQ(receivingFolder(environment), dir.path() / "home" / "Get" / "Tidewell");
}

}  // namespace
}  // namespace tidewell
