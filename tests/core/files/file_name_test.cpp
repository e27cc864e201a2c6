#include "core/files/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewell {
namespace {

struct NameCase {
    const char* why;
    std::string offered;
    std::string cleaned;
};

TEST(CleanedFileName, KeepsLettersNumbersAndFourMarksOnly) {
    const NameCase cases[] = {
        {"plain name", "report 2024_v1.final-draft.pdf", "report 2024_v1.final-draft.pdf"},
        {"only slashes", "////", ""},
        {"path separators and parent steps", "../../etc/passwd", "....etcpasswd"},
        {"colon and backslash", "C:\\dir\\a:b.txt", "Cdirab.txt"},
        {"control characters and line breaks", "a\nb\tc\x1b[2Jd\x7f", "abc2Jd"},
        {"letters of other scripts", "Ünïcödé 日本語 ڈ ᚨ", "Ünïcödé 日本語 ڈ ᚨ"},
        {"numbers of other scripts", "٣ Ⅻ ½", "٣ Ⅻ ½"},
        {"a base letter keeps its combining mark", "e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},
        {"a mark on a space goes with the space", "a \xCC\x81" "b", "ab"},
        {"symbols and emoji", "a☃b😀c#d$e%f", "abcdef"},
        {"an emoji with a skin tone modifier", "x👍🏽y", "xy"},
        {"a bidi override", "evil\u202Egnp.exe", "evilgnp.exe"},
        {"invalid UTF-8 bytes", "a\xFF\xC0" "b", "ab"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanedFileName(c.offered), c.cleaned) << c.why;
}

TEST(CleanedFileName, CutsToTheFirst120Characters) {
    EXPECT_EQ(cleanedFileName(std::string(200, 'a')), std::string(120, 'a'));
    // Dropped characters do not count towards the 120.
    std::string mixed;
    for (int i = 0; i < 130; ++i) mixed += "b/";
    EXPECT_EQ(cleanedFileName(mixed), std::string(120, 'b'));
    // A character is a whole cluster: 130 accented letters keep 120, each with its mark (the
    // byte limit raised so that only the count cuts).
    std::string accented;
    for (int i = 0; i < 130; ++i) accented += "e\xCC\x81";
    std::string expected;
    for (int i = 0; i < 120; ++i) expected += "e\xCC\x81";
    EXPECT_EQ(cleanedFileName(accented, 120, 1000), expected);
}

TEST(CleanedFileName, StaysWithinTheFileNameLimitInBytes) {
    // 120 three-byte letters would be 360 bytes; the name must fit, with its 9-byte prefix, in the
    // 255 bytes Linux allows, cut between characters.
    std::string wide;
    for (int i = 0; i < 120; ++i) wide += "日";
    const std::string cleaned = cleanedFileName(wide);
    EXPECT_EQ(cleaned.size(), 246u);
    EXPECT_EQ(cleaned, wide.substr(0, 246));
    std::string accented;
    for (int i = 0; i < 120; ++i) accented += "a\xCC\x81";  // 3 bytes a character
    EXPECT_EQ(cleanedFileName(accented).size(), 246u);
    EXPECT_EQ(cleanedFileName(accented, 120, 4), "a\xCC\x81");  // never half a cluster
}

}  // namespace
}  // namespace tidewell
