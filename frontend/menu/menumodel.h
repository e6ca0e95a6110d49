// The menu model: a page (EMenu, frontend/menu/menu.h) with a title, an
// optional prompt and up to 129 items, a 10-deep page stack, the snapshot of
// the previous page for the renderer's transition, and the menu controls read
// from the key object. setMenu builds a page (frontend/menu/menupages.cpp),
// processMenu acts on it (frontend/menu/menuactions.cpp).
//
// All storage is static; nothing is allocated per frame. The game is reached
// through the record of menuGame() (frontend/menu/menugame.h), so the model
// runs in tests against a recording stand-in of the game.
#pragma once
#include "frontend/menu/menu.h"
#include "runtime/math/hudtimer.h"

constexpr int kMenuItemMax = 129;
constexpr int kMenuStackMax = 10;
constexpr int kMenuTextSize = 100;
constexpr int kMenuToggleText0Size = 32;
constexpr int kMenuToggleText1Size = 64;
constexpr int kMenuSliderUnitsSize = 32;
constexpr int kMenuTitleSize = 64;
constexpr int kMenuPromptSize = 512;
constexpr int kMenuMessageSize = 128;

// The kinds of item.
enum EMenuItemKind { kItemText = 0, kItemTextLR = 1, kItemToggle = 2, kItemSlider = 3 };

// A menu control: what one frame of input asks of the page.
enum EMenuControl {
    MC_NONE = 0,
    MC_SELECT = 1,
    MC_BACK = 2,
    MC_LEFT = 3,
    MC_RIGHT = 4,
    MC_START = 5,
    MC_UP = 6,
    MC_DOWN = 7,
    MC_NEXT_LETTER = 8,
    MC_PREV_LETTER = 9,
};

// The key codes the menu reads (the menu-control layer presses them from the
// pads; 71, 79 and 50 come from the keyboard).
enum EMenuKey {
    kMenuKeyBack = 1,
    kMenuKeyAccept = 28,
    kMenuKeyMap = 50,
    kMenuKeyFirst = 71,
    kMenuKeyUp = 72,
    kMenuKeyLeft = 75,
    kMenuKeyRight = 77,
    kMenuKeyLast = 79,
    kMenuKeyDown = 80,
    kMenuKeyStart = 524,
};

struct SMenuToggle {
    int state;                        // 0 or 1
    char text0[kMenuToggleText0Size];
    char text1[kMenuToggleText1Size];
};
struct SMenuSlider {
    float value;                      // 0 to 1
    char units[kMenuSliderUnitsSize];
};

struct SMenuItem {
    int kind;   // EMenuItemKind
    int id;     // the action (frontend/menu/menuactions.cpp); 1 is always back
    char label[kMenuTextSize];
    union {
        char text[kMenuTextSize];  // kinds 0 and 1: the right-hand value
        SMenuToggle toggle;        // kind 2
        SMenuSlider slider;        // kind 3
    } value;
    int labelWidth;  // pixels in the title font
    int valueWidth;  // pixels in the title font; 0 when none
    int extra;       // save rows: 0
    int stamp;       // save rows: the file's time stamp
};

// The menu state.
extern int gPreviousMenu;
extern SMenuItem menuItemList[kMenuItemMax];
extern int menuItemCount;
extern SMenuItem prevItemList[kMenuItemMax];
extern int prevItemCount;
extern char menuTitle[kMenuTitleSize], prevTitle[kMenuTitleSize];
extern char menuPrompt[kMenuPromptSize], prevPrompt[kMenuPromptSize];
extern int currentMenuItem, previousMenuItem;
extern int menuStack[kMenuStackMax];
extern int menuStackCursor[kMenuStackMax];
extern int menuStackDepth;
extern int hasFrontFocus, hadFrontFocus;
extern int inTransition;
extern CHUDTimer frameTrans;
extern CHUDTimer glowTimer;
extern float itemFlash;
extern float screenFlashTimer;
extern char theMessage[kMenuMessageSize];

// The front end's globals.
extern int memWarningFlag;
extern unsigned char videoPending;
extern int menuBookmark;
extern int inTheGame;
extern char newGameMsnFilename[64];
extern CHUDTimer ringTimer;

// Pops one page; with rebuild it is opened again. The popped cursor row is
// restored either way. An empty stack closes the menu. Cannot fail.
void returnMenu(bool rebuild);
// Rebuilds the current page's items; newPage first takes the transition
// snapshot. Cannot fail.
void buildMenu(bool newPage);
// Reads one menu control from the key object and plays its sound. Cannot fail.
int processMenuInput();
// The feedback sound of a control. Cannot fail.
void playMenuSfx(int control);
// 0: the map opens, 1: it closes. Cannot fail.
void playMenuSound(int snd);
// Stops the map's open and close sounds. Cannot fail.
void stopMenuSound();

// Append one item of kind 0, 1, 2 or 3; fatal "Too many menu items" for the
// 130th of a page. Texts are cut to their fields; a null value is none.
// addMenuItem_textLR adds nothing for the label "bogus".
void addMenuItem_text(int id, const char* label, const char* value);
void addMenuItem_textLR(int id, const char* label, const char* value);
void addMenuItem_toggle(int id, const char* label, const char* text0, const char* text1, int state);
void addMenuItem_slider(int id, const char* label, float value, const char* units);

// A bounded copy: at most size - 1 characters and the terminator; null
// copies as empty. Cannot fail.
void copyMenuText(char* dst, int size, const char* src);
