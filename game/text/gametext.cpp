// Game text markup: tags, icons, word wrapping, placing and drawing.
#include "game/text/gametext.h"

#include <cstdio>
#include <cstring>

#include "game/loop/game.h"
#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"

// Turns text with @@ tags into a row of text runs and controller icons, places them on the screen
// and draws them. wrap cuts the string into lines, fills the caller's elements and stamps each
// with its line number; parseTag finds a tag in kTags and, for logical buttons and axes, asks
// gGame which pad input is mapped now. position groups elements by that line number to give them
// coordinates, so it has to run after wrap and before render. renderGameText goes through the
// whole chain in the shared elementList, so each layout there overwrites the one before.
textureStruct controllerIconsTexture = {0, 0, "controller_icons.tif", 0};
SGameTextElement elementList[kGameTextElementCount];

namespace {

// The initialiser of controllerIconsTexture holds the same name; both have to change together.
const char kIconPageName[] = "controller_icons.tif";

// Source rectangles on the icon page (left, top, right, bottom, pixels).
const int kButtonIcons[kPadButtonIconCount][4] = {
    {217, 82, 256, 122},   // A
    {223, 126, 253, 156},  // B
    {223, 203, 249, 243},  // X
    {218, 54, 255, 80},    // Y
    {158, 53, 211, 73},    // Z
    {2, 185, 46, 217},     // Start
    {108, 128, 163, 164},  // L
    {163, 128, 217, 164},  // R
    {54, 137, 98, 171},    // pad left
    {64, 137, 108, 171},   // pad right
    {64, 127, 98, 171},    // pad up
    {64, 137, 98, 181},    // pad down
};
// The row number is the pad axis number that getLogicalAxis returns, so the rows cannot be
// reordered on their own.
const int kAxisIcons[kPadAxisIconCount][4] = {
    {162, 85, 217, 117},   // C stick x
    {173, 74, 205, 128},   // C stick y
    {108, 85, 162, 117},   // main stick x
    {119, 74, 151, 128},   // main stick y
};

// The tags: a logical button through the pad map, a fixed pad button, or a
// logical axis through the axis words.
enum ETagKind { kTagLogicalButton, kTagPadButton, kTagAxis };
// The kind decides what index means: an entry of gGame->padButtonMap, a pad button number used
// directly, or an ELogicalAxis value. A new tag with the wrong kind still compiles but shows
// another input's picture.
struct STag {
    const char* name;
    ETagKind kind;
    int index;
};
const STag kTags[] = {
    {"action1ButtonName", kTagLogicalButton, kLogicalWeaponAttack},
    {"action2ButtonName", kTagLogicalButton, kLogicalJetPack},
    {"centerViewButtonName", kTagLogicalButton, kLogicalMenu},
    {"jetPackButton", kTagLogicalButton, kLogicalJetPack},
    {"mapButton", kTagLogicalButton, kLogicalMap},
    {"attackButton", kTagLogicalButton, kLogicalWeaponAttack},
    {"nextWeaponButton", kTagLogicalButton, kLogicalNextWeapon},
    {"prevWeaponButton", kTagLogicalButton, kLogicalPrevWeapon},
    {"elevatorUpButton", kTagLogicalButton, kLogicalElevatorUp},
    {"elevatorDownButton", kTagLogicalButton, kLogicalElevatorDown},
    {"activateButton", kTagLogicalButton, kLogicalActivate},
    {"weaponLockButton", kTagLogicalButton, kLogicalLockDirection},
    {"mapMoveX", kTagAxis, kLogicalAxisMapMoveX},
    {"mapMoveY", kTagAxis, kLogicalAxisMapMoveY},
    {"mapZoom", kTagAxis, kLogicalAxisMapZoom},
    {"okButtonName", kTagPadButton, kPadA},
    {"cancelButtonName", kTagPadButton, kPadB},
    {"startButtonName", kTagPadButton, kPadStart},
    {"moveAxis", kTagAxis, kLogicalAxisMove},
    {"turnAxis", kTagAxis, kLogicalAxisTurn},
    {"pointAxis", kTagAxis, kLogicalAxisLook},
};

// Two triangles sharing the diagonal from corner 0 (top left) to corner 2 (bottom right); render
// has to list its corners clockwise from the top left to match.
const unsigned short kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// At the end of a string the first test fails and the second character is not read, so callers may
// pass a pointer to the terminator.
bool tagStarts(const char* s) { return s[0] == '@' && s[1] == '@'; }

// The format must hold exactly one %s. The message is cut to kGameTextErrorSize whatever the
// caller's buffer is, so that buffer must be at least this large.
void setError(char* errorText, const char* format, const char* value) {
    if (errorText) snprintf(errorText, kGameTextErrorSize, format, value);
}

int textWidth(const CBitFont* font, const char* text) { return font ? int(font->getTextWidth(text)) : 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Settings and elements.

CGameTextParser::CGameTextParser() { setDefaults(); }

void CGameTextParser::cache() {
    snprintf(controllerIconsTexture.name, sizeof controllerIconsTexture.name, "%s", kIconPageName);
    CMini3D::texture(&controllerIconsTexture, 0);
}

void CGameTextParser::setDefaults() {
    font = gTitleFont;
    secondColour = 0xFF000000u;
    colour = 0xFFFFFFFFu;
}

// The width is measured on the stored copy, so text cut at 255 characters gets the width of what
// will be drawn. The height is that of 'X' for every text, which gives runs of one font the same
// height. Without a font both are 0.
void CGameTextParser::fillInText(SGameTextElement* e, const char* text) {
    e->kind = kGameTextKindText;
    e->colour = colour;
    e->run.font = font;
    e->run.secondColour = secondColour;
    snprintf(e->run.text, sizeof e->run.text, "%s", text);
    e->width = textWidth(font, e->run.text);
    e->height = font ? font->getCharHeight('X') : 0;
}

// Only the size on screen is scaled, with the fraction dropped: the 55 by 32 C stick x picture at
// 0.65 becomes 35 by 20. The texture coordinates come from the unscaled rectangle, so the smaller
// quad still shows the whole picture. The colour is left to the caller.
void CGameTextParser::fillInIcon(SGameTextElement* e, const int* rect, float scale) {
    e->kind = kGameTextKindIcon;
    e->width = rect[2] - rect[0];
    e->height = rect[3] - rect[1];
    if (scale != 1.0f) {
        e->width = int(scale * float(e->width));
        e->height = int(scale * float(e->height));
    }
    e->icon.texture = controllerIconsTexture;
    e->icon.u0 = float(rect[0]) / kGameTextIconPage;
    e->icon.v0 = float(rect[1]) / kGameTextIconPage;
    e->icon.u1 = float(rect[2]) / kGameTextIconPage;
    e->icon.v1 = float(rect[3]) / kGameTextIconPage;
}

bool CGameTextParser::fillInPhysicalButtonElement(int padButton, SGameTextElement* e) {
    if (padButton >= 0 && padButton < kPadButtonIconCount) fillInIcon(e, kButtonIcons[padButton], 1.0f);
    else fillInText(e, "???");
    return true;
}

bool CGameTextParser::fillInAxisElement(ELogicalAxis axis, SGameTextElement* e) {
    const int padAxis = gGame->getLogicalAxis(axis);
    if (padAxis >= 0 && padAxis < kPadAxisIconCount) fillInIcon(e, kAxisIcons[padAxis], kGameTextAxisIconScale);
    else fillInText(e, "???");
    return true;
}

bool CGameTextParser::parseTag(const char* tag, SGameTextElement* e, char* errorText) {
    for (const STag& t : kTags) {
        if (stricmp(tag, t.name) != 0) continue;
        switch (t.kind) {
            case kTagLogicalButton: return fillInPhysicalButtonElement(gGame->padButtonMap[t.index], e);
            case kTagPadButton: return fillInPhysicalButtonElement(t.index, e);
            case kTagAxis: return fillInAxisElement(ELogicalAxis(t.index), e);
        }
    }
    setError(errorText, "Unknown tag '%s'", tag);
    return false;
}

// ---------------------------------------------------------------------------
// Word wrapping.

int CGameTextParser::wrap(const char* text, int width, SGameTextElement* elements, int maxElements,
                          char* errorText) {
    if (!text) text = "";
    const char* s = text;
    int count = 0;
    // The loop ends only through the returns inside: end of text, no element left, or a markup
    // error. Every line takes at least one character or tag, so even a width of 0 comes to an end.
    // Blanks skipped at the start of a line keep it from beginning with a gap.
    for (int line = 0;; ++line) {
        while (isBlank(*s)) ++s;
        const int lineFirst = count;
        long long lineWidth = 0;  // wide: sixteen widths of a huge font still add up
        // The last break point: just after a blank, in the run element elem
        // at offset; none while the line has had no blank.
        bool breakValid = false;
        const char* breakAt = s;
        int breakElem = 0, breakOffset = 0;

        // Ends the line at the break point: the text before it stays (without
        // its trailing blanks, dropped when nothing is left), everything after
        // it goes to the next line.
        auto endAtBreak = [&] {
            SGameTextElement& b = elements[breakElem];
            int n = breakOffset;
            while (n > 0 && b.run.text[n - 1] == ' ') --n;
            b.run.text[n] = 0;
            b.width = textWidth(b.run.font, b.run.text);
            // Elements after the break point are given up by lowering count; their text is read
            // again from breakAt and refilled on the next line.
            count = n ? breakElem + 1 : breakElem;
            s = breakAt;
        };

        for (bool lineOpen = true; lineOpen;) {
            if (!*s || count >= maxElements) return count;
            SGameTextElement& e = elements[count];
            e.line = line;
            // fillInIcon does not set a colour, so this is where an icon gets its tint.
            e.colour = colour;

            if (tagStarts(s)) {
                const char* name = s + 2;
                const char* close = name;
                while (*close && *close != '@') ++close;
                // An empty name is an error, and so is a single '@' inside a name, because the
                // scan stops at the first '@' and needs a second one right behind it.
                if (close == name || !tagStarts(close)) {
                    setError(errorText, "Syntax error starting at '%20s'", s);
                    return -1;
                }
                const char* first = name;
                const char* last = close;
                while (first < last && isBlank(*first)) ++first;
                while (last > first && isBlank(last[-1])) --last;
                char tag[kGameTextTagSize];
                snprintf(tag, sizeof tag, "%.*s", int(last - first), first);
                if (!parseTag(tag, &e, errorText)) return -1;
                if (lineWidth + e.width > width && count > lineFirst) {
                    // The tag and what follows the break point move down; with
                    // no break point on the line, the tag alone does.
                    if (breakValid) endAtBreak();
                    lineOpen = false;
                    continue;
                }
                lineWidth += e.width;
                ++count;
                s = close + 2;
                // A tag wider than the line on its own stays there alone.
                if (lineWidth > width) lineOpen = false;
                continue;
            }

            // A run of text, up to the end or the next tag.
            fillInText(&e, "");
            const char* runStart = s;
            int n = 0;
            bool overflow = false;
            while (*s && !tagStarts(s)) {
                // One place is kept for the terminator. A full buffer ends the line just as too
                // great a width does, at the last blank if the line had one.
                if (n >= kGameTextSize - 1) {
                    overflow = true;
                    break;
                }
                const bool blank = isBlank(*s);
                // Every kind of blank is stored as a space, which is why endAtBreak has to trim
                // spaces only.
                e.run.text[n++] = blank ? ' ' : *s;
                e.run.text[n] = 0;
                ++s;
                if (blank) {
                    // Recorded before the width test, so a blank that itself overflows still
                    // serves as the break. With 10-pixel characters and a width of 60, "one two
                    // three" overflows at "one two" (70); the break after "one " is at offset 4,
                    // trimming leaves "one" with width 30, and the next line starts at "two".
                    breakValid = true;
                    breakAt = s;
                    breakElem = count;
                    breakOffset = n;
                }
                e.width = textWidth(font, e.run.text);
                if (lineWidth + e.width > width) {
                    overflow = true;
                    break;
                }
            }
            if (!overflow) {
                lineWidth += e.width;
                ++count;
                continue;
            }
            lineOpen = false;
            if (breakValid) {
                endAtBreak();
            } else if (count > lineFirst) {
                s = runStart;  // nothing to break at: the run starts the next line
            } else {
                // One word wider than the line: cut before the character that
                // overflowed (keeping at least one), the rest goes on below.
                if (n > 1 && lineWidth + e.width > width) {
                    // With 10-pixel characters and a width of 35, "abcdef" overflows at "abcd";
                    // "abc" stays and s steps back to 'd'. A run that stopped because the buffer
                    // was full, but still fits the width, is kept whole.
                    e.run.text[--n] = 0;
                    --s;
                    e.width = textWidth(font, e.run.text);
                }
                ++count;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Placing and drawing.

void CGameTextParser::position(SGameTextElement* elements, int count, int x, int y, int right, int bottom,
                               int hAlign, int vAlign) {
    // The height of the whole block is needed before the first line can be placed, hence a pass of
    // its own. Elements of one line must be adjacent in the array, as wrap leaves them; a line is
    // as high as its highest element.
    long long totalHeight = 0;
    for (int i = 0; i < count;) {
        int j = i, h = 0;
        for (; j < count && elements[j].line == elements[i].line; ++j)
            if (elements[j].height > h) h = elements[j].height;
        totalHeight += h;
        i = j;
    }
    // The sums are done in long long so that large coordinates do not overflow int. Between 0 and
    // 480, a block 60 high starts at 210.
    long long top = vAlign < 0 ? y : vAlign == 0 ? (y + (long long)bottom - totalHeight) / 2 : bottom - totalHeight;
    for (int i = 0; i < count;) {
        int j = i, lineHeight = 0;
        long long lineWidth = 0;
        for (; j < count && elements[j].line == elements[i].line; ++j) {
            lineWidth += elements[j].width;
            if (elements[j].height > lineHeight) lineHeight = elements[j].height;
        }
        long long left = hAlign < 0 ? x : hAlign == 0 ? (x + (long long)right - lineWidth) / 2 : right - lineWidth;
        for (int k = i; k < j; ++k) {
            SGameTextElement& e = elements[k];
            e.x = int(left);
            e.y = int(top + (e.kind == kGameTextKindIcon ? (lineHeight - e.height) / 2 : lineHeight - e.height));
            left += e.width;
        }
        top += lineHeight;
        i = j;
    }
}

void SGameTextElement::render() const {
    if (kind != kGameTextKindIcon) {
        if (run.font) run.font->drawText(run.text, x, y, colour, run.secondColour);
        return;
    }
    const float z = CMini3D::getNext2DZ();
    SD3DTLVertex v[4];
    const float xs[4] = {float(x), float(x + width), float(x + width), float(x)};
    const float ys[4] = {float(y), float(y), float(y + height), float(y + height)};
    const float us[4] = {icon.u0, icon.u1, icon.u1, icon.u0};
    const float vs[4] = {icon.v0, icon.v0, icon.v1, icon.v1};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].z = z;
        // The vertices are already in screen space, so the reciprocal depth is supplied here; z
        // must not be 0.
        v[i].rhw = 1.0f / z;
        v[i].color = colour;
        v[i].specular = 0;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    // Read before blending is switched on, so that the caller's setting can be put back at the
    // end.
    const int blend = CMini3D::blendFlag;
    CMini3D::enableBlend();
    textureStruct page = icon.texture;
    CMini3D::texture(&page, 0);
    CMini3D::setPolyType(0);
    unsigned short indices[6];
    memcpy(indices, kQuadIndices, sizeof indices);
    CMini3D::polyList(v, 4, indices, 2);
    CMini3D::setPolyType(0xC0);
    if (blend) CMini3D::enableBlend();
    else CMini3D::disableBlend();
}

void renderGameText(int x, int y, CBitFont* font, const char* text) {
    CGameTextParser parser;
    parser.setFont(font);
    parser.secondColour = 0xFF000000u;
    parser.colour = 0xFFFFFFFFu;
    char error[kGameTextErrorSize];
    // error is filled only when wrap returns -1, which is the only case that reads it below.
    const int count = parser.wrap(text, PIXX - x, elementList, kGameTextElementCount, error);
    if (count < 0) {
        if (font) font->drawText(error, x, y, 0xFFFFFFFFu, 0);
        return;
    }
    parser.position(elementList, count, x, y, PIXX, PIXY, -1, -1);
    for (int i = 0; i < count; ++i) elementList[i].render();
}
