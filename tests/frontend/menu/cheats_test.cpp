// The cheats: every code against the stored ones (scrambled and inverted),
// wrong codes and the canned replies with their health changes, the composed
// text's bounds, the code entry's controls and its width fit at its limits,
// the cheats page's rows by unlock bit and condition, the rows' actions, and
// an unlock carried through a save and a load.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "frontend/menu/cheats.h"
#include "frontend/score/score.h"
#include "game/events/eventlist.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/files/stream.h"
#include "tests/frontend/menu/menu_fixture.h"
#include "tests/support/sound_fixture.h"

namespace {

// The codes as the player enters them, one word each.
struct SCode {
    // In kCodes the value is also the exact mask expected after the code is checked from an empty
    // mask. The 0 in kEverything is a marker: the pad test turns it into an expected mask of ~0.
    int bit;  // 0: the code that unlocks everything
    std::vector<const char*> words;
};
// Order matters in one place: the save and load test picks kCodes[9], the map code, by index.
// Together the bits must make up kCheatAllBits, so a cheat added to that set needs its code here
// as well.
const SCode kCodes[] = {
    {kCheatGodMode, {"STONE", "HEART"}},
    {kCheatTimeFactor, {"SLOW", "RIVER"}},
    {kCheatRestoreHealth, {"WARM", "EMBER"}},
    {kCheatFreezeEnemies, {"WINTER", "FROST"}},
    {kCheatOpenLevels, {"OPEN", "NORTH", "GATE"}},
    {kCheatAllWeapons, {"COPPER", "BOLT", "SPARK"}},
    {kCheatUnlimitedAmmo, {"ENDLESS", "RAIN"}},
    {kCheatWeaponLevel, {"SHARP", "FLINT"}},
    {kCheatUnlockDoors, {"IRON", "KEY"}},
    {kCheatClearMap, {"CLEAR", "SKY"}},
    {kCheatBigHead, {"FULL", "MOON"}},
    {kCheatBigFeet, {"HEAVY", "BOOTS"}},
};
// Kept out of kCodes because it is checked differently: it fills the mask with ~0, sets the debug
// keys and answers "Game unlocked!" instead of unlocking a single bit.
const SCode kEverything = {0, {"RAVEN", "ZENITH", "COMET", "DUSK"}};

// Searches the list from 1, since entry 0 is the empty word and a zero byte would end the code
// string. The result is the byte that stands for the word in a code.
int wordNumber(const char* word) {
    for (int i = 1; i < kCheatWordCount; ++i)
        if (strcmp(cheatWordList[i], word) == 0) return i;
    // ADD_FAILURE marks the test as failed but lets it run on, so a number still has to be
    // returned. 1 is a real word, which keeps the code free of an early terminator.
    ADD_FAILURE() << word << " is not in the word list";
    return 1;
}

// Packs one byte per word, the same form the entry page keeps in cheatCodeBuffer. {"IRON", "KEY"}
// becomes a string of two bytes, not seven letters; cheatToText turns such bytes back into
// letters.
std::string codeOf(const std::vector<const char*>& words) {
    std::string code;
    for (const char* w : words) code += char(wordNumber(w));
    return code;
}

// Fixture for the check, entry and page tests. The cheats act on globals (the game's flags, the
// time factor, the hero list, the title font), so SetUp stores those values and puts known ones in
// place, and TearDown writes them back. The open helpers then bring up a page from an empty menu
// stack, and entry() sends a control straight to the entry field without going through the pad.
class CheatTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // TearDown restores these by index, 0 to 5, so the order here and there must stay the
        // same.
        savedGame_ = {gGame->heroInvulnerable, gGame->enemiesFrozen, gGame->infiniteAmmo,
                      gGame->bigHead,          gGame->bigFeet,       gGame->debugKeys};
        savedTarget_ = gGame->timeFactorTarget;
        savedTween_ = gGame->timeFactorTweenLeft;
        savedFactor_ = frameTimeFactor;
        savedHero_ = gHeroList[0];
        savedFont_ = gTitleFont;
        // Tests start without a hero and without a title font. Those that need health, guns or the
        // width limit put hero_ or font_ in themselves.
        gHeroList[0] = nullptr;
        gTitleFont = nullptr;
        gCheatUnlockMask = 0;
        cheatCodeValid = 0;
        cheatCodeIndex = 0;
        // The whole buffer is cleared so that the code ends right after its last word. With the
        // first byte at 1 and the index at 0 it is a one-word code standing at word 1.
        memset(cheatCodeBuffer, 0, sizeof cheatCodeBuffer);
        cheatCodeBuffer[0] = 1;
        theMessage[0] = 0;

        hero_.gunList = new CGun[kHeroGunCount];
        hero_.maxHitPoints = 1000.0f;
        // Half of the maximum leaves room both ways: a reply can lower or raise the health, and
        // restoring it shows as 500 going to 1000.
        hero_.hitPoints = 500.0f;
        // Every capital 12 pixels wide, no gap: a text is 12 pixels a letter.
        for (int c = 'A'; c <= 'Z'; ++c) font_.glyphs[c].width = 12;
        font_.spacing = 0;
        font_.setScale(1.0f);
    }
    void TearDown() override {
        gGame->heroInvulnerable = savedGame_[0];
        gGame->enemiesFrozen = savedGame_[1];
        gGame->infiniteAmmo = savedGame_[2];
        gGame->bigHead = savedGame_[3];
        gGame->bigFeet = savedGame_[4];
        gGame->debugKeys = savedGame_[5];
        gGame->timeFactorTarget = savedTarget_;
        gGame->timeFactorTweenLeft = savedTween_;
        frameTimeFactor = savedFactor_;
        gHeroList[0] = savedHero_;
        gTitleFont = savedFont_;
        // The door row sets these six events and the map row sets the ClearMap flag. Both live in
        // the global event list and not in the fixture, so they are put back to 0 by hand.
        for (const char* e : {"hasRedKey", "hasGreenKey", "hasBlueKey", "BlastDoor1Open", "BlastDoor2Open",
                              "BlastDoor3Open"})
            gEventList->setPersistentEvent(e, 0);
        gEventList->setGameFlag("ClearMap", 0);
        MenuTest::TearDown();
    }

    // The cheats page opened outside or in a game, with or without the hero.
    void openCheats(bool inGame, bool hero) {
        // The hero and inTheGame are set before the cheats page opens, because its rows depend on
        // them and the tests read the rows straight afterwards.
        gHeroList[0] = hero ? &hero_ : nullptr;
        menuStackDepth = 0;
        setMenu(MENU_NONE);
        inTheGame = inGame;
        setMenu(MENU_CHEATS);
    }
    // A fresh entry page on an empty stack.
    void openEntry() {
        // Emptying the stack first lets the tests compare pages() with exactly the entry page and
        // the result page, whatever the previous round of a loop left open.
        menuStackDepth = 0;
        setMenu(MENU_NONE);
        setMenu(MENU_CHEAT_ENTRY);
    }
    // The entry as it stands after a control on the entry field.
    void entry(int control) { processCheatAction(40, control); }
    // Reads up to the first zero byte. A comparison with {2, 3} therefore also proves that the
    // byte after the second word was cleared when the position moved back.
    std::string code() const { return std::string(cheatCodeBuffer); }

    CMainCharacter hero_;
    CBitFont font_;
    std::vector<int> savedGame_;
    float savedTarget_ = 1.0f, savedTween_ = 0.0f, savedFactor_ = 1.0f;
    CCharacter* savedHero_ = nullptr;
    CBitFont* savedFont_ = nullptr;
};

using CheatCheck = CheatTest;
using CheatEntry = CheatTest;
using CheatPage = CheatTest;

TEST(CheatWords, TheListHoldsDistinctCapitalWordsAfterAnEmptyEntry) {
    // A code is a zero-terminated string of word numbers, so number 0 can't stand for a word and
    // its entry stays empty.
    EXPECT_STREQ(cheatWordList[0], "");
    std::set<std::string> seen;
    for (int i = 1; i < kCheatWordCount; ++i) {
        const std::string w = cheatWordList[i];
        SCOPED_TRACE(w);
        EXPECT_GE(w.size(), 1u);
        // Eleven letters is the width of the widest word, which the width test builds on: four
        // such words make 44 letters.
        EXPECT_LE(w.size(), 11u);
        // The fixture's font is given widths for A to Z only, so the width tests count on words
        // made of these letters.
        for (char c : w) EXPECT_TRUE(c >= 'A' && c <= 'Z');
        // insert() reports false for a word already seen. A repeated word would have two numbers,
        // and wordNumber would find just the first of them.
        EXPECT_TRUE(seen.insert(w).second) << "twice";
    }
}

TEST_F(CheatCheck, EveryCodeUnlocksItsBitOnceAndThenSaysSo) {
    for (const SCode& c : kCodes) {
        SCOPED_TRACE(c.bit);
        // Starting from an empty mask lets the whole mask be compared with the bit, so a code that
        // also set some other cheat would fail.
        gCheatUnlockMask = 0;
        openEntry();
        EXPECT_EQ(checkCheatString(codeOf(c.words).c_str()), 1);
        EXPECT_EQ(gCheatUnlockMask, c.bit);
        EXPECT_EQ(cheatCodeValid, 1);
        EXPECT_STREQ(theMessage, "Cheat unlocked!");
        EXPECT_EQ(pages(), (std::vector<int>{MENU_CHEAT_ENTRY, MENU_CHEAT_RESULT}));
        EXPECT_STREQ(menuTitle, "Cheat unlocked!");
        // Row 41 alone is the page of an accepted code, where it reads "OK". A refused code puts
        // row 42, "Try again", in front of it.
        EXPECT_EQ(ids(), std::vector<int>{41});

        // The same code again: nothing new, and still accepted.
        openEntry();
        EXPECT_EQ(checkCheatString(codeOf(c.words).c_str()), 1);
        EXPECT_EQ(gCheatUnlockMask, c.bit);
        EXPECT_EQ(cheatCodeValid, 1);
        EXPECT_STREQ(theMessage, "Cheat already unlocked");
        EXPECT_EQ(labels(), std::vector<std::string>{"OK"});
    }
    // All twelve together make the whole set.
    gCheatUnlockMask = 0;
    // The mask isn't cleared between these codes, so the loop also shows that unlocking one cheat
    // keeps those unlocked before it.
    for (const SCode& c : kCodes) {
        openEntry();
        checkCheatString(codeOf(c.words).c_str());
    }
    EXPECT_EQ(gCheatUnlockMask, kCheatAllBits);
}

TEST_F(CheatCheck, TheEverythingCodeSetsEveryBitAndTheDebugKeys) {
    // The second start value has two cheats unlocked already. The answer must still be "Game
    // unlocked!" and not the one for a repeated code.
    for (int before : {0, kCheatGodMode | kCheatBigFeet}) {
        SCOPED_TRACE(before);
        gCheatUnlockMask = before;
        // Cleared on each round so that the 1 expected below can only come from this check.
        gGame->debugKeys = 0;
        openEntry();
        EXPECT_EQ(checkCheatString(codeOf(kEverything.words).c_str()), 1);
        EXPECT_EQ(gCheatUnlockMask, ~0);
        EXPECT_EQ(gGame->debugKeys, 1);
        EXPECT_EQ(cheatCodeValid, 1);
        EXPECT_STREQ(theMessage, "Game unlocked!");
        EXPECT_EQ(ids(), std::vector<int>{41});
    }
    // Only the whole code counts: its first three words are no code.
    gCheatUnlockMask = 0;
    checkCheatString(codeOf({"RAVEN", "ZENITH", "COMET"}).c_str());
    EXPECT_EQ(gCheatUnlockMask, 0);
}

TEST_F(CheatCheck, WrongCodesGetTheInvalidAnswerOrACannedReply) {
    // The health columns pin down amounts and limits. One rude reply costs 200, so 500 becomes
    // 300, but 150 stops at 1 and doesn't kill the hero. The matching kind reply gives 10, so 500
    // becomes 510, while 1000 stays at the maximum. The other name's replies take 300 down to 1
    // and raise 500 to 515.
    struct Case {
        std::vector<const char*> words;
        float hp;  // the hero's health before; below 0 no hero (maximum 1000)
        const char* message;
        float hpAfter;
    } cases[] = {
        {{"IRON"}, 500, "Cheat Invalid", 500},
        {{"HEART", "STONE"}, 500, "Cheat Invalid", 500},
        {{"HOTEL", "BRAVO", "WHISKEY", "MIKE"}, 500, "You are go for launch.", 500},
        {{"SIERRA", "QUEBEC", "YANKEE", "JULIETT"}, 500, "Wow, that's alot of typing effort just to drop an F-bomb!",
         500},
        {{"BLUE", "MOON", "RISES"}, 500, "God mode not-activated", 500},
        {{"HER", "CAT", "SEES", "MORE"}, 500, "Get him to tell you the cheat codes.", 500},
        {{"TOP", "RANK"}, 500, "COME ON!  You aren't even trying.", 500},
        // Both moods cancel out: no reply for either name.
        {{"SNUG", "DULL", "HALVERN"}, 500, "Cheat Invalid", 500},
        {{"HALVERN", "YUK"}, 500, "You're a dork.", 300},
        {{"HALVERN", "YUK"}, 150, "You're a dork.", 1},
        {{"HALVERN", "SUPERB"}, 1000, "Yeah, we think so, too!", 1000},
        {{"KEEN", "HALVERN"}, 500, "Yeah, we think so, too!", 510},
        {{"BRIM", "WOOD", "STUDIOS", "DULL"}, 300, "Shut up, punk!", 1},
        {{"BRIM", "WOOD", "STUDIOS", "SNUG"}, 500, "Hey, thanks!", 515},
        // Both names at once address no one.
        {{"HALVERN", "BRIM", "WOOD", "STUDIOS"}, 500, "Cheat Invalid", 500},
        {{"HALVERN", "SNUG"}, -1, "Yeah, we think so, too!", -1},
        // A mood alone, or a name alone, is no reply.
        {{"HALVERN"}, 500, "Cheat Invalid", 500},
        {{"SNUG"}, 500, "Cheat Invalid", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cheatToText(codeOf(c.words).c_str()));
        gCheatUnlockMask = kCheatBigHead;
        // Without a hero the reply is still expected, only with no health to change.
        gHeroList[0] = c.hp < 0 ? nullptr : &hero_;
        hero_.hitPoints = c.hp;
        openEntry();
        // A canned reply still counts as a refused code: the result is 0 and cheatCodeValid stays
        // 0, just as for "Cheat Invalid".
        EXPECT_EQ(checkCheatString(codeOf(c.words).c_str()), 0);
        EXPECT_STREQ(theMessage, c.message);
        EXPECT_EQ(cheatCodeValid, 0);
        // One bit was set beforehand, so the comparison catches a refused code that clears the
        // mask as well as one that adds to it.
        EXPECT_EQ(gCheatUnlockMask, kCheatBigHead);
        if (c.hp >= 0) {
            EXPECT_EQ(hero_.hitPoints, c.hpAfter);
        }
        EXPECT_EQ(pages(), (std::vector<int>{MENU_CHEAT_ENTRY, MENU_CHEAT_RESULT}));
        EXPECT_EQ(ids(), (std::vector<int>{42, 41}));
    }
}

// Two kinds of match are told apart here. The fixed phrases match in any case, so "toprank" is
// answered. The name and the mood are looked for in capitals anywhere in the text, so letters
// around them do no harm but a lower-case mood isn't found.
TEST_F(CheatCheck, RepliesIgnoreCaseButTheMoodAndNameTestsDoNot) {
    gHeroList[0] = &hero_;
    struct Case {
        const char* text;
        bool replied;
        const char* message;
    } cases[] = {
        {"toprank", true, "COME ON!  You aren't even trying."},
        {"BlueMoonRises", true, "God mode not-activated"},
        {"halvernyuk", false, ""},
        {"HALVERNyuk", false, ""},
        {"XXHALVERNXXYUKXX", true, "You're a dork."},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied first, so an empty message afterwards shows that a text without a reply leaves
        // theMessage alone.
        theMessage[0] = 0;
        EXPECT_EQ(wittyCheatReply(c.text), c.replied);
        EXPECT_STREQ(theMessage, c.message);
    }
}

TEST_F(CheatCheck, TheComposedTextSkipsBytesOutsideTheListAndStaysInItsBuffer) {
    // A null code gives an empty text, not a null pointer.
    EXPECT_STREQ(cheatToText(nullptr), "");
    const std::string stone = codeOf({"STONE"}), heart = codeOf({"HEART"});
    // Bytes from 0x80 up lie outside the word list. They are skipped wherever they stand, at the
    // start, in the middle or at the end, and the words around them join up without a gap.
    const struct {
        std::string code;
        const char* text;
    } cases[] = {
        {stone + heart, "STONEHEART"},
        {stone + "\x80" + heart, "STONEHEART"},
        {"\xff" + stone + "\xc8" + heart + "\x81", "STONEHEART"},
        {"\x80\xff", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(cheatToText(c.code.c_str()), c.text);
    // A long code is cut at 255 characters; it still checks as invalid.
    const std::string longCode(300, char(wordNumber("NIGHTINGALE")));
    const std::string text = cheatToText(longCode.c_str());
    // 300 words of 11 letters would need 3300 characters. The text is cut in the middle of a word
    // to leave one place for the terminator.
    EXPECT_EQ(text.size(), size_t(kCheatTextSize - 1));
    EXPECT_EQ(text.substr(0, 22), "NIGHTINGALENIGHTINGALE");
    openEntry();
    EXPECT_EQ(checkCheatString(longCode.c_str()), 0);
    EXPECT_STREQ(theMessage, "Cheat Invalid");
}

TEST_F(CheatEntry, TheControlsTurnTheWordAndMoveThePosition) {
    openEntry();
    EXPECT_EQ(cheatEntryPosition(), 0);
    // With parentheses this is a count and a character: one byte of value 1. The braces further
    // down list the bytes themselves, so {2, 3, 3, 3} is a code of four words.
    EXPECT_EQ(code(), std::string(1, char(1)));
    entry(MC_UP);  // word 1 back to 127
    EXPECT_EQ(code(), std::string(1, char(127)));
    entry(MC_DOWN);  // 127 on to 1
    EXPECT_EQ(code(), std::string(1, char(1)));
    entry(MC_PREV_LETTER);  // nothing before the first word
    EXPECT_EQ(cheatEntryPosition(), 0);
    entry(MC_DOWN);
    entry(MC_NEXT_LETTER);  // the next word starts as a copy
    EXPECT_EQ(cheatEntryPosition(), 1);
    // The first word was turned from 1 to 2 just before, and the copy makes it {2, 2}. The next
    // step down changes the second word alone, giving {2, 3}, and two more copies lead to {2, 3,
    // 3, 3}.
    EXPECT_EQ(code(), std::string(2, char(2)));
    entry(MC_DOWN);
    entry(MC_NEXT_LETTER);
    entry(MC_NEXT_LETTER);
    EXPECT_EQ(cheatEntryPosition(), 3);
    entry(MC_NEXT_LETTER);  // no fifth word
    EXPECT_EQ(cheatEntryPosition(), 3);
    EXPECT_EQ(code(), (std::string{2, 3, 3, 3}));
    entry(MC_PREV_LETTER);  // back one: the words after it are gone
    // Left does the same as the previous-letter control here: the two steps go from position 3 to
    // 2 and then to 1.
    entry(MC_LEFT);
    EXPECT_EQ(cheatEntryPosition(), 1);
    EXPECT_EQ(code(), (std::string{2, 3}));
    entry(MC_NEXT_LETTER);
    EXPECT_EQ(code(), (std::string{2, 3, 3}));
}

TEST_F(CheatEntry, EveryCodeCanBeEnteredWithThePad) {
    // With a font set, the width limit applies. At 12 pixels a letter and scale 0.5 even four
    // words of 11 letters take 264 pixels, well inside the safe area, so no code is held back by
    // it.
    gTitleFont = &font_;
    std::vector<SCode> all(std::begin(kCodes), std::end(kCodes));
    all.push_back(kEverything);
    for (const SCode& c : all) {
        SCOPED_TRACE(c.bit);
        gCheatUnlockMask = 0;
        menuStackDepth = 0;
        setMenu(MENU_NONE);
        setMenu(MENU_CHEATS);
        press(kMenuKeyAccept);  // "Enter cheat code"
        // Has to be an ASSERT: if the entry page weren't open, the buffer wouldn't change and the
        // loop that turns the word would never end.
        ASSERT_EQ(gCurrentMenu, MENU_CHEAT_ENTRY);
        // The first word starts at 1 and later ones at a copy of the word before. Down counts up
        // and wraps from 127 to 1, so a word with a lower number than the copied one is still
        // reached.
        for (size_t i = 0; i < c.words.size(); ++i) {
            if (i > 0) press(kMenuKeyAccept);  // on to the next word
            // Down from the copied word to the wanted one, wrapping.
            while (cheatCodeBuffer[i] != char(wordNumber(c.words[i]))) press(kMenuKeyDown);
        }
        press(kMenuKeyStart);
        ASSERT_EQ(gCurrentMenu, MENU_CHEAT_RESULT);
        EXPECT_EQ(gCheatUnlockMask, c.bit ? c.bit : ~0);
        EXPECT_EQ(ids(), std::vector<int>{41});
        press(kMenuKeyAccept);  // "OK" back to the cheats page
        EXPECT_EQ(gCurrentMenu, MENU_CHEATS);
    }
}

TEST_F(CheatEntry, TryAgainKeepsTheCodeAndANewPageStartsAgain) {
    setMenu(MENU_CHEATS);
    // Nothing is unlocked, so "Enter cheat code" is the page's only row and accept lands on it.
    press(kMenuKeyAccept);
    press(kMenuKeyDown);
    press(kMenuKeyRight);  // right is the next word as well
    press(kMenuKeyDown);
    ASSERT_EQ(code(), (std::string{2, 3}));
    press(kMenuKeyStart);  // checks "ACORNAMBER"
    ASSERT_EQ(gCurrentMenu, MENU_CHEAT_RESULT);
    EXPECT_STREQ(menuTitle, "Cheat Invalid");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Try again", "Exit Cheat Menu"}));
    press(kMenuKeyAccept);  // "Try again"
    EXPECT_EQ(gCurrentMenu, MENU_CHEAT_ENTRY);
    EXPECT_EQ(code(), (std::string{2, 3}));
    // Keeping the code means keeping the position too: the player is back on the second word, so
    // the next step left drops just that word.
    EXPECT_EQ(cheatEntryPosition(), 1);
    press(kMenuKeyLeft);  // left steps back a word
    EXPECT_EQ(cheatEntryPosition(), 0);
    EXPECT_EQ(code(), std::string{2});

    press(kMenuKeyStart);
    // Selects the second row directly instead of pressing down to it.
    currentMenuItem = 1;
    press(kMenuKeyAccept);  // "Exit Cheat Menu": past the entry to the cheats page
    EXPECT_EQ(gCurrentMenu, MENU_CHEATS);
    press(kMenuKeyAccept);  // a new entry page starts at word 1 again
    EXPECT_EQ(gCurrentMenu, MENU_CHEAT_ENTRY);
    EXPECT_EQ(code(), std::string(1, char(1)));
    EXPECT_EQ(cheatEntryPosition(), 0);
}

TEST_F(CheatEntry, APositionIsKeptOnlyWhileEveryWordFitsTheSafeArea) {
    // The safe area is 537 pixels; the entry measures at scale 0.5, so a
    // glyph of g pixels is g / 2 there. The widest word is "NIGHTINGALE", 11
    // letters.
    gTitleFont = &font_;
    const char n = char(wordNumber("NIGHTINGALE")), a = char(wordNumber("A"));
    const char acorn = char(wordNumber("ACORN")), anchor = char(wordNumber("ANCHOR"));
    // Explains the letter counts: the new position is measured as if it held the widest word,
    // since the player may turn to any word there. After {n, n, acorn} that is 11 + 11 + 5 + 11 =
    // 38 letters, and 38 * 14 = 532 fits into 537. With anchor, one letter longer, it is 39 * 14 =
    // 546, and the position is taken back.
    struct Case {
        const char* what;
        int glyph;
        std::string before;
        int positionAfter;
    } cases[] = {
        {"44 letters of 12 pixels: 528", 24, {n, n, n}, 3},
        {"38 letters of 14 pixels: 532", 28, {n, n, acorn}, 3},
        {"39 letters of 14 pixels: 546", 28, {n, n, anchor}, 2},
        {"12 letters of 25 pixels: 300", 50, {a}, 1},
        {"22 letters of 25 pixels: 550", 50, {n}, 0},
        {"back one position and no further", 50, {a, n}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int ch = 'A'; ch <= 'Z'; ++ch) font_.glyphs[ch].width = c.glyph;
        memset(cheatCodeBuffer, 0, sizeof cheatCodeBuffer);
        memcpy(cheatCodeBuffer, c.before.data(), c.before.size());
        // Puts the entry on the last word given, so the control tries to open the position right
        // after it.
        cheatCodeIndex = int(c.before.size()) - 1;
        entry(MC_NEXT_LETTER);
        EXPECT_EQ(cheatEntryPosition(), c.positionAfter);
        // The new word starts as a copy of the one before it.
        std::string expected = c.before.substr(0, size_t(c.positionAfter + 1));
        // When the position is kept it equals the old number of words, and the copy is added. When
        // it is refused, the code must be just what it was before.
        if (c.positionAfter == int(c.before.size())) expected += c.before.back();
        EXPECT_EQ(code(), expected);
    }
    // Measuring happens at 0.5 on the shared title font, so the scale must be put back or other
    // text drawn with it would change size.
    EXPECT_EQ(font_.scale, 1.0f);  // the font's own scale is left as it was
}

// Comparing the rows shows the conditions. Without a hero, rows 190 and 194 to 197 go; outside a
// game just 196 and 197 go. Row 39, the code entry, is there in every case, even with nothing
// unlocked. The order of the ids is checked as well.
TEST_F(CheatPage, EachRowAppearsWithItsBitAndItsCondition) {
    struct Case {
        const char* what;
        int mask;
        bool inGame, hero;
        std::vector<int> ids;
    } cases[] = {
        {"nothing unlocked", 0, true, true, {39}},
        {"everything, in a game", kCheatAllBits, true, true,
         {187, 189, 188, 190, 194, 195, 196, 197, 198, 193, 191, 192, 39}},
        {"everything, no hero", kCheatAllBits, true, false, {187, 189, 188, 198, 193, 191, 192, 39}},
        {"everything, outside a game", kCheatAllBits, false, true,
         {187, 189, 188, 190, 194, 195, 198, 193, 191, 192, 39}},
        {"the doors and the map need a game", kCheatUnlockDoors | kCheatClearMap, false, true, {39}},
        {"one bit, one row", kCheatBigFeet, false, false, {192, 39}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCheatUnlockMask = c.mask;
        openCheats(c.inGame, c.hero);
        EXPECT_STREQ(menuTitle, "Cheats");
        EXPECT_EQ(ids(), c.ids);
    }
    gCheatUnlockMask = kCheatTimeFactor | kCheatGodMode;
    gGame->heroInvulnerable = 1;
    // The second argument is the tween time. With 0 the factor is 1.5 at once, so the row can be
    // compared with "1.50 x Time" without running frames.
    gGame->setTimeFactor(1.5f, 0.0f);
    openCheats(false, false);
    EXPECT_EQ(labels(), (std::vector<std::string>{"God mode", "Time factor", "Enter cheat code"}));
    EXPECT_EQ(menuItemList[0].kind, kItemToggle);
    EXPECT_EQ(menuItemList[0].value.toggle.state, 1);
    EXPECT_STREQ(menuItemList[0].value.toggle.text0, "No");
    EXPECT_STREQ(menuItemList[0].value.toggle.text1, "Yes");
    EXPECT_STREQ(menuItemList[1].value.text, "1.50 x Time");
}

TEST_F(CheatPage, TogglesAreOnForRightAndOffForLeftAndSelect) {
    struct Flag {
        int id;
        int* flag;
    } flags[] = {{187, &gGame->heroInvulnerable}, {189, &gGame->enemiesFrozen}, {193, &gGame->infiniteAmmo},
                 {191, &gGame->bigHead},          {192, &gGame->bigFeet}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.id);
        // Controls set a value and don't flip it: a second right leaves the flag at 1, and a
        // select on a flag that is off leaves it at 0. The sequence runs on one flag without a
        // reset, so each expected value follows from the control alone.
        for (const auto& [control, after] : {std::pair{MC_RIGHT, 1}, {MC_RIGHT, 1}, {MC_LEFT, 0}, {MC_RIGHT, 1},
                                             {MC_SELECT, 0}, {MC_SELECT, 0}}) {
            processCheatAction(f.id, control);
            EXPECT_EQ(*f.flag, after) << control;
        }
    }
    // Through the page: right on the god-mode row turns it on and shows it.
    gCheatUnlockMask = kCheatGodMode;
    openCheats(true, true);
    press(kMenuKeyRight);
    EXPECT_EQ(gGame->heroInvulnerable, 1);
    // The page isn't opened again after the press, so the row itself must have taken on the new
    // state.
    EXPECT_EQ(menuItemList[0].value.toggle.state, 1);
}

TEST_F(CheatPage, FrozenEnemiesLetTheHeroGo) {
    gHeroList[0] = &hero_;
    CCharacter creature;
    creature.victimInfo.victim = &hero_;
    // The creature starts with the hero as its victim, so the null and the 0 below can only come
    // from choosing again while enemies are frozen.
    creature.victimInfo.victimStatus = 1;
    processCheatAction(189, MC_RIGHT);
    creature.chooseVictim(1.0f / 30.0f);
    EXPECT_EQ(creature.victimInfo.victim, nullptr);
    EXPECT_EQ(creature.victimInfo.victimStatus, 0);
}

TEST_F(CheatPage, TheTimeFactorStepsByATenthWithinItsBounds) {
    // A step is 0.1, and the result is held between 0.1 and 4.0. From 3.95 a step up would give
    // 4.05 and becomes 4.0; from 0.15 a step down would give 0.05 and becomes 0.1. Select steps
    // down, like left.
    struct Case {
        float from;
        int control;
        float to;
    } cases[] = {
        {1.0f, MC_RIGHT, 1.1f}, {1.0f, MC_LEFT, 0.9f},  {1.0f, MC_SELECT, 0.9f},
        {4.0f, MC_RIGHT, 4.0f}, {3.95f, MC_RIGHT, 4.0f}, {0.1f, MC_LEFT, 0.1f}, {0.15f, MC_SELECT, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        gGame->setTimeFactor(c.from, 0.0f);
        processCheatAction(188, c.control);
        EXPECT_FLOAT_EQ(gGame->timeFactorTarget, c.to);
        EXPECT_FLOAT_EQ(frameTimeFactor, c.to);  // at once, no tween
    }
}

TEST_F(CheatPage, TheOnceRowsActOnTheHeroAndTheGameWithTheirSound) {
    for (int i = 0; i < kHeroGunCount; ++i) {
        // A level between two whole numbers shows how the row rounds: 1.6 goes up to 2.0, the next
        // whole level, and not to 2.6.
        hero_.gunList[i].level = 1.6f;
        hero_.gunList[i].isAvailable = 0;
    }
    hero_.gunList[7].level = 4.0f;
    gHeroList[0] = &hero_;

    // Outside a game the weapon, door and map rows do nothing, not even a sound.
    inTheGame = 0;
    for (int id : {194, 195, 196, 197}) processCheatAction(id, MC_SELECT);
    EXPECT_EQ(fakeGame().count("sfx cheat.wav"), 0);
    EXPECT_EQ(hero_.gunList[0].level, 1.6f);
    EXPECT_FALSE(hero_.gunOwned(0));
    // -1 means that the event isn't in the list, so the door row outside a game hasn't set it.
    EXPECT_EQ(gEventList->findPersistentEvent("hasRedKey"), -1);

    inTheGame = 1;
    processCheatAction(190, MC_SELECT);
    EXPECT_EQ(hero_.hitPoints, 1000.0f);
    processCheatAction(194, MC_SELECT);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(hero_.gunList[i].level, 2.0f) << i;
    EXPECT_EQ(hero_.gunList[7].level, 4.0f);  // at the top level already
    processCheatAction(195, MC_SELECT);
    for (int i = 0; i < kHeroGunCount; ++i) EXPECT_TRUE(hero_.gunOwned(i)) << i;
    processCheatAction(196, MC_SELECT);
    for (const char* e : {"hasRedKey", "hasGreenKey", "hasBlueKey", "BlastDoor1Open", "BlastDoor2Open",
                          "BlastDoor3Open"})
        EXPECT_NE(gEventList->findPersistentEvent(e), -1) << e;
    processCheatAction(197, MC_SELECT);
    EXPECT_NE(gEventList->findGameFlag("ClearMap"), -1);
    EXPECT_EQ(fakeGame().count("sfx cheat.wav"), 5);  // once a press

    // Restoring health without a hero does nothing and stays silent.
    gHeroList[0] = nullptr;
    // The count stays at the five of the presses above, which proves the silence.
    processCheatAction(190, MC_SELECT);
    EXPECT_EQ(fakeGame().count("sfx cheat.wav"), 5);
}

// The confirmation sound through the sound engine, with "cheat.wav" on a
// scratch disc.
class CheatSound : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        // Half a second of tone is long enough for the first sound to be still playing when the
        // second press comes, so its end must be due to that press.
        putTone(disc, "cheat", 880, 0.5, 32000, false);
        ASSERT_TRUE(touchSample("cheat", kTouchCache));
        savedHero_ = gHeroList[0];
        savedHandle_ = hCheatSfx;
        hero_.maxHitPoints = 100.0f;
        // Row 190 needs a hero: without one it plays no sound, and the test would have nothing to
        // look at.
        gHeroList[0] = &hero_;
    }
    void TearDown() override {
        gHeroList[0] = savedHero_;
        hCheatSfx = savedHandle_;
        SoundEngineTest::TearDown();
    }
    CMainCharacter hero_;
    CCharacter* savedHero_ = nullptr;
    int savedHandle_ = 0;
};

TEST_F(CheatSound, EachPressStopsThePreviousSoundAndPlaysOnce) {
    // The depth of the options stack is noted before the presses, so options pushed for the sound
    // and not popped again would show at the end.
    const int depth = sfxOptionsStackPtr;
    processCheatAction(190, MC_SELECT);
    // Copied because the next press stores a new handle in hCheatSfx, and the old one is needed to
    // ask whether its sound has stopped.
    const int first = hCheatSfx;
    ASSERT_NE(first, 0);
    EXPECT_TRUE(isSfxActive(first));
    processCheatAction(190, MC_SELECT);
    EXPECT_NE(hCheatSfx, first);
    EXPECT_FALSE(isSfxActive(first));
    EXPECT_TRUE(isSfxActive(hCheatSfx));
    EXPECT_EQ(sfxOptionsStackPtr, depth);  // the options are put back
}

TEST_F(CheatPage, OpenAllLevelsUnlocksTheTenAreasInTheSavedState) {
    gScore->resetSavedScores();
    // One level gets a real score, to show that opening the levels doesn't overwrite it. The
    // others are empty and are expected to become 1, which is enough to open them.
    gScore->setSavedScore(4200, 3);
    // Brings the scores into the auto-save state first, so that both places start out the same;
    // the row must then update the two of them.
    gAutoSaveState.fillInScoreInfo();
    processCheatAction(198, MC_SELECT);
    for (int level = 0; level < 10; ++level) {
        EXPECT_EQ(gAutoSaveState.savedScores[level], level == 3 ? 4200 : 1) << level;
        EXPECT_EQ(gScore->getSavedScore(level), level == 3 ? 4200 : 1) << level;
    }
    EXPECT_EQ(fakeGame().count("sfx cheat.wav"), 1);
}

TEST_F(CheatPage, AnEnteredCodeIsCarriedThroughASaveAndALoad) {
    for (const SCode& c : {kCodes[9], kEverything}) {
        SCOPED_TRACE(c.bit);
        // One cheat is unlocked before the code, so the first round has to carry two bits through
        // the stream, and the second round the full mask of ~0.
        gCheatUnlockMask = kCheatGodMode;
        openEntry();
        checkCheatString(codeOf(c.words).c_str());
        const int unlocked = gCheatUnlockMask;
        COutStreamMemory out;
        gAutoSaveState.saveStream(out);
        // Cleared between saving and loading, so the value found afterwards must come from the
        // stream. Loading into a separate state still sets the global mask, and both are compared.
        gCheatUnlockMask = 0;
        SSaveGameState back{};
        CInStreamMemory in(out.getBuffer(), int(out.getHighWater()));
        ASSERT_EQ(back.loadStream(in), 1);
        EXPECT_EQ(gCheatUnlockMask, unlocked);
        EXPECT_EQ(back.cheatMask, unlocked);
    }
    // The loaded unlock shows its row.
    openCheats(true, true);
    // The mask left by the last round is ~0, and the page opens in a game with a hero, so no
    // condition hides a row.
    EXPECT_EQ(ids().front(), 187);
    EXPECT_EQ(menuItemCount, 13);  // the twelve cheats and the entry row
}

}  // namespace
