// The front end: the program's outer loop of menus.
#pragma once
#include "frontend/credits/credits.h"
#include "game/loop/menustate.h"

// The menu pages the game and the save screens open.
enum EMenu {
    MENU_NONE = 0,
    MENU_TITLE = 1,
    MENU_FILE_OPTIONS = 3,
    MENU_NEW_GAME = 4,
    MENU_LOAD_DEVICE = 8,
    MENU_LOAD_LIST = 9,
    MENU_SAVE_DEVICE = 10,
    MENU_SAVE_LIST = 11,
    MENU_LEVEL_SAVED = 12,
    MENU_NOT_FORMATTED = 13,
    MENU_SAVE_PROMPT = 16,
    MENU_PAD_DISCONNECTED = 21,
    MENU_PAUSE = 22,
    MENU_QUIT_CONFIRM = 23,
    MENU_LOAD_CONFIRM = 24,
    MENU_OVERWRITE_CONFIRM = 26,
    MENU_GAME_OVER = 27,
    MENU_OPTIONS = 28,
    MENU_ERROR = 40,
    MENU_CHEATS = 43,
    MENU_CARD_WARNING = 50,
    MENU_FORMAT_CONFIRM = 51,
    MENU_MAP = 52,
    MENU_MAIN = 54,
    MENU_LEVEL_SELECT = 57,
    MENU_NEXT_MISSION = 58,
    MENU_LEVEL_SCORE = 65,
    MENU_LEVEL_NOT_SAVED = 66,
    MENU_CHEAT_RESULT = 67,
    MENU_CHEAT_ENTRY = 68,
    MENU_EXIT_PROFILE = 69,
};

// The unlocked cheats (the cheat entry's), which the saved game carries; the
// aim-speed preference gAimSpeed is the hero's (characters/mainchar/mainchar.h).
extern int gCheatUnlockMask;

// Runs the front end; returns only when quitting is requested.
void vorakMenu();

// gCurrentMenu, noMenuBackground and loadFromQuickLoad: game/loop/menustate.h.

// Advances the highlight flash of menu items by the frame. Cannot fail.
void processMenuItemFlash();
// The current colour of a flash between two colours (0xAARRGGBB).
unsigned int flashMenuColor(unsigned int a, unsigned int b);
// Releases the menu's background picture (a full-screen bitmap takes its
// place). Cannot fail.
void freeMenuBackground();

// Opens a page (0 closes it). Cannot fail.
void setMenu(int page);
// One frame of the open page's input: 0 nothing, 2 resume, 3 skip the
// cinematic, 4 restart from the auto-save, 5 load the chosen saved game,
// 6 quit. Cannot fail.
int processMenu();
// Pushes the open page and its cursor row, then opens a page. Cannot fail.
void callMenu(EMenu page);
// Opens the warning page with a text (its first 127 characters). Cannot fail.
void errorMessage(const char* text);
// Draws the open page. Cannot fail.
void renderMenu();
// The page frames' sliding sound at a point of the slide (0 to 1); with
// stop, or t outside 0 to 1, both of its sounds stop. Cannot fail.
void playFrameSlideSound(float t, int stop);
// Loads the in-game pages' textures. Cannot fail.
void cacheInGameMenuTextures();
// Records that a mission has been reached. Cannot fail.
void processLevelUnlock(const char* mission);
