// The menu model: page changes, the page stack, the items, the controls and
// their sounds.
#include "frontend/menu/menumodel.h"

#include <cmath>
#include <cstring>

#include "frontend/menu/cheats.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menupages.h"
#include "game/loop/game.h"
#include "render/font/font.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "sound/engine/soundengine.h"

// Moves the menu from page to page and turns key presses into menu controls. setMenu notes the old
// page and cursor, then buildMenu snapshots the old items, empties the list and has buildMenuPage
// refill it through the addMenuItem calls. callMenu and returnMenu wrap setMenu with a stack of
// pages and cursor rows. processMenuInput moves the cursor over the finished list and returns one
// control; while inTransition is set it returns MC_NONE.
int gPreviousMenu = MENU_NONE;
SMenuItem menuItemList[kMenuItemMax];
int menuItemCount = 0;
SMenuItem prevItemList[kMenuItemMax];
int prevItemCount = 0;
char menuTitle[kMenuTitleSize], prevTitle[kMenuTitleSize];
char menuPrompt[kMenuPromptSize], prevPrompt[kMenuPromptSize];
int currentMenuItem = 0, previousMenuItem = 0;
int menuStack[kMenuStackMax];
int menuStackCursor[kMenuStackMax];
int menuStackDepth = 0;
int hasFrontFocus = 0, hadFrontFocus = 0;
int inTransition = 0;
CHUDTimer frameTrans(0.0f, 1.0f, 4.0f, kTimerHold);
CHUDTimer glowTimer(0.0f, 1.0f, 1.0f, kTimerReflect);
float itemFlash = 0.0f;
float screenFlashTimer = 0.0f;
char theMessage[kMenuMessageSize];

int memWarningFlag = 1;
unsigned char videoPending = 1;
int menuBookmark = -1;
int inTheGame = 0;
char newGameMsnFilename[64];
CHUDTimer ringTimer(0.0f, 1.0f, 0.1f, kTimerWrap);

namespace {

constexpr int kMenuSfxChannel = 4;

// The controller picture of the options page.
textureStruct controllerBitmapTexture = {13, 0, "menu_controller_gc.tif", 0};

// Handles of the last left/right sound, the last up/down sound and the map
// sound.
int hSliderSfx = 0;
int hMoveSfx = 0;
int hMapSfx = 0;

// Without a title font the width is 0, and an item keeps that width until its page is built again.
int textWidth(const char* text) {
    return gTitleFont && text && *text ? int(gTitleFont->getTextWidth(text)) : 0;
}

SMenuItem& addItem(int kind, int id, const char* label) {
    if (menuItemCount >= kMenuItemMax) GTFO("Too many menu items");
    SMenuItem& item = menuItemList[menuItemCount++];
    // Slots are reused from page to page; the zeroing is what gives an item without a value an
    // empty text and a valueWidth of 0.
    memset(&item, 0, sizeof item);
    item.kind = kind;
    item.id = id;
    copyMenuText(item.label, sizeof item.label, label);
    item.labelWidth = textWidth(item.label);
    return item;
}

// Plays a menu sound on the menu's channel at full volume: the handle.
int startMenuSfx(const char* name) {
    // The push and pop keep the channel and volume set here from reaching the next sound started
    // elsewhere.
    pushSfxOptions();
    setNextSfxChannel(kMenuSfxChannel);
    setNextSfxVol(1.0f);
    const int handle = menuGame().startSfx(name);
    popSfxOptions();
    return handle;
}

}  // namespace

void copyMenuText(char* dst, int size, const char* src) {
    if (size <= 0) return;
    if (!src) src = "";
    // The search stops at size - 1, leaving room for the terminator, and does not read a longer
    // source beyond that point.
    const size_t n = strnlen(src, size_t(size - 1));
    memcpy(dst, src, n);
    dst[n] = 0;
}

void addMenuItem_text(int id, const char* label, const char* value) {
    SMenuItem& item = addItem(kItemText, id, label);
    if (value) {
        copyMenuText(item.value.text, sizeof item.value.text, value);
        item.valueWidth = textWidth(item.value.text);
    }
}

void addMenuItem_textLR(int id, const char* label, const char* value) {
    // Nothing is appended, so the rows that follow move up by one.
    if (label && strcmp(label, "bogus") == 0) return;
    SMenuItem& item = addItem(kItemTextLR, id, label);
    if (value) {
        copyMenuText(item.value.text, sizeof item.value.text, value);
        item.valueWidth = textWidth(item.value.text);
    }
}

void addMenuItem_toggle(int id, const char* label, const char* text0, const char* text1, int state) {
    SMenuItem& item = addItem(kItemToggle, id, label);
    copyMenuText(item.value.toggle.text0, sizeof item.value.toggle.text0, text0);
    copyMenuText(item.value.toggle.text1, sizeof item.value.toggle.text1, text1);
    item.value.toggle.state = state;
}

void addMenuItem_slider(int id, const char* label, float value, const char* units) {
    SMenuItem& item = addItem(kItemSlider, id, label);
    item.value.slider.value = value;
    if (units) copyMenuText(item.value.slider.units, sizeof item.value.slider.units, units);
}

void setMenu(int page) {
    gKey->allowExtendedKeys(0);
    // A pad lost while no menu is open first opens the pause page, so that returning from the
    // warning lands on pause. The inner setMenu calls do not come back here, since gCurrentMenu is
    // no longer MENU_NONE.
    if (gCurrentMenu == MENU_NONE && page == MENU_PAD_DISCONNECTED) {
        setMenu(MENU_PAUSE);
        callMenu(MENU_PAD_DISCONNECTED);
        return;
    }
    if (page != gCurrentMenu) {
        gPreviousMenu = gCurrentMenu;
        previousMenuItem = currentMenuItem;
        // Must precede buildMenu, because some pages place the cursor themselves while they are
        // built.
        currentMenuItem = 0;
        gCurrentMenu = page;
        itemFlash = 1.0f;
        screenFlashTimer = 1.0f;
        buildMenu(true);
    } else {
        // Opening the page that is already shown refreshes its items without a transition and
        // leaves the cursor row alone.
        buildMenu(false);
    }
    if (page == MENU_NONE) menuGame().texture(&controllerBitmapTexture, false);
    else if (page == MENU_OPTIONS) menuGame().texture(&controllerBitmapTexture, true);
}

void callMenu(EMenu page) {
    if (menuStackDepth >= kMenuStackMax) GTFO("callMenu - stack full");
    // Pushed before setMenu because building a page may read the top of the stack, as the card
    // warning does, or replace the stack, as the main menu does.
    menuStack[menuStackDepth] = gCurrentMenu;
    menuStackCursor[menuStackDepth] = currentMenuItem;
    ++menuStackDepth;
    setMenu(page);
}

void returnMenu(bool rebuild) {
    if (menuStackDepth < 1) {
        setMenu(MENU_NONE);
        return;
    }
    --menuStackDepth;
    // Kept in a local because setMenu may change menuStackDepth: building the title page sets it
    // to 0.
    const int depth = menuStackDepth;
    if (rebuild) setMenu(menuStack[depth]);
    // Comes after setMenu, which puts the cursor at 0 for a new page. If the page has become
    // shorter, processMenuInput clamps the row.
    currentMenuItem = menuStackCursor[depth];
}

void buildMenu(bool newPage) {
    if (newPage) {
        frameTrans.reset(false);
        inTransition = 1;
        // The snapshot has to be taken before the list, title and prompt are emptied below.
        prevItemCount = menuItemCount;
        memcpy(prevTitle, menuTitle, sizeof prevTitle);
        memcpy(prevPrompt, menuPrompt, sizeof prevPrompt);
        memcpy(prevItemList, menuItemList, sizeof prevItemList);
        hadFrontFocus = hasFrontFocus;
        // A page without front focus leaves no title behind in the snapshot.
        if (!hadFrontFocus) prevTitle[0] = 0;
        hasFrontFocus = 0;
    }
    menuItemCount = 0;
    menuTitle[0] = 0;
    menuPrompt[0] = 0;
    for (SMenuItem& item : menuItemList) item.label[0] = 0;
    const int page = gCurrentMenu;
    buildMenuPage(newPage);
    if (newPage || page == MENU_NONE) setMenuControlMode(page == MENU_NONE ? 0 : 1);
}

void errorMessage(const char* text) {
    // Copied before the page opens, since the error page takes its prompt from theMessage while it
    // is built.
    copyMenuText(theMessage, sizeof theMessage, text);
    callMenu(MENU_ERROR);
}

int processMenuInput() {
    if (inTransition) {
        // The results are dropped on purpose: accept or back pressed during the change must not
        // act on the page that is arriving.
        gKey->debounce(kMenuKeyAccept);
        gKey->debounce(kMenuKeyBack);
        gGame->debounceControls(false);
        return MC_NONE;
    }
    itemFlash += frameSeconds;
    itemFlash -= 2.0f * std::floor(itemFlash / 2.0f);
    if (gCurrentMenu == MENU_NONE) return MC_NONE;

    bool up = gKey->debounce(kMenuKeyUp) != 0;
    bool down = gKey->debounce(kMenuKeyDown) != 0;
    bool left, right;
    if (gCurrentMenu == MENU_OPTIONS) {
        const float aim = menuGame().heroAimSpeed();
        // Options reads left and right as held keys, so a slider keeps moving. Once the aim speed
        // is at the end being pushed against, for example 1.0 with right held, it falls back to
        // single presses.
        const bool atLimit = (aim >= 1.0f && gKey->pressed(kMenuKeyRight)) || (aim <= 0.0f && gKey->pressed(kMenuKeyLeft));
        if (atLimit) {
            left = gKey->debounce(kMenuKeyLeft) != 0;
            right = gKey->debounce(kMenuKeyRight) != 0;
        } else {
            left = gKey->pressed(kMenuKeyLeft) != 0;
            right = gKey->pressed(kMenuKeyRight) != 0;
        }
    } else {
        left = gKey->debounce(kMenuKeyLeft) != 0;
        right = gKey->debounce(kMenuKeyRight) != 0;
    }
    if (gCurrentMenu == MENU_TITLE) up = down = false;

    int result = MC_NONE;
    if (up || down) itemFlash = 1.0f;
    if (up) {
        result = MC_UP;
        --currentMenuItem;
    }
    if (down) {
        result = MC_DOWN;
        ++currentMenuItem;
    }
    if (gKey->debounce(kMenuKeyFirst)) currentMenuItem = 0;
    if (gKey->debounce(kMenuKeyLast)) currentMenuItem = menuItemCount - 1;
    if (gCurrentMenu == MENU_PAUSE) left = right = false;
    // The order matters on an empty page: the upper limit gives -1 and the next line lifts it to
    // 0. There is no wrap-around, so up on row 0 stays there but still returns MC_UP.
    if (currentMenuItem > menuItemCount - 1) currentMenuItem = menuItemCount - 1;
    if (currentMenuItem < 0) currentMenuItem = 0;

    const SMenuItem* item = menuItemCount > 0 ? &menuItemList[currentMenuItem] : nullptr;
    // Rows of plain text have nothing to change, so left and right are ignored on them.
    const bool valued = item && item->kind >= kItemTextLR && item->kind <= kItemSlider;
    if (valued && left) {
        result = MC_LEFT;
        itemFlash = 0.0f;
    }
    if (valued && right) {
        result = MC_RIGHT;
        itemFlash = 0.0f;
    }
    // From here on a later key overrides an earlier one: start beats back, which beats accept,
    // which beats the arrows. Each key is still debounced in its turn.
    if (gKey->debounce(kMenuKeyAccept)) result = item && item->id == 1 ? MC_BACK : MC_SELECT;
    if (gKey->debounce(kMenuKeyMap) && gCurrentMenu == MENU_MAP) result = MC_BACK;
    if (gKey->debounce(kMenuKeyBack)) result = MC_BACK;
    if (gKey->debounce(kMenuKeyStart)) result = MC_START;

    if (gCurrentMenu == MENU_CHEAT_ENTRY) {
        switch (result) {
        // At positions 0 to 2 accept moves on a letter; from position 3 it submits the code. Start
        // submits it from any position.
        case MC_SELECT: result = cheatEntryPosition() < 3 ? MC_NEXT_LETTER : MC_SELECT; break;
        case MC_BACK: break;
        case MC_LEFT: result = MC_PREV_LETTER; break;
        case MC_RIGHT: result = MC_NEXT_LETTER; break;
        case MC_START: result = MC_SELECT; break;
        default: break;
        }
    }
    // Runs after the translation above, so a letter step gets the sound of its translated control.
    playMenuSfx(result);
    return result;
}

void playMenuSfx(int control) {
    switch (control) {
    case MC_SELECT:
    case MC_NEXT_LETTER:
        startMenuSfx("ui-confirm.wav");
        break;
    case MC_BACK:
    case MC_PREV_LETTER:
        startMenuSfx("ui-cancel.wav");
        break;
    case MC_LEFT:
    case MC_RIGHT:
        // A held key can report left or right frame after frame; waiting for the last sound to end
        // avoids stacking copies.
        if (!isSfxActive(hSliderSfx)) hSliderSfx = startMenuSfx("ui-confirm.wav");
        break;
    case MC_UP:
    case MC_DOWN:
        // Cursor moves cut off the previous sound instead, so each step is heard.
        killSfx(hMoveSfx);
        hMoveSfx = startMenuSfx("ui-slider.wav");
        break;
    default:
        break;
    }
}

void playMenuSound(int snd) {
    // One handle is kept for both map sounds, so the old one must be stopped before its handle is
    // overwritten.
    stopMenuSound();
    hMapSfx = startMenuSfx(snd == 0 ? "map_enter-a-01.wav" : "map_exit-a-01.wav");
}

void stopMenuSound() {
    if (isSfxActive(hMapSfx)) killSfx(hMapSfx);
}
