// The menu logic of a frame: the page timers, the controller and card
// watch, one control read, and the back rule of the page or the action of
// the item under the cursor. The answer tells the caller to start, load,
// resume, restart or leave a game.
#include "frontend/menu/menuactions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/menu/cheats.h"
#include "frontend/menu/levellist.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/menu/menupages.h"
#include "frontend/menu/options.h"
#include "frontend/save/savegame.h"
#include "frontend/score/score.h"
#include "frontend/storage/storage.h"
#include "game/loop/game.h"
#include "game/loop/menustate.h"
#include "game/mission/mission.h"
#include "runtime/base/frametime.h"
#include "runtime/input/menucontrols.h"

// Runs one frame of the open page: timers first, then the pad and card checks, which may
// themselves change the page, then a single control. Start is either handled on the spot or turned
// into select, back goes to backRule, and the remaining accepted controls go to runAction with the
// id of the item under the cursor. Handlers move between pages through callMenu and returnMenu and
// keep gAutoSaveState and gPendingLoadGameState in step. Their answer is 0 for nothing, a positive
// code for the caller, or kRebuild, which processMenu turns into a rebuild and 0.
char selectedLoadSaveFilename[kSaveNameSize];
int currentLoadSaveSlot = 0;
int advanceScoreCategory = 0;
int currentScorePhase = 0;
float scoreTime = 0.0f;
float barTime = 0.0f;
CHUDTimer scoreTimer(0.0f, 5.0f, 10.0f, kTimerHold);
CHUDTimer barTimer(-1.0f, 1.0f, 10.0f, kTimerHold);
int hCheatSfx = 0;

namespace {

// An action's answer that asks for the page to be rebuilt in place.
constexpr int kRebuild = -1;
// scoreTimer runs on to 1.12 while scoreTime is clamped at 1, so the last 0.12 of a phase holds
// the full value on show.
constexpr float kScoreStep = 1.12f;

// No page has the number -1, so the first frame counts as a page change.
int lastSeenPage = -1;

// Binds the pad that pushed the last menu control as the game's: false when
// none did.
bool bindPad() {
    menuGame().installController();
    // Assigned before the test: when no pad pushed a control, a port bound earlier is lost too.
    gGame->controllerPort[0] = gLastControllerToPushMenuControls;
    return gGame->controllerPort[0] >= 0;
}

// Looks only at the pages below the open one; callers that care about the open page test
// gCurrentMenu as well.
bool stackHolds(int page) {
    for (int i = 0; i < menuStackDepth; ++i)
        if (menuStack[i] == page) return true;
    return false;
}

// An empty stack gives MENU_NONE, which matches none of the card pages that cardRemedy tests for.
int pageUnder() { return menuStackDepth > 0 ? menuStack[menuStackDepth - 1] : MENU_NONE; }

bool deviceListed(int id) {
    for (int i = 0; i < gStorageDeviceCount; ++i)
        if (gStorageDeviceList[i].id == id) return true;
    return false;
}

void returnTimes(int n) {
    for (int i = 0; i < n; ++i) returnMenu(true);
}

void storePreferences() {
    gAutoSaveState.fillInPreferences();
    gAutoSaveState.fillInScoreInfo();
    gAutoSaveState.fillInWeaponInfo();
    gAutoSaveState.activatePreferences();
    // Copied last, so that the pending state carries everything filled in above.
    gPendingLoadGameState = gAutoSaveState;
}

// The card warning passed at start-up: on to the title page and the movies.
void leaveStartupWarning() {
    // cardRemedy takes this flag as the sign of the start-up warning; once it is cleared, later
    // remedies return to the pages below instead.
    memWarningFlag = 0;
    videoPending = 1;
    callMenu(MENU_TITLE);
}

// Writes all three places that name the mission to start, so that they cannot disagree.
void setMissionToStart(const char* mission) {
    copyMenuText(newGameMsnFilename, sizeof newGameMsnFilename, mission);
    copyMenuText(gAutoSaveState.mission, sizeof gAutoSaveState.mission, mission);
    copyMenuText(gPendingLoadGameState.mission, sizeof gPendingLoadGameState.mission, mission);
}

// Also reached from item ids 1 and 176. Only leaving the pause page gives the caller an answer, 2
// for resume; elsewhere the page change is the whole effect.
int backRule() {
    switch (gCurrentMenu) {
    case MENU_TITLE:
    case MENU_SAVE_PROMPT:
    case MENU_PAD_DISCONNECTED:
    case MENU_GAME_OVER:
    case MENU_CARD_WARNING:
    case MENU_FORMAT_CONFIRM:
    case MENU_LEVEL_SCORE:
        return 0;
    case MENU_LEVEL_SAVED:
    case MENU_LEVEL_NOT_SAVED:
        if (!inTheGame) returnMenu(true);
        return 0;
    case MENU_MAIN:
        callMenu(MENU_EXIT_PROFILE);
        return 0;
    case MENU_PAUSE:
        // Without a pad to bind the pause page stays open, so play never resumes uncontrolled.
        if (!bindPad()) return 0;
        setMenu(MENU_NONE);
        return 2;
    case MENU_MAP:
        if (!bindPad()) return 0;
        menuGame().pauseSound(false);
        menuGame().startVibration();
        playMenuSound(1);
        menuGame().killMapSounds();
        returnMenu(true);
        // The press that closed the map must not open it again in play.
        gGame->debounceControls(false);
        return 0;
    case MENU_OPTIONS:
        storePreferences();
        returnMenu(true);
        return 0;
    case MENU_LOAD_LIST:
    case MENU_SAVE_LIST:
        // Passes over the device page underneath, which would otherwise list the same card again.
        returnMenu(false);
        returnMenu(true);
        return 0;
    default:
        returnMenu(true);
        return 0;
    }
}

// Row is 0 to 5, from ids 177 to 182. The file name is kept in selectedLoadSaveFilename because
// the confirmation pages act on it later, through ids 25 and 26.
int fileRow(int row) {
    if (!bindPad()) return 0;
    copyMenuText(selectedLoadSaveFilename, sizeof selectedLoadSaveFilename, loadSaveFilenames[row]);
    if (gCurrentMenu == MENU_SAVE_LIST) {
        // An empty name on the save list has no file to overwrite, so it saves without asking.
        if (!selectedLoadSaveFilename[0]) return menuGame().saveGame(selectedLoadSaveFilename, false, -1);
        callMenu(MENU_OVERWRITE_CONFIRM);
        return kRebuild;
    }
    if (gCurrentMenu != MENU_LOAD_LIST) return kRebuild;
    // Loading would throw away the game in play, so it is confirmed first. The list and the page
    // below it are closed beforehand, and the confirmation does not return to them.
    if (inTheGame && menuGame().heroDeadState() == 0) {
        returnTimes(2);
        callMenu(MENU_LOAD_CONFIRM);
        return kRebuild;
    }
    const int r = menuGame().loadGame(selectedLoadSaveFilename);
    // Only 5 counts as a loaded game; after any other answer the page is left as it is.
    if (r != 5) return 0;
    // In a game the loaded game replaces the one in play at once.
    if (inTheGame) return 5;
    callMenu(MENU_MAIN);
    // The next mission by the loaded game's scores, not the old game's.
    gAutoSaveState = gPendingLoadGameState;
    // getNextMsnName counts the scores in gAutoSaveState, which is why the loaded state was copied
    // there first. Four positive scores give "05_science_starboard.msn".
    copyMenuText(gPendingLoadGameState.mission, sizeof gPendingLoadGameState.mission, getNextMsnName());
    // The line above changed only the pending state; this second copy brings the mission name
    // across.
    gAutoSaveState = gPendingLoadGameState;
    gGame->difficulty = gAutoSaveState.difficulty;
    gAutoSaveState.activatePreferences();
    gScore->defaultHighScores();
    gScore->fillInHighScores();
    return kRebuild;
}

// While the tally runs, a press only raises advanceScoreCategory, which tallyTimers consumes on
// the next frame. Once it is done, the score is stored and the save prompt opens.
int levelScoreContinue() {
    if (currentScorePhase != kScorePhaseDone) {
        advanceScoreCategory = 1;
        return 0;
    }
    const int level = getLevelNumber(gSit->missionName);
    // A mission name without a leading number gives a negative level and has no score slot.
    if (level >= 0) gScore->setSavedScore(gScore->getScore(), level);
    playScoreSound(1.0f, 1);
    gAutoSaveState.fillInScoreInfo();
    gAutoSaveState.fillInWeaponInfo();
    callMenu(MENU_SAVE_PROMPT);
    return kRebuild;
}

// Formats the selected card: the storage answer (1 or more success).
int formatSelectedCard() {
    int r = beginFormatStorageDevice(selectedStorageDeviceId);
    // Only an answer of 0 means the format has begun and must be waited for; any other is passed
    // on as the result.
    if (r == 0) r = menuGame().waitForMuToFinish(SDM_FORMATTING);
    return r;
}

int cardRemedy(int id) {
    // Read once, as leaveStartupWarning clears the flag. At start-up a remedy must bring
    // memoryCardErrorCode to 0 before the title page opens; later on it goes back through the page
    // stack.
    const bool startup = memWarningFlag != 0;
    switch (id) {
    case 237:
        if (startup) {
            menuGame().checkMemoryDevices();
            if (memoryCardErrorCode == 0) leaveStartupWarning();
        } else {
            const int under = pageUnder();
            // One return is enough when a device page lies directly below; from deeper pages, such
            // as a file list, two are needed.
            returnTimes(under == MENU_LOAD_DEVICE || under == MENU_SAVE_DEVICE ? 1 : 2);
            memoryCardErrorCode = 0;
        }
        break;
    case 238:
        if (startup) {
            memoryCardErrorCode = 0;
            leaveStartupWarning();
        } else {
            // Looked up before returnTimes pops the page it names.
            const int under = pageUnder();
            const bool cardPage = under == MENU_SAVE_LIST || under == MENU_LOAD_CONFIRM || under == MENU_LOAD_DEVICE ||
                                  under == MENU_SAVE_DEVICE;
            returnTimes(2);
            callMenu(cardPage && inTheGame ? MENU_LEVEL_NOT_SAVED : MENU_MAIN);
            memoryCardErrorCode = 0;
        }
        break;
    case 239:
        callMenu(MENU_FORMAT_CONFIRM);
        break;
    case 240: {
        if (beginDeleteFileAsync(selectedStorageDeviceId, corruptedFilename) == 0)
            menuGame().waitForMuToFinish(SDM_DELETING);
        returnTimes(2);
        memoryCardErrorCode = 0;
        break;
    }
    case 241: {
        const int r = formatSelectedCard();
        // On failure the code is kept for the warning page, to which the single return leads.
        if (r < 0) {
            memoryCardErrorCode = r;
            returnMenu(true);
        } else if (startup) {
            menuGame().checkMemoryDevices();
            if (memoryCardErrorCode == 0) leaveStartupWarning();
        } else {
            // Three pages go: the format confirmation, the warning that opened it and the page
            // below that.
            returnTimes(3);
            memoryCardErrorCode = 0;
        }
        break;
    }
    case 242:
        if (startup) {
            menuGame().checkMemoryDevices();
            if (memoryCardErrorCode == 0) {
                leaveStartupWarning();
            } else {
                returnMenu(true);
                // Set after the return, because going back restores the row the cursor was on.
                currentMenuItem = 0;
            }
        } else {
            returnTimes(3);
            memoryCardErrorCode = 0;
        }
        break;
    default:
        break;
    }
    return kRebuild;
}

// The id ranges and the options are tried before the switch, so an id that processOptionAction
// accepts never reaches a case below.
int runAction(int id, int c) {
    if (id == 1) return backRule();
    if (id >= 237 && id <= 242) return c == MC_SELECT ? cardRemedy(id) : kRebuild;
    if (id >= 177 && id <= 182) return fileRow(id - 177);
    if ((id >= 187 && id <= 198) || id == 40) {
        processCheatAction(id, c);
        return kRebuild;
    }
    if (processOptionAction(id, c)) return kRebuild;
    switch (id) {
    case 2:
        // The row is read before callMenu, since the new page has a cursor of its own.
        currentLoadSaveSlot = currentMenuItem;
        callMenu(MENU_NEW_GAME);
        break;
    case 24: callMenu(MENU_LOAD_DEVICE); break;
    case 25: return menuGame().loadGame(selectedLoadSaveFilename);
    case 26: return menuGame().saveGame(selectedLoadSaveFilename, false, -1);
    case 28:
        if (!bindPad()) return 0;
        // Cases 28 and 221 both answer 4; this flag tells the caller which restart is meant.
        loadFromQuickLoad = 0;
        menuGame().deleteSavedFog();
        return 4;
    case 30: callMenu(MENU_QUIT_CONFIRM); break;
    case 31:
        menuGame().resetQuickSave();
        gPendingLoadGameState.mission[0] = 0;
        return 6;
    case 34: callMenu(MENU_SAVE_DEVICE); break;
    case 36: callMenu(MENU_OPTIONS); break;
    case 38: callMenu(MENU_CHEATS); break;
    case 39: callMenu(MENU_CHEAT_ENTRY); break;
    // Closes both the answer page and the code entry, whereas 42 closes the answer page alone and
    // so returns to the code.
    case 41: returnTimes(2); break;
    case 42: returnMenu(true); break;
    case 43: return 7;
    case 45: return bindPad() ? 2 : 0;
    case 173: {
        // The current page is closed first, so that the save list or the error page opens over the
        // one below it.
        returnMenu(true);
        const int r = formatSelectedCard();
        if (r > 0) {
            pollStorageDevices(true);
            callMenu(MENU_SAVE_LIST);
        } else {
            char text[kMenuMessageSize];
            snprintf(text, sizeof text, "%s\nFormat failed.", getStorageDeviceErrorMessageString(r, selectedStorageDeviceId));
            errorMessage(text);
        }
        break;
    }
    case 176:
        // As back: a return to the pass-through page would list the card again.
        return backRule();
    case 206:
        setMissionToStart(getNextMsnName());
        callMenu(MENU_NEXT_MISSION);
        break;
    case 207: return bindPad() ? 1 : 0;
    case 209: callMenu(MENU_EXIT_PROFILE); break;
    case 213:
        if (!bindPad()) return 0;
        callMenu(MENU_FILE_OPTIONS);
        break;
    case 219:
        gGame->difficulty = 2;
        gAutoSaveState.reset();
        gAutoSaveState.playTime = 0.0f;
        // Both states start clean, so nothing of an earlier profile remains in the pending one.
        gPendingLoadGameState = gAutoSaveState;
        callMenu(MENU_MAIN);
        break;
    case 221:
        loadFromQuickLoad = 1;
        return 4;
    case 222: return levelScoreContinue();
    case 223: callMenu(MENU_LEVEL_SELECT); break;
    case 224:
        if (!bindPad()) return 0;
        // The rows of the level-select page follow the mission table: row 4 starts
        // "05_science_starboard.msn".
        setMissionToStart(getMissionName(currentMenuItem));
        return 1;
    case 234: callMenu(MENU_LEVEL_NOT_SAVED); break;
    case 236:
        menuBookmark = MENU_TITLE;
        callMenu(MENU_TITLE);
        break;
    default:
        break;
    }
    return kRebuild;
}

void tallyTimers() {
    scoreTimer.rate = 0.2f;
    scoreTimer.end = kScoreStep;
    scoreTimer.start = 0.0f;
    barTimer.rate = 8.0f;
    if (gCurrentMenu != MENU_LEVEL_SCORE) return;
    // The opening phase runs three times as fast as the later ones, 0.6 against 0.2.
    if (currentScorePhase == 0) scoreTimer.rate = 0.6f;
    // A phase ends by itself at 1.12 or early by a press. Both timers restart with the next phase,
    // and kScorePhaseDone is never passed.
    if ((scoreTimer.value >= kScoreStep || advanceScoreCategory == 1) && currentScorePhase != kScorePhaseDone) {
        advanceScoreCategory = 0;
        scoreTimer.reset(false);
        barTimer.reset(false);
        ++currentScorePhase;
        itemFlash = 1.0f;
    }
    scoreTimer.update();
    barTimer.update();
    scoreTime = scoreTimer.value < 0.0f ? 0.0f : scoreTimer.value > 1.0f ? 1.0f : scoreTimer.value;
    // The bar timer runs from -1 to 1, so barTime falls from 1 to 0 and rises again: -0.5 and 0.5
    // both give 0.5.
    barTime = std::fabs(barTimer.value);
}

}  // namespace

int processMenu() {
    if (gCurrentMenu != lastSeenPage) {
        lastSeenPage = gCurrentMenu;
        glowTimer.start = 0.45f;
        glowTimer.value = glowTimer.end;
    }
    if (!inTransition) glowTimer.update();
    tallyTimers();
    if (inTransition) {
        frameTrans.update();
        // With no front focus now or before, there is no slide to wait for and the transition ends
        // at once.
        if (frameTrans.value >= frameTrans.end || (!hasFrontFocus && !hadFrontFocus)) inTransition = 0;
    }

    const int port = gGame->controllerPort[0];
    if (gCurrentMenu != MENU_PAD_DISCONNECTED && port >= 0 && !menuGame().padConnected(port)) {
        // The lost port is cleared, so the game has no pad until bindPad takes the one that
        // presses start.
        gGame->controllerPort[0] = -1;
        callMenu(MENU_PAD_DISCONNECTED);
    }
    pollStorageDevices(false);
    switch (gCurrentMenu) {
    case MENU_LOAD_LIST:
    case MENU_SAVE_LIST:
    case MENU_NOT_FORMATTED:
    case MENU_LOAD_CONFIRM:
    case MENU_OVERWRITE_CONFIRM:
        // Tested after the poll above, so a card pulled out this frame closes the page before its
        // input is handled.
        if (!deviceListed(selectedStorageDeviceId)) returnMenu(true);
        break;
    case MENU_LOAD_DEVICE:
    case MENU_SAVE_DEVICE:
        // The device rows are rebuilt only when the list has changed since they were made.
        if (gStorageDeviceListState != menuStorageDeviceListState) buildMenu(false);
        break;
    default:
        break;
    }
    // A full flash of 1 fades in 0.15 seconds: a frame of 0.03 takes off 0.2, so five such frames
    // end it.
    screenFlashTimer -= frameSeconds / 0.15f;
    if (screenFlashTimer < 0.0f) screenFlashTimer = 0.0f;
    if (gCurrentMenu == MENU_MAP) menuGame().processMap();

    int c = processMenuInput();
    if (c == MC_NONE) return 0;
    if (c == MC_START) {
        switch (gCurrentMenu) {
        case MENU_TITLE:
            if (!bindPad()) return 0;
            c = MC_SELECT;
            break;
        case MENU_PAD_DISCONNECTED:
            playMenuSfx(MC_BACK);
            if (!bindPad()) return 0;
            // With nothing on the stack the pad was lost during play, so the game resumes instead
            // of a page.
            if (menuStackDepth == 0) {
                setMenu(MENU_NONE);
                return 2;
            }
            returnMenu(true);
            return 0;
        case MENU_GAME_OVER:
            playMenuSfx(MC_SELECT);
            c = MC_SELECT;
            break;
        default: {
            menuGame().killMapSounds();
            const bool levelEnd = gCurrentMenu == MENU_LEVEL_SAVED || gCurrentMenu == MENU_LEVEL_NOT_SAVED;
            // Any of these pages below means the level is over and there is no play for start to
            // resume.
            const bool tally = stackHolds(MENU_GAME_OVER) || stackHolds(MENU_LEVEL_SCORE) ||
                               stackHolds(MENU_SAVE_PROMPT) || stackHolds(MENU_LEVEL_SAVED) ||
                               stackHolds(MENU_LEVEL_NOT_SAVED);
            if (inTheGame && !tally) {
                if (!bindPad()) return 0;
                // Start closes the whole menu from the map or from a page opened over the pause
                // page. On the pause page itself, which is not on the stack, it falls through and
                // acts as select.
                if (gCurrentMenu == MENU_MAP || (!levelEnd && stackHolds(MENU_PAUSE))) {
                    setMenu(MENU_NONE);
                    return 2;
                }
            }
            playMenuSfx(MC_SELECT);
            c = MC_SELECT;
            break;
        }
        }
    }
    if (c == MC_BACK) return backRule();
    // The code entry also turns its word with up and down.
    const bool entryWheel = gCurrentMenu == MENU_CHEAT_ENTRY && (c == MC_UP || c == MC_DOWN);
    if (c != MC_SELECT && c != MC_LEFT && c != MC_RIGHT && c != MC_NEXT_LETTER && c != MC_PREV_LETTER && !entryWheel)
        return 0;
    // An empty page has no item under the cursor to read.
    if (menuItemCount == 0) return 0;
    const int r = runAction(menuItemList[currentMenuItem].id, c);
    if (r != kRebuild) return r;
    // Rebuilds whichever page is open now, which may not be the one whose item was run.
    buildMenu(false);
    return 0;
}
