// The credits: the lines of "data\credits.txt" scrolling up the screen, in
// two forms. The credits screen (rollCredits) is a blocking loop of its own
// that shows them centred over "credit_background.tif" until they have
// scrolled off or a button is held; the special credits scroll them
// left-aligned over the running game while a mission script has them on.
//
// The file: one credit per text line (carriage returns ignored, empty lines
// kept), at most 255 characters of a line and 1024 lines. A line that starts
// with "/" carries a two-character marker that is not drawn: "/b" draws the
// line in the highlight colour, any other marker in the normal colour; a
// line of "/" alone is an empty line. Each line is one heap block of exactly
// its size; running out of memory for one is fatal
// ("CGame::rollCredits - Out of memory").
#pragma once
#include "render/texture/texture.h"

class CInStream;

constexpr int kCreditsMaxLines = 1024;
constexpr int kCreditsLineSize = 256;  // the read buffer: 255 characters and the terminator
constexpr unsigned int kCreditsNormalColour = 0x80808080u;
constexpr unsigned int kCreditsHighlightColour = 0xFFFFFF00u;
constexpr unsigned int kCreditsPromptColour = 0xFFB4B4B4u;
// Pixels a second the lines rise, on every screen size.
constexpr float kCreditsSpeed = 32.0f;

// The special credits' lines (null for an empty slot), their count and the
// screen y of the first line's top (480 at the start).
extern char* creditsLineList[kCreditsMaxLines];
extern int creditsLineCount;
extern float creditsYPos;
// The credits screen's background picture (mode 13).
extern textureStruct creditTexture;

// Reads lines from the stream into the empty list `lines` (kCreditsMaxLines
// entries) until the data ends or the list is full; returns how many.
int loadCreditsLines(CInStream& stream, char** lines);
// Frees the first `count` entries of `lines` that are not null and nulls them.
void freeCreditsLines(char** lines, int count);
// The drawn text of a line and its colour: the line past its marker, or the
// whole line when it has none. Never reads past the line's end.
const char* creditsLineText(const char* line, unsigned int* colour);
// Lays out one frame: the lines from y (the first line's top) each h below
// the one before; for each line that reaches into the screen band (-h <= y <
// PIXY + h) calls draw(text, colour, y). Returns the y below the last line:
// below 0 once every line lies wholly above the screen.
template <class FDraw>
int layoutCreditsLines(char* const* lines, int count, int y, int h, int screenHeight, FDraw&& draw) {
    for (int i = 0; i < count; ++i) {
        if (lines[i] && y >= -h && y < screenHeight + h) {
            unsigned int colour;
            const char* text = creditsLineText(lines[i], &colour);
            draw(text, colour, y);
        }
        y += h;
    }
    return y;
}

// Plays the credits screen and returns when it is over: at once when the file
// cannot be opened; else when the last line has cleared the top or accept,
// start or back is held. On return the controls are in game handling, all
// sound is stopped and the lines are freed.
void rollCredits();
// Loads the special credits (freeing any loaded before) and puts them at the
// bottom of the screen; a missing file leaves the list empty.
void startRollCreditsSpecial();
// Draws one frame of the special credits over the game and, unless a menu
// page is up, scrolls them; once they have scrolled off nothing is drawn.
void rollCreditsSpecial();
// Frees the special credits and clears the game's special-credits flag.
void endRollCreditsSpecial();
