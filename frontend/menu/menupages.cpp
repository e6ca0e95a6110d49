// The menu pages: each page's title, prompt and items, and what building it
// does besides (stack rewrites, cursor placement, sounds, state copies).
#include "frontend/menu/menupages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "frontend/menu/cheats.h"
#include "frontend/menu/levellist.h"
#include "frontend/menu/menuactions.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/menu/options.h"
#include "frontend/save/savegame.h"
#include "frontend/storage/storage.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "platform/os/clib.h"
#include "runtime/files/message.h"
#include "runtime/input/menucontrols.h"
#include "sound/engine/soundengine.h"

// Fills the title, prompt and items of the page in gCurrentMenu, after buildMenu has emptied them.
// buildMenuPage picks the page, and the longer ones have builders that read the memory cards, the
// saved scores or the page stack. A builder may open another page from inside the build, which
// replaces the list being filled, so it must not append items after that. The save list keeps its
// file names in an array with the same row numbers as its items. The two sound functions at the
// end are driven by a position from 0 to 1 and also serve to silence their sounds.
char loadSaveFilenames[kSaveListRows][kSaveNameSize];
int menuStorageDeviceId[kSaveListRows];
int menuStorageDeviceListState = -1;

namespace {

constexpr int kMenuSfxChannel = 4;
constexpr int kCardRoomBytes = 65536;

const char* T(const char* key) { return messageLookup(key); }

void title(const char* key) { copyMenuText(menuTitle, sizeof menuTitle, T(key)); }
void prompt(const char* key) { copyMenuText(menuPrompt, sizeof menuPrompt, T(key)); }
void text(int id, const char* key) { addMenuItem_text(id, T(key), nullptr); }

int hSlideHi = 0, hSlideLo = 0;
int hScoreStart = 0, hScoreLoop = 0, hScoreOneShot = 0;

// Unlike the model's own menu sounds this sets no volume; the slide sounds get theirs from
// setSfxVol once they run.
int startOnMenuChannel(const char* name) {
    pushSfxOptions();
    setNextSfxChannel(kMenuSfxChannel);
    const int handle = menuGame().startSfx(name);
    popSfxOptions();
    return handle;
}

void stopSfx(int& handle) {
    killSfx(handle);
    // Forgetting the handle keeps a later stop from naming a sound that has already ended.
    handle = 0;
}

bool cardPresent(int id) {
    for (int i = 0; i < gStorageDeviceCount; ++i)
        if (gStorageDeviceList[i].id == id) return gStorageDeviceList[i].present == 1;
    return false;
}

bool anyCardPresent() {
    for (int i = 0; i < gStorageDeviceCount; ++i)
        if (gStorageDeviceList[i].present == 1) return true;
    return false;
}

// Cursor rows start at 0, so going back lands on the first row. The list must fit in kMenuStackMax
// pages, as the length is not checked here.
void setStack(std::initializer_list<int> pages) {
    menuStackDepth = 0;
    for (int p : pages) {
        menuStack[menuStackDepth] = p;
        menuStackCursor[menuStackDepth] = 0;
        ++menuStackDepth;
    }
}

bool missionStartsWith(const char* prefix) { return strnicmp(gSit->missionName, prefix, strlen(prefix)) == 0; }

// Pages 8 and 10: straight on to the first usable card's list.
void buildCardPassThrough(bool save) {
    hasFrontFocus = 1;
    int rows = 0;
    // Every path past the presence test ends in a break, so just the first card present is
    // examined and rows ends as 0 or 1.
    for (int i = 0; i < gStorageDeviceCount && rows < kSaveListRows; ++i) {
        if (gStorageDeviceList[i].present != 1) continue;
        const int id = gStorageDeviceList[i].id;
        int free = getStorageDeviceFreeBytes(id);
        // A full card is treated as having 0 bytes free rather than as an error, because the saves
        // already on it can still be loaded or overwritten.
        if (free == kStorageNoSpace) free = 0;
        if (memoryCardErrorCode != 0) break;
        if (free < 0) {
            // Setting the code also keeps the no-card warning after the loop from opening on top
            // of this one.
            memoryCardErrorCode = free;
            suspectCardId = id;
            callMenu(MENU_CARD_WARNING);
            currentMenuItem = 0;
            break;
        }
        menuStorageDeviceId[rows++] = id;
        char sizeText[64] = "", name[64] = "";
        if (save) getStorageDeviceSizeString(id, free, sizeText, -1);
        getStorageDeviceDisplayName(id, name);
        // Cleared before the next page opens, so that page's snapshot records this one as having
        // had no front focus.
        hasFrontFocus = 0;
        const int files = findStorageDeviceFiles(id, nullptr, 0);
        // Too little room is an error just when the card holds no saves either: 40000 bytes free
        // with two files goes on to the list, 40000 with none opens the warning. The same test
        // applies to loading.
        if (free < kCardRoomBytes && files <= 0) {
            memoryCardErrorCode = kStorageNoSpace;
            suspectCardId = id;
            callMenu(MENU_CARD_WARNING);
            currentMenuItem = 0;
            break;
        }
        // Must be set before callMenu, which builds the list page at once and reads the card from
        // here.
        selectedStorageDeviceId = id;
        callMenu(save ? MENU_SAVE_LIST : MENU_LOAD_LIST);
        break;
    }
    // No card was present and no error was raised, so the missing card itself becomes the warning.
    if (rows == 0 && memoryCardErrorCode == 0) {
        memoryCardErrorCode = kStorageNoCard;
        callMenu(MENU_CARD_WARNING);
    }
    menuStorageDeviceListState = gStorageDeviceListState;
}

// A save row's text: the description up to the character after its first
// '-' (whole without one), then the time stamp.
void saveRowLabel(const SConsoleFileInfo& f, char* out, int size) {
    char description[kHeaderDescriptionSize + 1];
    copyMenuText(description, sizeof description, f.description);
    // "Area 3-B north" becomes "Area 3-B". The test of dash[1] matters when the dash is the last
    // character, since dash[2] would then lie beyond the terminator.
    if (char* dash = strchr(description, '-'); dash && dash[1]) dash[2] = 0;
    tm date{};
    dateFromSaveTime(f.time, &date);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%m/%d %H:%M:%S", &date);
    copyMenuText(out, size, description);
    const int used = int(strlen(out));
    // The stamp follows the description directly, without a separator. At least one byte remains
    // for it, because the first copy used at most size - 1.
    copyMenuText(out + used, size - used, stamp);
}

// Pages 9 and 11: the save files of the selected card, newest first.
void buildSaveRows(bool save) {
    static SConsoleFileInfo records[kSaveListRows];
    title(save ? "SAVE GAME" : "LOAD GAME");
    hasFrontFocus = 1;
    playFrameSlideSound(1.0f, 1);
    const int card = selectedStorageDeviceId;
    if (cardPresent(card)) menuGame().dumpMuMessage(T("Checking memory card..."));
    // The array is static and still holds the rows of the last call.
    memset(records, 0, sizeof records);
    int n = findStorageDeviceFiles(card, records, kSaveListRows);
    if (n < 0) {
        // An error code that is already set is kept, and no second warning is opened for it.
        if (memoryCardErrorCode == 0) {
            memoryCardErrorCode = n;
            suspectCardId = card;
            callMenu(MENU_CARD_WARNING);
        }
        return;
    }
    // The count may exceed the rows that were asked for; just that many records were filled.
    if (n > kSaveListRows) n = kSaveListRows;
    if (n == 0 && !save) {
        text(176, "No save games found");
        return;
    }
    qsort(records, size_t(n), sizeof records[0], sortSaveFilesByDate);
    int row = 0;
    if (save && n < kSaveListRows) {
        // A present card with less than 65536 bytes free, or with a negative error result, gets no
        // row for a new save. Existing files are still listed.
        const bool lacksRoom = cardPresent(card) && getStorageDeviceFreeBytes(card) < kCardRoomBytes;
        if (!lacksRoom) {
            addMenuItem_text(177, T("(New save game)"), nullptr);
            // An empty file name marks row 0 as the new save, and the files then start at row 1.
            loadSaveFilenames[0][0] = 0;
            menuItemList[0].stamp = 0;
            row = 1;
        }
    }
    for (int i = 0; i < n && row < kSaveListRows; ++i, ++row) {
        char label[kMenuTextSize];
        saveRowLabel(records[i], label, sizeof label);
        // The id carries the row: with a new-save row the first file is 178, without it 177.
        // Subtracting 177 gives the index into loadSaveFilenames.
        addMenuItem_text(177 + row, label, nullptr);
        SMenuItem& item = menuItemList[menuItemCount - 1];
        item.extra = 0;
        item.stamp = records[i].time;
        copyMenuText(loadSaveFilenames[row], kSaveNameSize, records[i].name);
        SSaveGameMenuItems& info = saveInfo[row];
        info.completion = 0;
        copyMenuText(info.difficultyText, sizeof info.difficultyText, "Very Easy");
        info.used = 1;
        // Puts the cursor on the file named by quickLoadFilename, if this is its card. When the
        // page is reached through returnMenu, the row saved on the stack replaces this choice.
        if (quickLoadStorageDeviceId == card && quickLoadFilename[0] && strcmp(quickLoadFilename, records[i].name) == 0)
            currentMenuItem = menuItemCount - 1;
    }
}

// Pages 12 and 66.
void buildLevelEnd(bool saved) {
    if (missionStartsWith("10_")) {
        setMenu(MENU_NONE);
        return;
    }
    title(saved ? "SAVE COMPLETE" : "MISSION COMPLETE");
    prompt(saved ? "Your progress has been saved."
                 : "Your progress has not been saved. You may save your game by exiting to the main menu.");
    hasFrontFocus = 1;
    if (inTheGame) {
        text(45, "Next Area");
        text(31, "Exit to Menu");
        setStack({MENU_PAUSE});
    } else {
        addMenuItem_text(1, T("OK"), nullptr);
        // OK has the back id 1, so this stack makes it lead to the main menu, with the title page
        // beneath.
        setStack({MENU_TITLE, MENU_MAIN});
    }
}

void buildLevelSelect() {
    title("LEVEL SELECT");
    for (int i = 0; i < kMissionCount; ++i) {
        // A level is open once its saved score is above 0. All open rows share id 224 and all
        // locked ones 225, so the level is known by its row: index 2 reads "AREA : 3".
        if (gAutoSaveState.savedScores[i] > 0) {
            char row[32];
            snprintf(row, sizeof row, "AREA : %d", i + 1);
            addMenuItem_text(224, row, nullptr);
        } else {
            addMenuItem_text(225, "LOCKED", nullptr);
        }
    }
}

void buildLevelScore(bool newPage) {
    title("LEVEL SCORE");
    text(222, "CONTINUE");
    // A rebuild of the same page stops here, otherwise it would restart a tally that is already
    // running.
    if (!newPage) return;
    menuStackDepth = 0;
    // Every tally starts from its first category; the checkpoint of the
    // level just ended is forgotten.
    scoreTimer.reset(false);
    barTimer.reset(false);
    currentScorePhase = 0;
    advanceScoreCategory = 0;
    if (menuGame().hasQuickSave()) menuGame().resetQuickSave();
    // The mission name must be taken from the pending state first, because the last line
    // overwrites that state with the completed auto save. Afterwards both hold the same data.
    copyMenuText(gAutoSaveState.mission, sizeof gAutoSaveState.mission, gPendingLoadGameState.mission);
    gAutoSaveState.fillInPreferences();
    gAutoSaveState.fillInScoreInfo();
    gAutoSaveState.fillInWeaponInfo();
    gPendingLoadGameState = gAutoSaveState;
}

void buildCardWarning() {
    title("WARNING");
    copyMenuText(menuPrompt, sizeof menuPrompt, getStorageDeviceErrorMessageString(memoryCardErrorCode, suspectCardId));
    hasFrontFocus = 1;
    text(237, "Retry");
    // callMenu has already pushed the page that ran into the error, so the top of the stack tells
    // whether the player was loading or saving. With an empty stack the wording is the one for
    // saving.
    const int under = menuStackDepth > 0 ? menuStack[menuStackDepth - 1] : MENU_NONE;
    const bool loading = under == MENU_LOAD_DEVICE || under == MENU_LOAD_LIST || under == MENU_LOAD_CONFIRM;
    text(238, loading ? "Continue without loading" : "Continue without saving");
    // Formatting is offered for an unreadable or broken card, deleting just for a corrupt file;
    // other errors leave retry and continue.
    if (memoryCardErrorCode == kStorageUnreadable || memoryCardErrorCode == kStorageBroken) text(239, "Format");
    if (memoryCardErrorCode == kStorageCorruptFile) text(240, "Delete");
}

}  // namespace

// Cases append to an empty list, so an unknown page stays blank. Just the level score and cheat
// entry pages look at newPage; the side effects of the others run again on a plain rebuild.
void buildMenuPage(bool newPage) {
    switch (gCurrentMenu) {
    case MENU_NONE:
        playFrameSlideSound(1.0f, 1);
        menuStackDepth = 0;
        break;
    case MENU_TITLE:
        // Overrides the focus that buildMenu has just recorded from the warning page.
        if (gPreviousMenu == MENU_CARD_WARNING) hasFrontFocus = hadFrontFocus = 0;
        menuStackDepth = 0;
        gGame->controllerPort[0] = -1;
        text(213, "Press START");
        break;
    case MENU_FILE_OPTIONS:
        title("FILE OPTIONS");
        hasFrontFocus = 1;
        text(2, "New Game");
        text(24, "Load Game");
        break;
    case MENU_NEW_GAME:
        title("NEW GAME");
        snprintf(menuPrompt, sizeof menuPrompt, "%s", T("Do you wish to start a new game?"));
        hasFrontFocus = 1;
        text(219, "Yes");
        text(1, "No");
        break;
    case MENU_LOAD_DEVICE:
    case MENU_SAVE_DEVICE:
        // The comparison is made before the call, so it still sees this page even though the
        // builder may change gCurrentMenu.
        buildCardPassThrough(gCurrentMenu == MENU_SAVE_DEVICE);
        break;
    case MENU_LOAD_LIST:
    case MENU_SAVE_LIST:
        buildSaveRows(gCurrentMenu == MENU_SAVE_LIST);
        break;
    case MENU_LEVEL_SAVED:
    case MENU_LEVEL_NOT_SAVED:
        buildLevelEnd(gCurrentMenu == MENU_LEVEL_SAVED);
        break;
    case MENU_NOT_FORMATTED:
        title("Memory card not formatted");
        hasFrontFocus = 1;
        text(173, "Format memory card");
        text(1, "Select a different memory card");
        break;
    case MENU_SAVE_PROMPT:
        title("SAVE GAME");
        prompt("Would you like to SAVE your progress?");
        hasFrontFocus = 1;
        inTheGame = 1;
        text(34, "Yes");
        text(234, "No");
        // With no card to save to, the cursor starts on "No".
        if (!anyCardPresent()) currentMenuItem = menuItemCount - 1;
        break;
    case MENU_PAD_DISCONNECTED:
        title("Controller Disconnected");
        prompt("Please insert a Controller and press START to continue.");
        hasFrontFocus = 1;
        // The page can interrupt a score tally or a sliding frame, whose sounds would otherwise go
        // on. The position is ignored when stop is set.
        playScoreSound(1.0f, 1);
        playFrameSlideSound(1.0f, 1);
        // The row is invisible but gives accept an item to act on, with id 146.
        addMenuItem_text(146, "", nullptr);
        break;
    case MENU_PAUSE:
        title("PAUSE");
        inTheGame = 1;
        text(45, "Resume");
        if (!gGame->inCreditsMission()) {
            text(36, "Options");
            // The dead state is -1 without a hero, and then the cheats are not offered.
            if (menuGame().heroDeadState() >= 0) text(38, "Cheats");
            text(30, "Exit Level");
        }
        break;
    case MENU_QUIT_CONFIRM:
        title("Quit game?");
        prompt("All progress for the current area will be lost. Do you wish to exit to the main menu?");
        hasFrontFocus = 1;
        text(31, "Yes");
        text(1, "No");
        // Starts on "No", so that a stray accept does not leave the level. This holds because
        // setMenu resets the cursor before the build.
        currentMenuItem = 1;
        break;
    case MENU_LOAD_CONFIRM:
        title("Quit game and load another game?");
        hasFrontFocus = 1;
        text(25, "Yes");
        text(1, "No");
        break;
    case MENU_OVERWRITE_CONFIRM:
        title("Overwrite save game?");
        hasFrontFocus = 1;
        text(26, "Yes");
        text(1, "No");
        currentMenuItem = 1;
        break;
    case MENU_GAME_OVER:
        title("Game Over");
        hasFrontFocus = 1;
        // The label is the same either way; the id decides between going on from the checkpoint,
        // 221, and the other continue, 28.
        text(menuGame().hasQuickSave() ? 221 : 28, "Continue");
        text(30, "Quit");
        break;
    case MENU_OPTIONS:
        title("OPTIONS");
        buildOptionsPage();
        break;
    case MENU_ERROR:
        title("WARNING");
        copyMenuText(menuPrompt, sizeof menuPrompt, theMessage);
        hasFrontFocus = 1;
        addMenuItem_text(1, "OK", nullptr);
        break;
    case MENU_CHEATS:
        title("Cheats");
        buildCheatsPage();
        break;
    case MENU_CARD_WARNING:
        buildCardWarning();
        break;
    case MENU_FORMAT_CONFIRM:
        title("WARNING");
        prompt("Formatting the Memory Card will erase\nall previously saved data.\n\nDo you wish to proceed with "
               "formatting?");
        hasFrontFocus = 1;
        text(241, "Yes");
        text(242, "No");
        break;
    case MENU_MAP:
        inTheGame = 1;
        playMenuSound(0);
        menuGame().processMap();
        addMenuItem_text(0, "", nullptr);
        break;
    case MENU_MAIN:
        title("MAIN MENU");
        text(206, "Next Mission");
        text(223, "Level Select");
        text(36, "Options");
        text(43, "Credits");
        text(34, "Save");
        text(209, "Exit Profile");
        // Whatever route led here, back from the main menu now goes to the title page.
        setStack({MENU_TITLE});
        menuBookmark = MENU_MAIN;
        break;
    case MENU_LEVEL_SELECT:
        buildLevelSelect();
        break;
    case MENU_NEXT_MISSION:
        title("NEXT MISSION");
        text(207, "Start Mission");
        text(36, "Options");
        break;
    case MENU_LEVEL_SCORE:
        buildLevelScore(newPage);
        break;
    case MENU_CHEAT_RESULT:
        // Taken from theMessage as it stands, without a lookup, so the message must be set before
        // this page opens.
        copyMenuText(menuTitle, sizeof menuTitle, theMessage);
        buildCheatResultPage();
        break;
    case MENU_CHEAT_ENTRY:
        title("Enter Cheat Code");
        buildCheatEntryPage(newPage);
        break;
    case MENU_EXIT_PROFILE:
        title("WARNING");
        prompt("All unsaved information will be lost. Do you wish to continue?");
        hasFrontFocus = 1;
        // "No" comes first here, so the default cursor row 0 is already the harmless answer.
        text(1, "No");
        text(236, "Yes");
        break;
    default:
        break;
    }
}

void playFrameSlideSound(float t, int stop) {
    // A position outside 0 to 1 counts as a stop, so a caller that runs past the end silences both
    // sounds.
    if (stop || t < 0.0f || t > 1.0f) {
        stopSfx(hSlideHi);
        stopSfx(hSlideLo);
        return;
    }
    if (!isSfxActive(hSlideHi)) hSlideHi = startOnMenuChannel("frame-slide-hi.wav");
    if (!isSfxActive(hSlideLo)) hSlideLo = startOnMenuChannel("frame-slide-lo.wav");
    // Crossfades from the high sound to the low one with a dip in the middle: t 0 gives 1 and 0, t
    // 0.5 gives v 0.2 and so 0.1 for both, t 1 gives 0 and 1.
    const float v = 1.0f - 0.8f * std::sin(3.14159265f * t);
    setSfxVol(hSlideHi, (1.0f - t) * v);
    setSfxVol(hSlideLo, t * v);
}

void playScoreSound(float t, int stop) {
    if (stop || t < 0.0f || t > 1.0f) {
        stopSfx(hScoreStart);
        // The closing sound depends on the loop still running, so repeated stop calls play it once
        // and a stop without a tally stays silent.
        if (isSfxActive(hScoreLoop)) {
            stopSfx(hScoreLoop);
            hScoreOneShot = startOnMenuChannel("score_start.wav");
        }
        return;
    }
    // Calls during the tally change nothing while the loop runs. A fresh start first cuts off the
    // closing sound of the previous tally. Here t is checked for its range but does not affect the
    // volume.
    if (!isSfxActive(hScoreLoop)) {
        stopSfx(hScoreOneShot);
        hScoreLoop = startOnMenuChannel("score_loop.wav");
        hScoreStart = startOnMenuChannel("score_end.wav");
    }
}
