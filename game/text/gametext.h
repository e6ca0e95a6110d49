// Game text markup: texts shown during play (messages, subtitles, some
// front-end texts) name controller buttons and sticks by tags between double
// at-signs ("@@attackButton@@"), and each tag is drawn as the picture of the
// pad button or stick the current control mode gives that action, cut from
// one icon page, "controller_icons.tif". The layout splits a text into
// elements of plain text and icons, word-wraps them into lines of a given
// width, places the lines and draws them.
//
// There is no line-break character: line feeds, carriage returns and tabs are
// blanks. The layout allocates nothing: it writes into the caller's elements
// (normally the shared elementList) and is done again every frame a text is
// shown. A markup error ends the layout with -1 and leaves its message in the
// caller's error text, which the caller then shows instead.
#pragma once
#include "game/controls/gamebutton.h"
#include "render/texture/texture.h"

class CBitFont;

constexpr int kGameTextSize = 256;        // a text element's text, 255 characters used
constexpr int kGameTextTagSize = 64;      // a tag's name, 63 characters used
constexpr int kGameTextErrorSize = 256;   // the error text buffers callers hand to the layout
constexpr int kGameTextElementCount = 16; // elementList
constexpr float kGameTextIconPage = 256.0f;  // the icon page's size in pixels
constexpr float kGameTextAxisIconScale = 0.65f;

enum { kGameTextKindText = 0, kGameTextKindIcon = 1 };

// One placed piece: a run of text or an icon.
struct SGameTextElement {
    struct SRun {
        CBitFont* font;
        unsigned int secondColour;  // the font's shadow colour
        char text[kGameTextSize];
    };
    struct SIcon {
        textureStruct texture;  // a copy of controllerIconsTexture
        float u0, v0, u1, v1;   // 0 to 1 on the icon page
    };

    int width, height;  // pixels
    int x, y;           // screen pixels of the top left corner, set by position
    int line;           // 0 for the first line
    int kind;           // kGameTextKindText or kGameTextKindIcon
    unsigned int colour;  // ARGB: the text's colour, the icon's tint
    union {
        SRun run;    // kGameTextKindText
        SIcon icon;  // kGameTextKindIcon
    };

    // Draws the element at its position: a text through its font, an icon as
    // a screen-space quad of the icon page with blending on (the blend
    // setting and polygon type 0xC0 restored). A text without a font draws
    // nothing. Cannot fail.
    void render() const;
};

// The layout settings.
class CGameTextParser {
public:
    CBitFont* font;
    unsigned int secondColour;  // ARGB
    unsigned int colour;        // ARGB

    // The defaults (setDefaults).
    CGameTextParser();
    // Names the icon page in controllerIconsTexture and loads it; fatal as a
    // texture that cannot be loaded.
    static void cache();
    // The title font, second colour 0xFF000000, colour 0xFFFFFFFF.
    void setDefaults();
    void setFont(CBitFont* f) { font = f; }
    void setARGB(unsigned int argb) { colour = argb; }

    // Lays the text out into at most maxElements elements, in lines no wider
    // than width where the text allows; the element count, or -1 with the
    // message in errorText (kGameTextErrorSize characters, may be null):
    // "Syntax error starting at '%20s'" for a tag without its closing "@@",
    // "Unknown tag '%s'" for a name not known. What does not fit in the
    // elements is dropped. A word wider than the line is cut where it
    // overflows.
    int wrap(const char* text, int width, SGameTextElement* elements, int maxElements, char* errorText);
    // Fills the element (all but its line and position) for a tag's name,
    // compared without case; false with "Unknown tag '%s'" in errorText.
    bool parseTag(const char* tag, SGameTextElement* element, char* errorText);
    // The icon of a pad button (kPadA...) or, for any other value, the text
    // "???". Always true.
    bool fillInPhysicalButtonElement(int padButton, SGameTextElement* element);
    // The icon of the pad axis a logical axis reads, at 0.65 of its size, or
    // "???" when it reads none. Always true.
    bool fillInAxisElement(ELogicalAxis axis, SGameTextElement* element);
    // Gives each element its position: lines start at x (hAlign < 0), centred
    // between x and right (0) or end at right (> 0); the block starts at y
    // (vAlign < 0), centred between y and bottom (0) or ends at bottom (> 0).
    // Within a line icons are centred vertically and texts sit on its bottom.
    // Cannot fail.
    void position(SGameTextElement* elements, int count, int x, int y, int right, int bottom, int hAlign,
                  int vAlign);

private:
    // A text element of the parser's font and colours.
    void fillInText(SGameTextElement* element, const char* text);
    void fillInIcon(SGameTextElement* element, const int* rect, float scale);
};

// The icon page; its name is set from the start, so an icon drawn before
// cache loads the page on first use.
extern textureStruct controllerIconsTexture;
// The elements all callers lay text out into.
extern SGameTextElement elementList[kGameTextElementCount];

// Draws a text with its tags as icons, with its top left at (x, y), wrapped
// to the screen's right edge, in white with a black second colour; a text
// that cannot be laid out shows its error message plainly instead. Cannot
// fail.
void renderGameText(int x, int y, CBitFont* font, const char* text);
