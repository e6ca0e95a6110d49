// The save and load screens (savescreen.h).
#include "frontend/save/savescreen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frontend/menu/levellist.h"
#include "frontend/menu/menu.h"
#include "frontend/save/savegame.h"
#include "game/events/eventlist.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/stream.h"
#include "runtime/memory/heap.h"
#include "sound/engine/soundengine.h"

// Runs memory card saves and loads as blocking calls that keep drawing while they wait. saveGame
// fills gAutoSaveState from the game, writes it as text into a sealed payload and starts the card
// operation; loadGame reads a payload, checks it and parses it into gPendingLoadGameState. Both
// then poll through waitForMuToFinish, which draws its frames with dumpMuMessage. Failures go
// through warn, which records the code and opens the warning page, and the globals below carry the
// outcome to the menu.
int selectedStorageDeviceId = 0;
int memoryCardErrorCode = 0;
int suspectCardId = 0;
char corruptedFilename[kSaveNameSize] = {};
char quickLoadFilename[kSaveNameSize] = {};
int quickLoadStorageDeviceId = 0;
int freeBytes = -1;
SSaveGameMenuItems saveInfo[kSaveListRows];

namespace {

constexpr int kBusyLines = 10;
constexpr int kBusyLineSize = 64;

// Never returns null to its callers, which use the block unchecked and release it with ourFree.
void* allocateOrStop(int bytes) {
    void* p = ourMalloc(bytes);
    if (!p) GTFO("Out of memory");
    return p;
}

// Formats into a field of the given size, cutting what does not fit.
void __attribute__((format(printf, 3, 4))) put(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(out, size, format, args);
    va_end(args);
}

// The warning page for a code, unless an earlier error is still shown.
void warn(int code) {
    if (memoryCardErrorCode != 0) return;
    memoryCardErrorCode = code;
    suspectCardId = selectedStorageDeviceId;
    callMenu(MENU_CARD_WARNING);
}

}  // namespace

void dumpMuMessage(const char* text) {
    CMini3D::beginScene();
    renderMenu();
    pushSfxOptions();
    setNextSfxChannel(4);
    playFrameSlideSound(1.0f, 1);
    popSfxOptions();
    CBitFont* font = gTitleFont;
    if (font && text) {
        // The title font is shared, so its scale is kept here and put back after the text is
        // flushed.
        const float scale = font->scale;
        font->setScale(0.7f);
        char lines[kBusyLines][kBusyLineSize];
        const int count = font->wrapText(text, &lines[0][0], kBusyLines, kBusyLineSize, gGame->getSafeAreaSizeX());
        // Centres the block of lines on one seventh of the screen height. With PIXY 480, three
        // lines and a character height of 20, y starts at 68 - 30 = 38.
        int y = PIXY / 7 - int(float(count) * float(font->getCharHeight('j')) * 0.5f);
        for (int i = 0; i < count; ++i) {
            font->drawTextC(PIXX / 2, y, 0xFFFFFFFFu, 0xFF000000u, lines[i]);
            y += int(float(font->lineHeight) * font->scale);
        }
        flushAllFonts();
        font->setScale(scale);
    }
    CMini3D::endScene();
    CMini3D::toggle();
    // The wait loops subtract videoDeltaT after each frame drawn here, so the frame clock has to
    // advance in this call.
    gGame->computeFrameTime(1024);
}

int waitForMuToFinish(EStorageDeviceMessage msg) {
    return waitForMuToFinish(getStorageDeviceMessageString(msg, selectedStorageDeviceId));
}

// Returns the first nonzero poll result, but only once the minimum display time has also run out.
int waitForMuToFinish(const char* text) {
    gGame->initFrameTime();
    // Real time, not the game's scaled time: a slowed or frozen game clock
    // would keep the message up for ever.
    float remaining = kSaveBusySeconds;
    int r;
    do {
        // Two frames are drawn before each poll, so the message is on screen even when the first
        // poll already reports the end.
        for (int i = 0; i < 2; ++i) {
            dumpMuMessage(text);
            remaining -= videoDeltaT;
        }
        r = storageDeviceFileProcess(nullptr);
    } while (r == 0);
    // An operation that took 0.4 seconds holds the message for about 1.1 more; one longer than 1.5
    // seconds skips this loop.
    while (remaining > 0.0f) {
        dumpMuMessage(text);
        remaining -= videoDeltaT;
    }
    return r;
}

int saveGame(const char* name, bool, int) {
    SConsoleFileInfo record{};
    snprintf(record.name, sizeof record.name, "%s", name ? name : "");
    // Cleared before any work, so a failed save leaves no file name for a quick load.
    quickLoadFilename[0] = 0;
    gAutoSaveState.playTime = gGame->playTime;
    gAutoSaveState.difficulty = gGame->difficulty;
    const int t = int(gAutoSaveState.playTime);
    char timeText[32];
    // Hours, minutes and seconds: 3725 seconds of play give "1:02:05".
    snprintf(timeText, sizeof timeText, "%d:%02d:%02d", t / 3600, (t / 60) % 60, t % 60);
    char base[kHeaderDescriptionSize];
    snprintf(base, sizeof base, "%s - %s", getAreaTitleForSave(), timeText);

    // A description no other listed file has.
    SConsoleFileInfo* records =
        static_cast<SConsoleFileInfo*>(allocateOrStop(int(sizeof(SConsoleFileInfo)) * kSaveListRows));
    const int listed = findStorageDeviceFiles(selectedStorageDeviceId, records, kSaveListRows);
    char candidate[kHeaderDescriptionSize];
    snprintf(candidate, sizeof candidate, "%s", base);
    // After each rename the scan starts again from the first row, because the new text may equal a
    // row already passed. If "AREA 3 - 1:02:05" is taken, "AREA 3 - 1:02:05 (2)" is tried next,
    // then (3).
    for (int i = 0, k = 2; i < listed;) {
        if (strcmp(records[i].description, candidate) == 0) {
            put(candidate, sizeof candidate, "%s (%d)", base, k++);
            i = 0;
        } else {
            ++i;
        }
    }
    ourFree(records);
    snprintf(record.description, sizeof record.description, "%s", candidate);
    snprintf(record.title, sizeof record.title, "Quillor");
    put(record.comment, sizeof record.comment, "Game time: %s", timeText);
    record.size = kSavePayloadSize;

    SConsoleFileIcon* icon = new SConsoleFileIcon;
    if (!icon) GTFO("Out of memory");
    icon->load("savegameicon");
    // These three calls must come before saveStream, which writes preferences and guns from the
    // state's own fields.
    gAutoSaveState.fillInPreferences();
    gAutoSaveState.fillInScoreInfo();
    gAutoSaveState.fillInWeaponInfo();

    u8* payload = static_cast<u8*>(allocateOrStop(kSavePayloadSize));
    // The text rarely fills the payload exactly; zeroing gives the bytes after it a fixed value.
    memset(payload, 0, kSavePayloadSize);
    int length;
    {
        COutStreamMemory out(payload + kPayloadText, kSaveTextSize);
        gAutoSaveState.saveStream(out);
        length = out.tell();
    }
    // Sealing comes after the text is written, since it needs the final length; a negative length
    // counts as 0.
    sealPayload(payload, length < 0 ? 0u : u32(length));

    const char* busy = getStorageDeviceMessageString(SDM_SAVING, selectedStorageDeviceId);
    // Puts the message on screen before the begin call, which may itself fail and skip the wait.
    for (int i = 0; i < 2; ++i) dumpMuMessage(busy);
    // 0 means the operation has started and must be polled; any other value is already the final
    // result.
    int r = createStorageDeviceFileBegin(selectedStorageDeviceId, record, *icon, payload);
    if (r == 0) r = waitForMuToFinish(SDM_SAVING);
    // Icon and payload are released only after the wait, because the operation was handed both and
    // may use them until it ends.
    delete icon;
    ourFree(payload);
    if (r < 0) {
        warn(r);
        return 0;
    }
    // Copied from the record because the name argument may be null.
    snprintf(quickLoadFilename, sizeof quickLoadFilename, "%s", record.name);
    quickLoadStorageDeviceId = selectedStorageDeviceId;
    setMenu(MENU_LEVEL_SAVED);
    return 0;
}

int loadGame(const char* name) {
    if (!name) name = "";
    u8* buffer = static_cast<u8*>(allocateOrStop(kSavePayloadSize));
    // A read that moves nothing must leave nothing to take for a save.
    memset(buffer, 0, kSavePayloadSize);
    int r = loadStorageDeviceFileBegin(selectedStorageDeviceId, name, buffer, 0, kSavePayloadSize);
    if (r == 0) r = waitForMuToFinish(SDM_LOADING);
    if (r > 0) {
        u32 length = 0;
        // The length comes out of the payload check, so the parser is given a text size only after
        // the check has passed.
        bool ok = payloadVerifies(buffer, &length);
        if (ok) {
            CInStreamMemory in(buffer + kPayloadText, int(length));
            ok = gPendingLoadGameState.loadStream(in) != 0;
        }
        // The text holds room for 100 flags, the game has fewer: a state the
        // game could not start is refused here, where it can be deleted.
        if (ok) ok = gPendingLoadGameState.gameFlagCount <= kMaxGameFlags;
        // A bad payload becomes a negative code here, so it shares the failure path of a failed
        // read below.
        if (!ok) r = kStorageCorruptFile;
    }
    ourFree(buffer);
    if (r < 0) {
        // Whatever failed, nothing of a game is left to start.
        memset(&gPendingLoadGameState, 0, sizeof gPendingLoadGameState);
        quickLoadFilename[0] = 0;
        // Must run before warn, which sets the error code. While an earlier error is still shown,
        // the file name belonging to it is kept.
        if (memoryCardErrorCode == 0) snprintf(corruptedFilename, sizeof corruptedFilename, "%s", name);
        warn(r);
        return 0;
    }
    snprintf(quickLoadFilename, sizeof quickLoadFilename, "%s", name);
    quickLoadStorageDeviceId = selectedStorageDeviceId;
    gAutoSaveState.activatePreferences();
    return 5;
}

void checkMemoryDevices() { checkMemoryDevices(kSavePayloadSize); }

void checkMemoryDevices(int neededBytes) {
    // -1 lies below any real size, so it remains only if no card reported its free space.
    freeBytes = -1;
    if (gStorageDeviceCount == 0) {
        memoryCardErrorCode = kStorageNoCard;
        return;
    }
    for (int i = 0; i < gStorageDeviceCount; ++i) {
        const int id = gStorageDeviceList[i].id;
        suspectCardId = id;
        memoryCardErrorCode = checkGCMemCards(id & 0xFFFF);
        // An empty slot does not end the scan, but any other card error does, leaving
        // suspectCardId on that card.
        if (memoryCardErrorCode < 0 && memoryCardErrorCode != kStorageNoCard) return;
        const int bytes = getStorageDeviceFreeBytes(id);
        if (bytes > freeBytes) freeBytes = bytes;
    }
    // The largest single card counts, not the sum: 8000 and 12000 free bytes do not satisfy a need
    // of 16000.
    if (freeBytes < neededBytes) memoryCardErrorCode = kStorageNoSpace;
}

const char* getAreaTitleForSave() {
    int unlocked = 0, above100 = 0;
    for (int i = 0; i < kSavedLevelScores; ++i) {
        // The number of levels with a score above 0 serves as the index of the next mission: three
        // such levels ask for mission index 3.
        if (gAutoSaveState.savedScores[i] > 0) ++unlocked;
        if (gAutoSaveState.savedScores[i] > 100) ++above100;
    }
    if (above100 == kSavedLevelScores) return "COMPLETE";
    // Static storage, so the returned text is overwritten by the next call; saveGame formats it
    // into its own buffer at once.
    static char title[16];
    int number = 1;
    char rest[64];
    // The area is the number in front of the mission name's underscore; a name without a leading
    // number counts as area 1.
    if (sscanf(getMissionName(unlocked), "%d_%63s", &number, rest) < 1) number = 1;
    snprintf(title, sizeof title, "AREA %d", number);
    return title;
}

int sortSaveFilesByDate(const void* a, const void* b) {
    const int ta = static_cast<const SConsoleFileInfo*>(a)->time;
    const int tb = static_cast<const SConsoleFileInfo*>(b)->time;
    // Compares instead of subtracting, so times far apart cannot overflow an int and reverse the
    // order.
    return ta < tb ? 1 : ta > tb ? -1 : 0;
}
