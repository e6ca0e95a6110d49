// The menu actions and pages against the recording game: START and back by
// page, the pause page in play, the tally's CONTINUE, the save rows, a pulled
// card, the main menu and a load; the pages' rows by state; the options'
// steps and volume scale; the mission list and the picker's steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frontend/menu/levellist.h"
#include "frontend/menu/options.h"
#include "frontend/score/score.h"
#include "runtime/input/rumble.h"
#include "sound/engine/soundengine.h"
#include "tests/frontend/menu/menu_fixture.h"
#include "tests/support/card_fixture.h"

namespace {

using MenuActions = MenuTest;
using MenuPages = MenuTest;
using MenuOptions = MenuTest;
using LevelList = MenuTest;

// Drives the menu logic one key press at a time and checks the returned action code, the page
// stack, the rows and the calls recorded by the fake game. The four suites are aliases of one
// fixture, so each test starts with no page, no mission and no key down. Pages are opened with
// setMenu() and callMenu(), or written straight into the stack where a test needs save rows of its
// own. The volume, mission and picker tests call their functions directly and run no frame.
TEST_F(MenuActions, StartAndBackByPage) {
    struct Case {
        const char* what;
        int inGame;
        std::vector<int> stack;  // pages pushed in order; the last is shown
        int pad;                 // the pad of the press, -1 none
        int key;
        int answer;
        std::vector<int> after;
    } cases[] = {
        {"START on the title without a pad", 0, {MENU_TITLE}, -1, kMenuKeyStart, 0, {MENU_TITLE}},
        {"START on the title with a pad", 0, {MENU_TITLE}, 0, kMenuKeyStart, 0, {MENU_TITLE, MENU_FILE_OPTIONS}},
        {"START with the pause page stacked", 1, {MENU_PAUSE, MENU_OPTIONS}, 0, kMenuKeyStart, 2, {MENU_NONE}},
        // "Resume" answers 2; the game closes the page on that answer.
        {"START on the pause page resumes", 1, {MENU_PAUSE}, 0, kMenuKeyStart, 2, {MENU_PAUSE}},
        {"back on the pause page resumes", 1, {MENU_PAUSE}, 0, kMenuKeyBack, 2, {MENU_NONE}},
        {"back on the pause page without a pad", 1, {MENU_PAUSE}, -1, kMenuKeyBack, 0, {MENU_PAUSE}},
        {"START on the map closes it", 1, {MENU_MAP}, 0, kMenuKeyStart, 2, {MENU_NONE}},
        {"back from main asks first", 0, {MENU_TITLE, MENU_MAIN}, 0, kMenuKeyBack, 0,
         {MENU_TITLE, MENU_MAIN, MENU_EXIT_PROFILE}},
        {"no back from game over", 1, {MENU_GAME_OVER}, 0, kMenuKeyBack, 0, {MENU_GAME_OVER}},
        {"no back from the save prompt", 1, {MENU_SAVE_PROMPT}, 0, kMenuKeyBack, 0, {MENU_SAVE_PROMPT}},
        {"right on a text row runs nothing", 0, {MENU_TITLE, MENU_FILE_OPTIONS}, 0, kMenuKeyRight, 0,
         {MENU_TITLE, MENU_FILE_OPTIONS}},
        {"left on a text row runs nothing", 0, {MENU_TITLE, MENU_FILE_OPTIONS}, 0, kMenuKeyLeft, 0,
         {MENU_TITLE, MENU_FILE_OPTIONS}},
        {"select on Exit Level asks first", 1, {MENU_PAUSE}, 0, kMenuKeyLast, 0, {MENU_PAUSE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSit->missionName[0] = 0;
        // The pages of the previous case are closed before inTheGame changes under them.
        setMenu(MENU_NONE);
        inTheGame = c.inGame;
        setMenu(c.stack[0]);
        // The first page replaces whatever was shown; each callMenu() then pushes the shown page
        // beneath the new one, so {MENU_TITLE, MENU_MAIN} ends with the title stacked and main
        // current.
        for (size_t i = 1; i < c.stack.size(); ++i) callMenu(EMenu(c.stack[i]));
        // Set last, just before the press it belongs to. With -1 the START and back cases answer 0
        // and stay where they are.
        gLastControllerToPushMenuControls = c.pad;
        EXPECT_EQ(press(c.key), c.answer);
        EXPECT_EQ(pages(), c.after);
        clearInput();
    }
}

TEST_F(MenuActions, InPlayThePausePageResumesQuitsAndSoundsTheMap) {
    inTheGame = 1;
    // With a hero present the page gains row 38; without one it has only 45, 36 and 30.
    fakeGame().heroDeadState = 0;
    setMenu(MENU_PAUSE);
    EXPECT_EQ(ids(), (std::vector<int>{45, 36, 38, 30}));
    // Jumps to the last row, 30, which opens the confirm page instead of leaving at once.
    press(kMenuKeyLast);
    press(kMenuKeyAccept);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_PAUSE, MENU_QUIT_CONFIRM}));
    EXPECT_EQ(currentMenuItem, 1);  // on "No"
    // The cursor starts on "No", so one step up is needed before accepting ends the level with
    // answer 6 and drops the checkpoint.
    press(kMenuKeyUp);
    EXPECT_EQ(press(kMenuKeyAccept), 6);
    EXPECT_TRUE(fakeGame().called("resetQuickSave"));
    // The map page: its sound on opening, closing on back.
    setMenu(MENU_NONE);
    // Emptied so that the sounds found below can only come from the map page.
    fakeGame().calls.clear();
    setMenu(MENU_MAP);
    EXPECT_TRUE(fakeGame().called("sfx map_enter-a-01.wav"));
    // Back closes the map with answer 0, while START closes it with 2, as the table above has it.
    EXPECT_EQ(press(kMenuKeyBack), 0);
    EXPECT_EQ(gCurrentMenu, MENU_NONE);
    EXPECT_TRUE(fakeGame().called("sfx map_exit-a-01.wav"));
    EXPECT_TRUE(fakeGame().called("unpause"));
    // Game over: the checkpoint decides which "Continue" restarts.
    for (bool checkpoint : {false, true}) {
        fakeGame().quickSave = checkpoint;
        setMenu(MENU_NONE);
        setMenu(MENU_GAME_OVER);
        EXPECT_EQ(menuItemList[0].id, checkpoint ? 221 : 28);
        // Neither 0 nor 1, so the check below proves that the press wrote the flag.
        loadFromQuickLoad = 7;
        EXPECT_EQ(press(kMenuKeyStart), 4);
        EXPECT_EQ(loadFromQuickLoad, checkpoint ? 1 : 0);
    }
    // The fixture does not save this flag, so the test clears it itself.
    loadFromQuickLoad = 0;
}

TEST_F(MenuActions, ContinueSpeedsTheTallyThenStoresTheScoreAndAsksToSave) {
    inTheGame = 1;
    copyMenuText(gSit->missionName, kMissionNameSize, "03_cargo_starboard");
    currentScorePhase = kScorePhaseDone;  // the last level's tally, ended without a checkpoint
    setMenu(MENU_LEVEL_SCORE);
    // Opening the page restarts the tally, whatever phase the last one ended in.
    EXPECT_EQ(currentScorePhase, 0);
    // Each START keeps the page open, and the phase is read after one more frame without a key:
    // round 1 ends at phase 1, and the last round at kScorePhaseDone. Only then does a further
    // select leave the page.
    for (int phase = 1; phase <= kScorePhaseDone; ++phase) {
        EXPECT_EQ(press(kMenuKeyStart), 0);  // START acts as select here
        EXPECT_EQ(gCurrentMenu, MENU_LEVEL_SCORE);
        press(0);
        EXPECT_EQ(currentScorePhase, phase);
    }
    gScore->resetSavedScores();
    press(kMenuKeyAccept);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_LEVEL_SCORE, MENU_SAVE_PROMPT}));
    // Scores are indexed from zero, so mission 03 is entry 2. The accept must leave the auto save
    // and the score object with the same value there.
    EXPECT_EQ(gAutoSaveState.savedScores[2], gScore->getSavedScore(2));
    // "No": the level ends unsaved, the stack becomes the pause page.
    press(kMenuKeyDown);
    press(kMenuKeyAccept);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_PAUSE, MENU_LEVEL_NOT_SAVED}));
    EXPECT_EQ(ids(), (std::vector<int>{45, 31}));
}

TEST_F(MenuActions, ASaveRowAsksFirstWhileTheHeroLivesAndLoadsWhenItIsDead) {
    // Provides the device list from which the selected device is taken below.
    ScopedCards cards;
    for (int dead : {0, 2}) {
        SCOPED_TRACE(dead);
        inTheGame = 1;
        fakeGame().heroDeadState = dead;
        fakeGame().calls.clear();
        setMenu(MENU_NONE);
        setMenu(MENU_PAUSE);
        // The stack is built by hand as pause, device, list, so that no page code fills the list
        // from a card and the single row added below stays the only one.
        menuStack[menuStackDepth++] = MENU_PAUSE;
        menuStack[menuStackDepth++] = MENU_LOAD_DEVICE;
        gCurrentMenu = MENU_LOAD_LIST;
        menuItemCount = 0;
        addMenuItem_text(177, "AREA 1 - 01/01 00:00:00", nullptr);
        // The file is found by the row's index, not by its label: row 0 loads
        // loadSaveFilenames[0].
        copyMenuText(loadSaveFilenames[0], kSaveNameSize, "quillor_save_1");
        // The device must be in the list, or the frame would leave the page as for a pulled card.
        selectedStorageDeviceId = gStorageDeviceList[0].id;
        const int r = press(kMenuKeyAccept);
        if (dead == 0) {
            // State 0 is a living hero, whose game would be lost, so nothing is loaded before the
            // confirm page is answered.
            EXPECT_EQ(r, 0);
            EXPECT_EQ(gCurrentMenu, MENU_LOAD_CONFIRM);
            EXPECT_FALSE(fakeGame().called("loadGame quillor_save_1"));
        } else {
            EXPECT_EQ(r, 5);
            EXPECT_TRUE(fakeGame().called("loadGame quillor_save_1"));
        }
    }
}

TEST_F(MenuActions, ALoadOutsideAGameLandsOnMainWithTheNextMission) {
    ScopedCards cards;
    gAutoSaveState = SSaveGameState{};  // the old game: nothing unlocked
    selectedStorageDeviceId = gStorageDeviceList[0].id;
    inTheGame = 0;
    setMenu(MENU_TITLE);
    callMenu(MENU_MAIN);
    // callMenu() has already stacked the title, so the stack now reads title, main, device, with
    // the list shown.
    menuStack[menuStackDepth++] = MENU_MAIN;
    menuStack[menuStackDepth++] = MENU_LOAD_DEVICE;
    gCurrentMenu = MENU_LOAD_LIST;
    menuItemCount = 0;
    addMenuItem_text(177, "row", nullptr);
    copyMenuText(loadSaveFilenames[0], kSaveNameSize, "f");
    // The fake loadGame only notes the name and reads no file, so the state a load would bring in
    // is prepared here, before the press.
    gPendingLoadGameState = SSaveGameState{};
    // Areas 0 and 1 have scores, so the first one without a score is index 2, mission 03.
    gPendingLoadGameState.savedScores[0] = gPendingLoadGameState.savedScores[1] = 10;
    gPendingLoadGameState.difficulty = 3;
    // The fake load still answers 5, yet outside a game the menus keep it to themselves and return
    // 0, as main is the next page.
    EXPECT_EQ(press(kMenuKeyAccept), 0);
    EXPECT_EQ(gCurrentMenu, MENU_MAIN);
    // The mission is worked out from the loaded scores and written to both states; the difficulty
    // goes on to the game.
    EXPECT_STREQ(gPendingLoadGameState.mission, "03_cargo_starboard.msn");
    EXPECT_STREQ(gAutoSaveState.mission, "03_cargo_starboard.msn");
    EXPECT_EQ(gGame->difficulty, 3);
    // "Next Mission", then "Start Mission": a new game of it.
    press(kMenuKeyAccept);
    EXPECT_EQ(gCurrentMenu, MENU_NEXT_MISSION);
    // Answer 1 asks for a new game; its mission is left in newGameMsnFilename.
    EXPECT_EQ(press(kMenuKeyAccept), 1);
    EXPECT_STREQ(newGameMsnFilename, "03_cargo_starboard.msn");
}

TEST_F(MenuActions, APulledCardReturnsOnePage) {
    setMenu(MENU_TITLE);
    callMenu(MENU_MAIN);
    menuStack[menuStackDepth++] = MENU_MAIN;
    gCurrentMenu = MENU_LOAD_LIST;
    selectedStorageDeviceId = 0x7fff0000;  // in no device list
    // No key is needed: an ordinary frame notices that the device is gone and pops one page, from
    // the list to main.
    press(0);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_TITLE, MENU_MAIN}));
}

TEST_F(MenuActions, ANewGameFromTheTitle) {
    setMenu(MENU_TITLE);
    press(kMenuKeyStart);
    press(kMenuKeyAccept);  // "New Game"
    EXPECT_EQ(gCurrentMenu, MENU_NEW_GAME);
    // Set to 0 so that the 2 found below must come from accepting "Yes".
    gGame->difficulty = 0;
    press(kMenuKeyAccept);  // "Yes"
    // The pages passed on the way, file options and new game, are gone from the stack, so back
    // from main does not return to them.
    EXPECT_EQ(pages(), (std::vector<int>{MENU_TITLE, MENU_MAIN}));
    EXPECT_EQ(gGame->difficulty, 2);
    EXPECT_EQ(menuBookmark, MENU_MAIN);
    // Level select: a locked area is inert, an open one starts its mission.
    gAutoSaveState.savedScores[1] = 5;
    // Only savedScores[1] is above zero, so row 1 is open while row 0 stays locked: a row goes by
    // its own score, not by those before it.
    press(kMenuKeyDown);
    press(kMenuKeyAccept);
    EXPECT_EQ(gCurrentMenu, MENU_LEVEL_SELECT);
    EXPECT_EQ(labels()[0], "LOCKED");
    EXPECT_EQ(labels()[1], "AREA : 2");
    // Accepting a locked row answers 0 and stays on the page.
    EXPECT_EQ(press(kMenuKeyAccept), 0);
    EXPECT_EQ(gCurrentMenu, MENU_LEVEL_SELECT);
    press(kMenuKeyDown);
    EXPECT_EQ(press(kMenuKeyAccept), 1);
    EXPECT_STREQ(newGameMsnFilename, "02_science_port.msn");
}

TEST_F(MenuPages, PauseDuringTheCreditsAndLevelEndAfterTheLastArea) {
    inTheGame = 1;
    fakeGame().heroDeadState = 0;
    copyMenuText(gSit->missionName, kMissionNameSize, "11_credits");
    setMenu(MENU_PAUSE);
    // On the credits mission the page is cut down to one row, even with a living hero.
    EXPECT_EQ(labels(), std::vector<std::string>{"Resume"});
    setMenu(MENU_NONE);
    // Without a hero there is no cheats row.
    fakeGame().heroDeadState = -1;
    gSit->missionName[0] = 0;
    setMenu(MENU_PAUSE);
    EXPECT_EQ(ids(), (std::vector<int>{45, 36, 30}));
    copyMenuText(gSit->missionName, kMissionNameSize, "10_airlock_starboard");
    // Mission 10 is the last area, so the page has no next mission to offer and closes itself
    // while opening.
    setMenu(MENU_LEVEL_SAVED);
    EXPECT_EQ(gCurrentMenu, MENU_NONE);
    // Outside a game the level-end page offers "OK" over title and main.
    inTheGame = 0;
    gSit->missionName[0] = 0;
    setMenu(MENU_LEVEL_SAVED);
    EXPECT_EQ(labels(), std::vector<std::string>{"OK"});
    // setMenu() itself puts title and main underneath here; the test pushed neither.
    EXPECT_EQ(pages(), (std::vector<int>{MENU_TITLE, MENU_MAIN, MENU_LEVEL_SAVED}));
}

TEST_F(MenuOptions, TheVolumeScale) {
    // The scale is logarithmic: volume = base x 10^pct, with base 0.05 for channel 0 and 0.03 for
    // channel 1. Here 0.32 / 0.05 = 6.4, whose log10 is about 0.806.
    EXPECT_NEAR(volumeToPct(0.32f, 0), std::log10(6.4), 1e-5);
    EXPECT_NEAR(volumeToPct(0.32f, 0), 0.806, 1e-3);
    EXPECT_EQ(volumeToPct(0.03f, 1), 0.0f);
    // 0.01 lies below the base, where the logarithm would be about -0.48; the result is held at 0.
    EXPECT_EQ(volumeToPct(0.01f, 1), 0.0f);
    EXPECT_EQ(volumeToPct(0.3f, 1), 1.0f);
    // A tiny share means silence, not the base volume: the formula alone would give about 0.0503.
    EXPECT_EQ(pctToVolume(0.0024f, 0), 0.0f);
    EXPECT_EQ(pctToVolume(1.0f, 0), 0.5f);
    EXPECT_NEAR(pctToVolume(0.5f, 1), 0.03 * std::sqrt(10.0), 1e-6);
}

TEST_F(MenuOptions, StepsOnEveryRow) {
    inTheGame = 1;
    setMenu(MENU_PAUSE);
    // Called over the pause page, not set in its place, so that back at the end of the test
    // returns there.
    callMenu(MENU_OPTIONS);
    // The steps below go by row index: 0 aim speed, 1 vibration, 2 effects, 3 music, 4 brightness.
    EXPECT_EQ(ids(), (std::vector<int>{232, 204, 128, 129, 132}));
    // Puts the cursor on the row directly and clears the input on both sides, so no key from one
    // step reaches the next.
    auto onRow = [&](int row, int key) {
        currentMenuItem = row;
        clearInput();
        press(key);
        clearInput();
    };
    // Music: from 0.03 one step right is 0.03 x 10^0.005.
    setSfxChannelVol(1, 0.03f);
    onRow(3, kMenuKeyRight);
    // The step of 0.005 is taken on the percent scale, so the volume is multiplied by 10^0.005,
    // about 1.0116, rather than raised by a fixed amount.
    EXPECT_NEAR(getSfxChannelVol(1), 0.03 * std::pow(10.0, 0.005), 1e-6);
    EXPECT_NEAR(getSfxChannelVol(1), 0.03035, 1e-5);
    // Effects below 0.0075: left is silence, then right starts at 0.005.
    setSfxChannelVol(0, pctToVolume(0.007f, 0));
    // 0.007 - 0.005 leaves 0.002, which pctToVolume() turns into 0. From silence the share reads
    // as 0, so the next step right gives 0.005.
    onRow(2, kMenuKeyLeft);
    EXPECT_EQ(getSfxChannelVol(0), 0.0f);
    onRow(2, kMenuKeyRight);
    EXPECT_NEAR(volumeToPct(getSfxChannelVol(0), 0), 0.005, 1e-4);
    // Aim speed and brightness stay within 0 to 1.
    struct Case {
        int row;
        float* value;
        float from;
        int key;
        float to;
    } cases[] = {
        {0, &gAimSpeed, 0.0f, kMenuKeyLeft, 0.0f},
        {0, &gAimSpeed, 0.998f, kMenuKeyRight, 1.0f},
        {4, &gameBrightness, 0.002f, kMenuKeyLeft, 0.0f},
        {4, &gameBrightness, 1.0f, kMenuKeyRight, 1.0f},
        {4, &gameBrightness, 0.5f, kMenuKeyRight, 0.505f},
    };
    for (const Case& c : cases) {
        *c.value = c.from;
        // One step is 0.005, then the limits apply: 0.998 becomes 1.003 and is cut to 1, 0.002
        // becomes -0.003 and is raised to 0, while 0.5 simply becomes 0.505.
        onRow(c.row, c.key);
        EXPECT_NEAR(*c.value, c.to, 1e-6) << c.row << " " << c.from;
    }
    // Vibration right while on stays on and stops the rumble.
    gVibrationEnabled = 1;
    // Emptied so that "stopVibration" must come from the next press.
    fakeGame().calls.clear();
    onRow(1, kMenuKeyRight);
    EXPECT_EQ(gVibrationEnabled, 1);
    EXPECT_TRUE(fakeGame().called("stopVibration"));
    // Left switches off where right switches on; neither key toggles, so the direction alone
    // decides the result.
    onRow(1, kMenuKeyLeft);
    EXPECT_EQ(gVibrationEnabled, 0);
    // Back stores the preferences into both states.
    gameBrightness = 0.75f;
    press(kMenuKeyBack);
    EXPECT_EQ(gCurrentMenu, MENU_PAUSE);
    EXPECT_FLOAT_EQ(gAutoSaveState.brightness, 0.75f);
    EXPECT_FLOAT_EQ(gPendingLoadGameState.brightness, 0.75f);
    // Outside a game the controller scheme is offered too.
    inTheGame = 0;
    setMenu(MENU_OPTIONS);
    EXPECT_EQ(ids().back(), 229);
}

TEST_F(LevelList, NamesNumbersAndTheNextMission) {
    // The number is the index in the mission list, one less than the prefix. An empty name gives
    // -1 and a name not in the list -2, so the two can be told apart.
    EXPECT_EQ(getLevelNumber("05_science_starboard.msn"), 4);
    EXPECT_EQ(getLevelNumber(""), -1);
    EXPECT_EQ(getLevelNumber("demo.msn"), -2);
    // Outside 0 to 9 the name falls back to the first mission, whereas the title of such an index
    // is empty.
    EXPECT_STREQ(getMissionName(10), "01_airlock_port.msn");
    EXPECT_STREQ(getMissionName(-1), "01_airlock_port.msn");
    EXPECT_STREQ(getMissionName(9), "10_airlock_starboard.msn");
    EXPECT_STREQ(getAreaTitle(10), "");
    EXPECT_STREQ(getAreaTitle(1), "RESEARCH: PORT");
    struct Case {
        int unlocked;
        const char* next;
    } cases[] = {{0, "01_airlock_port.msn"}, {2, "03_cargo_starboard.msn"}, {10, "01_airlock_port.msn"}};
    for (const Case& c : cases) {
        // Cleared for each case, or scores of the case before would count as unlocked.
        gAutoSaveState = SSaveGameState{};
        for (int i = 0; i < c.unlocked; ++i) gAutoSaveState.savedScores[i] = 1;
        // The next mission is the first without a score: two scores lead to index 2. With all ten
        // set there is none left and the list starts over at mission 01.
        EXPECT_STREQ(getNextMsnName(), c.next) << c.unlocked;
    }
}

TEST_F(LevelList, ThePickerClampsAndScrolls) {
    // The flags are up and down. At either end the selection stays put instead of wrapping round.
    EXPECT_EQ(pickerMove(0, 20, true, false), 0);
    EXPECT_EQ(pickerMove(19, 20, false, true), 19);
    EXPECT_EQ(pickerMove(3, 20, false, true), 4);
    // An empty list keeps selection 0 and never gives -1.
    EXPECT_EQ(pickerMove(0, 0, false, true), 0);
    // Down through a list of 20: the selection is always among the rows shown.
    int top = 0;
    for (int selection = 0; selection < 20; ++selection) {
        // The previous top is passed back in, so the window moves only when the selection would
        // leave it.
        top = pickerTop(top, selection);
        EXPECT_LE(top, selection);
        EXPECT_LT(selection, top + kPickerRowsShown);
    }
    // With the last row, 19, selected the window starts at row 5.
    EXPECT_EQ(top, 5);
    // A selection above the window pulls the top up to it, here from 5 to 2.
    EXPECT_EQ(pickerTop(top, 2), 2);
}

}  // namespace
