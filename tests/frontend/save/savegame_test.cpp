// The saved-game state: its text form written and read back, the older
// versions, the texts it refuses (and that a refused text changes nothing),
// and the preferences filled in from the game and applied to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frontend/save/savegame.h"
#include "runtime/files/stream.h"
#include "tests/characters/hero_fixture.h"
#include "tests/frontend/save/save_fixture.h"

namespace {

// The length comes from the stream's high water mark, so the string is exactly the bytes written
// and needs no terminator. The ten scores and the cheat mask in the text come from gScore and
// gCheatUnlockMask, not from the state's own savedScores and cheatMask.
std::string textOf(const SSaveGameState& state) {
    COutStreamMemory out;
    state.saveStream(out);
    return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.getHighWater()));
}

// Gives 1 for a text that was read and 0 for one refused. A successful load also writes gScore
// and, from version 3 on, gCheatUnlockMask, so a test sets those globals just before the call it
// checks.
int load(SSaveGameState& state, const std::string& text) {
    CInStreamMemory in(text.data(), int(text.size()));
    return state.loadStream(in);
}

// Splits at each newline. Empty lines in the middle are kept, so indexes match the text's line
// order, while a final newline adds no empty entry: "a\n\nb\n" gives "a", "", "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}
// Undoes linesOf for a text that ends in a newline, which lets a test change one line and load the
// result.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

class SaveGameState : public ::testing::Test {
protected:
    // A state with a value of its own in every field the text carries.
    SSaveGameState sample() {
        SSaveGameState s{};
        s.playTime = 3725.5f;
        s.weaponLevel = 2;
        // Slot 3 gets {31, 1}, so a swapped pair or a slot read out of order shows up.
        for (int i = 0; i < kSavedWeapons; ++i) s.weapons[i] = {10 * i + 1, i % 2};
        s.gameFlagCount = 2;
        snprintf(s.gameFlags[0], kSavedGameFlagNameSize, "HasRedKey");
        // The test expects all 31 letters back, so a flag name's buffer must hold at least 32
        // bytes with its terminator.
        snprintf(s.gameFlags[1], kSavedGameFlagNameSize, "%s", std::string(31, 'F').c_str());
        s.difficulty = 3;
        s.wideScreenFlag = 1;
        s.brightness = 0.25f;
        s.muteFlag = 1;
        s.effectsVolume = 0.32f;
        s.musicVolume = 0.193f;
        s.vibration = 0;
        s.aimSpeed = 0.75f;
        s.controllerScheme = 2;
        // Scores and cheats go into the globals because saveStream takes them from there;
        // s.savedScores and s.cheatMask stay zero.
        for (int i = 0; i < 10; ++i) gScore->setSavedScore(1000 * (i + 1), i);
        gCheatUnlockMask = 0x25;
        return s;
    }
    // A new fixture object is made for each test, so the globals sample() changes are put back
    // even when an ASSERT leaves the test early.
    ScopedSaveState saved;
};

TEST_F(SaveGameState, TheVersion4TextReadsBackWhole) {
    const SSaveGameState s = sample();
    const std::string text = textOf(s);
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(lines.size(), 38u);
    const std::string head = "// Quillor save game file.  ";
    ASSERT_EQ(lines[0].substr(0, head.size()), head);
    // The first line ends in 20 lowercase letters that differ from save to save, so only their
    // number and range are checked.
    ASSERT_EQ(lines[0].size(), head.size() + 20);
    for (size_t i = head.size(); i < lines[0].size(); ++i) EXPECT_TRUE(lines[0][i] >= 'a' && lines[0][i] <= 'z');
    const std::vector<std::string> expected = {
        "// version", "4", "// gameplay time", "3725.5", "1000", "2000", "3000", "4000", "5000", "6000", "7000",
        "8000", "9000", "10000", "// weapon list: ammo count, max ammo", "1, 0", "11, 1", "21, 0", "31, 1", "41, 0",
        "51, 1", "61, 0", "71, 1", "2", "// game flag count, list", "2", "HasRedKey", std::string(31, 'F'),
        "// difficulty", "3", "// wideScreenFlag,brightness", "1,0.25", "// muteFlag,effectsVolume,musicVolume",
        "1,0.32,0.193", "// vibration,aimSpeed,controllerScheme", "0,0.75,2", "37"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected);
    // The same state saved again starts with other letters.
    EXPECT_NE(linesOf(textOf(s))[0], lines[0]);

    SSaveGameState back{};
    // Clears what sample() put in the globals; otherwise the score and cheat checks below would
    // pass even if the load wrote nothing.
    gScore->resetSavedScores();
    gCheatUnlockMask = 0;
    ASSERT_EQ(load(back, text), 1);
    EXPECT_EQ(back.playTime, 3725.5f);
    EXPECT_EQ(back.weaponLevel, 2);
    EXPECT_EQ(memcmp(back.weapons, s.weapons, sizeof s.weapons), 0);
    EXPECT_EQ(back.gameFlagCount, 2);
    EXPECT_STREQ(back.gameFlags[1], s.gameFlags[1]);
    EXPECT_EQ(back.difficulty, 3);
    EXPECT_EQ(back.wideScreenFlag, 1);
    EXPECT_EQ(back.brightness, 0.25f);
    EXPECT_EQ(back.muteFlag, 1);
    EXPECT_EQ(back.effectsVolume, 0.32f);
    EXPECT_EQ(back.musicVolume, 0.193f);
    EXPECT_EQ(back.vibration, 0);
    EXPECT_EQ(back.aimSpeed, 0.75f);
    EXPECT_EQ(back.controllerScheme, 2);
    EXPECT_EQ(back.cheatMask, 0x25);
    EXPECT_EQ(gCheatUnlockMask, 0x25);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(back.savedScores[i], 1000 * (i + 1));
        EXPECT_EQ(gScore->getSavedScore(i), 1000 * (i + 1));
    }
}

// A number too large for a float reads (as infinity); whatever the state
// then holds, the text it writes reads back, so the next save loads.
TEST_F(SaveGameState, ValuesATextCannotCarryAreWrittenSoTheyReadBack) {
    std::vector<std::string> lines = linesOf(textOf(sample()));
    // 61 digits, about 3.4e60, far above the largest float of about 3.4e38. The load must still
    // return 1.
    lines[4] = "3" + std::string(60, '4') + ".5";  // the play time
    SSaveGameState huge{};
    ASSERT_EQ(load(huge, joined(lines)), 1);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(huge.playTime, inf);
    const struct {
        const char* what;
        float value;
        float back;
    } cases[] = {
        {"infinity", inf, std::numeric_limits<float>::max()},
        {"minus infinity", -inf, -std::numeric_limits<float>::max()},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {"the largest float", std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSaveGameState s = sample();
        s.playTime = s.brightness = s.effectsVolume = s.musicVolume = s.aimSpeed = c.value;
        SSaveGameState back{};
        ASSERT_EQ(load(back, textOf(s)), 1);
        // The margin is relative, since the text holds a rounded decimal form of the largest
        // float. For the not-a-number case it is 0, so exactly 0 must come back.
        for (const float v : {back.playTime, back.brightness, back.effectsVolume, back.musicVolume, back.aimSpeed})
            EXPECT_NEAR(v, c.back, std::fabs(c.back) * 1e-5f);
    }
}

TEST_F(SaveGameState, OlderVersionsReadWhatTheyHold) {
    const std::vector<std::string> v4 = linesOf(textOf(sample()));
    // Lines 0-30: up to the difficulty; 31-36: the preferences; 37: the cheats.
    auto version = [&](const char* number, size_t upTo, std::vector<std::string> tail) {
        std::vector<std::string> lines(v4.begin(), v4.begin() + long(upTo));
        lines[2] = number;
        lines.insert(lines.end(), tail.begin(), tail.end());
        return joined(lines);
    };
    // These values differ from the sample's (brightness 0.9 against 0.25), so a field left alone
    // can be told from one that was read.
    SSaveGameState kept{};
    kept.brightness = 0.9f;
    kept.aimSpeed = 0.1f;
    kept.controllerScheme = 1;
    kept.cheatMask = 3;
    // Must come after v4 is built, because sample() sets the mask to 0x25.
    gCheatUnlockMask = 3;
    // No line of the text carries the mission, so a load has to leave it as it was.
    snprintf(kept.mission, sizeof kept.mission, "02_science_port.msn");

    SSaveGameState one = kept;
    ASSERT_EQ(load(one, version("1", 31, {})), 1);
    EXPECT_EQ(one.difficulty, 3);
    EXPECT_EQ(one.brightness, 0.9f);  // no preference lines: kept
    EXPECT_EQ(one.aimSpeed, 0.1f);
    EXPECT_EQ(gCheatUnlockMask, 3);
    EXPECT_STREQ(one.mission, "02_science_port.msn");

    SSaveGameState two = kept;
    ASSERT_EQ(load(two, version("2", 37, {})), 1);
    EXPECT_EQ(two.brightness, 0.25f);
    EXPECT_EQ(two.cheatMask, 3);

    SSaveGameState three = kept;
    // Version 3 has ten more lines between the preferences and the cheat mask. Words in them do no
    // harm, so the load skips them without parsing numbers.
    std::vector<std::string> ten(10, "ignored");
    ten.push_back("9");
    ASSERT_EQ(load(three, version("3", 37, ten)), 1);
    EXPECT_EQ(three.cheatMask, 9);
    EXPECT_EQ(gCheatUnlockMask, 9);
}

TEST_F(SaveGameState, ARefusedTextChangesNothing) {
    const std::vector<std::string> v4 = linesOf(textOf(sample()));
    auto edited = [&](size_t line, const char* text) {
        std::vector<std::string> lines = v4;
        lines[line] = text;
        return joined(lines);
    };
    auto without = [&](size_t from, size_t count) {
        std::vector<std::string> lines = v4;
        lines.erase(lines.begin() + long(from), lines.begin() + long(from + count));
        return joined(lines);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"version 5", edited(2, "5")},
        {"version 0", edited(2, "0")},
        {"no play time", edited(4, "x")},
        {"a score line missing its number", edited(9, "")},
        {"flag count 101", edited(26, "101")},
        {"more flags than lines", edited(26, "12")},
        {"an empty flag line", edited(27, "")},
        {"no difficulty", edited(30, "hard")},
        {"one brightness value", edited(32, "1")},
        {"two volumes", edited(34, "1,0.5")},
        {"cut after the flags", without(29, v4.size() - 29)},
        {"nothing", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SSaveGameState state{};
        state.playTime = 12.0f;
        state.difficulty = 1;
        // The text would set score 4 to 5000 and the mask to 0x25. Several cases fail only after
        // the score lines, so loadStream may not store anything until the whole text has been
        // accepted.
        gScore->resetSavedScores();
        gScore->setSavedScore(77, 4);
        gCheatUnlockMask = 0x40;
        const SSaveGameState before = state;
        EXPECT_EQ(load(state, c.text), 0);
        // Compares the whole structure, so fields the text doesn't carry are covered too.
        EXPECT_EQ(memcmp(&state, &before, sizeof state), 0);
        EXPECT_EQ(gScore->getSavedScore(4), 77);
        EXPECT_EQ(gScore->getSavedScore(0), 0);
        EXPECT_EQ(gCheatUnlockMask, 0x40);
    }
    // A flag count of 100 is read; a negative one reads no names.
    std::vector<std::string> lines(v4.begin(), v4.begin() + 26);
    lines.push_back("100");
    for (int i = 0; i < 100; ++i) lines.push_back("F" + std::to_string(i));
    lines.insert(lines.end(), v4.begin() + 29, v4.end());
    SSaveGameState hundred{};
    EXPECT_EQ(load(hundred, joined(lines)), 1);
    EXPECT_STREQ(hundred.gameFlags[99], "F99");
    std::vector<std::string> negative(v4.begin(), v4.begin() + 26);
    negative.push_back("-3");
    negative.insert(negative.end(), v4.begin() + 29, v4.end());
    SSaveGameState none{};
    EXPECT_EQ(load(none, joined(negative)), 1);
    EXPECT_EQ(none.gameFlagCount, 0);
    // Shows that reading went on at the right line after the count of -3, which is stored as 0.
    EXPECT_EQ(none.difficulty, 3);
}

TEST_F(SaveGameState, PreferencesComeFromTheGameAndGoBackToIt) {
    // The values set here differ from the defaults reset() applies below, so each later check
    // shows which call wrote the field.
    gameBrightness = 0.6f;
    setMute(true);
    setSfxChannelVol(0, 0.5f);
    setSfxChannelVol(1, 0.25f);
    gVibrationEnabled = 0;
    gAimSpeed = 0.8f;
    gGame->setPlayerControlMode(kControlTraditional);
    gCheatUnlockMask = 6;
    gGame->playTime = 99.0f;
    SSaveGameState s{};
    s.fillInPreferences();
    EXPECT_EQ(s.brightness, 0.6f);
    EXPECT_EQ(s.muteFlag, 1);
    EXPECT_EQ(s.effectsVolume, 0.5f);
    EXPECT_EQ(s.musicVolume, 0.25f);
    EXPECT_EQ(s.vibration, 0);
    EXPECT_EQ(s.aimSpeed, 0.8f);
    EXPECT_EQ(s.controllerScheme, kControlTraditional);
    EXPECT_EQ(s.cheatMask, 6);
    EXPECT_EQ(s.playTime, 99.0f);

    s.reset();
    EXPECT_EQ(s.brightness, 0.25f);
    EXPECT_EQ(s.effectsVolume, 0.32f);
    EXPECT_EQ(s.musicVolume, 0.193f);
    EXPECT_EQ(s.vibration, 1);
    EXPECT_EQ(s.aimSpeed, 0.5f);
    EXPECT_EQ(s.cheatMask, 0);
    EXPECT_EQ(s.playTime, 0.0f);
    // reset() keeps the control scheme that fillInPreferences took from the game.
    EXPECT_EQ(s.controllerScheme, kControlTraditional);
    // reset applies its defaults, the mute flag apart.
    EXPECT_EQ(gameBrightness, 0.25f);
    EXPECT_EQ(getSfxChannelVol(1), 0.193f);
    EXPECT_EQ(gVibrationEnabled, 1);
    EXPECT_EQ(gCheatUnlockMask, 0);
    EXPECT_TRUE(getMute());

    s.brightness = 0.4f;
    s.controllerScheme = kControlDualStickAdvanced;
    // The game is still muted here. activatePreferences doesn't apply this flag, so getMute()
    // stays true at the end.
    s.muteFlag = 0;
    s.playTime = 5.0f;
    s.activatePreferences();
    EXPECT_EQ(gameBrightness, 0.4f);
    EXPECT_EQ(gGame->controlMode, kControlDualStickAdvanced);
    EXPECT_EQ(gGame->playTime, 5.0f);
    EXPECT_TRUE(getMute());
}

// The aim speed a state applies reaches the hero at once, when there is one.
class SavedPreferencesWithAHero : public HeroWorld {
protected:
    // Built after the HeroWorld base and destroyed before it, so the globals are put back while
    // the base still stands.
    ScopedSaveState saved;
};

TEST_F(SavedPreferencesWithAHero, TheAppliedAimSpeedReachesTheHero) {
    SSaveGameState s{};
    // Filled from the game first, so activatePreferences writes back the current settings and only
    // the aim speed changes.
    s.fillInPreferences();
    // Both ends and the middle of the range, each different from the one before, so a hero left at
    // the old speed fails the check.
    for (const float f : {1.0f, 0.0f, 0.5f}) {
        s.aimSpeed = f;
        s.activatePreferences();
        EXPECT_EQ(gAimSpeed, f);
        EXPECT_FLOAT_EQ(hero->getNormalizedAimSpeed(), f) << f;
    }
}

}  // namespace
