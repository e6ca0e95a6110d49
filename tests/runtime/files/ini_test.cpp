// Ini files: section and key matching.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/files/ini.h"
#include "tests/support/files_fixture.h"

// Writes one ini file to a scratch disc and reads it by two routes, GetPrivateProfileString and
// CIniFile, which must agree on how sections and keys match. Each lookup stays inside its own
// section, and a miss gives the caller's default or leaves the caller's number alone. The second
// test gives CIniFile an empty or null name and expects the process to exit with code 10 at the
// first get or set.
TEST(FilesIni, SectionsAndKeys) {
    ScratchDisc disc;
    disc.put("system\\galdrith.ini",
             std::string("[Other]\r\nlives=9\r\nonly=other\r\n[GAME]\r\nLives=3\r\nkey = 5\r\nname=Mixed Case \r\n"
                         "broken line\r\ncount=x=y\r\n[Next]\r\nlater=1\r\n"));
    struct Case {
        const char* section;
        const char* key;
        int found;
        const char* value;
    };
    const Case cases[] = {
        {"game", "lives", 1, "3"},            // case-free section and key
        {"Game", "name", 1, "Mixed Case "},   // the value keeps case and spaces
        {"Game", "key", 0, "dflt"},           // the key is "key " with its space
        {"Game", "key ", 1, " 5"},
        {"Game", "count", 1, "x=y"},          // split at the first "="
        {"Game", "only", 0, "dflt"},          // in an earlier section
        {"Game", "later", 0, "dflt"},         // in a later section
        {"Next", "later", 1, "1"},
        {"Missing", "lives", 0, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        char out[32];
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", out, sizeof(out), "system\\galdrith.ini"),
                  c.found);
        EXPECT_STREQ(out, c.value);
    }
    // Three bytes hold two characters and the terminator, so "Mixed Case " is cut to "Mi" and
    // still counts as found. A default is cut the same way, even when the file does not exist.
    char small[3];
    EXPECT_EQ(GetPrivateProfileString("game", "name", "", small, sizeof(small), "system\\galdrith.ini"), 1);
    EXPECT_STREQ(small, "Mi");
    EXPECT_EQ(GetPrivateProfileString("game", "none", "long default", small, sizeof(small), "nofile.ini"), 0);
    EXPECT_STREQ(small, "lo");

    CIniFile ini("system\\galdrith.ini", "Game");
    int lives = -1, missing = 42;
    ini.getInt("lives", &lives);
    ini.getInt("absent", &missing);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(missing, 42);
    // The old text shows a difference from getInt: a missing key empties the string, while a
    // missing number keeps its former value.
    char text[16] = "old";
    ini.getString("absent", text, sizeof(text));
    EXPECT_STREQ(text, "");
    ini.setInt("lives", 7);  // stores nothing
    ini.getInt("lives", &lives);
    EXPECT_EQ(lives, 3);
    CIniFile noFile("nofile.ini", "Game");
    int kept = 5;
    noFile.getInt("lives", &kept);
    EXPECT_EQ(kept, 5);
}

TEST(FilesIni, MissingNamesAreFatal) {
    char out[8];
    EXPECT_EXIT(CIniFile("", "Game").getString("k", out, 8), testing::ExitedWithCode(10),
                "CIniFile::getString - filename not set!");
    EXPECT_EXIT(CIniFile("a.ini", nullptr).getString("k", out, 8), testing::ExitedWithCode(10),
                "CIniFile::getString - section not set!");
    EXPECT_EXIT(CIniFile(nullptr, "Game").setString("k", "v"), testing::ExitedWithCode(10),
                "CIniFile::setString - filename not set!");
    // The expected text names setString, so setInt must report its missing section under that
    // name.
    EXPECT_EXIT(CIniFile("a.ini", "").setInt("k", 1), testing::ExitedWithCode(10),
                "CIniFile::setString - section not set!");
}
