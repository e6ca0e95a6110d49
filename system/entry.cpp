// Program entry, start-up order and shutdown order.
#include "system/entry.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "runtime/files/DOSIO.h"
#include "runtime/memory/aram.h"
#include "runtime/base/console.h"
#include "runtime/base/gcutil.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/placeholders.h"

int gWindowedMode = 0;

namespace {

int argc = 0;
char* argv[1] = {nullptr};

// A package chunk tag: four characters, the first in the most significant byte.
constexpr int chunkTag(const char (&text)[5]) {
    return (int)(((u32)(u8)text[0] << 24) | ((u32)(u8)text[1] << 16) | ((u32)(u8)text[2] << 8) |
                 (u32)(u8)text[3]);
}
static_assert(chunkTag("1tex") == 0x31746578, "chunk tag byte order");

}  // namespace

int consoleMain() {
    OSInit();
    DVDInit();
    VIInit();
    CARDInit();
    setupScreen();
    srand(getTime());
    OSSetResetCallback(resetButtonPressedCallback);
    argc = 0;
    mainProgram(argc, argv);
    return 0;
}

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

void initGame() {
    assumeGtfoIsBadDisk = 1;                             // 1
    initScratchMemory();                                 // 2
    initStreams();                                       // 3
    initTexture(1024);                                   // 4
    CMini3D::init();                                     // 5
    init2d();                                            // 6
    initControls();                                      // 7
    CMini3D::setAcceleration();                          // 8
    displayLicenseMessage();                             // 9
    gPod->init();                                        // 10
    initInt();                                           // 11
    addGetFileInfoHook(getFileInfoPod);                  // 12: pods before loose files
    addGetFileInfoHook(getLocalFileInfo);
    char messageFile[kFileNameSize];                     // 13
    snprintf(messageFile, sizeof messageFile, "%s\\msglist.txt",
             getLanguageCode(getCurrentLanguage()));
    initMessage(messageFile);
    initUIColors();                                      // 14
    initAsyncIO();                                       // 15
    initFonts();                                         // 16
    initSkeletalSystem();                                // 17
    gSound->init();                                      // 18
    gGame->init();                                       // 19
    gSit->init();                                        // 20
    gVcr->init();                                        // 21
    resetEffectCache();                                  // 22
    addPackageLoadHandler(chunkTag("1tex"), packageHandler_1tex);  // 23
    addPackageLoadHandler(chunkTag("_smf"), packageHandler__smf);
    addPackageLoadHandler(chunkTag("_skl"), packageHandler__skl);
    addPackageLoadHandler(chunkTag("_dfm"), packageHandler__dfm);
    addPackageLoadHandler(chunkTag("_lip"), packageHandler__lip);
    addPackageLoadHandler(chunkTag("smpl"), packageHandler_smpl);
    gGame->installController();                          // 24
    gGore->init();                                       // 25
    gPortalSet->init();                                  // 26
}

int mainProgram(int, char**) {
    initGame();
    gWindowedMode = 0;
    CMini3D::setAcceleration();
    vorakMenu();

    // The front end returns only when quitting is requested.
    gSit->kill();
    CMini3D::restoreVideoMode();
    writeIni();
    gPortalSet->kill();
    gGore->kill();
    gVcr->kill();
    gSit->kill();
    gGame->kill();
    gSound->kill();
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
    gPod->kill();
    killStreams();
    killScratchMemory();
    return 0;
}
