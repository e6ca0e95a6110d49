// Program entry, start-up order and shutdown order.
#include "system/entry.h"

#include <cstdio>
#include <cstdlib>

#include "anim/skeletal/skeletal.h"
#include "anim/softbody/softbody.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "frontend/menu/menu.h"
#include "frontend/storage/savefile.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/vcr/vcr.h"
#include "platform/card/card.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/debug/edtools.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/discread.h"
#include "runtime/files/ini.h"
#include "runtime/files/message.h"
#include "runtime/files/package.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "runtime/input/controls.h"
#include "runtime/memory/aram.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "system/hooks.h"
#include "system/screens/license_notice.h"
#include "world/level/portalset.h"

// Carries the program from power-up to shutdown. consoleMain brings up the platform libraries and
// the screen, then hands over to mainProgram, which sets up the game systems through initGame,
// stays in the menu for the whole session and finally takes the systems down again. Start-up works
// on global objects and its order counts, since later steps build on earlier ones; shutdown runs
// largely in the reverse order.
int gWindowedMode = 0;

namespace {

int argc = 0;
char* argv[1] = {nullptr};

// A package chunk tag: four characters, the first in the most significant byte.
constexpr int chunkTag(const char (&text)[5]) {
    // The parameter type accepts just arrays of five characters, that is, literals of four plus
    // the terminator, so a tag of the wrong length does not compile. Going through u8 keeps a
    // character above 0x7F from spreading its sign into the higher bytes. "_smf", for instance,
    // becomes 0x5F736D66.
    return (int)(((u32)(u8)text[0] << 24) | ((u32)(u8)text[1] << 16) | ((u32)(u8)text[2] << 8) |
                 (u32)(u8)text[3]);
}
static_assert(chunkTag("1tex") == 0x31746578, "chunk tag byte order");

// Each start-up step announces itself in the debug output as it begins
// ("start-up: NAME"), so that a run shows how far start-up got.
void startUpStep(const char* name) { debugPrintf("start-up: %s\n", name); }

}  // namespace

int consoleMain() {
    installSystemHooks();
    startUpStep("OSInit");
    OSInit();
    startUpStep("DVDInit");
    DVDInit();
    startUpStep("VIInit");
    VIInit();
    startUpStep("CARDInit");
    CARDInit();
    // The disc's game and maker codes, which the card library files saves
    // under (the console reads them from the disc header).
    CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
    startUpStep("setupScreen");
    setupScreen();
    startUpStep("srand");
    // Seeding comes before any game system is set up, so random numbers drawn during initGame
    // already depend on the start time.
    srand(getTime());
    startUpStep("OSSetResetCallback");
    // Registered before mainProgram, so the callback is in place during the long game start-up as
    // well.
    OSSetResetCallback(resetButtonPressedCallback);
    // There is no command line here: the count is 0 and the single argument is null. mainProgram
    // ignores both.
    argc = 0;
    mainProgram(argc, argv);
    return 0;
}

// The values are read as alpha, red, green and blue, one byte each from the top: 0xFFFF8000 is
// opaque, full red, half green and no blue, hence orange. Each colour is set on its own, so a
// shared shade such as the violet text has to be changed in every line that uses it.
void initUIColors() {
    // Dark blue windows, pale violet message text, yellow warnings, orange errors.
    CEditorTools::windowBackgroundColor = 0xFF000040u;
    CEditorTools::windowBorderLightColor = 0xFF6060C0u;
    CEditorTools::windowBorderDarkColor = 0xFF000020u;
    CEditorTools::windowTitleColor = 0xFFFFFF00u;
    CEditorTools::windowTitleBarColor = 0xFF202080u;
    CEditorTools::messageTextColor = 0xFFD0C0FFu;
    CEditorTools::warningTextColor = 0xFFFFFF00u;
    CEditorTools::errorTextColor = 0xFFFF8000u;
    CEditorTools::inputStringHiliteColor = 0xFF4040A0u;
    CEditorTools::inputStringTextColor = 0xFFD0C0FFu;
    CEditorTools::inputStringCursorColor = 0xFFFFFFFFu;
    CEditorTools::fullScreenStatusMessageTextColor = 0xFFD0C0FFu;
    CEditorTools::statusWindowTextColor = 0xFFD0C0FFu;
    CEditorTools::inputPromptColor = 0xFFFFFF00u;
    // Green sets a confirmed input apart from the yellow of the prompt, whereas a confirmed pick
    // list entry turns yellow.
    CEditorTools::inputConfirmedColor = 0xFF80FF80u;
    CEditorTools::percentageBarBackgroundColor = 0xFF000020u;
    CEditorTools::percentageBarColor = 0xFF6060FFu;
    CEditorTools::percentageBarBorderLightColor = 0xFF6060C0u;
    CEditorTools::percentageBarBorderDarkColor = 0xFF000020u;
    CEditorTools::axisLabelColor = 0xFFD0C0FFu;
    CEditorTools::pickListTextColor = 0xFFD0C0FFu;
    CEditorTools::pickListDisabledTextColor = 0xFF606080u;
    CEditorTools::pickListHiliteColor = 0xFF4040A0u;
    CEditorTools::pickListConfirmedColor = 0xFFFFFF00u;
    CEditorTools::pickListColumSeparatorColor = 0xFF6060C0u;
    CEditorTools::scrollBarTrackColor = 0xFF000030u;
    CEditorTools::scrollBarTrackBorderColor = 0xFF6060C0u;
    CEditorTools::buttonColor = 0xFF202080u;
    CEditorTools::buttonTextColor = 0xFFD0C0FFu;
    CEditorTools::buttonArrowColor = 0xFFFFFF00u;
    CEditorTools::buttonBorderLightColor = 0xFF6060C0u;
    CEditorTools::buttonBorderDarkColor = 0xFF000020u;
}

// The numbers at the line ends give the order of the steps. A new step belongs after everything it
// uses, and its counterpart in mainProgram before the shutdown of those same systems.
void initGame() {
    startUpStep("assumeGtfoIsBadDisk");
    // Set before the first real step, so that it already holds if one of the later steps ends in a
    // fatal error.
    assumeGtfoIsBadDisk = 1;                             // 1
    startUpStep("initScratchMemory");
    initScratchMemory();                                 // 2
    startUpStep("initStreams");
    initStreams();                                       // 3
    startUpStep("initTexture");
    initTexture(1024);                                   // 4
    startUpStep("CMini3D::init");
    CMini3D::init();                                     // 5
    startUpStep("init2d");
    init2d();                                            // 6
    startUpStep("initControls");
    initControls();                                      // 7
    startUpStep("CMini3D::setAcceleration");
    CMini3D::setAcceleration();                          // 8
    startUpStep("displayLicenseMessage");
    displayLicenseMessage();                             // 9
    startUpStep("CPod::init");
    // The pod system is initialised before its lookup function is hooked in below, so the hook
    // cannot be called on an uninitialised one.
    gPod->init();                                        // 10
    startUpStep("initInt");
    initInt();                                           // 11
    startUpStep("addGetFileInfoHook");
    addGetFileInfoHook(getFileInfoPod);                  // 12: pods before loose files
    addGetFileInfoHook(getLocalFileInfo);
    startUpStep("initMessage");
    char messageFile[kFileNameSize];                     // 13
    // The list sits in a folder named after the language code: a code of "xx" would give
    // "xx\msglist.txt". The doubled backslash is a single one in the path.
    snprintf(messageFile, sizeof messageFile, "%s\\msglist.txt",
             getLanguageCode(getCurrentLanguage()));
    initMessage(messageFile);
    startUpStep("initUIColors");
    initUIColors();                                      // 14
    startUpStep("initAsyncIO");
    initAsyncIO();                                       // 15
    startUpStep("initFonts");
    initFonts();                                         // 16
    startUpStep("initSkeletalSystem");
    initSkeletalSystem();                                // 17
    startUpStep("CSound::init");
    gSound->init();                                      // 18
    startUpStep("CGame::init");
    gGame->init();                                       // 19
    startUpStep("CVorakMission::init");
    gSit->init();                                        // 20
    startUpStep("CVcr::init");
    gVcr->init();                                        // 21
    startUpStep("resetEffectCache");
    resetEffectCache();                                  // 22
    startUpStep("addPackageLoadHandler");
    // Each tag is tied to the function that takes chunks of that kind. All are registered before
    // the menu starts, so packages loaded from there find their handlers.
    addPackageLoadHandler(chunkTag("1tex"), packageHandler_1tex);  // 23
    addPackageLoadHandler(chunkTag("_smf"), packageHandler__smf);
    addPackageLoadHandler(chunkTag("_skl"), packageHandler__skl);
    addPackageLoadHandler(chunkTag("_dfm"), packageHandler__dfm);
    addPackageLoadHandler(chunkTag("_lip"), packageHandler__lip);
    addPackageLoadHandler(chunkTag("smpl"), packageHandler_smpl);
    startUpStep("CGame::installController");
    // Comes after gGame's own init, on the same object.
    gGame->installController();                          // 24
    startUpStep("CGore::init");
    gGore->init();                                       // 25
    startUpStep("CPortalSet::init");
    // The last object set up here is the first of the closing series to be killed in mainProgram.
    gPortalSet->init();                                  // 26
}

// Returns only after a complete shutdown, and then with 0.
int mainProgram(int, char**) {
    initGame();
    gWindowedMode = 0;
    CMini3D::setAcceleration();
    startUpStep("vorakMenu");
    // The whole session runs inside this call; everything after it is shutdown.
    vorakMenu();

    // The front end returns only when quitting is requested.
    gSit->kill();
    CMini3D::restoreVideoMode();
    // Written while the pod and stream systems are still up, as they are taken down near the end.
    writeIni();
    // From here to the sound the objects go in the reverse order of their init calls: portal set,
    // gore, recorder, mission, game, sound.
    gPortalSet->kill();
    gGore->kill();
    gVcr->kill();
    // The mission was already killed right after the menu returned, so its kill has to bear a
    // second call.
    gSit->kill();
    gGame->kill();
    gSound->kill();
    // The model and skeleton managers are emptied while the skeletal system, textures and renderer
    // still exist; those are shut down only afterwards.
    modelManager_reset();
    resetDeformableModelManager();
    resetSkeletonManager();
    resetSoftBSimManager();
    killSkeletalSystem();
    killInt();
    kill2d();
    killTexture();
    CMini3D::kill();
    killFonts();
    killControls();
    // Pods, streams and scratch memory go last, in the reverse of their start-up order, after the
    // systems that were built on top of them.
    gPod->kill();
    killStreams();
    killScratchMemory();
    return 0;
}
