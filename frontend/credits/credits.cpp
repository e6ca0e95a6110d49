// The credits screen's own frame loop and the special credits over the game.
#include "frontend/credits/credits.h"

#include <cstdio>
#include <cstring>

#include "frontend/hud/hudpoly.h"
#include "game/loop/game.h"
#include "game/loop/menustate.h"
#include "game/text/gametext.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/message.h"
#include "runtime/files/stream.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "runtime/math/vector.h"
#include "runtime/memory/heap.h"
#include "sound/engine/soundengine.h"

// Scrolls a text file's lines up the screen, either in a loop that holds the caller until it ends
// or one frame per call over the game. Both ways share the loader, the marker parser and
// layoutCreditsLines(), which draws through a small callback and returns a negative y once
// everything has passed the top. The blocking form keeps its lines in a local list; the other
// keeps list, count and position in the globals here, so it must be started before it is rolled,
// and ended to free the lines.
char* creditsLineList[kCreditsMaxLines];
int creditsLineCount = 0;
float creditsYPos = 480.0f;
textureStruct creditTexture = {13, 0, "credit_background.tif", 0};

namespace {

// The key codes that end the credits screen while held: accept, start, back.
constexpr int kEndKeys[] = {28, 524, 1};

bool openCredits(CInStreamFile& file) { return file.open("data", "credits.txt", FILE_MODE_TEXT) != 0; }

}  // namespace

int loadCreditsLines(CInStream& stream, char** lines) {
    char buffer[kCreditsLineSize] = {};
    int count = 0;
    while (count < kCreditsMaxLines) {
        // Only a negative length ends the reading. An empty line has length 0 and still gets a
        // one-byte block, which keeps its gap on the screen.
        const int length = stream.getLine(buffer, kCreditsLineSize);
        if (length < 0) break;
        char* line = static_cast<char*>(ourMalloc(length + 1));
        if (!line) GTFO("CGame::rollCredits - Out of memory");
        // The block has one byte more than the text for the terminator: "/bCAST" has length 6 and
        // takes 7 bytes.
        memcpy(line, buffer, size_t(length));
        line[length] = 0;
        lines[count++] = line;
        memset(buffer, 0, sizeof buffer);
    }
    return count;
}

void freeCreditsLines(char** lines, int count) {
    for (int i = 0; i < count && i < kCreditsMaxLines; ++i) {
        if (lines[i]) ourFree(lines[i]);
        // Nulling lets the same list be freed again without a double free;
        // startRollCreditsSpecial() relies on this when it goes through every slot.
        lines[i] = nullptr;
    }
}

const char* creditsLineText(const char* line, unsigned int* colour) {
    *colour = kCreditsNormalColour;
    // The result points into the line itself, so it lasts only until the lines are freed. "/bCAST"
    // gives "CAST" highlighted and "/xCAST" gives "CAST" in the normal colour. The lone "/" must
    // be caught before two characters are skipped, or the result would lie past the terminator.
    if (line[0] != '/') return line;
    if (line[1] == 0) return line + 1;  // "/" alone: an empty line
    if (line[1] == 'b') *colour = kCreditsHighlightColour;
    return line + 2;
}

void rollCredits() {
    float y = float(PIXY);
    clearInput();
    char* lines[kCreditsMaxLines] = {};
    CInStreamFile file;
    if (!openCredits(file)) return;
    const int count = loadCreditsLines(file, lines);
    file.close();
    // Cleared again after loading, since the loop ends on any end key that is held.
    clearInput();
    const int h = gTitleFont->getCharHeight('X');
    setMenuControlMode(1);
    gGame->initFrameTime();
    CMini3D::setOpacity(1.0f);
    for (;;) {
        // The position stays a float and is cut to whole pixels only for drawing. At 60 frames a
        // second a step is about 0.53 pixels, which whole-number steps would lose.
        const int yi = int(y);
        CMini3D::beginScene();
        CMini3D::clear(1);
        CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
        CMini3D::setViewPosition(vzero);
        CMini3D::setZoom(1.0f);
        CMini3D::setViewOrientation(vzero);
        CHUDPoly background;
        background.x = float(PIXX / 2);
        background.y = float(PIXY / 2);
        background.width = float(PIXX);
        background.height = float(PIXY);
        background.texture = &creditTexture;
        background.draw(kPolyBlendOpaque);
        const int below = layoutCreditsLines(lines, count, yi, h, PIXY,
                                             [](const char* text, unsigned int colour, int at) {
                                                 gTitleFont->drawTextC2(0, PIXX, at, colour, 0xFF000000u, text);
                                             });
        // With a 480-pixel screen and 100 lines of 20 pixels, y must fall by more than 2480, which
        // takes about 77.5 seconds.
        if (below < 0) break;
        flushAllFonts();
        CMini3D::endScene();
        CMini3D::toggle();
        pollSound();
        bool held = false;
        for (int key : kEndKeys) held = held || gKey->pressed(key);
        if (held) break;
        gGame->computeFrameTime(0);
        y -= kCreditsSpeed * frameSeconds;
    }
    setMenuControlMode(0);
    stopSound();
    // Keeps the key that ended the credits from acting on whatever runs next.
    clearInput();
    freeCreditsLines(lines, count);
}

void startRollCreditsSpecial() {
    // Set to zero before the file is opened, so a failed open leaves an empty list and not a count
    // over freed slots.
    creditsLineCount = 0;
    freeCreditsLines(creditsLineList, kCreditsMaxLines);
    CInStreamFile file;
    if (!openCredits(file)) return;
    creditsLineCount = loadCreditsLines(file, creditsLineList);
    file.close();
    creditsYPos = 480.0f;
}

void rollCreditsSpecial() {
    // Scales the prompt from a 640-wide layout: at a width of 1280, s is 2, the right edge is 1188
    // and the three rows start at 120, 170 and 230.
    const float s = float(PIXX) / 640.0f;
    gTitleFont->setScale(0.5f);
    const int h = gTitleFont->getCharHeight('X');
    setMenuControlMode(1);
    const int below = layoutCreditsLines(creditsLineList, creditsLineCount, int(creditsYPos), h, PIXY,
                                         [](const char* text, unsigned int colour, int at) {
                                             gTitleFont->drawText(46, at, colour, 0xFF000000u, text);
                                         });
    // The prompt disappears together with the last line. With an empty list it still shows until
    // the position itself passes the top, about 15 seconds from 480.
    if (below < 0) return;
    const int right = int(float(PIXX) - 46.0f * s);
    gTitleFont->drawTextR(right, int(60.0f * s), kCreditsPromptColour, 0xFF000000u, "PRESS");
    renderGameText(int(float(PIXX) - 86.0f * s), int(85.0f * s), gTitleFont, messageLookup("@@startButtonName@@"));
    gTitleFont->drawTextR(right, int(115.0f * s), kCreditsPromptColour, 0xFF000000u, "TO EXIT");
    flushAllFonts();
    if (gCurrentMenu == 0) creditsYPos -= kCreditsSpeed * frameSeconds;
}

void endRollCreditsSpecial() {
    // The count keeps its value, but the slots it covers are now null and layoutCreditsLines()
    // skips them.
    freeCreditsLines(creditsLineList, creditsLineCount);
    gGame->creditsSpecialOn = 0;
}
