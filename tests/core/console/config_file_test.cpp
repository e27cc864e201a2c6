/*
 * Covers a configuration file from its text to the options it sets. configLines turns each
 * meaningful line into a numbered command-line argument, and parseHeadlessOptions handles those
 * arguments at the place where --config stands. The fixture gives each test its own folder on
 * disk, because the option takes a path and not text.
 */
#include "core/console/config_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "core/console/options.h"

namespace tidewell {
namespace {

// Blank and comment lines yield nothing but still count, so allow-input on the third line is
// numbered 3. Only the first “=” splits a line: “route=pad.local=x” keeps its second one in the
// value. An empty value keeps its “=”, and an empty name gives an empty argument, so the option
// parser can report both with their line.
TEST(ConfigLines, EachNamedLineIsOneArgument) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, std::string>> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"# what a device may do\n\n   allow-input  \n", {{3, "--allow-input"}}},
        {"mic-device = Tidewell B \r\n", {{1, "--mic-device=Tidewell B"}}},
        {"route=pad.local=x", {{1, "--route=pad.local=x"}}},
        {"allow-files\n\tallow-audio", {{1, "--allow-files"}, {2, "--allow-audio"}}},
        {"  # indented comment\nroute =\n", {{2, "--route="}}},
        {"= orphan value\n", {{1, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::pair<int, std::string>> got;
        for (const auto& line : configLines(c.text)) got.emplace_back(line.number, line.argument);
        EXPECT_EQ(got, c.lines);
    }
}

class ConfigOption : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so it needs this writable string; folder_ is
        // set only once the folder exists.
        std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& text) {
        const std::string path = (folder_ / "host.conf").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Truncating lets one test write several texts in turn.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(ConfigOption, TheFileSetsTheSameChoicesAsTheCommandLine) {
    const std::string path =
        write("# the service's choices\nallow-input\nallow-files\nmic-device = Tidewell B\nsecrets=/tmp/s\n"
              "no-keep-awake\n");
    const auto parsed = parseHeadlessOptions({"--headless", "--config", path});
    ASSERT_EQ(parsed.error, "");
    const HeadlessOptions& o = parsed.options;
    EXPECT_TRUE(o.allowInput);
    EXPECT_TRUE(o.allowFiles);
    // Switches the file does not name stay off.
    EXPECT_FALSE(o.allowClipboard || o.allowAudio || o.allDisplays || o.localTest || o.virtualDisplay);
    EXPECT_FALSE(o.keepAwake);
    EXPECT_EQ(o.micDevice, "Tidewell B");
    EXPECT_EQ(o.secrets, "/tmp/s");
}

// The file's lines act as if typed where --config stands. With “--route typed” after it the route
// is “typed”; with the file last it is “from.file”. Both spellings of --config are used.
TEST_F(ConfigOption, TheFileStandsWhereItIsNamedSoLaterArgumentsWin) {
    const std::string path = write("route = from.file\n");
    EXPECT_EQ(parseHeadlessOptions({"--config", path, "--route", "typed"}).options.route, "typed");
    EXPECT_EQ(parseHeadlessOptions({"--route", "typed", "--config=" + path}).options.route, "from.file");
}

// A missing file is no error, and the arguments after it still count; a path that exists but can't
// be read is refused below.
TEST_F(ConfigOption, AMissingFileHoldsNoChoices) {
    const auto parsed = parseHeadlessOptions({"--config", (folder_ / "none.conf").string(), "--local-test"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.allowInput || parsed.options.allowFiles || parsed.options.allowClipboard ||
                 parsed.options.allowAudio);
    EXPECT_TRUE(parsed.options.localTest);
}

TEST_F(ConfigOption, AProblemNamesTheFileAndTheLine) {
    struct Case {
        const char* text;
        std::string error;  // after "PATH, line "
    };
    const Case cases[] = {
        {"allow-input\nallow-everything\n", "2: Unknown option: --allow-everything"},
        {"allow-input = yes\n", "1: Unknown option: --allow-input=yes"},
        {"\nroute =\n", "2: --route needs a value."},
        {"= pad.local\n", "1: the option’s name is missing."},
        {"config = /etc/other.conf\n", "1: --config can’t be used inside a configuration file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = write(c.text);
        EXPECT_EQ(parseHeadlessOptions({"--config", path}).error, path + ", line " + c.error);
    }
}

TEST_F(ConfigOption, AFileThatCannotBeReadIsRefused) {
    // The folder itself serves as a path that exists but can't be read as a file.
    EXPECT_EQ(parseHeadlessOptions({"--config", folder_.string()}).error,
              "Couldn’t read the configuration file " + folder_.string() + ".");
    EXPECT_EQ(parseHeadlessOptions({"--config"}).error, "--config needs a value.");
    EXPECT_EQ(parseHeadlessOptions({"--config="}).error, "--config needs a value.");
}

}  // namespace
}  // namespace tidewell
