// The front end's loop: the card check, the movies, the menu textures and
// music, the menu frames and what their actions start.
#include "frontend/menu/vorakmenu.h"

#include "frontend/credits/credits.h"
#include "frontend/menu/levellist.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/overlay/overlay.h"
#include "frontend/save/savescreen.h"
#include "frontend/storage/storage.h"
#include "game/loop/game.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "game/script/script.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "runtime/movie/movie.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/scene/vorakset.h"

int movieStage = 0;

namespace {

// The menu renderer's pictures, cached in this order before the menus start.
const char* const kFrontEndTextures[] = {
    "menu_background_title_consoles.tif",
    "menu_overlay_title.tif",
    "menu_background_ingame.tif",
    "title2.tif",
    "saveSlotFrame2.tif",
    "GlowBlock2.tif",
    "GlowBlockInv3.tif",
    "GlowFluff1.tif",
    "cloud2.tif",
    "cloudInv2.tif",
    "CircuitB1.tif",
    "CircuitG2.tif",
    "padConf1.tif",
    "padConf2.tif",
    "cam1.tif",
    "cam2.tif",
    "area1-select.tif",
    "area-locked.tif",
    "QLTitleText.tif",
    "AREA-LOCKED.tif",
};

const char* const kMenuMusic = "temp_music_ambient1.wav";
const char* const kBackdrop = "menu_background_ingame.tif";
constexpr float kBackdropSeconds = 0.1f;

// The debug keyboard's chords: control with M mutes; control with D or L
// leaves the frame loop.
constexpr int kKeyControl = 29;
constexpr int kKeyMute = 50;
constexpr int kKeyLeaveD = 32;
constexpr int kKeyLeaveL = 38;

// The action codes of the menu logic that the loop acts on.
constexpr int kActionNewGame = 1;
constexpr int kActionLoad = 5;
constexpr int kActionQuit = 6;
constexpr int kActionCredits = 7;

// The loop calls through this record without testing for null, so a record passed to
// setFrontEndCalls must have its members filled.
SFrontEndCalls current = defaultFrontEndCalls();

// The movie that is due, by stage; true when the menu textures stay cached.
bool playDueMovie() {
    // The attract movie answers true, as the menus it interrupts have their textures cached; the
    // opening movies answer false, so they do not hold the caching back.
    bool keep = false;
    if (movieStage == 0) {
        current.playVideo("video\\LOGO");
        current.playVideo("video\\MORVANTE");
        current.playVideo("video\\INTRO");
        movieStage = 1;
    } else {
        current.playVideo("video\\QUILATT");
        keep = true;
        // Both values play the same movie; leaving 0 is what keeps the opening movies from coming
        // back.
        movieStage = movieStage == 1 ? 2 : 1;
    }
    // Cleared here, or runMenuFrames would return after one frame and a movie would play again.
    // The title bookmark keeps vorakMenu from going on to backToMainMenu.
    videoPending = 0;
    menuBookmark = MENU_TITLE;
    return keep;
}

void cacheMenuTextures() {
    // The control mode is held across the backdrop and put back, so showing the picture cannot
    // change how the menu is controlled.
    const int mode = getMenuControlMode();
    current.showBackdrop(kBackdrop, kBackdropSeconds);
    setMenuControlMode(mode);
    // Emptying comes before the loads, which it would otherwise discard, and after the backdrop
    // that covers the wait.
    current.resetTextures();
    for (const char* file : kFrontEndTextures) current.cacheTexture(file);
    current.cacheSharedTextures();
}

// The page stack as if the player had walked from the title to the main
// menu, with the game just played as the one to continue.
void backToMainMenu() {
    // The pad's port is put back between the two calls, so entering the title page cannot lose it
    // before the main menu opens.
    const int port = gGame->controllerPort[0];
    callMenu(MENU_TITLE);
    gGame->controllerPort[0] = port;
    callMenu(MENU_MAIN);
    gPendingLoadGameState = gAutoSaveState;
    menuBookmark = MENU_MAIN;
}

// The debug keyboard's chords: true when the frame loop is to end now.
bool debugChords() {
    if (!gKey->pressed(kKeyControl)) return false;
    if (gKey->debounce(kKeyMute)) {
        setMute(!getMute());
        current.startMenuMusic(nullptr);
    }
    // Both keys are read before the test; a direct || would skip the second debounce when the
    // first key answers.
    const bool leaveD = gKey->debounce(kKeyLeaveD) != 0;
    const bool leaveL = gKey->debounce(kKeyLeaveL) != 0;
    return leaveD || leaveL;
}

// Menu frames until the menu logic answers or a movie is due: the answer.
int runMenuFrames() {
    // The frame is drawn and presented before the exits are tested, so the answering frame is
    // shown too. A return of 0 means that a movie is due or that a debug chord ended the loop.
    for (;;) {
        current.beginFrame();
        ringTimer.update();
        current.measureFrame();
        const int action = current.processMenu();
        current.drawFrame();
        current.present();
        if (getMinIdleControlTimer() > kAttractIdleSeconds && gCurrentMenu == MENU_TITLE) videoPending = 1;
        if (debugChords()) return action;
        if (action != 0 || videoPending) return action;
    }
}

}  // namespace

SFrontEndCalls defaultFrontEndCalls() {
    SFrontEndCalls c{};
    c.playVideo = [](const char* name) { return playVideo(name); };
    c.showBackdrop = [](const char* file, float seconds) { gGame->displayBitmap(file, seconds); };
    c.resetTextures = [] {
        CMini3D::resetTextureCache();
        CMini3D::cache2DTextures();
    };
    c.cacheTexture = [](const char* file) {
        textureStruct t{13, 0, {}, 0};
        copyMenuText(t.name, sizeof t.name, file);
        CMini3D::texture(&t, 0);
    };
    c.cacheSharedTextures = [] {
        cacheHudTextures();
        cacheInGameMenuTextures();
    };
    c.startMenuMusic = [](const char* name) { gSound->startMenuMusic(name); };
    c.stopMenuMusic = [] { gSound->stopMenuMusic(); };
    c.loadStateAndRun = [] { gGame->loadStateAndRun(); };
    c.rollCredits = [] { rollCredits(); };
    c.pickMission = [] { newGameDebugMenu(); };
    c.freeLevel = [] {
        debugPrintf("MENU: Freeing EVERYTHING...\n");
        gSit->freeMemory();
        gSit->resetCaches();
        gSet->unload();
        gScript->freeMemory();
    };
    c.beginFrame = [] {
        CMini3D::setWindow(0.0f, 0.0f, float(PIXX), float(PIXY));
        CMini3D::beginScene();
        CMini3D::clear(11);
    };
    c.measureFrame = [] { gGame->computeFrameTime(1024); };
    c.processMenu = [] { return processMenu(); };
    // The idle dimming goes over the finished page, so it is drawn last.
    c.drawFrame = [] {
        renderMenu();
        gGame->renderScreenSaver();
    };
    c.present = [] {
        CMini3D::endScene();
        CMini3D::toggle();
    };
    return c;
}

const SFrontEndCalls& frontEndCalls() { return current; }

void setFrontEndCalls(const SFrontEndCalls& calls) { current = calls; }

void startupCardCheck() {
    pollStorageDevices(false);
    checkMemoryDevices(kStartupFreeBytes);
}

// Each pass prepares the menus, runs them until they answer, carries out the answer and frees the
// level unless keep is set. The current page and menuBookmark carry over from one pass to the
// next; keep starts afresh, so its value at the end of a pass decides only the freeing.
void vorakMenu() {
    if (memWarningFlag) startupCardCheck();
    for (;;) {
        if (memWarningFlag) setMenu(MENU_TITLE);
        bool keep = gCurrentMenu == MENU_MAIN;
        if (memoryCardErrorCode < 0 && memWarningFlag) {
            // memWarningFlag stays set on this path, which stops the test further down from
            // replacing the warning with the title page.
            setMenu(MENU_CARD_WARNING);
            videoPending = 0;
        } else {
            memoryCardErrorCode = 0;
            if (videoPending && playDueMovie()) keep = true;
            memWarningFlag = 0;
        }
        inTheGame = 0;
        // Emptied so that a mission name from an earlier game cannot bypass the picker.
        newGameMsnFilename[0] = 0;
        clearInput();
        if (!keep) cacheMenuTextures();
        current.startMenuMusic(kMenuMusic);
        gGame->initFrameTime();
        // Reset after the movies and the loading, so that their time does not count towards the 30
        // idle seconds.
        resetIdleControlTimers();
        if (menuBookmark == MENU_MAIN) {
            backToMainMenu();
        } else if (!memWarningFlag && gCurrentMenu != MENU_TITLE) {
            hasFrontFocus = hadFrontFocus = 0;
            setMenu(MENU_TITLE);
        }

        const int action = runMenuFrames();

        // An attract movie returns to the same menus, so the level is not freed for it.
        if (videoPending && movieStage > 0) keep = true;
        switch (action) {
        case kActionNewGame:
            // Set before the game starts: on the next pass this bookmark leads to backToMainMenu
            // instead of the title page.
            menuBookmark = MENU_MAIN;
            quickLoadFilename[0] = 0;
            inTheGame = 1;
            current.stopMenuMusic();
            if (newGameMsnFilename[0] == 0) current.pickMission();
            else menuGame().newGame(newGameMsnFilename);
            keep = false;
            break;
        case kActionLoad:
            menuBookmark = MENU_MAIN;
            inTheGame = 1;
            current.stopMenuMusic();
            current.loadStateAndRun();
            keep = false;
            break;
        // The only way out of the loop, and so out of the front end; freeLevel is not reached.
        case kActionQuit:
            current.stopMenuMusic();
            return;
        case kActionCredits:
            menuBookmark = MENU_MAIN;
            current.rollCredits();
            keep = true;
            break;
        default:
            break;
        }
        if (!keep) current.freeLevel();
    }
}
