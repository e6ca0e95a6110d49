// The frame loop: the set-up of a loaded mission for play, its frames
// (simulate, draw, the game's own menu step, present, measure) and the
// tear-down after it. Every call into another subsystem goes through
// gameServices() (game/loop/loopservices.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/controls/gamebutton.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/loop/loopservices.h"
#include "game/loop/menustate.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/stream.h"
#include "runtime/input/controls.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "platform/os/clib.h"
#include "world/actor/actor.h"
#include "world/level/portalset.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"

// Runs one loaded mission: gameLoop prepares it, repeats simulate, renderGameScreen and
// processGameMenu, then presents and measures the frame, and tears everything down. The time
// measured at the end of one pass drives the simulation of the next. gCurrentMenu is the switch
// the steps share: while it is non-zero the world stands still, the page is drawn, and
// processGameMenu feeds the page instead of reading the pause and map keys. gameOverTimer carries
// the hero's death from the counting in processGameMenu to the game-over page, with a negative
// value asking for that page.
const char* const kCreditsMission = "11_credits";
float gameOverTimer = 0.0f;
CHUDTimer destructTimer(90.0f, 0.0f, -1.0f, kTimerHold);
int hCreditsSnd = 0;
// Handles of the two vision loops. Zero means that no loop plays, and both the starting and the
// killing code in processVisionSounds rely on that.
int auraSfx = 0, slowMoSfx = 0;

namespace {
constexpr int kKeyPadEnter = 284, kKeyMap = 50;
constexpr int kPageControllerGone = 21, kPagePause = 22, kPageGameOver = 27, kPageExtendedKeys = 30,
              kPageMap = 52, kPageAfterCredits = 54, kPageMissionComplete = 65;
const char* const kCreditsMusic = "quillor-credits.wav @ 4.0";
const char* const kAuraLoop = "auraVision.wav", *const kSlowMoLoop = "slowMo.wav",
                  *const kBloodRageLoop = "bloodrage-loop.wav", *const kNormalVision = "normal_activate.wav";

// The mode whose loop slowMoSfx plays (slow motion or blood rage).
int slowMoMode = 0;

// Kills the loop of HANDLE (0: none) and clears it; true when one played.
bool killLoop(int& handle) {
    // An empty slot is left alone, so callers may ask for a kill every frame; the result tells
    // them whether a loop has just stopped.
    if (handle == 0) return false;
    gameServices()->killSfx(handle);
    handle = 0;
    return true;
}

// The overlay's average frame rate since it was switched on.
int overlayFrames = 0;
float overlayTime = 0.0f;

bool pageOpen() { return gCurrentMenu != 0; }
bool cinematic() { return gGame->letterboxMode != 0; }

// A latched press of a pad button on a port: consumed when present.
bool takeLatchedPress(int port, int button) {
    // The range test lets callers pass -1 for a player without a port or a logical button without
    // a pad button: both simply count as no press. It has to come before the array access.
    if (port < 0 || port >= PAD_MAX_CONTROLLERS || button < 0 || button >= kControllerButtonCount) return false;
    if (!gController[port].buttonEvents[button]) return false;
    // Clearing the latch makes one press act once; otherwise the press that opened a page would be
    // seen again on the next frame.
    gController[port].buttonEvents[button] = 0;
    return true;
}
}  // namespace

bool CGame::inCreditsMission() { return stricmp(gSit->missionName, kCreditsMission) == 0; }

void CGame::processCheatCodes() {}

// Runs in every simulated frame and compares the vision mode with the two handles, so a loop
// starts only when its slot is empty. A mode that stays on leaves its loop running, and a start
// that yields handle 0 is tried again next frame.
void CGame::processVisionSounds() {
    CGameServices* s = gameServices();
    switch (gMainView->visionMode) {
    case kVisionAura:
    case kVisionZoom:
        killLoop(slowMoSfx);
        if (auraSfx == 0) auraSfx = s->startSfx(kAuraLoop);
        break;
    case kVisionSlowMo:
    case kVisionBloodRage:
        // One loop slot serves both: a change between them swaps the loop.
        if (slowMoSfx != 0 && slowMoMode != gMainView->visionMode) killLoop(slowMoSfx);
        killLoop(auraSfx);
        if (slowMoSfx == 0) {
            slowMoSfx = s->startSfx(gMainView->visionMode == kVisionSlowMo ? kSlowMoLoop : kBloodRageLoop);
            slowMoMode = gMainView->visionMode;
        }
        break;
    default: {
        // Both kills are made before the results are combined: written directly into the || below,
        // a killed aura loop would short-circuit the second call. As the handles are now zero, the
        // return sound is not repeated on later frames.
        const bool auraKilled = killLoop(auraSfx);
        const bool slowMoKilled = killLoop(slowMoSfx);
        if (auraKilled || slowMoKilled) s->startSfx(kNormalVision);
    }
    }
}

void CGame::processKeys() {
    if (pageOpen() || controlType != 1) return;
    const int port = controllerPort[0];
    // The port is range-checked first because the later terms index gController with it. A pad
    // counts as present only if it has a type and has been polled.
    const bool present = port >= 0 && port < PAD_MAX_CONTROLLERS && gController[port].type != kControllerNone &&
                         gController[port].polled != 0;
    if (present) return;
    // The port is forgotten and the page opened together; the open page then makes the test at the
    // top return, so sound and vibration are stopped once per loss and not on every frame.
    controllerPort[0] = -1;
    CGameServices* s = gameServices();
    s->soundPause(true);
    s->stopVibration();
    s->setMenu(kPageControllerGone);
}

void CGame::gameLoop() {
    CGameServices* s = gameServices();
    // Set-up.
    debugPrintf("GAME: starting mission '%s'\n", gSit->missionName);
    // Sound stays paused through the whole set-up and is released just before the first frame.
    s->soundPause(true);
    debugDisplayMode = 0;
    heroControlsOff = 0;
    infiniteAmmo = aiDisabled = enemiesFrozen = 0;
    debugActor = nullptr;
    bigHead = bigFeet = 0;
    showCollision = 0;
    resetTimeFactor();
    s->processLevelUnlock(gSit->missionName);
    videoCount = 0;
    auraSfx = slowMoSfx = 0;
    gMainView->reset(gameImports().hero(0));
    gInsetView->reset(nullptr);
    insetShown = 0;
    // Must follow the clearing of insetShown, so that the list starts with the main view alone.
    rebuildViewList();
    messageTimer = 0.0f;
    messageFont = gThemeFont;
    s->setMenu(0);
    setMenuControlMode(0);
    memset(&gPendingLoadGameState, 0, sizeof gPendingLoadGameState);
    s->resetFire();
    s->resetFire();
    gameOverTimer = 0.0f;
    if (gameImports().hero(0)) gameImports().setControllerPort(gameImports().hero(0), 0);
    s->initScene();
    s->overlayInit();
    s->cacheGameTextures();
    s->scoreInit();
    s->levelIndicatorDone();
    // The first three frames are drawn but cleared to black, and simulate streams no geometry
    // until the count is 0. The count falls 3, 2, 1, 0 over three draws, so streaming begins in
    // the fourth frame.
    blankFrames = 3;
    s->doneCachingTextures(1);
    resetIdleControlTimers();
    debounceControls(false);
    // The first simulate runs before any measurement, so it needs the 1/30 second set here.
    initFrameTime();
    s->scoreUnpauseTimers();
    s->scoreStartLevelTimer();
    s->resetDynamicMusic();
    const bool credits = inCreditsMission();
    // The credits are left out because their name, "11_credits", has number 11, outside 1 to 10,
    // and would give index -1.
    if (!credits) s->setAmbientSound(getCurrentMissionIndex());
    if (loadFromQuickLoad) {
        s->doQuickLoad();
        loadFromQuickLoad = 0;
    }
    if (gAutoSaveState.savedScores[0] > 0) s->setPersistentEvent("IgnoreTutorial", 1);
    // Has to come after the switches were zeroed above, or the credits would lose their big heads
    // and feet.
    if (credits) bigHead = bigFeet = 1;
    s->soundPause(false);
    // Music that is already playing carries on unbroken. The same test at the top of each frame
    // starts the piece again when it has ended, which makes it loop.
    if (credits && !s->isSfxActive(hCreditsSnd)) hCreditsSnd = s->startSfx(kCreditsMusic);
    assumeGtfoIsBadDisk = 0;

    // Frames.
    bool firstFrame = true;
    for (;;) {
        if (credits && !s->isSfxActive(hCreditsSnd)) hCreditsSnd = s->startSfx(kCreditsMusic);
        // Worked out anew each frame, since pages and the script can change during one.
        gKey->allowExtendedKeys(((!pageOpen() && !s->scriptHoldsControls()) || gCurrentMenu == kPageExtendedKeys) ? 1
                                                                                                                : 0);
        // Comes before the scoring and simulate, so that a lost pad freezes the game in the same
        // frame.
        processKeys();
        if (!pageOpen()) s->scoreProcess();
        simulate();
        renderGameScreen();
        // Leaving here skips the present: the frame just drawn is never shown or measured.
        if (!processGameMenu()) break;
        s->present();
        // At the script's end processGameMenu first opens the mission-complete page. The loop
        // therefore goes on while that page is open and leaves here once it has closed.
        if (s->scriptEnded() && !pageOpen()) break;
        if (firstFrame) {
            s->writeMemorySummary();
            s->soundStart(false);
            s->startVibration();
            firstFrame = false;
        }
        gShouldNotHitTheDisk = 1;
        computeFrameTime(0);
    }

    // Tear-down.
    assumeGtfoIsBadDisk = 1;
    s->endRollCreditsSpecial();
    for (int i = 0; i < 3; ++i) {
        s->setFullScreenWindow();
        s->clear(1);
        s->present();
    }
    s->scoreEndLevelTimer();
    s->soundPause(true);
    s->resetDynamicMusic();
    gShouldNotHitTheDisk = 0;
    debugActor = nullptr;
    gKey->allowExtendedKeys(0);
    setMenuControlMode(1);
    s->soundStop();
    s->stopVibration();
    // Both views are reset to no actor, as debugActor was above, before killScene, so that none of
    // them keeps a pointer into the scene across it.
    gMainView->reset(nullptr);
    gInsetView->reset(nullptr);
    insetShown = 0;
    rebuildViewList();
    gKey->clear();
    s->killScene();
    s->resetSceneState();
    gMainView->visionMode = 0;
    resetTimeFactor();
    // simulate bends the frequency of channel 0 with the time factor; here all four channels
    // return to normal pitch.
    for (int ch = 0; ch < 4; ++ch) s->setSfxChannelFreq(ch, 1.0f);
    s->setMenu(0);
    s->doneCachingTextures(0);
    for (int i = 0; i < 3; ++i) {
        s->beginScene();
        s->setFullScreenWindow();
        s->clear(1);
        s->endScene();
        s->present();
    }
    s->displayBitmap("menu_background_ingame.tif", 0.1f);
}

void CGame::simulate() {
    if (pageOpen()) return;
    CGameServices* s = gameServices();
    s->setCameraView();
    s->processRubbish(frameSeconds);
    // The pitch follows slow motion within limits: a factor of 1 gives 1, 0.25 is raised to 0.6
    // and 3 is lowered to 1.667.
    s->setSfxChannelFreq(0, std::min(1.667f, std::max(0.6f, frameTimeFactor)));
    // The pad is read before the script and the actors run, so they work with this frame's input.
    s->playerControls();
    s->processScript();
    s->processSet();
    s->processGore();
    s->processFire();
    s->processEvents();
    s->processWeather();
    processCheatCodes();
    s->processActors();
    for (int i = 0; i < gGameViewCount; ++i) s->processView(gGameViewList[i], frameSeconds);
    processVisionSounds();
    s->processMission();
    s->overlayProcess(frameSeconds);
    advanceMessageTimer();
    // Uses the unscaled time, so slow motion or a frozen time factor does not shorten the recorded
    // play time.
    playTime += videoDeltaT;
    s->soundProcess();
    s->processEffects();
    s->pollVibration();
    // A step above may have opened a page; the views then keep what was last computed for them.
    if (pageOpen()) return;
    CVector positions[kMaxGameViews];
    for (int i = 0; i < gGameViewCount; ++i) {
        s->computeView(gGameViewList[i], frameSeconds);
        positions[i] = gGameViewList[i]->position;
    }
    if (blankFrames == 0) s->processStreamingGeometry(gGameViewCount, positions);
}

namespace {

// Descending by what the actor drew this frame, polygons and vertices
// together.
bool sortByRender(const CVorakActor* a, const CVorakActor* b) {
    // The comparison must stay strict, as std::stable_sort requires: with >= two equal actors
    // would each come before the other. An actor with 300 polygons and 200 vertices (500) sorts
    // ahead of one with 400 and 50 (450); equal ones keep their scene order.
    return a->polysDrawn + a->vertsDrawn > b->polysDrawn + b->vertsDrawn;
}

// Page 2: the frame's drawing counters by pass, then the scene's actors from
// the one that drew most down to the last that drew a polygon.
void drawCountersPage(int h) {
    CGameServices* s = gameServices();
    int counters[kDrawingCounterCount];
    gameImports().readDrawingCounters(counters);
    // Each row points at a pair in counters, polygons at the index and vertices right after it.
    // The kStat values number passes and are doubled to reach their pair, while the kCounter
    // values are used as indexes directly.
    const struct {
        const char* name;
        int at;
    } rows[] = {{"Mirror", 2 * kStatMirrors},  {"Portal", kCounterLevel},         {"Glow", 2 * kStatGlows},
                {"Shadows", 2 * kStatShadows}, {"Dynamic Lights", 2 * kStatSpots}, {"Actors", 2 * kStatActors},
                {"Light Halo", 2 * kStatOverlay}, {"Fire", kCounterFire},        {"Gore", kCounterGore}};
    char line[256];
    int y = h;
    for (const auto& r : rows) {
        snprintf(line, sizeof line, "%s: PC=%6d VC=%6d", r.name, counters[r.at], counters[r.at + 1]);
        s->drawDebugText(y, line);
        y += h;
    }
    static CVorakActor* sorted[kMaxSceneActors];
    int n = 0;
    for (int i = 0; i < gSet->actorCount && i < kMaxSceneActors; ++i)
        if (gSet->actorList[i]) sorted[n++] = gSet->actorList[i];
    std::stable_sort(sorted, sorted + n, sortByRender);
    for (int i = 0; i < n && sorted[i]->polysDrawn != 0; ++i, y += h) {
        const CVorakActor* a = sorted[i];
        const char* room = gPortalSet->getRoomName(a->centreRoom);
        snprintf(line, sizeof line, "%.31s: PC=%d, VC=%d, rooms=%d %.63s", a->name, a->polysDrawn, a->vertsDrawn,
                 a->roomCount, room ? room : "??");
        s->drawDebugText(y, line);
    }
}

void drawDiagnosticOverlay() {
    CGameServices* s = gameServices();
    CGame* g = gGame;
    // There is no page 4, so stepping onto it moves straight on to page 5.
    if (g->debugDisplayMode == 4) g->debugDisplayMode = 5;
    if (g->debugDisplayMode == 8 && !g->debugActor) g->debugDisplayMode = 0;  // page 8 + 1 wraps to 0
    if (g->debugDisplayMode == 0) {
        overlayFrames = 0;
        overlayTime = 0.0f;
        return;
    }
    ++overlayFrames;
    // Sums unscaled time, so slow motion does not distort the average: 60 frames in 2 seconds show
    // 30. Switching the overlay off clears both sums.
    overlayTime += videoDeltaT;
    const int h = s->debugTextHeight();
    char line[256];
    snprintf(line, sizeof line, "FR: %8.3f, AVG: %8.3f, PC: %d, VC: %d, MC: %d", videoDeltaT > 0 ? 1.0f / videoDeltaT : 0.0f,
             overlayTime > 0 ? float(overlayFrames) / overlayTime : 0.0f, CMini3D::polyCount, CMini3D::vertexCount,
             CMini3D::meshCount);
    // The common lines are placed upward from the bottom edge, at 2, 3 and 4 text heights; pages 3
    // and 7 put their own lines from 6 to 8 heights, clear of these.
    s->drawDebugText(PIXY - 2 * h, line);
    const int camRoom = gGameViewCount > 0 ? gPortalSet->findRoomForPoint(gGameViewList[0]->position) : -1;
    const char* roomName = camRoom >= 0 ? gPortalSet->getRoomName(camRoom) : nullptr;
    snprintf(line, sizeof line, "SetName: %.63s, CamRoom: %.63s", gSet->setFileName, roomName ? roomName : "??");
    s->drawDebugText(PIXY - 3 * h, line);
    CVector hero(0, 0, 0);
    if (CVorakActor* h = gameImports().hero(0)) hero = CVector(h->location.x, h->location.y, h->location.z);
    snprintf(line, sizeof line, "HeroPos: %4.2f,%4.2f,%4.2f", hero.x, hero.y, hero.z);
    s->drawDebugText(PIXY - 4 * h, line);
    switch (g->debugDisplayMode) {
    case 2:
        drawCountersPage(h);
        break;
    case 3: {
        s->drawSoundDebug();
        SSoundStatistics st{};
        s->soundStatistics(st);
        snprintf(line, sizeof line,
                 "SFX: %d Samples: Active: %d/%.1fk Avail: %d/%.1fk Total alloc: %.1fk Free: %.1fk", st.sfxCount,
                 st.activeSamples, st.activeBytes / 1024.0, st.idleSamples, st.idleBytes / 1024.0,
                 (double(st.activeBytes) + st.idleBytes) / 1024.0, st.freeBytes / 1024.0);
        s->drawDebugText(PIXY - 8 * h, line);
        break;
    }
    case 5:
        s->drawEventDebug();
        break;
    case 7: {
        char portalSet[kMemorySummarySize] = "", skeletal[kMemorySummarySize] = "";
        s->memorySummaries(portalSet, skeletal);
        s->drawDebugText(PIXY - 7 * h, portalSet);
        s->drawDebugText(PIXY - 6 * h, skeletal);
        break;
    }
    case 8:
        s->drawActorDebug(g->debugActor);
        break;
    default:
        break;
    }
}
}  // namespace

void CGame::renderGameScreen() {
    CGameServices* s = gameServices();
    s->resetFrameStatistics(debugDisplayMode == 2);
    // The main view draws into the whole screen.
    gMainView->setWindow(0.0f, 0.0f, float(PIXX), float(PIXY));
    s->setFullScreenWindow();
    if (gCurrentMenu == kPageMap) {
        s->clear(1);
        s->buildMapTexture();
        s->clear(1);
        // Forces the branch without world views below, so the map is drawn without the scene
        // behind it; the flag is raised again once that choice has been made.
        noMenuBackground = 0;
    }
    rebuildViewList();
    if (!pageOpen() || noMenuBackground) {
        for (int i = 0; i < gGameViewCount; ++i) s->renderView(gGameViewList[i]);
        s->setOpacity(1.0f);
        if (screenWarpOn) s->renderScreenWarp();
        if (creditsSpecialOn) s->rollCreditsSpecial();
    } else {
        // No view is drawn on this branch, so the scene is opened here; the endScene at the end of
        // the method serves both branches.
        s->beginScene();
    }
    if (gCurrentMenu == kPageMap) noMenuBackground = 1;
    else if (!cinematic()) s->overlayPaint(0);
    s->set2DState();
    if (!pageOpen()) {
        s->renderScript();
        s->drawMessages();
    } else {
        s->clear(2);
        s->renderMenu();
    }
    drawDiagnosticOverlay();
    s->flushAllFonts();
    // Clears after the fonts are flushed, so that text and overlay are blanked along with the
    // world.
    if (blankFrames > 0) {
        s->clear(1);
        --blankFrames;
    }
    s->renderScreenSaver();
    s->endScene();
}

// Returns false to end the mission. Game events are handled first, as they may open a page; then
// an open page takes the input, and only without one are the pause, map and skip keys read.
bool CGame::processGameMenu() {
    CGameServices* s = gameServices();
    const SGameImports& characters = gameImports();
    CVorakActor* hero = characters.hero(0);
    const int port = controllerPort[0];
    const bool credits = inCreditsMission();
    if (s->isEventActive("gameOver")) gameOverTimer = -1.0f;
    if (s->isEventActive("EnteredTeleporter") && !pageOpen()) {
        // The flag is lowered on handling, so one teleport heals once. While a page is open the
        // event waits.
        s->setGameFlag("EnteredTeleporter", 0);
        s->setNextSfxChannel(0);
        s->startSfx("powerup_health.wav @ 3.0");
        if (hero) characters.setHealth(hero, characters.maxHealth(hero));
    }
    if (s->isEventActive("performQuickSave") && !pageOpen()) {
        s->setGameFlag("performQuickSave", 0);
        s->doQuickSave();
    }
    if (s->isEventActive("startDestructTimer")) {
        bool finished = false;
        if (s->isEventActive("endDestructTimer")) {
            s->endBossDynamicMusic();
            finished = true;
        }
        // The count-down stands still while a page is open and once its end event is active.
        if (!pageOpen() && !finished) {
            destructTimer.update();
            s->setBossDynamicMusic();
        } else {
            gFadeToWhite = 0;
        }
        // The exact comparison works because the timer is held at its end value. The health test
        // keeps the blast from repeating on the following frames, when the hero already has none.
        if (destructTimer.value == destructTimer.end) {
            s->endBossDynamicMusic();
            if (hero && characters.health(hero) != 0.0f) {
                gFadeToWhite = 1;
                characters.setHealth(hero, 0.0f);
                // Ten explosions in two rows of five, all at the hero's depth: with the hero at x
                // = 100 they lie at 80, 88, 96, 104 and 112, at heights 2 and 6 above his
                // position.
                static const float kX[] = {-20, -12, -4, 4, 12};
                static const float kY[] = {2, 6};
                for (float dy : kY)
                    for (float dx : kX)
                        s->createExplosion(CVector(hero->location.x + dx, hero->location.y + dy, hero->location.z));
            }
        }
        s->overlayCountDown(destructTimer.value);
    }
    if (s->isEventActive("Objective")) {
        s->updateMapObjectives();
        s->setGameFlag("Objective", 0);
        s->setPersistentEvent("Objective", 0);
    }
    if (s->isEventActive("ClearMap")) {
        s->clearMapDarkFog();
        s->setGameFlag("ClearMap", 0);
        s->setPersistentEvent("ClearMap", 0);
    }
    if (s->scriptEnded() && !pageOpen()) {
        s->scorePauseTimers();
        s->scoreEndLevelTimer();
        s->scoreAddEventBonus(5);
        if (credits) {
            s->resetQuickSave();
            // An empty mission name stops the chain of missions after the credits.
            gPendingLoadGameState.mission[0] = 0;
            s->setMenu(kPageAfterCredits);
            return false;
        }
        s->soundPause(true);
        s->stopVibration();
        s->setMenu(kPageMissionComplete);
    }
    if (hero && characters.deadState(hero) == 2 && gameOverTimer >= 0.0f) {
        // Counts scaled time, so at a time factor of 0.5 the four seconds last eight real ones.
        // Passing 4 turns the timer negative, and the test below opens the page in the same call.
        gameOverTimer += frameSeconds;
        if (gameOverTimer > 4.0f) gameOverTimer = -1.0f;
    }
    if (gameOverTimer < 0.0f) {
        s->soundPause(true);
        s->stopVibration();
        if (!pageOpen()) s->setMenu(kPageGameOver);
    }
    if (pageOpen()) {
        s->scorePauseTimers();
        // The pad's menu button is passed on as Escape, so that the page sees a single key for
        // both devices.
        if (port >= 0 && takeLatchedPress(port, padButtonMap[kLogicalMenu])) gKey->press(kKeyEscape);
        const int r = s->processMenu();
        if (r == 6 || r == 5) return false;
        if (r == 4) {
            s->fillInPreferences(gAutoSaveState);
            s->overlayInit();
            s->cacheGameTextures();
            // The play time goes in before the state is copied, because the next load starts from
            // the pending copy.
            gAutoSaveState.playTime = playTime;
            gPendingLoadGameState = gAutoSaveState;
            return false;
        }
        if (r == 3) {
            s->skipCinematic();
        } else if ((r == 2 || !pageOpen()) && port >= 0) {
            // When the page closed itself with result 0, the debounce below does not run; without
            // this, the press that closed the page would open the pause page on the next frame.
            takeLatchedPress(port, padButtonMap[kLogicalMenu]);
        }
        if (r != 0) {
            s->setMenu(0);
            s->soundPause(false);
            debounceControls(false);
            s->startVibration();
        }
        return true;
    }
    if (s->scriptHoldsControls()) return true;
    s->scoreUnpauseTimers();
    if (port >= 0 && (takeLatchedPress(port, kPadStart) || takeLatchedPress(port, padButtonMap[kLogicalMenu])))
        gKey->press(kKeyEscape);
    if (gKey->debounce(kKeyEscape)) {
        if (credits) return false;
        s->setMenu(0);
        if (cinematic()) {
            // Turned into Enter, which the test at the end of this method picks up to skip the
            // cinematic.
            gKey->press(kKeyEnter);
        } else if (hero && characters.deadState(hero) > 0) {
            // Cuts the wait after death short: the negative timer opens the game-over page on the
            // next call.
            gameOverTimer = -1.0f;
        } else {
            s->soundPause(true);
            s->stopVibration();
            s->killMapSounds();
            s->setMenu(kPagePause);
        }
    }
    if (port >= 0 && takeLatchedPress(port, padButtonMap[kLogicalMap])) gKey->press(kKeyMap);
    // The page test is needed although pages were handled above, as Escape may have opened the
    // pause page in this same call.
    if (gKey->debounce(kKeyMap) && !pageOpen() && !credits) {
        s->setMenu(0);
        if (!cinematic()) {
            s->soundPause(true);
            s->stopVibration();
            s->setMenu(kPageMap);
        }
    }
    if (cinematic() && (gKey->debounce(kKeyEnter) || gKey->debounce(kKeyPadEnter))) {
        s->skipCinematic();
        s->soundPause(false);
        s->startVibration();
        debounceControls(false);
        takeLatchedPress(port, kPadA);
    }
    return true;
}
