// The frame loop and the mission chain watched through a recording service
// object: the order of a frame's steps, the simulation's early stops, the
// diagnostic overlay's pages, the in-game menu step, starting and chaining
// games, the video queue, the mission index and the hero's guns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "characters/weapon/weapon.h"
#include "frontend/menu/menu.h"
#include "frontend/save/savegame.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/loopservices.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "frontend/overlay/overlay.h"
#include "platform/host/host.h"
#include "runtime/base/frametime.h"
#include "runtime/base/screen.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/world/actor/test_actors.h"
#include "world/actor/actortype.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"

namespace {

// Appends one entry to the log of the Recorder whose method it stands in. The tests compare these
// strings exactly, so a changed spelling or an added argument breaks every expected list that
// holds the entry.
#define REC(name) log.push_back(name)

// Takes the place of the game's service object while a test runs: SetUp installs it, the game code
// calls it, and most overrides do nothing but log their name. A few also write the globals the
// game reads back afterwards, such as the current page, the mission name and the hero list,
// because without that the loop would not react. Queries such as scriptEnded and isEventActive
// answer without logging, so the log holds only steps that act.
class Recorder : public CGameServices {
public:
    std::vector<std::string> log;
    std::vector<std::string> texts;
    std::vector<int> menuResults;  // processMenu answers in turn, then 0
    std::vector<std::string> active;  // conditions that are true
    // scriptEnded answers with ended. Nothing in the recorder sets it back to false, so a second
    // loop run in the same test also stops after its first frame.
    bool endAfterPresent = false, ended = false;
    int presents = 0;
    int openPageDuring = -1;  // a page opened by processEvents
    std::vector<std::string> chain;  // missions each loop chains to, in turn
    CMainCharacter* hero = nullptr;
    // Starts at -1 so that a frame time of 0 handed to processView can be told apart from
    // processView not having been called.
    float lastDt = -1;

    void initScene() override { REC("initScene"); }
    void killScene() override { REC("killScene"); }
    void resetSceneState() override { REC("resetSceneState"); }
    void setCameraView() override { REC("setCameraView"); }
    void processSet() override { REC("processSet"); }
    void processActors() override { REC("processActors"); }
    void processWeather() override { REC("processWeather"); }
    void processStreamingGeometry(int n, const CVector*) override { REC("streaming" + std::to_string(n)); }
    void resetFrameStatistics(bool) override { REC("resetFrameStatistics"); }
    // Does the two things the game relies on after a load: the mission name becomes current and
    // the hero appears in slot 0 of the hero list. With hero null the slot is left alone, and that
    // is how the test without a hero reaches the fatal exit.
    void loadMission(const char* name) override {
        REC(std::string("loadMission ") + name);
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", name);
        if (hero) gHeroList[0] = hero;
    }
    void resetMission() override { REC("resetMission"); }
    void freeMission() override { REC("freeMission"); }
    void resetMissionCaches() override { REC("resetMissionCaches"); }
    void processMission() override { REC("processMission"); }
    void processScript() override { REC("processScript"); }
    void renderScript() override { REC("renderScript"); }
    void skipCinematic() override { REC("skipCinematic"); }
    bool scriptEnded() override { return ended; }
    bool scriptHoldsControls() override { return false; }
    // Writes gCurrentMenu directly and not through setMenu, so a page opened here leaves no
    // "setMenu" entry. With openPageDuring at -1 the page stays as it was.
    void processEvents() override {
        REC("processEvents");
        if (openPageDuring >= 0) gCurrentMenu = openPageDuring;
    }
    // Compares by content, so a condition counts as true when its text equals an entry of active.
    // Events that a test has not listed are false.
    bool isEventActive(const char* c) override {
        for (const std::string& a : active)
            if (a == c) return true;
        return false;
    }
    // The number follows the name without a space, so a flag "x" switched on is logged as
    // "setGameFlag x1".
    void setGameFlag(const char* n, int on) override { REC(std::string("setGameFlag ") + n + std::to_string(on)); }
    void setPersistentEvent(const char* n, int on) override {
        REC(std::string("setPersistentEvent ") + n + std::to_string(on));
    }
    void clearGameFlags() override { REC("clearGameFlags"); }
    void loadEventState(const SSaveGameState&) override { REC("loadEventState"); }
    void drawEventDebug() override { REC("drawEventDebug"); }
    void playerControls() override { REC("playerControls"); }
    void processView(CGameView*, float dt) override {
        REC("processView");
        lastDt = dt;
    }
    void computeView(CGameView*, float) override { REC("computeView"); }
    // Copies the four window values at the moment of the call. Keeping the pointer instead would
    // show whatever the window became later, not what it was when the view rendered.
    void renderView(CGameView* view) override {
        REC("renderView");
        renderedWindows.push_back({view->window[0], view->window[1], view->window[2], view->window[3]});
    }
    std::vector<std::vector<float>> renderedWindows;  // each rendered view's window then
    void drawMessages() override { REC("drawMessages"); }
    void renderScreenWarp() override { REC("renderScreenWarp"); }
    void renderScreenSaver() override { REC("renderScreenSaver"); }
    void displayBitmap(const char* f, float) override { REC(std::string("displayBitmap ") + f); }
    void cacheGameTextures() override { REC("cacheGameTextures"); }
    void writeMemorySummary() override { REC("writeMemorySummary"); }
    void resetFire() override { REC("resetFire"); }
    void processFire() override { REC("processFire"); }
    void processGore() override { REC("processGore"); }
    void processRubbish(float) override { REC("processRubbish"); }
    void processEffects() override { REC("processEffects"); }
    void resetEffectCache() override { REC("resetEffectCache"); }
    void createExplosion(const CVector& at) override {
        REC("createExplosion");
        explosions.push_back({at.x, at.y, at.z});
    }
    std::vector<std::vector<float>> explosions;  // where each explosion went off
    // Makes the page current as well as logging it, since the menu step looks at gCurrentMenu on
    // the next call. Page 0 means that no page is open.
    void setMenu(int page) override {
        REC("setMenu " + std::to_string(page));
        gCurrentMenu = page;
    }
    // Hands out the queued answers from the front, one for each call, so a test decides what the
    // player picks. Once the queue is empty the answer is 0.
    int processMenu() override {
        REC("processMenu");
        if (menuResults.empty()) return 0;
        const int r = menuResults.front();
        menuResults.erase(menuResults.begin());
        return r;
    }
    void renderMenu() override { REC("renderMenu"); }
    void processLevelUnlock(const char*) override { REC("processLevelUnlock"); }
    void rollCredits() override { REC("rollCredits"); }
    void rollCreditsSpecial() override { REC("rollCreditsSpecial"); }
    void endRollCreditsSpecial() override { REC("endRollCreditsSpecial"); }
    void overlayInit() override { REC("overlayInit"); }
    void overlayProcess(float) override { REC("overlayProcess"); }
    void overlayPaint(int) override { REC("overlayPaint"); }
    void overlayCountDown(float) override { REC("overlayCountDown"); }
    void scoreInit() override { REC("scoreInit"); }
    void scoreProcess() override { REC("scoreProcess"); }
    void scorePauseTimers() override { REC("scorePauseTimers"); }
    void scoreUnpauseTimers() override { REC("scoreUnpauseTimers"); }
    void scoreStartLevelTimer() override { REC("scoreStartLevelTimer"); }
    void scoreEndLevelTimer() override { REC("scoreEndLevelTimer"); }
    void scoreAddEventBonus(int) override { REC("scoreAddEventBonus"); }
    void levelIndicatorStart(int, const char*) override { REC("levelIndicatorStart"); }
    void levelIndicatorDone() override { REC("levelIndicatorDone"); }
    void buildMapTexture() override { REC("buildMapTexture"); }
    void updateMapObjectives() override { REC("updateMapObjectives"); }
    void clearMapDarkFog() override { REC("clearMapDarkFog"); }
    void killMapSounds() override { REC("killMapSounds"); }
    void doQuickSave() override { REC("doQuickSave"); }
    void doQuickLoad() override { REC("doQuickLoad"); }
    void resetQuickSave() override { REC("resetQuickSave"); }
    void fillInPreferences(SSaveGameState&) override { REC("fillInPreferences"); }
    void soundPause(bool p) override { REC(p ? "soundPause" : "soundResume"); }
    void soundStart(bool) override { REC("soundStart"); }
    void soundStop() override { REC("soundStop"); }
    void soundProcess() override { REC("soundProcess"); }
    void resetDynamicMusic() override { REC("resetDynamicMusic"); }
    void setBossDynamicMusic() override { REC("setBossDynamicMusic"); }
    void endBossDynamicMusic() override { REC("endBossDynamicMusic"); }
    void setAmbientSound(int i) override { REC("setAmbientSound " + std::to_string(i)); }
    // Every sound gets the same handle, 7, so ending any loop is logged as "killSfx 7" and the
    // expected lists need not track handles.
    int startSfx(const char* s) override {
        REC(std::string("startSfx ") + s);
        return 7;
    }
    bool isSfxActive(int) override { return false; }
    void killSfx(int h) override { REC("killSfx " + std::to_string(h)); }
    void setNextSfxChannel(int) override { REC("setNextSfxChannel"); }
    // Three fixed decimals keep float noise out of the comparison: a frequency of 1.66667 is
    // logged as 1.667, and 1 as 1.000.
    void setSfxChannelFreq(int ch, float f) override {
        char b[64];
        snprintf(b, sizeof b, "setSfxChannelFreq %d %.3f", ch, f);
        REC(b);
    }
    void setSfxChannelVol(int, float) override { REC("setSfxChannelVol"); }
    void setMute(bool) override { REC("setMute"); }
    void startVibration() override { REC("startVibration"); }
    void stopVibration() override { REC("stopVibration"); }
    void pollVibration() override { REC("pollVibration"); }
    int playVideo(const char* p) override {
        REC(std::string("playVideo ") + p);
        return 0;
    }
    void beginScene() override { REC("beginScene"); }
    void endScene() override { REC("endScene"); }
    void clear(int m) override { REC("clear " + std::to_string(m)); }
    // The guard looks at the count before raising it, so it first fires on the 52nd present, when
    // presents is 51. With endAfterPresent set, the very first present already ends the script,
    // which gives a loop of exactly one frame.
    void present() override {
        REC("present");
        if (presents > 50) ended = true;  // a loop that never ends fails, not hangs
        ++presents;
        if (endAfterPresent) ended = true;
    }
    void setFullScreenWindow() override { REC("setFullScreenWindow"); }
    void set2DState() override { REC("set2DState"); }
    void setOpacity(float) override { REC("setOpacity"); }
    void doneCachingTextures(int d) override { REC("doneCachingTextures " + std::to_string(d)); }
    void flushAllFonts() override { REC("flushAllFonts"); }
    // Drawn text goes into its own list as "y text" and not into log. Tests can therefore count
    // and place lines without the frame's steps in between.
    void drawDebugText(int y, const char* t) override { texts.push_back(std::to_string(y) + " " + t); }
    // A line height of 10 fixes every y in the page tests: the first counter row sits at 10, the
    // second at 20, and a line two heights above the bottom of a 480 high screen at 460.
    int debugTextHeight() override { return 10; }
    void drawSoundDebug() override { REC("drawSoundDebug"); }
    // Round byte counts chosen to print exactly: 2048 is 2.0k, 1536 is 1.5k, their sum 3584 is
    // 3.5k, and 4 << 20 is 4096.0k. The test of page 3 expects these very figures.
    void soundStatistics(SSoundStatistics& out) override { out = {5, 2, 2048, 3, 1536, 4 << 20}; }
    // Each buffer must have room for kMemorySummarySize characters. The two texts come back word
    // for word in the expected lines of page 7.
    void memorySummaries(char* portalSet, char* skeletal) override {
        snprintf(portalSet, kMemorySummarySize, "%s", "4 rooms, 0 streamed, 12k static");
        snprintf(skeletal, kMemorySummarySize, "%s", "1 skeletons, 900 bytes, 1 models, 800 bytes");
    }
    // Reads the actor's name without a null check, so the overlay has to leave this call out when
    // no debug actor is chosen; the page 8 row without an actor covers that.
    void drawActorDebug(CVorakActor* actor) override { REC(std::string("drawActorDebug ") + actor->name); }
};

// The slice of a log from the first entry `from` up to and including the
// first `to` after it.
std::vector<std::string> slice(const std::vector<std::string>& log, const std::string& from, const std::string& to) {
    // Stays empty when `from` does not occur. When `to` is missing the slice runs to the end of
    // the log, so a caller who needs to know that `to` was reached must check the last entry.
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& e : log) {
        if (e == from) in = true;
        if (in) out.push_back(e);
        // Tested after the push, which is what puts `to` itself into the result. Entries equal to
        // `to` that come before `from` are ignored because in is still false.
        if (in && e == to) break;
    }
    return out;
}

// Keeps the tests apart although they all work on the same globals: SetUp copies the game, the two
// save states and the mission name, and TearDown writes them back. GoogleTest builds a new fixture
// object for each test, so the recorder starts with an empty log and ended false.
class GameLoop : public testing::Test {
protected:
    Recorder rec;
    CGame savedGame;
    ScopedFrameClock savedClock;
    SSaveGameState savedPending, savedAuto;
    char savedMission[kMissionNameSize];
    // Saves come first, because everything after them overwrites the saved globals. Clearing the
    // pending state matters for the chain: a mission name left there by an earlier test would be
    // loaded and run.
    void SetUp() override {
        savedGame = ourGame;
        savedPending = gPendingLoadGameState;
        savedAuto = gAutoSaveState;
        memcpy(savedMission, gSit->missionName, sizeof savedMission);
        setGameServices(&rec);
        gCurrentMenu = 0;
        gKey->clear();
        ourGame.controlType = 0;  // no pad to lose: the controller page stays shut
        memset(&gPendingLoadGameState, 0, sizeof gPendingLoadGameState);
        memset(&gAutoSaveState, 0, sizeof gAutoSaveState);
        // The default mission: its leading 3 gives mission index 2, and it decides which guns the
        // hero gets.
        snprintf(gSit->missionName, sizeof gSit->missionName, "3_harbour");
        ourGame.rebuildViewList();
    }
    // The order matters here. The vision step has to run while the recorder is still installed, so
    // that the sound it ends goes to the recorder, and the hero list is emptied before the hero is
    // deleted, so that the list does not keep a pointer to a dead actor.
    void TearDown() override {
        gMainView->visionMode = kVisionNormal;
        ourGame.processVisionSounds();  // no vision loop left for the next test
        setGameServices(nullptr);
        gCurrentMenu = 0;
        gKey->clear();
        gHeroList[0] = nullptr;
        if (rec.hero) deleteActor(rec.hero);
        ourGame = savedGame;
        gPendingLoadGameState = savedPending;
        gAutoSaveState = savedAuto;
        memcpy(gSit->missionName, savedMission, sizeof savedMission);
    }
    // Puts the hero in the list at once, for tests that call the game's steps without loading a
    // mission. The recorder keeps the pointer and TearDown deletes the actor, so a test must not
    // delete it itself.
    CMainCharacter* makeHero() {
        rec.hero = static_cast<CMainCharacter*>(createActorOfType("CMainCharacter"));
        gHeroList[0] = rec.hero;
        return rec.hero;
    }
};

TEST_F(GameLoop, AFrameRunsItsStepsInOrderAndTheLoopTearsDown) {
    makeHero();
    // One frame is enough: present sets ended, and the loop then sees the script as finished.
    rec.endAfterPresent = true;
    ourGame.gameLoop();
    const std::vector<std::string> frame = slice(rec.log, "scoreProcess", "present");
    const std::vector<std::string> expected = {
        "scoreProcess", "setCameraView", "processRubbish", "setSfxChannelFreq 0 1.000", "playerControls",
        "processScript", "processSet", "processGore", "processFire", "processEvents", "processWeather",
        "processActors", "processView", "processMission", "overlayProcess", "soundProcess", "processEffects",
        "pollVibration", "computeView", "resetFrameStatistics", "setFullScreenWindow", "renderView", "setOpacity",
        "overlayPaint", "set2DState", "renderScript", "drawMessages", "flushAllFonts", "clear 1",
        "renderScreenSaver", "endScene", "scoreUnpauseTimers", "present"};
    EXPECT_EQ(frame, expected);
    // Blank frames: no streaming before the third frame is cleared.
    for (const std::string& e : rec.log) EXPECT_NE(e, "streaming1");
    // Leaving after the present: the first frame's summary never runs, the
    // tear-down clears three frames and shows the in-game background.
    const std::vector<std::string> down = slice(rec.log, "endRollCreditsSpecial", "displayBitmap menu_background_ingame.tif");
    // An assertion that stops the test, since back() on an empty vector in the next check would be
    // undefined.
    ASSERT_FALSE(down.empty());
    // slice returns the rest of the log when its end entry is missing, so this check is what
    // proves that the background was shown.
    EXPECT_EQ(down.back(), "displayBitmap menu_background_ingame.tif");
    int cleared = 0;
    for (const std::string& e : down) cleared += e == "clear 1";
    EXPECT_EQ(cleared, 6);
    // All four channels must be back at normal speed after the loop, whatever slow motion did
    // before. The text is built with the recorder's own format so that it matches entry for entry.
    for (int ch = 0; ch < 4; ++ch) {
        char b[64];
        snprintf(b, sizeof b, "setSfxChannelFreq %d 1.000", ch);
        EXPECT_NE(std::find(down.begin(), down.end(), b), down.end()) << b;
    }
    EXPECT_EQ(std::find(rec.log.begin(), rec.log.end(), "writeMemorySummary"), rec.log.end());
    // Two blank frames are still left after the single frame that ran, which is why no streaming
    // entry was logged. The simulate test sets the count to 0 and does get one.
    EXPECT_EQ(ourGame.blankFrames, 2);
    EXPECT_EQ(frameTimeFactor, 1.0f);
    EXPECT_EQ(gGameViewCount, 1);
    // Set-up: the ambient music of mission index 2.
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "setAmbientSound 2"), rec.log.end());
}

TEST_F(GameLoop, TheSelfDestructCountsDownThenKillsTheHeroInTenExplosions) {
    CMainCharacter* hero = makeHero();
    hero->hitPoints = 100;
    hero->location.x = 100;
    hero->location.y = 1;
    hero->location.z = 5;
    const int savedDeltaT = deltaT;
    // 65536 units make one second here, so 16384 is 0.25 s.
    deltaT = 16384;  // a quarter of a second a frame
    gFadeToWhite = 0;
    destructTimer.reset(false);
    rec.active = {"startDestructTimer"};
    // Counts an entry in what was logged since the last clear. The log is cleared before each
    // frame below, so after a loop the counts belong to its final frame alone.
    auto count = [&](const char* entry) { return int(std::count(rec.log.begin(), rec.log.end(), entry)); };

    // 90 seconds of quarter seconds, after the reset's frame that does not
    // move the timer; boss music and the HUD's count-down every frame.
    int frames = 0;
    // The bound of 1000 frames turns a timer that never reaches its end into a failed check and
    // not a hang.
    while (destructTimer.value != destructTimer.end && frames < 1000) {
        rec.log.clear();
        EXPECT_TRUE(ourGame.processGameMenu());
        ++frames;
        // No explosion may come before the timer has reached its end; the frame that reaches it is
        // the one that sets them off.
        if (destructTimer.value != destructTimer.end) { EXPECT_EQ(count("createExplosion"), 0) << frames; }
    }
    // 90 s at 0.25 s a frame is 360 frames, and the one after the reset that leaves the timer
    // still makes 361.
    EXPECT_EQ(frames, 361);
    EXPECT_EQ(count("setBossDynamicMusic"), 1);
    EXPECT_EQ(count("endBossDynamicMusic"), 1);
    EXPECT_EQ(count("overlayCountDown"), 1);
    // At zero the screen fades to white and the hero dies in ten explosions
    // around it, 8 apart from x - 20 to x + 12, at heights 2 and 6.
    EXPECT_EQ(gFadeToWhite, 1);
    EXPECT_EQ(hero->hitPoints, 0.0f);
    std::vector<std::vector<float>> expected;
    // The order of the loops is the order expected of the game: five explosions at y 3, from x 80
    // to x 112, then five more at y 7. All the values are exact in a float, so comparing them for
    // equality is sound.
    for (float dy : {2.0f, 6.0f})
        for (float dx : {-20.0f, -12.0f, -4.0f, 4.0f, 12.0f}) expected.push_back({100 + dx, 1 + dy, 5});
    EXPECT_EQ(rec.explosions, expected);
    // A dead hero is not blown up again.
    rec.log.clear();
    ourGame.processGameMenu();
    EXPECT_EQ(count("createExplosion"), 0);

    // Once "endDestructTimer" is raised the count-down is over: the timer
    // stays, the fade clears and the boss music ends.
    destructTimer.reset(false);
    hero->hitPoints = 100;
    // Both conditions are true at once, which shows that the end condition wins over the start
    // condition.
    rec.active = {"startDestructTimer", "endDestructTimer"};
    for (int i = 0; i < 3; ++i) {
        rec.log.clear();
        ourGame.processGameMenu();
    }
    // Three more frames have run and the value is still the full 90, so the timer has not lost
    // even one step of 0.25. The HUD's count-down is nevertheless still called in the last frame.
    EXPECT_EQ(destructTimer.value, 90.0f);
    EXPECT_EQ(gFadeToWhite, 0);
    EXPECT_EQ(count("setBossDynamicMusic"), 0);
    EXPECT_EQ(count("endBossDynamicMusic"), 1);
    EXPECT_EQ(count("overlayCountDown"), 1);
    EXPECT_EQ(hero->hitPoints, 100.0f);

    // Put back by hand, since TearDown has no line for these globals. The checks above are
    // EXPECTs, which carry on after a failure, so this part is reached even then.
    deltaT = savedDeltaT;
    destructTimer.reset(false);
    gFadeToWhite = 0;
}

TEST_F(GameLoop, TheMainViewDrawsIntoTheWholeScreen) {
    // Whatever window the main view had before, the game screen gives it
    // the whole screen before it renders.
    gMainView->setWindow(0, 0, 0, 0);
    ourGame.renderGameScreen();
    // Stops the test if there was not exactly one rendered view, because the next check reads
    // element 0.
    ASSERT_EQ(rec.renderedWindows.size(), 1u);
    EXPECT_EQ(rec.renderedWindows[0], (std::vector<float>{0, 0, float(PIXX), float(PIXY)}));
}

TEST_F(GameLoop, SimulateStopsForPagesAndPassesAZeroFrameTimeThrough) {
    // With a page open, simulate has to return before its first service call, so the log stays
    // empty.
    gCurrentMenu = 22;
    ourGame.simulate();
    EXPECT_TRUE(rec.log.empty());

    gCurrentMenu = 0;
    // The two clocks are set apart on purpose. Game time stands still at 0 while the wall clock
    // moves by 0.5, so playTime goes from 1 to 1.5 and messageTimer stays at 2.
    frameSeconds = 0;
    videoDeltaT = 0.5f;
    ourGame.playTime = 1;
    ourGame.messageTimer = 2;
    // With no blank frames left the streaming step is allowed to run, and it shows up as the last
    // entry of the frame.
    ourGame.blankFrames = 0;
    ourGame.simulate();
    EXPECT_EQ(rec.lastDt, 0.0f);
    EXPECT_EQ(ourGame.messageTimer, 2.0f);  // nothing counted down
    EXPECT_EQ(ourGame.playTime, 1.5f);      // wall-clock play time still runs
    EXPECT_EQ(rec.log.back(), "streaming1");

    // A page opened by an event stops the frame after the rumble step.
    rec.log.clear();
    // The page opens in the middle of the frame, in processEvents. The steps up to the rumble
    // still run, and the later ones, streaming among them, are left out.
    rec.openPageDuring = 65;
    ourGame.simulate();
    EXPECT_EQ(rec.log.back(), "pollVibration");
}

TEST_F(GameLoop, SlowMotionSetsTheEffectsChannelFrequencyWithinItsClamp) {
    const struct {
        float factor;
        const char* entry;
    } cases[] = {{0.1f, "setSfxChannelFreq 0 0.600"}, {0.8f, "setSfxChannelFreq 0 0.800"},
                 {4.0f, "setSfxChannelFreq 0 1.667"}};
    for (const auto& c : cases) {
        rec.log.clear();
        frameTimeFactor = c.factor;
        ourGame.simulate();
        // Entry 2 is the frequency call, because simulate logs setCameraView and processRubbish
        // before it. A new step in front of it moves this index.
        EXPECT_EQ(rec.log[2], c.entry);
    }
}

TEST_F(GameLoop, EachVisionModeKeepsItsLoopAndTheReturnToNormalChimesOnce) {
    // The rows run in order and each starts from the sound state the row before it left, so they
    // cannot be shuffled. A repeated mode must log nothing, or the loop would be restarted every
    // frame.
    const struct {
        int mode;
        std::vector<std::string> sounds;  // what the step starts and kills
    } steps[] = {
        {kVisionNormal, {}},
        {kVisionAura, {"startSfx auraVision.wav"}},
        {kVisionAura, {}},
        {kVisionZoom, {}},  // the same loop
        {kVisionSlowMo, {"killSfx 7", "startSfx slowMo.wav"}},
        {kVisionSlowMo, {}},
        {kVisionBloodRage, {"killSfx 7", "startSfx bloodrage-loop.wav"}},
        {kVisionAura, {"killSfx 7", "startSfx auraVision.wav"}},
        {kVisionNormal, {"killSfx 7", "startSfx normal_activate.wav"}},
        {kVisionNormal, {}},
        {5, {}},  // no sound of its own, and no loop to end
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        rec.log.clear();
        gMainView->visionMode = step.mode;
        ourGame.processVisionSounds();
        // Compares the whole log, so an extra kill or start fails as surely as a missing one.
        EXPECT_EQ(rec.log, step.sounds);
    }
    // The frame runs the step after the views have processed.
    gMainView->visionMode = kVisionAura;
    rec.log.clear();
    // The last row left no loop running, so switching to aura vision logs a start without a kill
    // before it.
    ourGame.simulate();
    const std::vector<std::string> frame = slice(rec.log, "processView", "processMission");
    EXPECT_EQ(frame, (std::vector<std::string>{"processView", "startSfx auraVision.wav", "processMission"}));
}

// The counters the overlay's second page shows: counter k holds k + 1.
void countersOneToEighteen(int* c) {
    // Writes kDrawingCounterCount ints, so the caller's array must be at least that long. A
    // different value in each counter shows which one a row has read.
    for (int i = 0; i < kDrawingCounterCount; ++i) c[i] = i + 1;
}

TEST_F(GameLoop, TheDiagnosticOverlayDrawsEachPage) {
    CMainCharacter* hero = makeHero();
    snprintf(hero->name, sizeof hero->name, "%s", "hero");
    // Three text lines are common to the pages that draw. Page 2 adds nine counter rows to make
    // 12, page 3 adds one line to make 4, and page 7 adds two to make 5. Page 4 moves on to 5
    // after drawing, and page 8 without a debug actor falls back to 0 and draws nothing.
    const struct {
        int page;
        bool withDebugActor;
        int lines;          // drawn text lines
        const char* extra;  // a call of the page, or null
        int pageAfter;      // the page after drawing
    } cases[] = {{1, false, 3, nullptr, 1},        {2, false, 12, nullptr, 2},
                 {3, false, 4, "drawSoundDebug", 3}, {4, false, 3, "drawEventDebug", 5},
                 {5, false, 3, "drawEventDebug", 5}, {6, false, 3, nullptr, 6},
                 {7, false, 5, nullptr, 7},        {8, false, 0, nullptr, 0},
                 {8, true, 3, "drawActorDebug hero", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << (c.withDebugActor ? " with a debug actor" : ""));
        rec.texts.clear();
        rec.log.clear();
        ourGame.debugDisplayMode = c.page;
        ourGame.debugActor = c.withDebugActor ? hero : nullptr;
        ourGame.renderGameScreen();
        EXPECT_EQ(int(rec.texts.size()), c.lines);
        // Each of the three calls must appear exactly when the row names it, so a row also proves
        // that the other pages' calls stay away. A null extra is tested before strcmp, which must
        // not be given one.
        for (const char* call : {"drawSoundDebug", "drawEventDebug", "drawActorDebug hero"})
            EXPECT_EQ(std::find(rec.log.begin(), rec.log.end(), call) != rec.log.end(),
                      c.extra && strcmp(c.extra, call) == 0)
                << call;
        EXPECT_EQ(ourGame.debugDisplayMode, c.pageAfter);
    }
    ourGame.debugActor = nullptr;

    // Page 2: the frame's counters by pass (the scene's pairs, the level's,
    // the fire's and gore's), h apart from y = h.
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    // Starts from a copy of the current table and replaces one function, so that the other imports
    // keep working while the page is drawn.
    SGameImports fake = gameImports();
    fake.readDrawingCounters = countersOneToEighteen;
    setGameImports(fake);
    rec.texts.clear();
    ourGame.debugDisplayMode = 2;
    ourGame.renderGameScreen();
    // The exact size is asserted first because the checks below index into the list and skip its
    // first three lines.
    ASSERT_EQ(rec.texts.size(), 12u);
    // Only the fixed start of the line is compared, up to where the measured figure follows.
    EXPECT_EQ(rec.texts[0].substr(0, 8), "460 FR: ");  // PIXY - 2h
    EXPECT_EQ(rec.texts[2], "440 HeroPos: 0.00,0.00,0.00");
    const std::vector<std::string> counters(rec.texts.begin() + 3, rec.texts.end());
    // Each row takes two neighbouring counters, but the rows do not follow the counters' order:
    // Portal is drawn second and yet reads 13 and 14, the pair after Light Halo's 11 and 12.
    EXPECT_EQ(counters, (std::vector<std::string>{
                            "10 Mirror: PC=     1 VC=     2", "20 Portal: PC=    13 VC=    14",
                            "30 Glow: PC=     3 VC=     4", "40 Shadows: PC=     5 VC=     6",
                            "50 Dynamic Lights: PC=     7 VC=     8", "60 Actors: PC=     9 VC=    10",
                            "70 Light Halo: PC=    11 VC=    12", "80 Fire: PC=    15 VC=    16",
                            "90 Gore: PC=    17 VC=    18"}));

    // Page 3: the sound manager's list and the sample cache at PIXY - 8h;
    // page 7: the memory summaries at PIXY - 7h and PIXY - 6h.
    rec.texts.clear();
    ourGame.debugDisplayMode = 3;
    ourGame.renderGameScreen();
    ASSERT_EQ(rec.texts.size(), 4u);
    // The y of 400 is 480 less eight lines of 10. Total alloc is the active and the available
    // bytes together, 2.0k + 1.5k = 3.5k.
    EXPECT_EQ(rec.texts[3],
              "400 SFX: 5 Samples: Active: 2/2.0k Avail: 3/1.5k Total alloc: 3.5k Free: 4096.0k");
    rec.texts.clear();
    ourGame.debugDisplayMode = 7;
    ourGame.renderGameScreen();
    ASSERT_EQ(rec.texts.size(), 5u);
    EXPECT_EQ(rec.texts[3], "410 4 rooms, 0 streamed, 12k static");
    EXPECT_EQ(rec.texts[4], "420 1 skeletons, 900 bytes, 1 models, 800 bytes");
}

// The first presented frame's memory summary: five sections, each followed
// by its subsystem's report.
TEST_F(GameLoop, TheMemorySummaryHasFiveSectionsEachWithItsReport) {
    // A plain service object and not the recorder, whose writeMemorySummary only logs its name. It
    // is called directly and does not have to be installed.
    CGameServices real;
    const bool saved = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    testing::internal::CaptureStderr();
    real.writeMemorySummary();
    const std::string out = testing::internal::GetCapturedStderr();
    // Restored before the assertions, because a failing ASSERT_NE leaves the test at once and
    // would otherwise leave the option switched on.
    hostOptions().debugOutput = saved;
    const char* const inOrder[] = {
        "*** Memory usage summary ***\n\n",
        "-- Skeletal models and animations --------\n", "Total skeletons", "Total DFMs",
        "-- Models ----------------------\n", "--------------\nTotal ",
        "-- Set geometry --------------------------\n", "Room ", "-----------------------\ntotal",
        "-- Actors --------------------------------\n", "TOTAL",
        "-- Sound ---------------------------------\n", "*** Sample cache memory report ***\n", "Total Static : ",
    };
    // The search resumes behind the part found last, so the parts must come in this order. A text
    // that occurs only earlier in the output counts as missing.
    size_t at = 0;
    for (const char* part : inOrder) {
        const size_t found = out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << out;
        at = found + strlen(part);
    }
}

// Page 2 lists the scene's actors after the counters, the one that drew most
// first, down to the last that drew a polygon.
TEST_F(GameLoop, TheCountersPageListsTheActorsByWhatTheyDrew) {
    makeHero();
    // The scene's count and its first four actor slots are borrowed for the test and must be given
    // back at the end.
    const int savedCount = gSet->actorCount;
    CVorakActor* saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = gSet->actorList[i];
    struct Drew {
        const char* name;
        int polys, verts, rooms;
    };
    // Listed out of order so that the sorting shows: 40, 10 and 2 polygons must come out in that
    // order, and "idle", which drew none, must not be listed at all.
    const Drew drew[] = {{"small", 2, 6, 1}, {"idle", 0, 0, 0}, {"big", 40, 120, 2}, {"middle", 10, 30, 1}};
    // These actors live on the test's stack while the scene holds pointers to them, so the scene
    // must have its own list back before the test returns.
    TestDoor actors[4];
    gSet->actorCount = 4;
    for (int i = 0; i < 4; ++i) {
        snprintf(actors[i].name, sizeof actors[i].name, "%s", drew[i].name);
        actors[i].polysDrawn = drew[i].polys;
        actors[i].vertsDrawn = drew[i].verts;
        actors[i].roomCount = drew[i].rooms;
        gSet->actorList[i] = &actors[i];
    }
    rec.texts.clear();
    ourGame.debugDisplayMode = 2;
    ourGame.renderGameScreen();
    // Skips the page's 12 fixed lines. The min keeps the start inside the list if fewer were
    // drawn, so the comparison fails cleanly and does not read past the end.
    const std::vector<std::string> listed(rec.texts.begin() + std::min<size_t>(12, rec.texts.size()),
                                          rec.texts.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"100 big: PC=40, VC=120, rooms=2 ??",
                                                "110 middle: PC=10, VC=30, rooms=1 ??",
                                                "120 small: PC=2, VC=6, rooms=1 ??"}));
    // Reached even when the comparison fails, since that is an EXPECT. An ASSERT above would
    // return early and leave the scene pointing at actors that no longer exist.
    gSet->actorCount = savedCount;
    for (int i = 0; i < 4; ++i) gSet->actorList[i] = saved[i];
}

TEST_F(GameLoop, EscapePausesAndTheMenuResumesQuitsOrRestarts) {
    makeHero();
    // Escape with no page open brings up page 22. The step still returns true, so the game goes on
    // behind the menu.
    gKey->press(kKeyEscape);
    EXPECT_TRUE(ourGame.processGameMenu());
    EXPECT_EQ(gCurrentMenu, 22);
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "soundPause"), rec.log.end());

    rec.log.clear();
    // Answer 2 resumes: the page closes, the sound comes back and vibration starts again. The
    // score timers are paused before the menu is asked, so time spent in it does not count.
    rec.menuResults = {2};
    EXPECT_TRUE(ourGame.processGameMenu());
    EXPECT_EQ(gCurrentMenu, 0);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"scorePauseTimers", "processMenu", "setMenu 0", "soundResume",
                                                 "startVibration"}));

    gCurrentMenu = 22;
    // Answer 6 leaves the game, which the step reports by returning false.
    rec.menuResults = {6};
    EXPECT_FALSE(ourGame.processGameMenu());

    gCurrentMenu = 22;
    // Answer 4 restarts from the automatic save. The mission comes from gAutoSaveState but the
    // play time is the running game's 77, not the 0 in the save, so a restart does not wipe the
    // time already played.
    rec.menuResults = {4};
    snprintf(gAutoSaveState.mission, sizeof gAutoSaveState.mission, "3_harbour");
    ourGame.playTime = 77;
    EXPECT_FALSE(ourGame.processGameMenu());
    EXPECT_STREQ(gPendingLoadGameState.mission, "3_harbour");
    EXPECT_EQ(gPendingLoadGameState.playTime, 77.0f);
}

TEST_F(GameLoop, ADeadHeroReachesTheGameOverPageAfterFourSeconds) {
    CMainCharacter* hero = makeHero();
    hero->enableWord = kActorDisabled;  // the stand-in reports dead
    // Two frames of 1.5 s make at most 3 s, which is below the limit of four, so no page may be
    // open yet. Two further frames pass the limit; page 27 is then open and the timer stands at
    // -1.
    frameSeconds = 1.5f;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ourGame.processGameMenu());
    EXPECT_EQ(gCurrentMenu, 0);
    ourGame.processGameMenu();
    ourGame.processGameMenu();
    EXPECT_EQ(gameOverTimer, -1.0f);
    EXPECT_EQ(gCurrentMenu, 27);
    // Cleared by hand because TearDown does not reset this timer, and the next test that runs the
    // menu step would start from -1.
    gameOverTimer = 0;
}

TEST_F(GameLoop, GamesChainMissionsAndPlayTheirVideos) {
    // The hero is only given to the recorder here. It enters the hero list when the chain loads
    // the mission, which is the order a real load has.
    rec.hero = static_cast<CMainCharacter*>(createActorOfType("CMainCharacter"));
    rec.endAfterPresent = true;
    // The first mission queues two videos and chains to the second; the
    // second rolls the credits, which end the game.
    struct Chain : Recorder {};
    int loop = 0;
    class Hooked : public Recorder {};
    (void)loop;
    // The directory and the extension are dropped and "video\" is put in front, so
    // "movies/Intro.thp" and a bare "Intro" would give the same entry. The case of the letters is
    // kept.
    ourGame.queueVideo("movies/Intro.thp");
    ourGame.queueVideo("outro");
    EXPECT_STREQ(ourGame.videoQueue[0], "video\\Intro");
    // newGame runs the loop, which empties the queue; queue again from the
    // loop's first present by chaining here instead: run the chain directly.
    snprintf(gPendingLoadGameState.mission, sizeof gPendingLoadGameState.mission, "4_mines");
    gPendingLoadGameState.difficulty = 3;
    rec.log.clear();
    // One pass: free, videos in order with the caches reset around each,
    // then the pending mission loads and runs; it chains nowhere, so the
    // chain returns after its loop.
    ourGame.loadStateAndRun();
    // Seven entries: one freeMission, then three for each of the two videos, namely a cache reset,
    // the video and another reset.
    const std::vector<std::string> head(rec.log.begin(), rec.log.begin() + 7);
    EXPECT_EQ(head, (std::vector<std::string>{"freeMission", "resetMissionCaches", "playVideo video\\Intro",
                                              "resetMissionCaches", "resetMissionCaches", "playVideo video\\outro",
                                              "resetMissionCaches"}));
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "loadMission 4_mines"), rec.log.end());
    EXPECT_EQ(ourGame.difficulty, 3);
    EXPECT_EQ(rec.log.back(), "freeMission");

    rec.log.clear();
    // The name "credits" is special: the credits roll in place of a video. The log is compared
    // whole, so the missing loadMission shows that the pending "5_peak" is not started after them.
    ourGame.queueVideo("credits.thp");
    snprintf(gPendingLoadGameState.mission, sizeof gPendingLoadGameState.mission, "5_peak");
    ourGame.loadStateAndRun();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"freeMission", "resetMissionCaches", "rollCredits",
                                                 "resetMissionCaches"}));
}

TEST_F(GameLoop, NewGameLoadsResetsArmsAndRunsTheLoop) {
    rec.hero = static_cast<CMainCharacter*>(createActorOfType("CMainCharacter"));
    rec.endAfterPresent = true;
    gAutoSaveState.playTime = 12;
    ourGame.newGame("3_harbour");
    // The first six entries fix the order of the start: flags are cleared before the mission
    // loads, and the sound is paused before the mission is reset.
    const std::vector<std::string> head(rec.log.begin(), rec.log.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"clearGameFlags", "levelIndicatorStart", "loadMission 3_harbour",
                                              "resetEffectCache", "soundPause", "resetMission"}));
    // Mission 3 brings guns 1 to 3 even though the pending state is empty; gun 4 belongs to a
    // later mission.
    EXPECT_TRUE(rec.hero->gunOwned(1) && rec.hero->gunOwned(2) && rec.hero->gunOwned(3));
    EXPECT_FALSE(rec.hero->gunOwned(4));
    EXPECT_EQ(rec.log.back(), "freeMission");  // the chain found nothing pending
}

TEST_F(GameLoop, ANewGameWithoutAHeroIsFatal) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. It
    // must leave with code 10 and print the message to stderr.
    EXPECT_EXIT(ourGame.newGame("3_harbour"), testing::ExitedWithCode(10), "NO HERO");
}

TEST_F(GameLoop, TheVideoQueueHoldsEightAndRefusesANinth) {
    // Fills the queue to its limit with v0 to v7; the refusal of the next one is checked below in
    // a child process, which leaves this queue as it is.
    for (int i = 0; i < kVideoQueueSize; ++i) ourGame.queueVideo(("v" + std::to_string(i) + ".thp").c_str());
    EXPECT_EQ(ourGame.videoCount, 8);
    EXPECT_STREQ(ourGame.videoQueue[7], "video\\v7");
    EXPECT_EXIT(ourGame.queueVideo("one_more"), testing::ExitedWithCode(10), "CGame::queueVideo - too many");
    // A base name that does not fit an entry is refused, not cut (a cut name
    // can name another movie); one that just fits is queued whole.
    ourGame.videoCount = 0;
    // The 7 is made up of the six characters of "video\" and the closing zero. With the limit of
    // 57 given in the message, an entry is 64 characters long.
    const std::string fits(kVideoNameSize - 7, 'n');
    ourGame.queueVideo(("movies/" + fits + ".thp").c_str());
    EXPECT_EQ(std::string(ourGame.videoQueue[0]), "video\\" + fits);
    // One character too many and far too many are both refused. The parentheses in the expected
    // message are escaped because it is matched as a regular expression.
    for (const std::string& name : {fits + "n", std::string(300, 'p')})
        EXPECT_EXIT(ourGame.queueVideo(name.c_str()), testing::ExitedWithCode(10),
                    "CGame::queueVideo - video name too long \\(at most 57 characters\\)");
}

TEST_F(GameLoop, TheMissionIndexAndTheChainedName) {
    // The index is the leading number less one, for numbers from 1 to 10 that are followed by more
    // of a name: "10_end" gives 9, while "11_credits", "0_x" and a bare "7" give -1.
    const struct {
        const char* name;
        int index;
    } cases[] = {{"1_intro", 0}, {"10_end", 9}, {"3_harbour", 2}, {"11_credits", -1}, {"0_x", -1},
                 {"", -1},       {"demo", -1},  {"7", -1}};
    for (const auto& c : cases) {
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", c.name);
        EXPECT_EQ(ourGame.getCurrentMissionIndex(), c.index) << c.name;
    }
    // 63 characters and the closing zero just fill the field, so the name must arrive whole. One
    // more character is fatal and is not cut short.
    const std::string fits(63, 'm');
    ourGame.chainToNextMission(fits.c_str());
    EXPECT_EQ(std::string(gPendingLoadGameState.mission), fits);
    EXPECT_EXIT(ourGame.chainToNextMission(std::string(64, 'm').c_str()), testing::ExitedWithCode(10),
                "mission name too long");
}

TEST_F(GameLoop, TheHeroGetsItsGunsFromThePendingStateAndTheMission) {
    CMainCharacter* hero = makeHero();
    CGun* guns = hero->gunList;
    // Gives all the guns the same start, 10 rounds of at most 100, so that any later difference
    // comes from the pending state.
    for (int i = 0; i < kHeroGunCount; ++i) {
        guns[i].ammoCount = 10;
        guns[i].maxAmmoCount = 100;
    }
    // Gun 6 is unlimited, and the 5 rounds in the pending state must not turn it into a gun that
    // can run dry.
    guns[6].ammoCount = kUnlimitedAmmoCount;
    gPendingLoadGameState.weaponLevel = 2;
    gPendingLoadGameState.weapons[0] = {50, 1};  // more than the gun has: raised
    gPendingLoadGameState.weapons[1] = {5, 1};   // less: kept
    gPendingLoadGameState.weapons[6] = {5, 0};
    // For "demo", which has no mission number, only guns 0 and 1 from the pending state are owned.
    // Mission 3 adds guns 2 and 3, and mission 8 gives all eight, gun 6 included although the
    // pending state marks it as not owned.
    const struct {
        const char* mission;
        bool owned[kHeroGunCount];
    } cases[] = {
        {"demo", {true, true, false, false, false, false, false, false}},
        {"3_harbour", {true, true, true, true, false, false, false, false}},
        {"8_tower", {true, true, true, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        snprintf(gSit->missionName, sizeof gSit->missionName, "%s", c.mission);
        // Ownership is taken away before each case so that guns from the previous mission do not
        // carry over. Ammunition is not reset between cases.
        for (int i = 0; i < kHeroGunCount; ++i) hero->setGunOwned(i, false);
        ourGame.giveHeroWeapons();
        for (int i = 0; i < kHeroGunCount; ++i) EXPECT_EQ(hero->gunOwned(i), c.owned[i]) << i;
    }
    // Checked after three passes with the same pending state: the count is 50 and not a growing
    // sum, so giving the weapons again does not add rounds.
    EXPECT_EQ(guns[0].ammoCount, 50);
    EXPECT_EQ(guns[1].ammoCount, 10);
    EXPECT_EQ(guns[6].ammoCount, kUnlimitedAmmoCount);
    // The pending weapon level of 2 also reaches gun 3, which came from the mission and not from
    // the pending weapons.
    EXPECT_EQ(guns[3].level, 2.0f);
}

}  // namespace
