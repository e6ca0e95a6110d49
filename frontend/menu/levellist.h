// The ten missions, one per area of the ship: their file names, area titles
// and level-select pictures, the next mission by the saved scores, and the
// plain list picker that starts any mission file.
#pragma once

struct textureStruct;

constexpr int kMissionCount = 10;

// The mission file of an index; the first mission's for an index outside 0
// to 9. Cannot fail.
const char* getMissionName(int index);
// The area title of an index; empty outside 0 to 9. Cannot fail.
const char* getAreaTitle(int index);
// The 0-based index of a mission name ("05_..." is 4): -1 for an empty
// name, -2 for one that does not begin with a number. Cannot fail.
int getLevelNumber(const char* missionName);
// The mission after the unlocked ones (a saved score above 0 unlocks a
// level): the first again when all ten are. Cannot fail.
const char* getNextMsnName();
// Puts the picture of an index into currentLevelTexture (outside a game
// only; an unchanged name does nothing). Cannot fail.
void swapLevelSelectTexture(int index);
// Lists the disc's mission files and starts a new game on the one picked
// (28 accepts, 1 cancels, 72 and 80 move). Cannot fail.
void newGameDebugMenu();
// The picker's row: -1 before its first use.
extern int missionPickerSelection;
// The mission the picker preselects on its first use.
extern const char* const kDefaultPickerMission;
// The level-select picture.
extern textureStruct currentLevelTexture;

// The picker's steps: a selection moved by a press and kept inside 0 to
// rows - 1, and the top row that keeps it among the 15 rows shown.
constexpr int kPickerRowsShown = 15;
int pickerMove(int selection, int rows, bool up, bool down);
int pickerTop(int top, int selection);
