// The game's screen services: the timed message, the inset window, the star
// sky, the screen warp, full-screen bitmaps and the load-screen quad, the
// title-safe area, the shared specular texture and the idle dimming.
#include "game/screen/screenextras.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/script/script.h"
#include "game/text/gametext.h"
#include "game/views/gameview.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "render/gx/gx_backend.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/stream.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "runtime/math/mathutil.h"

namespace {
// The record is zeroed first, so every field except the name starts at zero. A name longer than
// the field is cut without notice, which is why displayBitmap checks the length before it calls
// this.
textureStruct named(const char* name) {
    textureStruct t;
    memset(&t, 0, sizeof t);
    snprintf(t.name, sizeof t.name, "%s", name);
    return t;
}

constexpr float kPi = 3.14159265358979f;
// Holds no alpha: drawMessages puts the fading alpha into the top eight bits.
constexpr unsigned kMessageRgb = 0xFAE6D2u;
constexpr int kBitmapFrames = 5;
constexpr int kKeyConfirm = 28, kKeyCancel = 1, kKeyPadConfirm = 524;

unsigned short quadIndices[6] = {0, 1, 2, 0, 2, 3};
// The corners run in the same order as in drawQuad, but the quad is split along its other
// diagonal, from top right to bottom left.
unsigned short loadScreenIndices[6] = {0, 1, 3, 3, 1, 2};
// Six indices a cell, so 6144 entries hold at most 1024 cells.
unsigned short warpIndices[kWarpIndexCount];

// A screen-space quad from (x0, y0) to (x1, y1) at depth z, its texture
// coordinates from (u0, v0) at the top left to (u1, v1), drawn as two
// triangles with the texture on stage 0.
void drawQuad(textureStruct* texture, float x0, float y0, float x1, float y1, float z, unsigned colour,
              float u0, float v0, float u1, float v1) {
    SD3DTLVertex q[4];
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // The fourth value is 1/z, 0.01 at depth 100. It is the same at all four corners, so the
    // texture is stretched evenly with no perspective.
    for (int i = 0; i < 4; ++i) q[i] = {xs[i], ys[i], z, 1.0f / z, colour, 0, us[i], vs[i]};
    CMini3D::texture(texture, 0);
    CMini3D::polyList(q, 4, quadIndices, 2);
}

// Brings a scroll offset that left 0 .. 2 back by a multiple of 2.
float wrapScroll(float offset) {
    // For example -0.3 gives floor(-0.15) = -1 and so 1.7, and 2.5 gives 0.5. An offset of exactly
    // 2 is left alone.
    if (offset < 0.0f || offset > 2.0f) offset -= 2.0f * std::floor(offset / 2.0f);
    return offset;
}

// Moves a placed moon along x and turns it round a little beyond the
// planet's reach.
void driftMoon(float* x, float* speed, float turnSpeed, float reach, float cx, float dt) {
    *x += *speed * dt;
    // The sign is set by side rather than flipped. A moon still outside the limit on the next
    // frame therefore keeps heading back instead of reversing each frame.
    if (*x > cx + reach) *speed = -turnSpeed;
    else if (*x < cx - reach) *speed = turnSpeed;
}

// renderLoadScreen draws its quad with whatever texture is on stage 0, so the bitmap has to be
// bound before the call.
void drawFrameOfBitmap(CGame* game, textureStruct* t) {
    CMini3D::beginScene();
    CMini3D::texture(t, 0);
    game->renderLoadScreen(nullptr);
    CMini3D::endScene();
    CMini3D::toggle();
}
}  // namespace

textureStruct skyTexBase = named("stars_2.tif");
textureStruct skyTexVert = named("stars_haze_vertical.tif");
textureStruct skyTexDiag = named("stars_haze_diagonal.tif");
textureStruct genericSpecTex = named("specnoise.tif");
textureStruct planetTex = named("planet02.tif");
textureStruct moonTexA = named("moon1.tif");
textureStruct moonTexB = named("moon2.tif");

SScreenExtrasState gScreenExtras;

// Caching works by binding each texture to stage 0 in turn, so that stage ends up with the last of
// them, moonTexB.
void cacheScreenExtrasTextures() {
    for (textureStruct* t : {&skyTexBase, &skyTexVert, &skyTexDiag, &genericSpecTex, &planetTex, &moonTexA, &moonTexB})
        CMini3D::texture(t, 0);
}

// ---------------------------------------------------------------------------
// The timed message.

void CGame::displayMessage(const char* text, float seconds, float, int) {
    // A null or empty text takes down the message now showing.
    if (!text || !text[0]) {
        messageTimer = 0.0f;
        return;
    }
    messageFont = gTitleFont;
    // A negative time asks for one worked out from the length: one second plus a twentieth per
    // character, so 40 characters stay for 3 seconds. A time of zero shows nothing, as
    // drawMessages needs a timer above zero.
    messageTimer = seconds < 0.0f ? 1.0f + float(strlen(text)) / 20.0f : seconds;
    snprintf(messageText, sizeof messageText, "%s", text);
}

// Draws the message but does not count it down; advanceMessageTimer does that.
void CGame::drawMessages() {
    if (messageTimer <= 0.0f || !messageFont) return;
    // The text fades over its last second: with 0.25 seconds left the opacity is 0.25 and the
    // alpha below is 63.
    const float opacity = messageTimer < 1.0f ? messageTimer : 1.0f;
    CMini3D::setOpacity(opacity);
    CBitFont* font = messageFont;
    const float savedScale = font->scale;
    // The scale follows the screen width, 0.65 at 640 pixels and 1.3 at 1280. It must be set
    // before the text is wrapped and measured, and the old scale is put back at the end because
    // other text uses this font too.
    font->setScale(0.65f * float(PIXX) / 640.0f);

    int margin = gScript->getLetterboxBorderThickness();
    // The bottom margin is the letterbox border, but at least 8% of the height, which is 38 pixels
    // at 480.
    if (margin < PIXY * 8 / 100) margin = PIXY * 8 / 100;

    CGameTextParser parser;
    parser.setDefaults();
    parser.setFont(font);
    parser.setARGB(unsigned(255.0f * opacity) << 24 | kMessageRgb);
    char error[kGameTextErrorSize];
    const int count = parser.wrap(messageText, PIXX * 84 / 100, elementList, kGameTextElementCount, error);

    // A text that cannot be laid out shows plainly on one line.
    const int h = font->getCharHeight('j');
    const int lines = count > 0 ? count : 1;
    // Moves the first line up by half the height of the lines after it. With h = 20 and three
    // lines, the text starts 20 pixels above the middle.
    const int y = PIXY / 2 - h * (lines - 1) / 2;
    if (count < 0) {
        font->drawTextC(PIXX / 2, y, 0xFFFFFFFFu, 0xFF000000u, messageText);
    } else {
        parser.position(elementList, count, 0, y, PIXX, PIXY - margin, 0, -1);
        for (int i = 0; i < count; ++i) elementList[i].render();
    }
    font->setScale(savedScale);
    CMini3D::setOpacity(1.0f);
}

void CGame::advanceMessageTimer() {
    messageTimer -= frameSeconds;
    if (messageTimer < 0.0f) messageTimer = 0.0f;
}

// ---------------------------------------------------------------------------
// The inset window.

void CGame::activateInsetWindow(float left, float top, float right, float bottom) {
    gInsetView->reset(nullptr);
    insetShown = 1;
    insetRect[0] = left;
    insetRect[1] = top;
    insetRect[2] = right;
    insetRect[3] = bottom;
}

// The rectangle keeps its last values; activateInsetWindow writes all four sides again.
void CGame::hideInsetWindow() {
    gInsetView->reset(nullptr);
    insetShown = 0;
    rebuildViewList();
}

// ---------------------------------------------------------------------------
// The sky.

void CGame::renderSky() {
    SScreenExtrasState& s = gScreenExtras;
    const float w = float(PIXX), h = float(PIXY);
    CMini3D::setPolyType(0);
    CMini3D::enableBlend();
    CMini3D::setSrcBlend(0);

    CMini3D::setDestBlend(0);
    drawQuad(&skyTexBase, 0, 0, w, h, 100.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    CMini3D::setDestBlend(1);
    drawQuad(&skyTexBase, 0, 0, w, h, 100.0f, 0xFFFFFFFFu, 0, 0, 1, 1);

    // The planet's centre, which is also the middle of both moons' paths: (420, 140) on a 640 x
    // 480 screen.
    const float cx = float(PIXX / 2 + 100), cy = float(PIXY / 2 - 100);
    // First placement, at most 50 pixels from the centre each way and so within the drift limits.
    // Later frames change x alone, so each moon keeps the height it was given here.
    if (s.moonAX == 0.0f && s.moonAY == 0.0f) {
        s.moonAX = cx + fRand(-50.0f, 50.0f);
        s.moonAY = cy + fRand(-50.0f, 50.0f);
    } else {
        // The centre turns 55 pixels out while the planet's half width is 50. At 1 pixel a second
        // a crossing takes about 110 seconds; the other moon covers its 118 pixels in about 59.
        driftMoon(&s.moonAX, &s.moonASpeed, 1.0f, 55.0f, cx, frameSeconds);
    }
    if (s.moonBX == 0.0f && s.moonBY == 0.0f) {
        s.moonBX = cx + fRand(-50.0f, 50.0f);
        s.moonBY = cy + fRand(-50.0f, 50.0f);
    } else {
        driftMoon(&s.moonBX, &s.moonBSpeed, 2.0f, 59.0f, cx, frameSeconds);
    }

    // A moon moving right passes behind the planet, one moving left in
    // front of it.
    CMini3D::setDestBlend(0);
    auto moonA = [&] { drawQuad(&moonTexA, s.moonAX - 10, s.moonAY - 10, s.moonAX + 10, s.moonAY + 10, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1); };
    auto moonB = [&] { drawQuad(&moonTexB, s.moonBX - 18, s.moonBY - 18, s.moonBX + 18, s.moonBY + 18, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1); };
    // The speeds start at 1 and 2 and driftMoon sets them to plus or minus the turn speed, never
    // zero, so each moon is drawn exactly once, before or after the planet. All three quads have
    // depth 95, so their order has to come from the drawing order.
    if (s.moonASpeed > 0.0f) moonA();
    if (s.moonBSpeed > 0.0f) moonB();
    drawQuad(&planetTex, cx - 50, cy - 50, cx + 50, cy + 50, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    if (s.moonASpeed < 0.0f) moonA();
    if (s.moonBSpeed < 0.0f) moonB();

    // The offset falls through its range of 2 in 50 seconds; the vertical one rises through it in
    // about 267.
    s.hazeU = wrapScroll(s.hazeU - 0.04f * frameSeconds);
    s.hazeV = wrapScroll(s.hazeV + 0.0075f * frameSeconds);
    // Adding 2 to an offset of 0 .. 2 keeps the texture coordinates positive. The first haze layer
    // scrolls by dv alone, the second by both.
    const float du = 2.0f + s.hazeU, dv = 2.0f + s.hazeV;
    drawQuad(&skyTexVert, 0, 0, w, h, 100.0f, 0xFFEE9225u, 0, dv, 1, 1 + dv);
    CMini3D::setDestBlend(1);
    drawQuad(&skyTexDiag, 0, 0, w, h, 100.0f, 0xFFFF0000u, du, dv, 1 + du, 1 + dv);

    // Puts back the drawing state that the sky changed, for what is drawn next.
    CMini3D::setPolyType(0xC0);
    CMini3D::disableBlend();
    CMini3D::setDestBlend(0);
}

// ---------------------------------------------------------------------------
// The screen warp.

int buildScreenWarpGrid(int cx, int cy, int step, int nx, int ny, float amount, float timer,
                        SD3DTLVertex* vertices, int maxVertices, unsigned short* indices, int maxIndices,
                        int* vertexCount) {
    if (step < 1 || nx < 0 || ny < 0)
        GTFO("CGame::renderScreenWarp - bad grid: step %d, %d x %d cells each way", step, nx, ny);
    // Counted in 64 bits so that a large grid is compared with the limits at its real size. For nx
    // = 16 and ny = 12 there are 33 x 25 = 825 vertices and 768 cells, which need 4608 indices.
    const long long columns = 2LL * nx + 1, rows = 2LL * ny + 1;
    const long long cells = (columns - 1) * (rows - 1);
    if (columns * rows > maxVertices || cells * 6 > maxIndices)
        GTFO("CGame::renderScreenWarp - a grid of %lld x %lld vertices overflows the warp arrays (%d vertices, %d "
             "indices)",
             columns, rows, maxVertices, maxIndices);
    const int w = int(columns);
    // The wave goes through five full cycles a second.
    const float phase = 10.0f * kPi * timer;
    // The copy of the frame fills the top rows of render texture 2: 0.875 of
    // them on NTSC, all 248 of PAL's 496 rows halved.
    const float fill = backBufferCopyFill();
    int n = 0, k = 0;
    for (int r = 0; r < rows; ++r) {
        // Row ny lies on cy, so the grid reaches ny steps above and below the centre; the columns
        // do the same around cx.
        const float y = float(double(cy) + double(r - ny) * step);
        for (int c = 0; c < w; ++c, ++n) {
            const float x = float(double(cx) + double(c - nx) * step);
            // The last column and row start no cell of their own; they close the cells to their
            // left and above. Their vertices have zero alpha.
            const bool edge = c == w - 1 || r == rows - 1;
            // The vertex shifts sideways by up to twice amount, but its texture coordinate comes
            // from the unshifted x. That difference is what bends the picture.
            vertices[n] = {x + 2.0f * amount * std::sin(phase + x), y, 1.0f, 1.0f,
                           edge ? 0x00FFFFFFu : 0xFFFFFFFFu, 0, x / float(PIXX), fill * y / float(PIXY)};
            if (edge) continue;
            const unsigned short i = (unsigned short)n;
            // Two triangles that share the diagonal from top left to bottom right. With w = 33 the
            // first cell is 0, 1, 34 and 0, 34, 33.
            const unsigned short cell[6] = {i, (unsigned short)(i + 1), (unsigned short)(i + w + 1),
                                            i, (unsigned short)(i + w + 1), (unsigned short)(i + w)};
            for (unsigned short v : cell) indices[k++] = v;
        }
    }
    *vertexCount = n;
    return k / 3;
}

void CGame::renderScreenWarp(int cx, int cy, int step, int nx, int ny) {
    if (cx < 0 || cx > PIXX || cy < 0 || cy > PIXY) GTFO("This Point isn't on the screen!!!");
    // The copy has to be made before the grid is drawn, since the grid takes its picture from
    // render texture 2.
    CMini3D::copyBackBufferToRenderTexture(2);
    gScreenExtras.warpTimer += frameSeconds;
    if (screenWarpAmount <= 0.0f) screenWarpOn = 0;  // this frame is still drawn

    // The grid is checked against the arrays before the scratch buffer is
    // asked for it.
    const long long wanted = (2LL * nx + 1) * (2LL * ny + 1);
    // A count out of range asks for no vertices; buildScreenWarpGrid then stops with the fatal
    // error before it writes to the buffer.
    SD3DTLVertex* v = static_cast<SD3DTLVertex*>(
        CMini3D::getTempVertexBuffer(wanted > 0 && wanted <= kScratchVertices ? int(wanted) : 0));
    int count = 0;
    const int triangles = buildScreenWarpGrid(cx, cy, step, nx, ny, screenWarpAmount, gScreenExtras.warpTimer, v,
                                              kScratchVertices, warpIndices, kWarpIndexCount, &count);
    CMini3D::selectRenderTexture(2, 0);
    CMini3D::polyList(v, count, warpIndices, triangles);
}

// ---------------------------------------------------------------------------
// Full-screen bitmaps.

void CGame::displayBitmap(const char* file, float seconds) {
    if (APImode != 1) return;
    if (!file) file = "";
    // Refused here because named would cut the name and so ask for a different file.
    if (strlen(file) >= sizeof(textureStruct::name))
        GTFO("CGame::displayBitmap - file name longer than %d characters: %s", int(sizeof(textureStruct::name)) - 1,
             file);
    gameImports().freeMenuBackground();
    textureStruct t = named(file);
    t.slot = -1;
    // Disk access is allowed just for this load, then the caller's setting comes back.
    const u8 savedNoDisk = gShouldNotHitTheDisk;
    gShouldNotHitTheDisk = 0;
    CMini3D::texture(&t, 0);
    gShouldNotHitTheDisk = savedNoDisk;

    // Zero waits for a key however long it takes. A positive time also ends on a key, and a
    // negative one ends right after the first five frames.
    const bool waitForKey = seconds == 0.0f;
    setMenuControlMode(1);
    for (int i = 0; i < kBitmapFrames; ++i) drawFrameOfBitmap(this, &t);
    for (;;) {
        if (!waitForKey && seconds < 0.0f) break;
        // Refreshes frameSeconds, which the countdown below depends on.
        computeFrameTime(0);
        seconds -= frameSeconds;
        if (gKey->pressed(kKeyConfirm) || gKey->pressed(kKeyCancel) || gKey->pressed(kKeyPadConfirm)) break;
        drawFrameOfBitmap(this, &t);
    }
    setMenuControlMode(0);
    // The texture record is a local variable, so its cache entry is removed before the function
    // returns.
    CMini3D::removeTextureFromCache(&t);
    // The key that ended the wait may still be held down, so input is cleared before the caller
    // reads it.
    clearInput();
    debounceControls(false);
    initFrameTime();
}

void CGame::renderLoadScreen(const char*) {
    const float w = float(PIXX), h = float(PIXY);
    CMini3D::setWindow(0.0f, 0.0f, w, h);
    CMini3D::clear(2);
    CMini3D::setPolyType(0);
    // The second value is 1 / 1.5, rounded.
    const float z = 1.5f, rhw = 0.6667f;
    SD3DTLVertex q[4] = {{0, 0, z, rhw, 0xFFFFFFFFu, 0, 0, 0},
                         {w, 0, z, rhw, 0xFFFFFFFFu, 0, 1, 0},
                         {w, h, z, rhw, 0xFFFFFFFFu, 0, 1, 1},
                         {0, h, z, rhw, 0xFFFFFFFFu, 0, 0, 1}};
    CMini3D::polyList(q, 4, loadScreenIndices, 2);
    CMini3D::setPolyType(0xC0);
}

void CGame::selectGenericSpecularTexture(int stage) { CMini3D::texture(&genericSpecTex, stage); }

// ---------------------------------------------------------------------------
// The title-safe area and the idle dimming.

int CGame::getSafeAreaSizeX() { return PIXX * 84 / 100; }
// Half of what the safe width leaves over: at 640 pixels the safe width is 537 and each border 51.
int CGame::getSafeAreaBorderX() { return (PIXX - getSafeAreaSizeX()) / 2; }
int CGame::getSafeAreaBorderY() { return PIXY * 8 / 100; }

void CGame::renderScreenSaver() {
    float& dim = gScreenExtras.dimLevel;
    // Input brings the timer back under the delay, and the picture returns to full brightness at
    // once, without a fade.
    if (getMinIdleControlTimer() < kIdleDimDelay) {
        dim = 0.0f;
        return;
    }
    // Reaches the limit of 0.75 three seconds after the dimming starts.
    dim += kIdleDimRate * videoDeltaT;
    if (dim > kIdleDimMax) dim = kIdleDimMax;
    // The limit of 0.75 gives 192. A level of 1 would give 256, which the mask turns into 0, so
    // the limit must stay below 1.
    const unsigned alpha = unsigned(256.0f * dim) & 0xFFu;
    const unsigned savedColour = CMini3D::constantColorARGB;
    const int savedBlend = CMini3D::blendFlag;
    CMini3D::enableBlend();
    CMini3D::setARGB(alpha << 24);
    CMini3D::boxFill(0, 0, PIXX - 1, PIXY - 1);
    CMini3D::setARGB(savedColour);
    // Blending is switched off again only if it was off on entry.
    if (!savedBlend) CMini3D::disableBlend();
}
