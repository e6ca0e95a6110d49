// The menu renderer: draws the open page once a frame over its background,
// with the page's frames (growing, morphing and fading as pages change), its
// title and prompt, its rows by kind (text, text with a value, toggle,
// slider) and the extra pictures of a few pages: the title picture, the
// level map, the level's score tally, the cheat code wheel, the controller
// picture, the area picture and the pause page's weapon list.
//
// Everything is built per frame on the stack (frames, quads, bars, the
// prompt's wrap buffers); nothing is allocated. The renderer only reads the
// menu model (frontend/menu/menumodel.h), except for the two remembered
// frames below, the rate of frameTrans, the tally's phase past empty
// categories and, at the end of a tally, the level's high score. Text is
// queued on the title font: the front end's frame draws it at the end of
// the call, during play it stays queued for the game's own screen pass.
//
// The text, the fonts' flush, the level map and what the weapon list and the
// code wheel read of the hero and the cheat entry are reached through the
// record of menuRenderCalls(); the defaults are the real calls, a test puts
// a recording stand-in in their place (and the whole record back after).
#pragma once
#include "frontend/menu/menuframe.h"
#include "render/texture/texture.h"

// The title and list frames as last drawn at rest; while a list page is up
// the collapsed frames from which the next dialog grows; during a change of
// page the fixed end of the frames' slide.
extern SMenuFrame prevTitleFrame;
extern SMenuFrame prevListFrame;
// The row and the page for which the area picture was last chosen (-1 at
// start): the picture changes only when either differs.
extern int levelSelectShownRow;
extern int levelSelectShownPage;

// The in-game menu's arrow picture, cached with the frames.
extern textureStruct arrowTexture;

// How the rows' texts align on their x.
enum EMenuTextAlign : int { kMenuTextLeft = 0, kMenuTextCentre = 1, kMenuTextRight = 2 };

struct SMenuRenderCalls {
    // Queues a text in the title font at its current scale, its top at y,
    // with black as the second colour. Nothing without a title font.
    void (*text)(int align, int x, int y, unsigned int colour, const char* text);
    // Draws the text queued on every font.
    void (*flushFonts)();
    // The level map's page.
    void (*renderMap)();
    // Whether the hero exists; whether it holds a weapon slot (0 to 7); the
    // slot's ammunition.
    bool (*heroPresent)();
    bool (*weaponHeld)(int slot);
    int (*weaponAmmo)(int slot);
    // The code being entered (up to four word numbers 1 to 127, ended by 0),
    // the position being edited (0 to 3), and the words of a code joined.
    const char* (*cheatCode)();
    int (*cheatIndex)();
    const char* (*cheatText)(const char* code);
};

// The record in force, and replacing it.
const SMenuRenderCalls& menuRenderCalls();
void setMenuRenderCalls(const SMenuRenderCalls& calls);
// The real calls.
SMenuRenderCalls defaultMenuRenderCalls();

// Most prompt lines a dialog shows, and the longest (with its terminator);
// the wrap buffer of the transition's rate.
constexpr int kPromptLines = 10;
constexpr int kPromptLineSize = 256;
constexpr int kPromptWrapSize = 1024;

// The transition's rate for the pages now up: 1.5 per second, unless this
// page and the previous one are both dialogs: then 4, or with a prompt on
// either 6 / n, n the larger of their wrapped line counts. Cannot fail.
float menuTransitionRate();

// renderMenu() and cacheInGameMenuTextures(): frontend/menu/menu.h.
