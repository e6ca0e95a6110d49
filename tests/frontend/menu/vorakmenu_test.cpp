// The front end's loop against recording stand-ins of the movies, textures,
// music and game: the start-up card check and its warning, the opening and
// attract movies, and where each action leaves the menus. The menu logic is
// the real one; a per-frame script presses keys, ages the idle timers or
// answers for the menus, and ends the loop with action 6.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/menu/vorakmenu.h"
#include "game/loop/savestate.h"
#include "platform/card/card.h"
#include "runtime/input/controls.h"
#include "runtime/input/menucontrols.h"
#include "tests/frontend/menu/menu_fixture.h"
#include "tests/support/card_fixture.h"
#include "tools/game/cardops.h"

namespace {

// The frame script: called before the menu logic of frame 1, 2, ...; a
// non-negative answer is that frame's action in place of the menu logic's.
std::function<int(int frame)>& frameScript() {
    static std::function<int(int)> script;
    return script;
}
int& frameNumber() {
    static int frame = 0;
    return frame;
}
void record(const std::string& what) { fakeGame().calls.push_back(what); }

SFrontEndCalls recordingFrontEnd() {
    SFrontEndCalls c{};
    c.playVideo = [](const char* name) {
        record(std::string("video ") + name);
        return 1;
    };
    c.showBackdrop = [](const char* file, float) { record(std::string("backdrop ") + file); };
    c.resetTextures = [] { record("resetTextures"); };
    c.cacheTexture = [](const char* file) { record(std::string("cache ") + file); };
    c.cacheSharedTextures = [] { record("cacheShared"); };
    c.startMenuMusic = [](const char* name) { record(std::string("music ") + (name ? name : "(same)")); };
    c.stopMenuMusic = [] { record("stopMusic"); };
    // A game closes the menu page as it starts and as it ends.
    c.loadStateAndRun = [] {
        record("loadStateAndRun");
        setMenu(MENU_NONE);
    };
    c.rollCredits = [] { record("rollCredits"); };
    c.pickMission = [] {
        record("pickMission");
        setMenu(MENU_NONE);
    };
    c.freeLevel = [] { record("freeLevel"); };
    c.beginFrame = [] {};
    c.measureFrame = [] {};
    c.processMenu = [] {
        const int frame = ++frameNumber();
        const int forced = frameScript() ? frameScript()(frame) : -1;
        if (frame > 100) return 6;  // a loop the script never ends
        const int action = processMenu();
        return forced >= 0 ? forced : action;
    };
    c.drawFrame = [] {};
    c.present = [] {};
    return c;
}

void ageIdleTimers(float seconds) {
    gKeyboardIdleTimer = gMouseIdleTimer = gControllerChangedTimer = seconds;
    for (SController& c : gController) c.idleTime = seconds;
}

}  // namespace

class FrontEndLoop : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        setFrontEndCalls(recordingFrontEnd());
        SMenuGame game = recordingMenuGame();
        game.newGame = [](const char* mission) {
            record(std::string("newGame ") + mission);
            setMenu(MENU_NONE);
        };
        setMenuGame(game);
        frameNumber() = 0;
        frameScript() = nullptr;
        savedStage_ = movieStage;
        // A fresh start: the card check and the opening movies are due.
        memWarningFlag = 1;
        videoPending = 1;
        menuBookmark = -1;
        movieStage = 0;
    }
    void TearDown() override {
        setFrontEndCalls(defaultFrontEndCalls());
        frameScript() = nullptr;
        movieStage = savedStage_;
        resetIdleControlTimers();
        MenuTest::TearDown();
    }
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> v;
        for (const std::string& c : fakeGame().calls)
            if (c.rfind(prefix, 0) == 0) v.push_back(c);
        return v;
    }

    ScopedCards cards_;
    int savedStage_ = 0;
};

TEST_F(FrontEndLoop, TheStartUpCardCheckWarnsFirstOrPlaysTheOpeningMovies) {
    struct Case {
        const char* card;
        int code;    // memoryCardErrorCode on the first frame
        int page;    // the first frame's page
        bool movies; // the opening movies played
    };
    const Case cases[] = {
        {"formatted", 0, MENU_TITLE, true},
        {"none", kStorageNoCard, MENU_CARD_WARNING, false},
        {"unformatted", kStorageUnreadable, MENU_CARD_WARNING, false},
        {"full", kStorageNoSpace, MENU_CARD_WARNING, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        fakeGame().calls.clear();
        frameNumber() = 0;
        memWarningFlag = 1;
        videoPending = 1;
        movieStage = 0;
        const std::string card = c.card;
        if (card == "none") {
            cards_.setSlotA(false);
        } else if (card == "unformatted") {
            cards_.setSlotA(true);
            cards_.blank(CARD_HOST_UNFORMATTED);
        } else if (card == "full") {
            // One block, taken by another program's file: nothing free.
            cards_.setSlotA(true);
            cards_.blank(CARD_HOST_FORMATTED, 1);
            std::string error;
            ASSERT_TRUE(cardops::plant(cards_.slotA, "other", "GXXE", "01", std::vector<u8>(8192, 0), 0, &error))
                << error;
            cards_.boot();
        } else {
            cards_.setSlotA(true);
            cards_.blank(CARD_HOST_FORMATTED);
        }
        int page = -1, code = 1;
        frameScript() = [&](int) {
            page = gCurrentMenu;
            code = memoryCardErrorCode;
            return 6;
        };
        vorakMenu();
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(memWarningFlag, c.movies ? 0 : 1) << "the warning page clears the flag, not the loop";
        const std::vector<std::string> movies = callsStartingWith("video ");
        if (c.movies)
            EXPECT_EQ(movies, (std::vector<std::string>{"video video\\LOGO", "video video\\MORVANTE",
                                                        "video video\\INTRO"}));
        else
            EXPECT_TRUE(movies.empty());
        // The menus are set up either way: textures, then the music.
        EXPECT_EQ(callsStartingWith("cache ").size(), 20u);
        EXPECT_TRUE(fakeGame().called("music temp_music_ambient1.wav"));
        EXPECT_EQ(fakeGame().calls.back(), "stopMusic") << "action 6 stops the music and returns";
    }
}

TEST_F(FrontEndLoop, PassingTheStartUpWarningPlaysTheOpeningMoviesThenTheTitle) {
    cards_.setSlotA(false);
    std::vector<int> pagesSeen;
    frameScript() = [&](int frame) {
        pagesSeen.push_back(gCurrentMenu);
        if (frame == 1) {
            // "Continue without saving".
            press(kMenuKeyDown);
            press(kMenuKeyAccept);
            return 0;
        }
        return 6;
    };
    vorakMenu();
    EXPECT_EQ(pagesSeen, (std::vector<int>{MENU_CARD_WARNING, MENU_TITLE}));
    EXPECT_EQ(callsStartingWith("video ").size(), 3u);
    EXPECT_EQ(memWarningFlag, 0);
}

TEST_F(FrontEndLoop, AnIdleTitlePlaysTheAttractMovieWithoutCachingAgainAndOtherPagesNever) {
    // 30 idle seconds on the title: the attract movie, twice in turn, and
    // the title again with the textures kept.
    std::vector<int> pagesSeen;
    frameScript() = [&](int frame) {
        pagesSeen.push_back(gCurrentMenu);
        if (frame <= 3) ageIdleTimers(frame == 1 ? 30.0f : 30.5f);  // the limit itself does not count
        return frame == 4 ? 6 : -1;
    };
    vorakMenu();
    EXPECT_EQ(callsStartingWith("video "),
              (std::vector<std::string>{"video video\\LOGO", "video video\\MORVANTE", "video video\\INTRO",
                                        "video video\\QUILATT", "video video\\QUILATT"}));
    EXPECT_EQ(movieStage, 1);
    EXPECT_EQ(pagesSeen, (std::vector<int>{MENU_TITLE, MENU_TITLE, MENU_TITLE, MENU_TITLE}));
    EXPECT_EQ(fakeGame().count("resetTextures"), 1);
    EXPECT_FALSE(fakeGame().called("freeLevel"));
    EXPECT_EQ(fakeGame().count("music temp_music_ambient1.wav"), 3) << "the music restarts after each movie";

    // On the main menu the same wait plays nothing.
    fakeGame().calls.clear();
    frameNumber() = 0;
    frameScript() = [&](int frame) {
        if (frame == 1) callMenu(MENU_MAIN);
        ageIdleTimers(60.0f);
        return frame == 5 ? 6 : -1;
    };
    vorakMenu();
    EXPECT_TRUE(callsStartingWith("video ").empty());
    EXPECT_EQ(gCurrentMenu, MENU_MAIN);
}

TEST_F(FrontEndLoop, WhatEachActionStartsAndWhereTheMenusResume) {
    struct Case {
        int action;
        const char* mission;            // newGameMsnFilename at the action
        std::vector<std::string> calls;  // what ran between the action and the next menu frame
        bool freed;
    };
    const Case cases[] = {
        {1, "01_airlock_port.msn", {"stopMusic", "newGame 01_airlock_port.msn", "freeLevel"}, true},
        {1, "", {"stopMusic", "pickMission", "freeLevel"}, true},
        {5, "", {"stopMusic", "loadStateAndRun", "freeLevel"}, true},
        {7, "", {"rollCredits"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " " + c.mission);
        frameNumber() = 0;
        memWarningFlag = 0;
        videoPending = 0;
        menuBookmark = MENU_TITLE;
        copyMenuText(gAutoSaveState.mission, sizeof gAutoSaveState.mission, "03_cargo_starboard.msn");
        gPendingLoadGameState.mission[0] = 0;
        std::vector<int> stackAfter;
        size_t mark = 0;
        frameScript() = [&](int frame) {
            if (frame == 1) {
                callMenu(MENU_MAIN);
                copyMenuText(newGameMsnFilename, sizeof newGameMsnFilename, c.mission);
                fakeGame().calls.clear();
                return c.action;
            }
            stackAfter = pages();
            mark = fakeGame().calls.size();
            // Back from the main menu asks whether to leave, not the title.
            press(kMenuKeyBack);
            stackAfter.push_back(gCurrentMenu);
            return 6;
        };
        vorakMenu();
        std::vector<std::string> ran;
        for (size_t i = 0; i < mark; ++i) {
            const std::string& call = fakeGame().calls[i];
            if (call.rfind("cache ", 0) && call.rfind("backdrop", 0) && call != "resetTextures" &&
                call != "cacheShared" && call.rfind("music", 0))
                ran.push_back(call);
        }
        EXPECT_EQ(ran, c.calls);
        EXPECT_EQ(fakeGame().called("resetTextures"), c.freed) << "textures are cached again after a freed level";
        EXPECT_EQ(stackAfter, (std::vector<int>{MENU_TITLE, MENU_MAIN, MENU_EXIT_PROFILE}));
        EXPECT_STREQ(gPendingLoadGameState.mission, "03_cargo_starboard.msn") << "the game played is continued";
        EXPECT_EQ(menuBookmark, MENU_MAIN);
    }
}
