// The menu renderer: the open page over its background, frame by frame.
#include "frontend/menu/menurender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "characters/mainchar/mainchar.h"
#include "frontend/hud/hudpoly.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/menu/background.h"
#include "frontend/menu/cheats.h"
#include "frontend/menu/levellist.h"
#include "frontend/menu/menuactions.h"
#include "frontend/menu/menupages.h"
#include "frontend/overlay/gauges.h"
#include "frontend/overlay/overlay.h"
#include "frontend/score/score.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "game/text/gametext.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"
#include "runtime/files/message.h"

// Draws the open menu page once per call of renderMenu: background first, then the page through
// drawPage, which runs the header, map, rows and page extras in that order. The frame's measures
// and the transition's point travel in one SLayout, while the rows, titles and prompts come from
// the menu's globals, with their prev copies feeding the first half of a change. Dialog frames
// slide from remembered rectangles, so a frame at rest prepares the next transition. Text, the
// map, hero queries and cheat words go through a replaceable table of calls. Drawing also changes
// state: the tally can advance its phase and store a high score.
SMenuFrame prevTitleFrame;
// Start rectangles of the dialog slide. They are rewritten at rest and on list pages, and left
// alone while a slide runs, so each step blends from the same start.
SMenuFrame prevListFrame;
// The row and page the area picture was last chosen for; drawAreaPicture swaps the texture when
// either one differs.
int levelSelectShownRow = -1;
int levelSelectShownPage = -1;
textureStruct arrowTexture = {13, 0, "hud_up_arrow.tif", 0};

namespace {

textureStruct titlePicture = {13, 0, "QLTitleText.tif", 0};
textureStruct schemePicture[2] = {{13, 0, "padConf1.tif", 0}, {13, 0, "padConf2.tif", 0}};

constexpr unsigned int kShadow = 0xFF000000u;
constexpr unsigned int kFlashDark = 0xFF813525u, kFlashLight = 0xFFFFE2C8u;
constexpr unsigned int kRowColour = 0xFFC8C8C8u;
constexpr unsigned int kDialogTitleColour = 0xFFF0F0F0u;
constexpr unsigned int kListTitleColour = 0xFFEADAC6u;
constexpr unsigned int kWhite = 0xFFFFFFFFu;

// Filled during static initialisation, before the title font need exist: the default calls look up
// gTitleFont and the hero when they run, not when the table is made.
SMenuRenderCalls current = defaultMenuRenderCalls();

// One frame's measures: s, the base line height and the transition's point.
struct SLayout {
    CBitFont* font;
    // Screen width over 640, so sizes written for a 640-wide screen are doubled at 1280.
    float s;
    float lh;       // 'j' at 0.5s
    float t;        // the transition's point; 1 at rest
    bool dialog;    // this page is a dialog
    bool wasDialog; // the previous page was one
    bool moving;    // a transition runs
};

// The scale is state of the shared font, so measuring changes it too. Set the scale again before
// drawing whenever a measure at another scale came between.
void setScale(const SLayout& L, float scale) { L.font->setScale(scale * L.s); }
float textWidth(const SLayout& L, float scale, const char* text) {
    setScale(L, scale);
    return L.font->getTextWidth(text);
}
float charHeight(const SLayout& L, float scale) {
    setScale(L, scale);
    return float(L.font->getCharHeight('j'));
}
// Coordinates lose their fractions here, as the conversion cuts toward zero.
void text(int align, float x, float y, unsigned int colour, const char* s) {
    current.text(align, int(x), int(y), colour, s);
}
// Multiplies the alpha the colour already has: 0xFFC8C8C8 at 0.5 gives 127, so 0x7FC8C8C8. The
// opacity is held to 0 to 1, which keeps the result in its byte.
unsigned int withAlpha(unsigned int colour, float opacity) {
    const unsigned int a = unsigned(std::clamp(opacity, 0.0f, 1.0f) * float(colour >> 24));
    return (colour & 0x00FFFFFFu) | a << 24;
}
// Puts the level in alpha and all three colours, so an additively drawn picture fades with it:
// 127.5 gives 0x7F7F7F7F.
unsigned int grey4(float level) {
    const unsigned int c = unsigned(std::clamp(level, 0.0f, 255.0f));
    return c << 24 | c << 16 | c << 8 | c;
}
unsigned int selectedColour() { return flashMenuColor(kFlashDark, kFlashLight); }

// A box between pixel edges in a colour; the renderer's colour put back.
// An empty box draws nothing.
void box(float x1, float y1, float x2, float y2, unsigned int colour) {
    // The far edges are exclusive: x from 10 to 20 is passed on as 10 and 19. Emptiness is tested
    // after the fractions are cut, so a box thinner than a pixel can vanish.
    const int ix1 = int(x1), iy1 = int(y1), ix2 = int(x2), iy2 = int(y2);
    if (ix2 <= ix1 || iy2 <= iy1) return;
    const unsigned int saved = CMini3D::constantColorARGB;
    CMini3D::setARGB(colour);
    CMini3D::boxFill(ix1, iy1, ix2 - 1, iy2 - 1);
    CMini3D::setARGB(saved);
}

// x and y are the frame's centre, as the panels that lay their content out around it rely on.
SMenuFrame frameAt(float x, float y, float width, float height) {
    SMenuFrame f;
    f.setFrameType(FRAME_TYPE_MENU);
    f.x = x;
    f.y = y;
    f.width = width;
    f.height = height;
    return f;
}

void quad(float x, float y, float w, float h, EPolyAlign align, unsigned int colour, textureStruct* tex,
          EPolyBlend blend) {
    CHUDPoly::at(x, y, w, h, align, colour, tex).draw(blend);
}

// The widest row label of the page at 0.5s.
float widestLabel(const SLayout& L) {
    // Measures the new page's rows, not the previous ones; a page without rows gives 0.
    float w = 0.0f;
    for (int i = 0; i < menuItemCount; ++i) w = std::max(w, textWidth(L, 0.5f, menuItemList[i].label));
    return w;
}

// A prompt wrapped to half the screen at 0.5s: at most 10 lines of 255
// characters, and the number of lines.
struct SPromptLines {
    char line[kPromptLines][kPromptLineSize];
    int count;
};
// Wrapping depends on the font's current scale, so it is set first. An empty prompt skips the
// wrapper and gives a count of 0 with cleared lines.
void wrapPrompt(const SLayout& L, const char* prompt, SPromptLines* out) {
    setScale(L, 0.5f);
    out->count = prompt[0] ? L.font->wrapText(prompt, &out->line[0][0], kPromptLines, kPromptLineSize, PIXX / 2) : 0;
    if (!prompt[0]) memset(out->line, 0, sizeof out->line);
}

// A. The title picture and its one row, fading in over the second half.
void drawTitlePage(const SLayout& L) {
    // Nothing shows up to t = 0.5; t = 0.75 gives 0.5, and a page at rest (t = 1) gives full
    // opacity.
    const float opacity = L.t < 0.5f ? 0.0f : 2.0f * (L.t - 0.5f);
    // The picture's colour below is worked out from this global opacity, so it must be set first.
    // It goes back to 1 after the draw so that later drawing is not faded.
    CMini3D::setOpacity(opacity);
    CHUDPoly p = CHUDPoly::at(float(PIXX) / 2.0f, float(PIXY) / 2.0f + 58.0f * L.s, 512.0f * L.s, 128.0f * L.s,
                              kPolyAlignCenter, grey4(255.0f * CMini3D::opacity), &titlePicture);
    p.uMin = 0.01f;
    p.draw(kPolyBlendAdditive);
    CMini3D::setOpacity(1.0f);
    if (menuItemCount < 1) return;
    setScale(L, 1.0f);
    const unsigned int colour = currentMenuItem == 0 ? selectedColour() : kRowColour;
    text(kMenuTextCentre, float(PIXX) / 2.0f, 5.0f * float(PIXY) / 6.0f, withAlpha(colour, opacity),
         menuItemList[0].label);
}

// E. One of the dialog's two frames toward its target n from the
// remembered r; the title frame drives the slide's sound.
void slideFrame(const SLayout& L, const SMenuFrame& n, SMenuFrame& r, bool title) {
    // At rest the frame stands on its target and is remembered there, which makes it the start of
    // the next slide.
    if (!L.moving) {
        SMenuFrame f = n;
        f.opacity = 1.0f;
        f.render();
        r = f;
        if (title) playFrameSlideSound(1.0f, 1);
        return;
    }
    // wn is the weight of the target rectangle and a the opacity. Dialog to dialog only slides (wn
    // = t). List to dialog fades in on the remembered spot, then grows: t = 0.25 gives a = 0.5, t
    // = 0.75 gives wn = 0.5. Dialog to list only fades out, gone at t = 0.5, and the caller stops
    // calling from there.
    float wn = 0.0f, a = 1.0f;
    if (L.dialog && L.wasDialog) {
        wn = L.t;
    } else if (L.dialog) {
        if (L.t <= 0.5f) a = 2.0f * L.t;
        else wn = 2.0f * (L.t - 0.5f);
    } else {
        a = 1.0f - 2.0f * L.t;
    }
    const float wr = 1.0f - wn;
    // Starting from the remembered frame keeps its other fields; only the rectangle is blended.
    SMenuFrame f = r;
    f.width = wn * n.width + wr * r.width;
    f.height = wn * n.height + wr * r.height;
    f.x = wn * n.x + wr * r.x;
    f.y = wn * n.y + wr * r.y;
    // The sound follows whichever part is running: the fade while a is below 1, otherwise the
    // slide.
    if (title) playFrameSlideSound(a < 1.0f ? a : wn, 0);
    if (a >= 1.0f) {
        f.opacity = 1.0f;
        f.render();
        return;
    }
    // Three faint copies that meet as they brighten.
    const float e = std::sin(std::numbers::pi_v<float> / 2.0f * a);
    // The offsets shrink to 0 as a nears 1. With s = 1 and a = 0.5, e is about 0.71, so the first
    // copy stands about 4.4 right and 2.5 down. The copies start from r because wn is still 0
    // during a fade.
    const float dx[3] = {15.0f * L.s * (1.0f - e), -5.0f * L.s * (1.0f - a), 0.0f};
    const float dy[3] = {5.0f * L.s * (1.0f - a), 15.0f * L.s * (1.0f - e), -20.0f * L.s * (1.0f - e)};
    for (int i = 0; i < 3; ++i) {
        SMenuFrame c = r;
        c.opacity = a;
        c.x += dx[i];
        c.y += dy[i];
        c.render();
    }
}

// Where a dialog's rows go: their first y and their step.
struct SDialogRows {
    float y0;
    float step;
};

// C to E: the dialog's title, its title and list frames, or the collapsed
// frames a dialog will grow from.
SDialogRows drawDialogHeader(const SLayout& L) {
    const float cx = float(PIXX) / 2.0f, ty = float(PIXY) / 3.0f;
    // Rows start three line heights below the title and are 1.5 lines apart; a prompt tightens the
    // step to one line. drawRows takes both values, so the list frame and the rows agree.
    SDialogRows rows{ty + 3.0f * L.lh, 1.5f * L.lh};
    // The first half of a change from a dialog to a list page, when the old dialog's frames still
    // have to fade out.
    const bool leaving = !L.dialog && L.wasDialog && L.moving && L.t < 0.5f;
    SMenuFrame titleN = frameAt(cx, ty + 0.5f * L.lh, 0.0f, 1.5f * L.lh);
    if (L.dialog) {
        char shown[kMenuTitleSize];
        if (L.moving) tweenTextString(prevTitle, menuTitle, shown, L.t);
        else copyMenuText(shown, sizeof shown, menuTitle);
        setScale(L, 0.5f);
        text(kMenuTextCentre, cx, ty, kDialogTitleColour, shown);
        // Measured from the final title rather than the tweened text, so the target width does not
        // change while letters are still moving.
        titleN.width = std::max(1.2f * textWidth(L, 0.5f, menuTitle), 1.2f * widestLabel(L));
        if (menuPrompt[0]) {
            // The same half screen that wrapPrompt wraps to.
            titleN.width = float(PIXX) / 2.0f;
            rows.step = L.lh;
        } else if (L.moving && L.t < 0.5f && prevPrompt[0]) {
            // In the first half drawRows still shows the previous prompt, so its tighter step is
            // kept until the halfway point.
            rows.step = L.lh;
        }
    }
    // With no dialog open or closing, both frames are reset to small ones each time. A dialog
    // opened next grows from here instead of from where an earlier dialog stood. The list frame
    // spans three line heights of rows plus its 1.5 margin, 4.5 in all.
    if (!L.dialog && !(L.moving && L.wasDialog)) {
        const float w = 1.5f * textWidth(L, 0.5f, "jjjjjjjjj");
        const float y0 = rows.y0, y1 = y0 + 3.0f * L.lh;
        prevTitleFrame = frameAt(cx, ty + 0.5f * L.lh, w, 1.5f * L.lh);
        prevListFrame = frameAt(cx, 0.5f * (y0 + y1 + L.lh), w, 1.5f * L.lh + (y1 - y0));
    }
    if (L.dialog || leaving) {
        SPromptLines prompt;
        wrapPrompt(L, menuPrompt, &prompt);
        // y1 becomes the y of the last row. Two prompt lines and one row give 3 steps for the
        // prompt and its gap, plus 1, minus 1: y0 + 3 steps, where drawRows puts that row. A
        // single row without a prompt keeps its spare step.
        float y1 = rows.y0;
        if (prompt.count > 0) y1 += float(prompt.count + 1) * rows.step;
        y1 += float(menuItemCount) * rows.step;
        if (menuItemCount > 1 || prompt.count > 0) y1 -= rows.step;
        const float width = std::max(titleN.width, 1.2f * widestLabel(L));
        const SMenuFrame listN = frameAt(cx, 0.5f * (rows.y0 + y1 + L.lh), width, 1.5f * L.lh + (y1 - rows.y0));
        slideFrame(L, titleN, prevTitleFrame, true);
        slideFrame(L, listN, prevListFrame, false);
    } else {
        playFrameSlideSound(1.1f, 1);
    }
    return rows;
}

// Pages that get the title bar and list frame; drawRows also takes its start position from those
// decorations.
bool decoratedListPage(int page) {
    switch (page) {
    case MENU_LEVEL_SELECT:
    case MENU_MAIN:
    case MENU_OPTIONS:
    case MENU_PAUSE:
    case MENU_CHEATS:
    case MENU_CHEAT_RESULT:
    case MENU_CHEAT_ENTRY:
    case MENU_NEXT_MISSION:
        return true;
    default:
        return false;
    }
}
// These pages get a frame nearly as wide as the screen. The other decorated pages keep to a left
// column: at a width of 640 it ends at 222, clear of the side panel that starts near 275.
bool wideListPage(int page) {
    return page == MENU_OPTIONS || page == MENU_CHEATS || page == MENU_CHEAT_ENTRY || page == MENU_CHEAT_RESULT;
}

// G. The list page's title bar and list frame, with the rows moved under it.
void drawListDecorations(const SLayout& L, float* x, float* y, float* right) {
    *x = 70.0f * L.s;
    *y = 122.0f * L.s;
    *right = float(PIXX) - 70.0f * L.s;
    const float spanX = float(PIXX) / 2.0f, spanW = float(PIXX) - 124.0f * L.s;
    const bool resultPage = gCurrentMenu == MENU_CHEAT_RESULT;
    SMenuFrame bar =
        frameAt(resultPage ? spanX : 142.0f * L.s, *y - 2.5f * L.lh, resultPage ? spanW : 160.0f * L.s, 0.0f);
    bar.render();
    setScale(L, 0.5f);
    text(kMenuTextCentre, bar.x, bar.y - 0.5f * L.lh, kListTitleColour, menuTitle);
    const bool wide = wideListPage(gCurrentMenu);
    SMenuFrame list = frameAt(wide ? spanX : 142.0f * L.s, *y + 0.47f * 298.0f * L.s, wide ? spanW : 160.0f * L.s,
                              298.0f * L.s);
    list.render();
    if (gCurrentMenu == MENU_OPTIONS) list.render();
}

// H. The level's score tally.
void drawTally(const SLayout& L) {
    const float W = float(PIXX), H = float(PIXY);
    CMini3D::selectWhiteTexture(0);
    // Alpha 0x78 is 120 of 255, so the scene behind is darkened by a little under half.
    quad(W / 2.0f, H / 2.0f, W, H, kPolyAlignCenter, 0x78000000u, getCurrentTexture(0), kPolyBlendAlpha);
    frameAt(float(PIXX / 2), float(PIXY / 2), 0.8f * H, 0.8f * H).render();
    SFlexBar bars[2];
    for (int i = 0; i < 2; ++i) {
        bars[i].x = W / 2.0f;
        bars[i].width = 0.64f * H;
    }
    bars[0].y = 7.0f * H / 24.0f;
    bars[1].y = 7.0f * H / 12.0f;
    bars[1].flip = 1;
    for (SFlexBar& b : bars) b.render();

    // The amounts as counted so far; an empty category is passed at once.
    const float amount[3] = {float(gScore->getEnemyBonus() + gScore->getBossBonus()), float(gScore->getPowerupBonus()),
                             float(gScore->getTimeBonus())};
    float shown[3];
    for (int k = 1; k <= 3; ++k) {
        // The loop goes upward, so several empty categories are passed in one frame: with all
        // three at 0, phase 1 becomes 4. This writes the shared phase, and the shown amounts below
        // already use the new value.
        if (currentScorePhase == k && amount[k - 1] <= 0.0f) ++currentScorePhase;
        // Categories still to come show in full, the current one runs down, and finished ones show
        // 0. An amount of 1000 at scoreTime 0.25 shows 750.
        shown[k - 1] = currentScorePhase < k    ? amount[k - 1]
                       : currentScorePhase == k ? (1.0f - scoreTime) * amount[k - 1]
                                                : 0.0f;
    }
    // Takes off what is still uncounted, each part cut to a whole number just as it is printed, so
    // the four numbers on screen always add up to the score.
    const int total = gScore->getScore() - int(shown[0]) - int(shown[1]) - int(shown[2]);
    const int level = getLevelNumber(gSit->missionName);
    // Equality counts, so a tie is a new high score, and the banner stays up on later frames once
    // the stored score equals the total. Storing comes before the high score line is printed, so
    // that line can show the new value.
    const bool newHigh = currentScorePhase >= kScorePhaseDone && gScore->getHighScore(level) <= total;
    if (newHigh) gScore->setHighScore(total, level);

    char line[64];
    setScale(L, 0.75f);
    text(kMenuTextCentre, W / 2.0f, 7.0f * H / 48.0f, kFlashLight, menuTitle);
    setScale(L, 0.75f * 0.65f);
    snprintf(line, sizeof line, "( High Score : %d )", gScore->getHighScore(level));
    text(kMenuTextCentre, W / 2.0f, 10.0f * H / 48.0f, kWhite, line);

    static const char* const labels[4] = {"Enemy Bonus :", "Item Bonus :", "Time Bonus :", "Total Score :"};
    const float ys[4] = {H / 3.0f, 5.0f * H / 12.0f, H / 2.0f, 2.0f * H / 3.0f};
    setScale(L, 0.65f);
    for (int k = 0; k < 4; ++k) {
        const unsigned int colour = k < 3 && currentScorePhase == k + 1 ? kFlashDark : kFlashLight;
        text(kMenuTextRight, 0.53f * W, ys[k], colour, messageLookup(labels[k]));
        snprintf(line, sizeof line, "%d", k < 3 ? int(shown[k]) : total);
        text(kMenuTextLeft, 0.55f * W, ys[k], kWhite, line);
    }

    // While a category counts, the sound's point runs from 0.75 to 1 as scoreTime goes from 0 to
    // 1. Any other phase, or a timer outside 0 to 1, ends the sound.
    if (currentScorePhase >= 1 && currentScorePhase <= 3 && scoreTimer.value >= 0.0f && scoreTimer.value <= 1.0f)
        playScoreSound(0.25f * scoreTime + 0.75f, 0);
    else
        playScoreSound(-1.0f, 1);

    if (newHigh) {
        setScale(L, 0.75f * 0.65f);
        text(kMenuTextCentre, W / 2.0f, 35.0f * H / 48.0f, 0xFF9ACBF1u, messageLookup("( New High Score! )"));
    }
    // The single row is drawn here, because drawRows returns after the tally. Its label reads as a
    // skip until the count is done.
    if (menuItemCount < 1) return;
    setScale(L, 0.55f);
    const unsigned int colour = currentMenuItem == 0 ? selectedColour() : kRowColour;
    text(kMenuTextCentre, W / 2.0f, 19.0f * H / 24.0f, colour,
         currentScorePhase < kScorePhaseDone ? messageLookup("Skip") : menuItemList[0].label);
}

// F, kind 2: the two options and the separator, in fixed columns.
void drawToggle(const SLayout& L, const SMenuItem& item, float right, float y, bool selected, unsigned int rowColour) {
    // Any nonzero state counts as 1, the right-hand option.
    const int state = item.value.toggle.state ? 1 : 0;
    const unsigned int chosen = selected ? rowColour : kRowColour;
    const unsigned int other = selected ? kFlashDark : 0xFF6E6E6Eu;
    // Nine fixed characters are reserved for the right-hand option, so the separators line up from
    // row to row whatever the texts say.
    const float sepX = right - textWidth(L, 0.5f, "?????????");
    const float sepW = textWidth(L, 0.55f, "/");
    setScale(L, state == 1 ? 0.55f : 0.5f);
    text(kMenuTextRight, right, y, state == 1 ? chosen : other, item.value.toggle.text1);
    setScale(L, 0.55f);
    text(kMenuTextRight, sepX, y, kWhite, "/");
    setScale(L, state == 0 ? 0.55f : 0.5f);
    text(kMenuTextRight, sepX - 2.0f * sepW, y, state == 0 ? chosen : other, item.value.toggle.text0);
}

// F, kind 3: the slider's border and its fill up to the value.
void drawSlider(const SLayout& L, const SMenuItem& item, float right, float y, float step, bool selected) {
    // Clamping keeps the fill inside its border for values out of range.
    const float v = std::clamp(item.value.slider.value, 0.0f, 1.0f);
    box(right - 180.0f * L.s - 2.0f, y + 0.5f * step - 2.0f, right + 2.0f, y + 0.75f * step + 2.0f,
        selected ? kFlashDark : 0xFF00005Au);
    // The left end is fixed and the right end moves: with s = 1, a value of 0.5 fills from right -
    // 178 to right - 89. A value of 0 gives an empty box, which draws nothing.
    box(right - 178.0f * L.s, y + 0.5f * step, right - 178.0f * L.s * (1.0f - v), y + 0.75f * step,
        selected ? kFlashLight : 0xFF00008Eu);
}

// F. The rows (with the prompt of a dialog before them); the list pages'
// decorations and the tally at row 0.
void drawRows(const SLayout& L, const SDialogRows& dialogRows) {
    // The halfway point is where the row count and items switch from the previous page to the new
    // one. drawPage returns before this for a dialog closing to a list, so old rows here belong to
    // a change between dialogs.
    const bool oldRows = L.moving && L.wasDialog && L.t < 0.5f;
    const int n = oldRows ? prevItemCount : menuItemCount;
    float x = 45.0f * L.s, y = 60.0f * L.s, right = float(PIXX) - 45.0f * L.s, step = L.lh;
    if (L.dialog) {
        x = float(PIXX) / 2.0f;
        y = dialogRows.y0;
        step = dialogRows.step;
        right = float(PIXX) - 30.0f * L.s;
    }
    int extra = 0;
    for (int i = 0; i < n; ++i) {
        // Tied to row 0, so a page without rows gets no decorations, and the same holds for the
        // tally and the prompt below.
        if (i == 0 && decoratedListPage(gCurrentMenu) && !L.dialog) drawListDecorations(L, &x, &y, &right);
        if (i == 0 && gCurrentMenu == MENU_LEVEL_SCORE) {
            drawTally(L);
            return;
        }
        if (i == 0 && L.dialog) {
            // A changing dialog shows the previous prompt before t = 0.5 and the new one from
            // there on.
            const bool hasPrompt = menuPrompt[0] && (!L.moving || L.t >= 0.5f);
            const bool hadPrompt = prevPrompt[0] && L.moving && L.t < 0.5f;
            if (hasPrompt || hadPrompt) {
                SPromptLines prompt;
                wrapPrompt(L, hadPrompt ? prevPrompt : menuPrompt, &prompt);
                setScale(L, 0.5f);
                for (int k = 0; k < prompt.count; ++k) {
                    char shown[kPromptLineSize];
                    if (L.moving) tweenTextString(prompt.line[k], prompt.line[k], shown, L.t);
                    else copyMenuText(shown, sizeof shown, prompt.line[k]);
                    text(kMenuTextCentre, x, y, kRowColour, shown);
                    y += step;
                }
                // Leaves one empty step between the prompt and the first row, matching the extra
                // step in the list frame's height.
                y += step;
                // Prompt lines take part in the stagger of the rows, but only during a change.
                if (L.moving) extra = prompt.count;
            }
        }
        const SMenuItem& item = oldRows ? prevItemList[i] : menuItemList[i];
        const bool selected = i == currentMenuItem;
        const unsigned int colour = selected ? selectedColour() : kRowColour;
        const float scale = selected ? 0.55f : 0.5f;
        // An item of another kind draws nothing but still takes up its step.
        if (item.kind >= kItemText && item.kind <= kItemSlider) {
            char label[kMenuTextSize];
            copyMenuText(label, sizeof label, item.label);
            if (L.dialog && L.moving) {
                // The old rows vanish from the bottom up, the new ones type in
                // from the top down.
                const float m = float(n + extra);
                // The delay between neighbouring rows, chosen so that all of them fit in half a
                // transition: 4 rows without a prompt give 0.5 / 4 = 0.125.
                const float d = n > 1 ? 0.5f / m : 0.5f;
                const char* oldLabel = prevItemList[i].label;
                const char* newLabel = menuItemList[i].label;
                if (L.t < 0.5f) {
                    // With 4 rows and no prompt, the last row runs v = 4t and is blank past t =
                    // 0.125. The row above starts at 0.125, and the first goes from 0.375 to 0.5.
                    // Below 0 a row still shows its whole old label. Coming from a list page there
                    // are no old rows to show, so the labels are blank.
                    const float v = m * (L.t - d * float(n - i - 1));
                    if (v > 0.5f || !L.wasDialog) label[0] = 0;
                    else if (v < 0.0f) copyMenuText(label, sizeof label, oldLabel);
                    else tweenTextString(oldLabel, newLabel, label, v);
                } else {
                    // With 4 rows and no prompt, row 0 has v = t and is complete at t = 1. Row 3
                    // waits until t = 0.875, then runs four times as fast and also ends at 1.
                    float v = float(i + extra + 1) * (L.t - 0.5f - d * float(i) - d * float(extra)) + 0.5f;
                    // A row whose turn has not come is held at the tween's midpoint, where the old
                    // label's half ended.
                    v = std::max(v, 0.5f);
                    if (v < 1.0f) tweenTextString(oldLabel, newLabel, label, v);
                    else copyMenuText(label, sizeof label, newLabel);
                }
            }
            setScale(L, scale);
            text(L.dialog ? kMenuTextCentre : kMenuTextLeft, x, y, colour, label);
            // The right-hand text is drawn on dialogs too, while toggles and sliders are drawn on
            // list pages alone.
            if (item.kind == kItemTextLR) {
                text(kMenuTextRight, right, y, colour, item.value.text);
            } else if (item.kind == kItemToggle && !L.dialog) {
                drawToggle(L, item, right, y, selected, colour);
            } else if (item.kind == kItemSlider && !L.dialog) {
                drawSlider(L, item, right, y, step, selected);
            }
        }
        y += step;
        setScale(L, 0.5f);
    }
}

// I. The code wheel of the cheat entry.
void drawCheatEntry(const SLayout& L) {
    const float b = float(gGame->getSafeAreaBorderX()), W = float(gGame->getSafeAreaSizeX());
    const float x0 = b + 20.0f * L.s, y = float(PIXY) / 2.0f;
    box(x0, y + L.lh, x0 + W - 40.0f * L.s, y + L.lh + float(PIXY) / 480.0f, 0xFF00B4DCu);
    const char* code = current.cheatCode();
    const int index = std::clamp(current.cheatIndex(), 0, 3);
    // Five zeroed bytes hold at most three entered ones, so the string is always terminated.
    char entered[5] = {};
    for (int k = 0; k < index && code[k]; ++k) entered[k] = code[k];
    char words[256];
    copyMenuText(words, sizeof words, current.cheatText(entered));
    setScale(L, 0.5f);
    text(kMenuTextLeft, x0, y, 0xFFDCCDB4u, words);
    const float x = x0 + textWidth(L, 0.5f, words) + (words[0] ? 2.0f : 0.0f);
    // Keeps the word at the entry position in 1 to 127. A 0 byte becomes 1, since 0 would end the
    // one-character string made from it.
    const int word = std::clamp(int((unsigned char)code[index]), 1, 127);
    char one[2] = {char(word), 0};
    setScale(L, 0.5f);
    text(kMenuTextLeft, x, y, selectedColour(), current.cheatText(one));
    for (int d = -6; d <= 6; ++d) {
        if (d == 0) continue;
        // The wheel wraps within 1 to 127 and skips 0: from 125, five on is 130, which becomes 3;
        // from 2, four back is -2, which becomes 125.
        int c = word + d;
        if (c < 1) c += 127;
        if (c > 127) c -= 127;
        one[0] = char(c);
        // Words fade with their distance: three away gives 4/7 of full alpha (145), six away 1/7
        // (36).
        text(kMenuTextLeft, x, y + float(d) * L.lh, withAlpha(kWhite, 1.0f - float(std::abs(d)) / 7.0f),
             current.cheatText(one));
    }
}

// I. The controller scheme's picture of the options page.
void drawSchemePicture(const SLayout& L) {
    int scheme = 0;
    bool selected = false;
    // The scheme is read from the toggle row with id 229, so the picture follows the setting as it
    // is changed. Without such a row the first picture is shown dimmed.
    for (int i = 0; i < menuItemCount; ++i)
        if (menuItemList[i].id == 229) {
            scheme = menuItemList[i].value.toggle.state ? 1 : 0;
            selected = i == currentMenuItem;
        }
    quad(0.42f * float(PIXX), 0.705f * float(PIXY) - 10.0f * L.s, 0.78f * 512.0f * L.s, 0.78f * 256.0f * L.s,
         kPolyAlignCenter, selected ? 0xFFC8C8C8u : 0xC8787878u, &schemePicture[scheme], kPolyBlendAdditive);
}

// The side panel of the level pages and the pause page: its frame, twice.
SMenuFrame sidePanel(const SLayout& L) {
    SMenuFrame f = frameAt(0.65f * float(PIXX), float(PIXY) / 2.0f - 15.0f, 1.1f * 256.0f * L.s, 1.3f * 256.0f * L.s);
    f.render();
    f.render();
    return f;
}

// I. The area picture of level select and the next mission page.
void drawAreaPicture(const SLayout& L) {
    const SMenuFrame f = sidePanel(L);
    const bool select = gCurrentMenu == MENU_LEVEL_SELECT;
    // On level select the row's position is used as the level number, so the order of the rows
    // matters. The next mission page gets its number from the mission's name.
    const int index = select ? currentMenuItem : getLevelNumber(getNextMsnName());
    // On level select a row counts as open when its id is 224. Other rows get picture -1 and
    // neither scores nor a title.
    const bool open =
        !select || (currentMenuItem >= 0 && currentMenuItem < menuItemCount && menuItemList[currentMenuItem].id == 224);
    // The texture is swapped on a change of row or page, not on each frame. Whether the row is
    // open is not compared, so a change of that alone keeps the old picture.
    if (currentMenuItem != levelSelectShownRow || gCurrentMenu != levelSelectShownPage) {
        levelSelectShownRow = currentMenuItem;
        levelSelectShownPage = gCurrentMenu;
        swapLevelSelectTexture(open ? index : -1);
    }
    quad(f.x, f.y, 256.0f * L.s, 256.0f * L.s, kPolyAlignCenter, kWhite, &currentLevelTexture, kPolyBlendAdditive);
    if (!open) return;
    // This also leaves the font at 0.55, the scale the texts below are drawn with.
    const float lh2 = charHeight(L, 0.55f);
    const float x1 = f.x - 0.45f * f.width, x2 = f.x + 0.45f * f.width, yb = f.y + 0.38f * f.height;
    char number[32];
    if (select) {
        text(kMenuTextLeft, x1, yb, kListTitleColour, messageLookup("Best :"));
        snprintf(number, sizeof number, "%d", gScore->getSavedScore(index));
        text(kMenuTextRight, x2, yb, kWhite, number);
        text(kMenuTextLeft, x1, yb + lh2, kListTitleColour, messageLookup("High Score :"));
        snprintf(number, sizeof number, "%d", gScore->getHighScore(index));
        text(kMenuTextRight, x2, yb + lh2, kWhite, number);
    }
    text(kMenuTextCentre, f.x, f.y - 0.38f * f.height - 2.0f * lh2, kListTitleColour,
         messageLookup(getAreaTitle(index)));
}

// I. The pause page's weapons; false when the game has no hero to show.
bool drawWeaponList(const SLayout& L) {
    static const char* const names[kGunSlots] = {"Machine Gun", "Shotgun",  "Flamethrower",    "Nail Gun",
                                                 "Grenade",     "Mini Gun", "Rocket Launcher", "Sonic Cannon"};
    const SMenuFrame f = sidePanel(L);
    const float iconW = 102.4f * L.s, iconH = 51.2f * L.s;
    const float x = f.x - 0.45f * f.width;
    const float h1 = charHeight(L, 0.45f), h2 = charHeight(L, 0.4f);
    for (int k = 0; k < kGunSlots; ++k) {
        // Checked before any hero query. The false travels through drawPage to renderMenu, which
        // then skips the flush.
        if (inTheGame && !current.heroPresent()) return false;
        // Rows are 0.7 of an icon's height apart, so neighbouring icons overlap: 35.84 apart for a
        // height of 51.2 when s = 1.
        const float y = f.y - 0.45f * f.height + float(k) * 0.7f * iconH;
        const bool held = inTheGame && current.weaponHeld(k);
        // Outside a game the icons are all white and have no text. In a game, weapons not held are
        // grey and stop after the icon.
        const unsigned int colour = !inTheGame ? kWhite : held ? 0xFF508CC8u : 0xFF787878u;
        quad(x, y, iconW, iconH, kPolyAlignUpperLeft, colour, &HUDWpnTex[k], kPolyBlendAdditive);
        if (!held) continue;
        setScale(L, 0.45f);
        text(kMenuTextLeft, x + 1.2f * iconW, y + h1, colour, messageLookup(names[k]));
        char ammo[32];
        if (k == 0) copyMenuText(ammo, sizeof ammo, messageLookup("Infinite"));
        else snprintf(ammo, sizeof ammo, "x %d", current.weaponAmmo(k));
        setScale(L, 0.4f);
        text(kMenuTextLeft, x + 0.6f * iconW, y + 1.5f * h2, withAlpha(kWhite, 0.7f), ammo);
    }
    return true;
}

// Draws the page; false when the frame ends early (its text not flushed).
bool drawPage(const SLayout& L) {
    if (gCurrentMenu == MENU_OPTIONS && !inTheGame) glowTimer.value = 1.0f;
    if (gCurrentMenu == MENU_TITLE) drawTitlePage(L);
    // The rate is set again on each drawn frame, so it follows changes of prompt and of dialog
    // state.
    frameTrans.rate = menuTransitionRate();
    const SDialogRows rows = drawDialogHeader(L);
    if (gCurrentMenu == MENU_MAP) current.renderMap();
    // The old dialog fades out alone during the first half; the list page's rows start at t = 0.5.
    if (!L.dialog && L.wasDialog && L.moving && L.t < 0.5f) return false;
    if (gCurrentMenu != MENU_TITLE) drawRows(L, rows);
    CMini3D::disableBlend();
    switch (gCurrentMenu) {
    case MENU_CHEAT_ENTRY:
        drawCheatEntry(L);
        break;
    case MENU_OPTIONS:
        if (!inTheGame) drawSchemePicture(L);
        break;
    case MENU_LEVEL_SELECT:
    case MENU_NEXT_MISSION:
        drawAreaPicture(L);
        break;
    case MENU_PAUSE:
        if (!drawWeaponList(L)) return false;
        break;
    default:
        break;
    }
    return true;
}

}  // namespace

SMenuRenderCalls defaultMenuRenderCalls() {
    SMenuRenderCalls c{};
    c.text = [](int align, int x, int y, unsigned int colour, const char* s) {
        // Without a title font, or with a null string, the text is dropped.
        if (!gTitleFont || !s) return;
        if (align == kMenuTextCentre) gTitleFont->drawTextC(x, y, colour, kShadow, s);
        else if (align == kMenuTextRight) gTitleFont->drawTextR(x, y, colour, kShadow, s);
        else gTitleFont->drawText(x, y, colour, kShadow, s);
    };
    c.flushFonts = [] { flushAllFonts(); };
    c.renderMap = [] { gLevelMap->renderMap(); };
    c.heroPresent = [] { return hudHero() != nullptr; };
    c.weaponHeld = [](int slot) {
        // The hero is fetched on each call instead of being kept, so having none simply reads as
        // not held, or as 0 ammo.
        CMainCharacter* hero = hudHero();
        return hero && hero->gunOwned(slot);
    };
    c.weaponAmmo = [](int slot) {
        CMainCharacter* hero = hudHero();
        return hero ? hero->getWeaponAmmoRemaining(slot) : 0;
    };
    // Hands out the live buffer, so the wheel shows edits on the next frame.
    c.cheatCode = [] { return static_cast<const char*>(cheatCodeBuffer); };
    c.cheatIndex = [] { return cheatEntryPosition(); };
    c.cheatText = cheatToText;
    return c;
}

const SMenuRenderCalls& menuRenderCalls() { return current; }
// Copies the whole table. The renderer calls its entries without testing them, so each one must be
// set. menuRenderCalls returns a reference to this same table, so a caller who wants to restore
// the old calls has to keep a copy, not the reference.
void setMenuRenderCalls(const SMenuRenderCalls& calls) { current = calls; }

float menuTransitionRate() {
    // A change with a list page on either side takes this fixed rate, whatever the prompts are.
    if (!hasFrontFocus || !hadFrontFocus) return 1.5f;
    if (!menuPrompt[0] && !prevPrompt[0]) return 4.0f;
    int n = 0;
    if (CBitFont* font = gTitleFont) {
        const float saved = font->scale;
        // Same scale and width as wrapPrompt, worked out here because no SLayout is passed in. The
        // caller's scale is put back afterwards.
        font->setScale(0.5f * float(PIXX) / 640.0f);
        char wrapped[kPromptWrapSize];
        for (const char* prompt : {menuPrompt, prevPrompt})
            if (prompt[0]) n = std::max(n, font->wrapText2(prompt, wrapped, int(sizeof wrapped), PIXX / 2));
        font->setScale(saved);
    }
    // The longer of the two prompts sets the pace: 3 lines give a rate of 2, 12 lines give 0.5.
    // Without a font there is no line count and the rate is 4.
    return n > 0 ? 6.0f / float(n) : 4.0f;
}

void renderMenu() {
    if (gCurrentMenu == MENU_NONE) return;
    // Must be set before the background is drawn, so that a menu over a running game is told
    // apart.
    noMenuBackground = inTheGame;
    renderBackground();
    CBitFont* font = gTitleFont;
    // The background is already drawn by now; without a font the rest of the page is left out.
    if (!font) return;
    const float savedScale = font->scale;
    SLayout L{font, float(PIXX) / 640.0f, 0.0f, 1.0f, hasFrontFocus != 0, hadFrontFocus != 0, inTransition != 0};
    // At rest a page stands as at the end of its change (the change of two
    // list pages ends at once, before its timer has moved).
    if (L.moving) L.t = std::clamp(frameTrans.value, 0.0f, 1.0f);
    // Needs the font and s already in L, and must come before drawPage, where nearly all vertical
    // spacing is a multiple of it.
    L.lh = charHeight(L, 0.5f);
    const bool whole = drawPage(L);
    // The helpers leave the font at whatever scale they used last, so the caller's scale is
    // restored on both full and early returns.
    font->setScale(savedScale);
    // Menu text is flushed here only outside a game and after a complete page.
    if (whole && !inTheGame) current.flushFonts();
}

// Passes the textures of the menu frames, arrow, bar and credit through CMini3D::texture without
// drawing them, then caches the game text. A texture not in this list is not covered.
void cacheInGameMenuTextures() {
    for (textureStruct* t : {&arrowTexture, &menuFrameHi, &menuFrameLo, &menuFrameBack, &flexBar, &creditTexture})
        CMini3D::texture(t, 0);
    CGameTextParser::cache();
}
