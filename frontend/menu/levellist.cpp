// The mission table, the next mission, the level-select picture and the
// mission picker.
#include "frontend/menu/levellist.h"

#include <cstdio>
#include <cstring>

#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/save/savescreen.h"
#include "game/loop/savestate.h"
#include "platform/gx/gx.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/texture/texture.h"
#include "runtime/base/screen.h"
#include "runtime/files/strlist.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"

// Looks up a mission's file, title and picture by index in a fixed table, and picks the next
// mission by counting the positive saved scores. The level-select picture lives in one shared
// texture whose name field also records which picture it holds, so a repeated request is dropped.
// The picker runs a loop of its own, drawing and reading keys until accept or cancel; accept hands
// the chosen file to newGame, and the row stays in missionPickerSelection for the next use.
int missionPickerSelection = -1;
const char* const kDefaultPickerMission = "01_airlock_port.msn";
textureStruct currentLevelTexture = {13, 0, "AREA-LOCKED.tif", 0};

namespace {

struct SMission {
    const char* file;
    const char* areaTitle;
    const char* picture;
};
const SMission kMissions[kMissionCount] = {
    {"01_airlock_port.msn", "AIRLOCK: PORT", "AREA-01.tif"},
    {"02_science_port.msn", "RESEARCH: PORT", "AREA-02.tif"},
    {"03_cargo_starboard.msn", "CARGO: STARBOARD", "AREA-03.tif"},
    {"04_command_port.msn", "COMMAND: PORT", "AREA-04.tif"},
    {"05_science_starboard.msn", "RESEARCH: STARBOARD", "AREA-05.tif"},
    {"06_crew_starboard.msn", "CREW: STARBOARD", "AREA-06.tif"},
    {"07_cargo_port.msn", "CARGO: PORT", "AREA-07.tif"},
    {"08_command_starboard.msn", "COMMAND: STARBOARD", "AREA-08.tif"},
    {"09_crew_port.msn", "CREW: PORT", "AREA-09.tif"},
    {"10_airlock_starboard.msn", "AIRLOCK: STARBOARD", "AREA-10.tif"},
};

// Guards the table reads by index; each caller has its own fallback: the first mission's file, an
// empty title or the locked picture.
bool inTable(int index) { return index >= 0 && index < kMissionCount; }

constexpr unsigned kPickerSelected = 0xFFFFFF00u, kPickerOther = 0xFFFFFFFFu, kPickerShadow = 0xFF000000u;
constexpr int kKeyPickerAccept = 28, kKeyPickerCancel = 1, kKeyPickerUp = 72, kKeyPickerDown = 80;

}  // namespace

const char* getMissionName(int index) { return inTable(index) ? kMissions[index].file : kMissions[0].file; }

const char* getAreaTitle(int index) { return inTable(index) ? kMissions[index].areaTitle : ""; }

int getLevelNumber(const char* missionName) {
    if (!missionName || !*missionName) return -1;
    int number = 0;
    char rest[64];
    // Only the number has to convert, so a bare "05" also gives 4; rest takes up to 63 characters
    // and the terminator.
    if (sscanf(missionName, "%d_%63s", &number, rest) < 1) return -2;
    return number - 1;
}

const char* getNextMsnName() {
    // The positive scores are counted, not searched for a gap: three of them give index 3,
    // "04_command_port.msn". Ten give index 10, outside the table, and getMissionName falls back
    // to the first mission.
    int unlocked = 0;
    for (int i = 0; i < kSavedLevelScores; ++i)
        if (gAutoSaveState.savedScores[i] > 0) ++unlocked;
    return getMissionName(unlocked);
}

void swapLevelSelectTexture(int index) {
    if (inTheGame) return;
    const char* picture = inTable(index) ? kMissions[index].picture : "AREA-LOCKED.tif";
    // The texture starts out named AREA-LOCKED.tif, so an index outside the table changes nothing
    // until a mission's picture has been put in.
    if (stricmp(picture, currentLevelTexture.name) == 0) return;
    menuGame().texture(&currentLevelTexture, false);
    // The name changes between the two texture calls: the false one runs on the old name, the true
    // one on the new.
    copyMenuText(currentLevelTexture.name, sizeof currentLevelTexture.name, picture);
    menuGame().texture(&currentLevelTexture, true);
    // The graphics chip's texture cache may still hold texels of the old picture.
    GXInvalidateTexAll();
}

int pickerMove(int selection, int rows, bool up, bool down) {
    if (up) --selection;
    if (down) ++selection;
    if (selection > rows - 1) selection = rows - 1;
    // The lower limit goes last so that an empty list gives 0: with rows 0 the limit above yields
    // -1.
    if (selection < 0) selection = 0;
    return selection;
}

int pickerTop(int top, int selection) {
    if (top > selection) top = selection;
    // Scrolls no further than needed: from top 0, selection 15 gives 15 - 14 = 1, so rows 1 to 15
    // show.
    if (top + kPickerRowsShown <= selection) top = selection - (kPickerRowsShown - 1);
    return top;
}

void newGameDebugMenu() {
    setMenu(MENU_NONE);
    setMenuControlMode(1);
    CStrList files;
    buildFileListShort(&files, "world", "*.msn");
    const int rows = files.getCount();
    const int rowHeight = gMediumFont ? gMediumFont->getCharHeight('j') + 5 : 20;
    CMini3D::setWindow(0.0f, 0.0f, float(PIXX), float(PIXY));
    if (missionPickerSelection < 0) {
        missionPickerSelection = files.find(kDefaultPickerMission);
        if (missionPickerSelection < 0) missionPickerSelection = 0;
    }
    int top = 0;
    for (;;) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        top = pickerTop(top, missionPickerSelection);
        for (int k = 0; k < kPickerRowsShown && top + k < rows; ++k) {
            const int row = top + k;
            if (gMediumFont)
                gMediumFont->drawText(files.get(row), 50, 50 + k * rowHeight,
                                      row == missionPickerSelection ? kPickerSelected : kPickerOther, kPickerShadow);
        }
        flushAllFonts();
        CMini3D::endScene();
        CMini3D::toggle();
        const bool up = gKey->debounce(kKeyPickerUp) != 0, down = gKey->debounce(kKeyPickerDown) != 0;
        missionPickerSelection = pickerMove(missionPickerSelection, rows, up, down);
        // With no files found accept does nothing, so no missing row is read and only cancel
        // leaves the loop.
        if (gKey->debounce(kKeyPickerAccept) && rows > 0) {
            setMenuControlMode(0);
            // The name is copied out before removeAll empties the list it comes from; newGame gets
            // the copy.
            copyMenuText(newGameMsnFilename, sizeof newGameMsnFilename, files.get(missionPickerSelection));
            files.removeAll();
            quickLoadFilename[0] = 0;
            menuGame().newGame(newGameMsnFilename);
            return;
        }
        if (gKey->debounce(kKeyPickerCancel)) {
            setMenuControlMode(0);
            return;
        }
    }
}

void processLevelUnlock(const char* mission) {
    // Levels unlock by their saved scores; reaching one records nothing.
    (void)mission;
}
