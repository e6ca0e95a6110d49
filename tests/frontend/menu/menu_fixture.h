// The menus against a recording stand-in of the game: what the menus asked
// of it (in order), the hero it reports, the pads, the checkpoint and the
// answers of the save screens it gives. Key codes are pressed into the key
// object and one frame of the menu logic runs; page, rows, cursor and stack
// are read from the model. Everything the menus change is put back.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu/menuactions.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/menu/menupages.h"
#include "game/loop/game.h"
#include "game/loop/menustate.h"
#include "game/mission/mission.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "tests/frontend/save/save_fixture.h"
#include "tests/support/frameclock_fixture.h"

// Records what the menus ask of the game and answers them from values a test can set. The one
// FakeGame object behind fakeGame() is shared by the functions in recordingMenuGame(), which
// MenuTest installs before a test and replaces with the default game after it. A test sets the
// answers, opens a page, calls press() to run a frame, then reads the action code, the page model
// or the recorded calls. The menu model is global, so SetUp must save and clear it before any page
// opens and TearDown must put it back.
struct FakeGame {
    std::vector<std::string> calls;  // "newGame demo.msn", "sfx ui-cancel.wav", ...
    int heroDeadState = -1;          // -1 no hero
    float heroAim = 0.5f;
    bool padConnected = true;
    bool quickSave = false;
    int loadAnswer = 5;
    int saveAnswer = 0;

    // The whole entry must match, argument included: "sfx ui-cancel.wav" is found, "sfx" alone is
    // not.
    bool called(const std::string& what) const {
        for (const std::string& c : calls)
            if (c == what) return true;
        return false;
    }
    int count(const std::string& what) const {
        int n = 0;
        for (const std::string& c : calls) n += c == what;
        return n;
    }
};

inline FakeGame& fakeGame() {
    static FakeGame game;
    return game;
}

inline SMenuGame recordingMenuGame() {
    // A field not assigned below keeps its value-initialised default.
    SMenuGame g{};
    g.heroDeadState = [] { return fakeGame().heroDeadState; };
    // Without a hero the answer is a fixed 0.5, and the setter below leaves heroAim alone but
    // still records "aim".
    g.heroAimSpeed = [] { return fakeGame().heroDeadState < 0 ? 0.5f : fakeGame().heroAim; };
    g.setHeroAimSpeed = [](float s) {
        if (fakeGame().heroDeadState >= 0) fakeGame().heroAim = s;
        fakeGame().calls.push_back("aim");
    };
    g.padConnected = [](int) { return fakeGame().padConnected; };
    g.installController = [] { fakeGame().calls.push_back("installController"); };
    g.newGame = [](const char* m) { fakeGame().calls.push_back(std::string("newGame ") + m); };
    g.hasQuickSave = [] { return fakeGame().quickSave; };
    g.resetQuickSave = [] {
        // The checkpoint really goes away, so a later hasQuickSave answers false.
        fakeGame().quickSave = false;
        fakeGame().calls.push_back("resetQuickSave");
    };
    g.processMap = [] { fakeGame().calls.push_back("processMap"); };
    g.deleteSavedFog = [] { fakeGame().calls.push_back("deleteSavedFog"); };
    g.killMapSounds = [] { fakeGame().calls.push_back("killMapSounds"); };
    g.pauseSound = [](bool p) { fakeGame().calls.push_back(p ? "pause" : "unpause"); };
    g.startVibration = [] { fakeGame().calls.push_back("startVibration"); };
    g.stopVibration = [] { fakeGame().calls.push_back("stopVibration"); };
    g.startSfx = [](const char* name) {
        fakeGame().calls.push_back(std::string("sfx ") + name);
        return 0;
    };
    g.loadGame = [](const char* name) {
        fakeGame().calls.push_back(std::string("loadGame ") + name);
        return fakeGame().loadAnswer;
    };
    // Only the name is recorded; the flag and the number are dropped.
    g.saveGame = [](const char* name, bool, int) {
        fakeGame().calls.push_back(std::string("saveGame ") + name);
        return fakeGame().saveAnswer;
    };
    g.checkMemoryDevices = [] { fakeGame().calls.push_back("checkMemoryDevices"); };
    // Answers at once and records nothing, so no test waits on a card.
    g.waitForMuToFinish = [](int) { return 1; };
    g.dumpMuMessage = [](const char*) {};
    g.texture = [](textureStruct*, bool) {};
    return g;
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        // A fresh object drops the calls and answers of the test before.
        fakeGame() = FakeGame{};
        setMenuGame(recordingMenuGame());
        savedPort_ = gGame->controllerPort[0];
        savedWarning_ = memWarningFlag;
        savedVideo_ = videoPending;
        savedBookmark_ = menuBookmark;
        // Copied before the next line empties the name, as TearDown needs the full text.
        copyMenuText(savedMission_, sizeof savedMission_, gSit->missionName);
        gSit->missionName[0] = 0;
        // Written straight into the model, so no page code runs and nothing is recorded before the
        // test starts.
        gCurrentMenu = MENU_NONE;
        menuStackDepth = 0;
        currentMenuItem = 0;
        inTheGame = 0;
        memWarningFlag = 0;
        memoryCardErrorCode = 0;
        gGame->controllerPort[0] = 0;
        gLastControllerToPushMenuControls = 0;
        clearInput();
    }
    void TearDown() override {
        setMenuGame(defaultMenuGame());
        gCurrentMenu = MENU_NONE;
        menuStackDepth = 0;
        inTheGame = 0;
        inTransition = 0;
        memWarningFlag = savedWarning_;
        videoPending = savedVideo_;
        menuBookmark = savedBookmark_;
        setMenuControlMode(0);
        gGame->controllerPort[0] = savedPort_;
        copyMenuText(gSit->missionName, sizeof gSit->missionName, savedMission_);
        clearInput();
    }
    // One frame of the menus with a key pressed (0 none): the action code.
    int press(int key) {
        // Cleared before each frame, so a transition begun by an earlier press does not carry over
        // into this one.
        inTransition = 0;
        if (key) gKey->press(key);
        return processMenu();
    }
    // The pages on the stack, bottom first, then the current one.
    std::vector<int> pages() const {
        // With an empty stack the result is just the current page, so a closed menu reads as
        // {MENU_NONE}.
        std::vector<int> p(menuStack, menuStack + menuStackDepth);
        p.push_back(gCurrentMenu);
        return p;
    }
    std::vector<int> ids() const {
        std::vector<int> v;
        for (int i = 0; i < menuItemCount; ++i) v.push_back(menuItemList[i].id);
        return v;
    }
    std::vector<std::string> labels() const {
        std::vector<std::string> v;
        for (int i = 0; i < menuItemCount; ++i) v.push_back(menuItemList[i].label);
        return v;
    }

    // As members these outlast both SetUp and TearDown: they are built before the first and
    // destroyed after the second.
    ScopedSaveState save_;
    ScopedFrameClock clock_;
    int savedPort_ = -1, savedWarning_ = 1, savedBookmark_ = -1;
    unsigned char savedVideo_ = 1;
    char savedMission_[kMissionNameSize] = {};
};
