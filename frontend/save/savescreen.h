// The save and load screens: a menu choice turned into a card operation and
// back into menu state. saveGame writes the game in progress into a new or
// an existing save file, loadGame reads one into the pending saved game,
// waitForMuToFinish and dumpMuMessage keep the screen alive with a busy
// message while the card works (at least 1.5 seconds of it), and
// checkMemoryDevices is the start-up and retry test for a usable card. The
// storage layer is frontend/storage/storage.h, the file's layout
// frontend/storage/savefile.h.
//
// A save or a load runs to completion inside one call: the busy frames keep
// the display and the frame clock going, and no menu input is read
// meanwhile. memoryCardErrorCode is set only while it is 0, so the first
// error of a sequence is the one the warning page shows.
#pragma once
#include "frontend/storage/storage.h"

// One save row's extra information for the menu renderer.
struct SSaveGameMenuItems {
    int completion = -1;           // shown as "%d%%"
    char difficultyText[16] = {};  // the difficulty label
    int used = -1;                 // -1: drawn as "EMPTY SLOT"
};
constexpr int kSaveListRows = 6;

// The menu's card state.
extern int selectedStorageDeviceId;     // the card being browsed
extern int memoryCardErrorCode;         // the code MENU_CARD_WARNING shows; 0 none
extern int suspectCardId;               // the card the code is about
extern char corruptedFilename[kSaveNameSize];  // the file that failed to load ("Delete" removes it)
extern char quickLoadFilename[kSaveNameSize];  // the file last loaded or saved
extern int quickLoadStorageDeviceId;
extern int freeBytes;                   // largest free space checkMemoryDevices found; -1 none
extern SSaveGameMenuItems saveInfo[kSaveListRows];

// The least time a busy message stays up, in seconds.
constexpr float kSaveBusySeconds = 1.5f;

// Saves the game in progress into the file name (empty: a new file under a
// made-up name) on the selected card; the two other arguments are always
// false and -1. Opens MENU_LEVEL_SAVED, or the warning page with the
// storage code. The menu action 0.
int saveGame(const char* name, bool, int);
// Reads a save into gPendingLoadGameState: 5 when it holds the loaded game,
// 0 on failure (the state then all zero, the warning page open; a payload
// that fails its checks is -7, and its file is offered for deletion).
int loadGame(const char* name);
// Draws busy frames while the operation runs, then until 1.5 seconds have
// passed in all: the poll's final value (1 success, else a storage code).
int waitForMuToFinish(EStorageDeviceMessage msg);
int waitForMuToFinish(const char* text);
// Draws one frame: the menu page and the message over it.
void dumpMuMessage(const char* text);
// Sets memoryCardErrorCode (-2 no card, a card's code, -3 below one save's
// free space), suspectCardId and freeBytes.
void checkMemoryDevices();
// The same with the free space a card must have in place of one save's.
void checkMemoryDevices(int neededBytes);
// "AREA 1" to "AREA 10", the area the next unsolved level is in, or
// "COMPLETE" when every saved score is above 100.
const char* getAreaTitleForSave();
// For qsort of SConsoleFileInfo records: newer first.
int sortSaveFilesByDate(const void* a, const void* b);
