// The small pieces the menu pages are drawn from: SMenuFrame, a resizable
// nine-cell panel in three textured layers with a pulsing highlight;
// SFlexBar, a horizontal bar with stretched middle and fixed end caps;
// tweenTextString, the type-out text of page changes; flashMenuColor, the
// pulsing colour of the selected row. The frame and the bar are plain values
// built on the caller's stack; their vertices go to the renderer's shared
// scratch buffer, so drawing allocates nothing.
#pragma once
#include <cstddef>

#include "render/texture/texture.h"
#include "runtime/math/hudtimer.h"

// The menu model's two phases that the pieces read: the highlight glow
// (0 to 1, its value scales the frame's high layer) and the selected row's
// flash (0 to 2, a two-second cycle; setting it to 1 shows the bright colour).
extern CHUDTimer glowTimer;
extern float itemFlash;

// The frame's and bar's textures (mode 13), cached with the in-game menu's.
extern textureStruct menuFrameBack;
extern textureStruct menuFrameLo;
extern textureStruct menuFrameHi;
extern textureStruct flexBar;

// The frame's layer set; every page uses the first.
enum EFrameType : int {
    FRAME_TYPE_MENU = 0,
};

struct SMenuFrame {
    float width = 100.0f;   // nominal size in pixels
    float height = 100.0f;
    float x, y;             // centre; the screen's centre (integer halves) by default
    int glow = 1;           // 0: no highlight layer
    unsigned int color = 0xFFFFFFFFu;  // working colour of render's layers
    float opacity = 1.0f;   // of all three layers
    EFrameType frameType = FRAME_TYPE_MENU;

    SMenuFrame();
    SMenuFrame(const SMenuFrame&) = default;
    SMenuFrame& operator=(const SMenuFrame&) = default;

    void setFrameType(EFrameType type) { frameType = type; }
    // Draws the frame: it covers width + 24s by height + 24s pixels
    // (s = PIXX / 640), never less than 64s by 64s. Cannot fail.
    void render();
};

struct SFlexBar {
    float x = 0.0f, y = 0.0f;  // centre in pixels
    float width = 1.0f;        // total width, caps included
    float height = 1.0f;       // the bar is 64 x height pixels high, each cap 32 x height wide
    int flip = 0;              // non-zero: the texture upside down
    unsigned int color = 0xFFFFFFFFu;

    // Draws the bar; one narrower than its two caps draws them overlapping.
    // Cannot fail.
    void render();
};

// Longest text tweenTextString counts.
constexpr int kTweenTextMax = 512;

// Writes into out (outSize bytes) the text shown at point t (clamped to 0 to
// 1) of a change from `from` to `to`: the old text shortens from its full
// length to nothing over the first half, the new one grows from nothing to
// its full length over the second. At most 512 characters of either text
// count, and out is always terminated within outSize; an outSize of 0 or a
// null text writes nothing.
void tweenTextString(const char* from, const char* to, char* out, float t, size_t outSize);
template <size_t N>
void tweenTextString(const char* from, const char* to, char (&out)[N], float t) {
    tweenTextString(from, to, out, t, N);
}

// The selected row's colour between a and b (0xAARRGGBB) at the current
// itemFlash: a at 0 and 2, b at 1, an even mix at 0.5 and 1.5; alpha 0xFF
// in between. Cannot fail.
unsigned int flashMenuColor(unsigned int a, unsigned int b);
// Advances itemFlash by the frame time, wrapped into 0 to 2. Cannot fail.
void processMenuItemFlash();
