// The game's screen extras drawn through a recording back end: the timed
// message over the virtual clock's fields and its bounded text field, the
// inset window in the view list, the sky's layers and moons, the warp grid
// at its sizes and past its arrays, the full-screen bitmap and load-screen
// quad, and the idle dimming after five minutes without pad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "game/screen/screenextras.h"
#include "game/text/gametext.h"
#include "game/views/gameview.h"
#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/font/font.h"
#include "runtime/files/stream.h"
#include "runtime/input/controls.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "tests/support/files_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/input_test_util.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/tex_store.h"
#include "tests/support/tex_support.h"

namespace {

// About 0.016683 s, which is 59.94 fields a second.
constexpr float kField = 1001.0f / 60000.0f;  // one NTSC field of the virtual clock

// Every glyph 10 wide and 12 high, no spacing.
std::string fontFile() {
    // The header sets spacing 0, line gap 3, line height 12 and a shadow offset of 2 by 1, then
    // announces the 95 characters from 32 to 126.
    std::string s = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        // Glyphs sit in a 16 by 16 grid of 16-pixel cells. 'A' is 65, so column 1 and row 4: its
        // cell starts at (16, 64) and its u runs from 0.0625 to 0.125, its v from 0.25 to 0.3125.
        // The blank has height 0 but keeps its width of 10, so it advances the text without a
        // visible quad.
        snprintf(line, sizeof line, "%d,%d, 10,%d, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16,
                 c == ' ' ? 0 : 12, (c % 16) / 16.0, (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += line;
    }
    return s;
}

// One drawn screen-space list and the state it was drawn in.
struct Drawn {
    std::vector<SD3DTLVertex> vertices;
    std::vector<unsigned short> indices;
    std::string texture;  // the stage-0 texture, or "render N"
    // Taken at the moment of the draw, since CMini3D's state is shared and has usually changed
    // back by the time a test looks at it.
    int blend, srcBlend, destBlend, polyType;
};
// The recorders are plain functions called through the pAPIDLL pointers and get no context
// argument, so what they record lives in these globals. ScreenExtras::SetUp empties them for each
// test.
std::vector<Drawn> drawn;
// Empty while an ordinary texture is on stage 0. In that case recordList looks the name up in the
// slot list.
std::string stage0;
std::vector<int> copies;
int toggleCount = 0;
// Toggles are counted from 1, so -1 matches none and presses nothing.
int pressAtToggle = -1, pressKey = 0;
int pressLaterAt = -1, pressLaterKey = 0;

// Copies the vertices and three indices per triangle, so a test can inspect the list after the
// caller has reused its arrays. The fifth argument is ignored.
int recordList(const SD3DTLVertex* v, int n, const unsigned short* idx, int triangles, int) {
    drawn.push_back({std::vector<SD3DTLVertex>(v, v + n), std::vector<unsigned short>(idx, idx + triangles * 3),
                      stage0.empty() ? std::string(slotList[currentSlot[0]].name) : stage0, CMini3D::blendFlag,
                      CMini3D::srcBlend, CMini3D::destBlendFlag, CMini3D::polyFlag});
    return 1;
}
// Passes the call on so that the texture slots are really updated, and forgets a render texture
// chosen earlier. Without the clear, later draws would still be recorded as "render N".
int recordSelectTexture(int handle, int stage) {
    if (stage == 0) stage0.clear();
    return APIDLLselectTexture(handle, stage);
}
// Notes the slot only and selects nothing in the back end. Stages other than 0 leave the recorded
// name alone.
int recordSelectRender(int slot, int stage) {
    if (stage == 0) stage0 = "render " + std::to_string(slot);
    return 1;
}
int recordCopy(int slot) {
    copies.push_back(slot);
    return 1;
}
// Presses keys from inside the frame swap, the one place where a test can act while displayBitmap
// is still looping. The count goes up first, so pressAtToggle = 23 fires during the 23rd swap.
int recordToggle() {
    ++toggleCount;
    if (toggleCount == pressAtToggle) gKey->press(pressKey);
    if (toggleCount == pressLaterAt) gKey->press(pressLaterKey);
    return 1;
}

// Runs the real CGame drawing code against recorders in place of the drawing entry points. The
// game object, the extras state and the title font are copied before a test and put back after it,
// so tests may write their fields freely.
class ScreenExtras : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        savedGame = ourGame;
        savedState = gScreenExtras;
        savedTitle = gTitleFont;
        bindFake();
        texTestBindStore();
        // Saved after bindFake and texTestBindStore have run and before the recorders go in, so
        // TearDown brings back the pointers that those two calls left.
        saved.select = pAPIDLLselectTexture;
        saved.selectRender = pAPIDLLselectRenderTexture;
        saved.copy = pAPIDLLcopyBackBufferToRenderTexture;
        pAPIDLLpolyListD3DTL = recordList;
        pAPIDLLselectTexture = recordSelectTexture;
        pAPIDLLselectRenderTexture = recordSelectRender;
        pAPIDLLcopyBackBufferToRenderTexture = recordCopy;
        pAPIDLLtoggle = recordToggle;
        for (const char* t : {"stars_2", "stars_haze_vertical", "stars_haze_diagonal", "planet02", "moon1", "moon2",
                              "loading", "gtfont", "white"})
            disc.put(std::string("art\\") + t + ".tex", texTestFile(texwriter::kCodeRGBA8, 16, 16));
        // The font file has to be on the scratch disc before loadFnt asks for it in the next line.
        disc.put("data\\gtfont.fnt", fontFile());
        font.loadFnt("gtfont.fnt");
        gTitleFont = &font;
        // A fresh state has both moons unplaced, which makes the first renderSky of a test behave
        // as the first frame of the game.
        gScreenExtras = SScreenExtrasState();
        drawn.clear();
        stage0.clear();
        copies.clear();
        toggleCount = 0;
        pressAtToggle = pressLaterAt = -1;
        clearInput();
    }
    void TearDown() override {
        CMini3D::resetTextureCache();
        pAPIDLLselectTexture = saved.select;
        pAPIDLLselectRenderTexture = saved.selectRender;
        pAPIDLLcopyBackBufferToRenderTexture = saved.copy;
        gTitleFont = savedTitle;
        gScreenExtras = savedState;
        ourGame = savedGame;
        setMenuControlMode(0);
        clearInput();
        Mini3DTest::TearDown();
    }

    // The glyph quads of the font's flushed lists, shadows left out: their
    // top left corners and colours.
    struct Glyph {
        float x, y;
        unsigned colour;
    };
    // Flushes the queued text through recordList and picks one entry per four vertices. The list
    // is emptied beforehand so that earlier draws are not taken for glyphs, and afterwards so that
    // the next count starts at 0. Quads whose colour has no red, green or blue count as shadows,
    // so text drawn in black would not show up here either.
    std::vector<Glyph> flushGlyphs() {
        drawn.clear();
        flushAllFonts();
        std::vector<Glyph> out;
        for (const Drawn& d : drawn)
            for (size_t i = 0; i + 3 < d.vertices.size(); i += 4)
                if (d.vertices[i].color & 0xFFFFFFu)  // not the shadows
                    out.push_back({d.vertices[i].x, d.vertices[i].y, d.vertices[i].color});
        drawn.clear();
        return out;
    }

    ScratchDisc disc;
    CBitFont font;

private:
    CGame savedGame;
    ScopedFrameClock savedClock;
    SScreenExtrasState savedState;
    CBitFont* savedTitle = nullptr;
    struct {
        APIDLL_selectTexture_t select;
        APIDLL_selectRenderTexture_t selectRender;
        APIDLL_copyBackBufferToRenderTexture_t copy;
    } saved{};
};

// Corners run clockwise from the top left, the order that the index list at the end relies on:
// triangles 0, 1, 2 and 0, 2, 3. A wrong vertex count ends only this helper, not the calling test,
// so vertices that do not exist are not read.
void expectQuad(const Drawn& d, float x0, float y0, float x1, float y1, float z, unsigned colour, float u0, float v0,
                float u1, float v1) {
    ASSERT_EQ(d.vertices.size(), 4u);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const SD3DTLVertex& v = d.vertices[size_t(i)];
        EXPECT_FLOAT_EQ(v.x, xs[i]);
        EXPECT_FLOAT_EQ(v.y, ys[i]);
        EXPECT_FLOAT_EQ(v.z, z);
        EXPECT_FLOAT_EQ(v.rhw, 1.0f / z);
        EXPECT_EQ(v.color, colour);
        EXPECT_NEAR(v.u, us[i], 1e-5f);
        EXPECT_NEAR(v.v, vs[i], 1e-5f);
    }
    EXPECT_EQ(d.indices, (std::vector<unsigned short>{0, 1, 2, 0, 2, 3}));
}

// ---------------------------------------------------------------------------
// The timed message.

TEST_F(ScreenExtras, AMessageShowsForItsTimeAndFadesOverItsLastSecondOfFields) {
    const std::string text(45, 'm');
    // A negative time has the duration worked out from the text: one second plus one for every 20
    // characters.
    ourGame.displayMessage(text.c_str(), -1.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(ourGame.messageTimer, 3.25f);  // 1 + 45 / 20
    EXPECT_EQ(ourGame.messageFont, &font);
    frameSeconds = kField;
    int frames = 0, opaqueFrames = 0;
    // One above the largest alpha, so the first frame passes the check that alpha never rises.
    unsigned lastAlpha = 256;
    while (ourGame.messageTimer > 0.0f) {
        // Stops the test if the timer fails to run down, which would otherwise loop for ever.
        ASSERT_LT(frames, 1000);
        // Read before the draw, because this is the value the frame is drawn with; the timer moves
        // on only at the end of the loop.
        const float timer = ourGame.messageTimer;
        ourGame.drawMessages();
        const std::vector<Glyph> g = flushGlyphs();
        ASSERT_FALSE(g.empty());
        const unsigned alpha = g[0].colour >> 24;
        EXPECT_EQ(g[0].colour & 0xFFFFFFu, 0xFAE6D2u);
        // The text's alpha follows the timer, and the font weighs it by the
        // opacity set for the call, the timer again.
        const unsigned textAlpha = timer >= 1.0f ? 255u : unsigned(255.0f * timer);
        // Fading twice makes the curve quadratic. With the timer at 0.5 both factors are 127, and
        // 127 * 127 / 255 gives an alpha of 63, a quarter of full and not a half.
        EXPECT_EQ(alpha, unsigned(int(255.0f * std::min(timer, 1.0f))) * textAlpha / 255) << frames;
        EXPECT_LE(alpha, lastAlpha);
        lastAlpha = alpha;
        opaqueFrames += alpha == 255;
        ourGame.advanceMessageTimer();
        ++frames;
    }
    // 3.25 s of 1/59.94 s fields, fully opaque for the first 2.25 s.
    EXPECT_EQ(frames, int(std::ceil(3.25 / (1001.0 / 60000.0))));
    // Frame k is drawn with 3.25 s less k fields on the timer. That stays at 1 s or more up to k =
    // 134, since 2.25 s is 134.87 fields, and counting frame 0 gives 135.
    EXPECT_EQ(opaqueFrames, int(2.25 / (1001.0 / 60000.0)) + 1);
    EXPECT_EQ(ourGame.messageTimer, 0.0f);
    // The timer stops at exactly 0, and from then on a draw call queues no text.
    ourGame.drawMessages();
    EXPECT_TRUE(flushGlyphs().empty());
    EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
}

TEST_F(ScreenExtras, AMessageIsCentredOnTheScreenInLinesOfTheSafeWidth) {
    // 100 glyphs of 6.5 pixels at the message's scale do not fit 537 pixels.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "word ";
    ourGame.displayMessage(text.c_str(), 5.0f, 0.0f, 0);
    // A scale that is neither the message's 0.65 nor the default 1, so a scale that was not
    // restored would show.
    font.setScale(0.5f);
    ourGame.drawMessages();
    EXPECT_FLOAT_EQ(font.scale, 0.5f);  // the font's own scale comes back
    // Measures the line height at the message's own scale, which the expected y below needs, and
    // then returns the font to 1.
    font.setScale(0.65f);
    const int h = font.getCharHeight('j');
    font.setScale(1.0f);
    ASSERT_EQ(elementList[0].line, 0);
    ASSERT_EQ(elementList[1].line, 1);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(elementList[i].width, 537);
        // One pixel of slack covers the rounding when the width left over is odd.
        EXPECT_NEAR(elementList[i].x, (640 - elementList[i].width) / 2, 1);
    }
    EXPECT_EQ(elementList[0].y, 240 - h / 2);  // two pieces: half a line above the middle
    // Twenty words of four letters; the 20 blanks are missing from the count.
    const std::vector<Glyph> g = flushGlyphs();
    EXPECT_EQ(g.size(), 80u);  // blanks draw nothing
}

TEST_F(ScreenExtras, AMessageThatCannotBeLaidOutShowsPlainlyInWhite) {
    // All eight characters must come out as glyphs, the @ signs included, in place of the usual
    // 0xFAE6D2 text. At 6.5 pixels each they span 52, so the first starts at x = 294.
    ourGame.displayMessage("@@nope@@", 2.0f, 0.0f, 0);
    ourGame.drawMessages();
    const std::vector<Glyph> g = flushGlyphs();
    ASSERT_EQ(g.size(), 8u);
    EXPECT_EQ(g[0].colour, 0xFFFFFFFFu);
    // Centred on x 320 at the message's scale, one line at the middle.
    EXPECT_NEAR(g[0].x, 320.0f - 8 * 6.5f / 2, 1.0f);
    EXPECT_NEAR(g[0].y, 240.0f, 1.0f);
}

TEST_F(ScreenExtras, ANewMessageReplacesTheOldAndAnEmptyOneRemovesIt) {
    ourGame.displayMessage("first", 4.0f, 0.0f, 0);
    ourGame.displayMessage("second", 2.0f, 0.0f, 0);
    EXPECT_STREQ(ourGame.messageText, "second");
    EXPECT_FLOAT_EQ(ourGame.messageTimer, 2.0f);
    // An empty text wins over the time given with it: 9 seconds are asked for and the timer is
    // still 0. The null pointer below behaves the same way.
    ourGame.displayMessage("", 9.0f, 0.0f, 0);
    EXPECT_EQ(ourGame.messageTimer, 0.0f);
    ourGame.displayMessage("again", 3.0f, 0.0f, 0);
    ourGame.displayMessage(nullptr, 9.0f, 0.0f, 0);
    EXPECT_EQ(ourGame.messageTimer, 0.0f);
}

TEST_F(ScreenExtras, AMessageLongerThanItsFieldIsCutTo255CharactersAndTerminated) {
    struct Case {
        size_t length, kept;
    };
    // 255 is the longest text that fits and 256 the first that loses a character; the other two
    // lie well beyond the field.
    for (const Case c : {Case{255, 255}, Case{256, 255}, Case{300, 255}, Case{5000, 255}}) {
        SCOPED_TRACE(c.length);
        // Filled with a non-zero byte so that the terminator found below must have been written by
        // displayMessage and cannot be left over.
        memset(ourGame.messageText, 'z', sizeof ourGame.messageText);
        const std::string text(c.length, 'a');
        // The time follows the full text and not the part that is kept: 300 characters show for 1
        // + 15 = 16 seconds although 255 are stored.
        ourGame.displayMessage(text.c_str(), -1.0f, 0.0f, 0);
        EXPECT_EQ(ourGame.messageText[kMessageTextSize - 1], '\0');
        EXPECT_EQ(strlen(ourGame.messageText), c.kept);
        // The member after the field is the message's own timer, intact.
        EXPECT_FLOAT_EQ(ourGame.messageTimer, 1.0f + float(c.length) / 20.0f);
        EXPECT_EQ(ourGame.messageFont, &font);
    }
}

// ---------------------------------------------------------------------------
// The inset window.

TEST_F(ScreenExtras, TheInsetWindowJoinsTheViewListAtTheNextRebuildAndLeavesAtOnce) {
    // Starts from a list that holds the main view alone, so a count of 2 later can only come from
    // the inset.
    ourGame.insetShown = 0;
    ourGame.rebuildViewList();
    ourGame.activateInsetWindow(400.0f, 20.0f, 620.0f, 180.0f);
    EXPECT_EQ(ourGame.insetShown, 1);
    EXPECT_EQ(gGameViewCount, 1);  // from the next rebuild on
    const int savedX = PIXX, savedY = PIXY;
    // The window is given in 640 x 480 coordinates and scaled when the list is rebuilt. On the 320
    // x 240 screen of the second pass, 400, 20, 620 and 180 become 200, 10, 310 and 90.
    for (int size : {1, 2}) {
        SCOPED_TRACE(size);
        PIXX = size == 1 ? 640 : 320;
        PIXY = size == 1 ? 480 : 240;
        ourGame.rebuildViewList();
        ASSERT_EQ(gGameViewCount, 2);
        EXPECT_EQ(gGameViewList[0], gMainView);
        EXPECT_EQ(gGameViewList[1], gInsetView);
        const float s = size == 1 ? 1.0f : 0.5f;
        EXPECT_FLOAT_EQ(gInsetView->window[0], 400.0f * s);
        EXPECT_FLOAT_EQ(gInsetView->window[1], 20.0f * s);
        EXPECT_FLOAT_EQ(gInsetView->window[2], 620.0f * s);
        EXPECT_FLOAT_EQ(gInsetView->window[3], 180.0f * s);
    }
    PIXX = savedX;
    PIXY = savedY;
    // Hiding rebuilds nothing here by hand: the count must already be 1 when the call returns,
    // unlike activation, which waits.
    ourGame.hideInsetWindow();
    EXPECT_EQ(ourGame.insetShown, 0);
    EXPECT_EQ(gGameViewCount, 1);
    EXPECT_EQ(gGameViewList[0], gMainView);
}

// ---------------------------------------------------------------------------
// The sky.

constexpr float kCx = 420.0f, kCy = 140.0f;  // the planet's centre

TEST_F(ScreenExtras, TheSkyDrawsStarsPlanetMoonsAndHazeInItsLayers) {
    // Half a second makes the movements easy to read: the moons go 0.5 and 1 pixel, and the haze
    // 0.02 in u and 0.00375 in v.
    frameSeconds = 0.5f;
    // A value other than the 0 used for the sky's quads, so the check near the end can tell that
    // renderSky put it back.
    CMini3D::setPolyType(0xC0);
    ourGame.renderSky();
    ASSERT_EQ(drawn.size(), 7u);
    // A reference to the live state, so its fields change with the second renderSky below; the old
    // positions have to be copied out before that call.
    const SScreenExtrasState& s = gScreenExtras;
    // The first frame places both moons near the planet.
    for (float d : {s.moonAX - kCx, s.moonAY - kCy, s.moonBX - kCx, s.moonBY - kCy}) EXPECT_LE(std::fabs(d), 50.0f);
    EXPECT_TRUE(s.moonAX != 0.0f && s.moonBX != 0.0f);
    // Both move right at the start: behind the planet.
    const char* order[7] = {"stars_2.tif", "stars_2.tif", "moon1.tif", "moon2.tif", "planet02.tif",
                            "stars_haze_vertical.tif", "stars_haze_diagonal.tif"};
    // A 1 marks the two layers that are added to the picture: the second pass of the stars and the
    // diagonal haze.
    const int dest[7] = {0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[size_t(i)].texture, order[i]);
        EXPECT_EQ(drawn[size_t(i)].destBlend, dest[i]);
        EXPECT_EQ(drawn[size_t(i)].blend, 1);
        EXPECT_EQ(drawn[size_t(i)].srcBlend, 0);
        EXPECT_EQ(drawn[size_t(i)].polyType, 0);
    }
    // The backdrop and the haze lie at depth 100 and the planet and moons at 95, but the layers
    // are checked by their order in the list.
    expectQuad(drawn[0], 0, 0, 640, 480, 100.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    expectQuad(drawn[1], 0, 0, 640, 480, 100.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    // The first moon is 20 pixels wide, the second 36 and the planet 100, each centred on its
    // position.
    expectQuad(drawn[2], s.moonAX - 10, s.moonAY - 10, s.moonAX + 10, s.moonAY + 10, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    expectQuad(drawn[3], s.moonBX - 18, s.moonBY - 18, s.moonBX + 18, s.moonBY + 18, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    expectQuad(drawn[4], kCx - 50, kCy - 50, kCx + 50, kCy + 50, 95.0f, 0xFFFFFFFFu, 0, 0, 1, 1);
    // Haze: u back by 0.04 a second into 0 .. 2, v on by 0.0075.
    const float u = 2.0f - 0.02f, v = 0.00375f;
    EXPECT_NEAR(s.hazeU, u, 1e-5f);
    EXPECT_NEAR(s.hazeV, v, 1e-6f);
    // The vertical haze scrolls in v alone and keeps u from 0 to 1, while the diagonal one below
    // moves in both. Both add 2 to what they scroll, so the diagonal u runs from 3.98 to 4.98
    // here.
    expectQuad(drawn[5], 0, 0, 640, 480, 100.0f, 0xFFEE9225u, 0, 2 + v, 1, 3 + v);
    expectQuad(drawn[6], 0, 0, 640, 480, 100.0f, 0xFFFF0000u, 2 + u, 2 + v, 3 + u, 3 + v);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);

    // The next frame moves the moons by their speeds and leaves their height.
    const float ax = s.moonAX, ay = s.moonAY, bx = s.moonBX;
    ourGame.renderSky();
    // The starting speeds are 1 and 2 pixels a second, so half a second moves the moons by 0.5 and
    // 1.
    EXPECT_FLOAT_EQ(s.moonAX, ax + 0.5f);
    EXPECT_FLOAT_EQ(s.moonAY, ay);
    EXPECT_FLOAT_EQ(s.moonBX, bx + 1.0f);
}

TEST_F(ScreenExtras, AMoonTurnsJustBeyondThePlanetAndPassesInFrontOfItGoingBack) {
    struct Case {
        bool moonA;
        float startX, speed;  // before the frame
        // The expected speed when the moon does not turn; for a turning moon the test uses the
        // negated starting speed.
        float endSpeed;
        bool inFront;
    };
    const Case cases[] = {
        {true, kCx + 54.5f, 1, 1, false},    // at cx + 55.5 beyond the reach: turns
        {true, kCx + 54.0f, 1, 1, false},    // at cx + 55: not yet
        {true, kCx - 54.5f, -1, -1, true},   // at cx - 55.5: turns right
        {false, kCx + 58.5f, 2, 2, false},
        {false, kCx + 57.5f, 2, 2, false},
        {false, kCx - 58.5f, -2, -2, true},
    };
    // With a frame of one second the speed is also the distance moved in the frame.
    frameSeconds = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.moonA ? "A " : "B ") << c.startX - kCx << " " << c.speed);
        gScreenExtras = SScreenExtrasState();
        // Both moons start at the planet's centre at rest, and then the one under test gets its
        // own position and speed. The other stays still and so is left out of the draws.
        gScreenExtras.moonAX = gScreenExtras.moonBX = kCx;
        gScreenExtras.moonAY = gScreenExtras.moonBY = kCy;
        gScreenExtras.moonASpeed = 0.0f;
        gScreenExtras.moonBSpeed = 0.0f;
        float& x = c.moonA ? gScreenExtras.moonAX : gScreenExtras.moonBX;
        float& speed = c.moonA ? gScreenExtras.moonASpeed : gScreenExtras.moonBSpeed;
        x = c.startX;
        speed = c.speed;
        const float turned = -c.speed;
        // Judged on the position after the move, with a reach of 55 for the first moon and 59 for
        // the second. From 54.5 the first moon gets to 55.5 and turns, while from 54 it gets to
        // exactly 55 and goes on.
        const bool turns = std::fabs(c.startX + c.speed - kCx) > (c.moonA ? 55.0f : 59.0f);
        drawn.clear();
        ourGame.renderSky();
        // The step is not cut short at the reach; a turn changes only the direction of the next
        // one.
        EXPECT_FLOAT_EQ(x, c.startX + c.speed);
        EXPECT_FLOAT_EQ(speed, turns ? turned : c.endSpeed);
        // Drawn behind the planet while moving right, in front while moving
        // left; the other moon (at rest) is not drawn.
        ASSERT_EQ(drawn.size(), 6u);
        const std::string moon = c.moonA ? "moon1.tif" : "moon2.tif";
        // Uses the speed after the frame, because a moon that turns changes sides in that same
        // frame. Draws 0 and 1 are the stars, so the moon and the planet share places 2 and 3.
        const bool front = speed < 0.0f;
        EXPECT_EQ(drawn[front ? 3 : 2].texture, moon);
        EXPECT_EQ(drawn[front ? 2 : 3].texture, "planet02.tif");
    }
}

// ---------------------------------------------------------------------------
// The screen warp.

struct GridCase {
    // Cells on each side of the centre, so the grid has 2 * nx + 1 by 2 * ny + 1 vertices.
    int nx, ny;
    // False when the vertices or the indices would exceed their array, or when a count is
    // negative.
    bool fits;
};

class WarpGrid : public testing::TestWithParam<GridCase> {};

// For a grid that fits, rebuilds the expected indices, colours and positions and compares every
// cell and vertex. For the others it expects the process to end with code 10 before anything is
// drawn.
TEST_P(WarpGrid, CellsIndexOnlyTheGridsVerticesOrTheGridIsRefused) {
    const GridCase c = GetParam();
    // Each array has 64 entries more than the builder is told about, so the check just past a full
    // grid still reads inside the array.
    static SD3DTLVertex v[kScratchVertices + 64];
    static unsigned short idx[kWarpIndexCount + 64];
    if (!c.fits) {
        EXPECT_EXIT(buildScreenWarpGrid(0, 0, 8, c.nx, c.ny, 1.0f, 0.0f, v, kScratchVertices, idx, kWarpIndexCount,
                                        nullptr),
                    testing::ExitedWithCode(10), "CGame::renderScreenWarp - ");
        return;
    }
    // Fills the indices with 0xEEEE, a marker that shows which entries the builder wrote.
    memset(idx, 0xEE, sizeof idx);
    int count = -1;
    // An amount of 0 takes the wave out, which leaves the vertices on the plain grid that the last
    // loop expects.
    const int triangles = buildScreenWarpGrid(0, 0, 8, c.nx, c.ny, 0.0f, 0.0f, v, kScratchVertices, idx,
                                              kWarpIndexCount, &count);
    // For 16 by 12 this gives 33 by 25, so 825 vertices and 2 * 32 * 24 = 1,536 triangles.
    const int w = 2 * c.nx + 1, h = 2 * c.ny + 1;
    ASSERT_EQ(count, w * h);
    ASSERT_EQ(triangles, 2 * (w - 1) * (h - 1));
    for (int i = 0; i < triangles * 3; ++i) ASSERT_LT(idx[i], count) << i;
    EXPECT_EQ(idx[triangles * 3], 0xEEEE);  // nothing written past the cells
    int k = 0;
    // A grid of one row or one column has no cells, so this loop does not run for 0 by 0 or 0 by
    // 1023.
    for (int r = 0; r + 1 < h; ++r)
        for (int col = 0; col + 1 < w; ++col, k += 6) {
            // The cell's top left vertex. Each cell is split from there to its bottom right one,
            // and the next row starts w entries further on.
            const unsigned short i = (unsigned short)(r * w + col);
            const std::vector<unsigned short> want = {i, (unsigned short)(i + 1), (unsigned short)(i + w + 1),
                                                      i, (unsigned short)(i + w + 1), (unsigned short)(i + w)};
            ASSERT_EQ(std::vector<unsigned short>(idx + k, idx + k + 6), want) << r << "," << col;
        }
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) {
            const SD3DTLVertex& p = v[r * w + col];
            // Only the last column and the last row are transparent; the first ones are opaque
            // like the inside.
            const bool edge = col == w - 1 || r == h - 1;
            ASSERT_EQ(p.color, edge ? 0x00FFFFFFu : 0xFFFFFFFFu) << r << "," << col;
            ASSERT_FLOAT_EQ(p.x, float((col - c.nx) * 8));
            ASSERT_FLOAT_EQ(p.y, float((r - c.ny) * 8));
        }
}

// The two limits are tested apart. 17 by 16 has only 1,155 vertices and is refused for its
// indices, while 0 by 1024 has no cells at all and is refused for its vertices.
INSTANTIATE_TEST_SUITE_P(Sizes, WarpGrid,
                         testing::Values(GridCase{16, 12, true},    // the game loop's grid
                                         GridCase{0, 0, true},      // one vertex, no cell
                                         GridCase{1, 1, true},
                                         GridCase{16, 16, true},    // 6,144 indices: full
                                         GridCase{0, 1023, true},   // 2,047 vertices in a column
                                         GridCase{17, 16, false},   // 6,528 indices
                                         GridCase{1, 300, false},   // 7,200 indices
                                         GridCase{0, 1024, false},  // 2,049 vertices
                                         GridCase{40000, 40000, false},
                                         GridCase{1 << 30, 1, false},  // the count itself would overflow
                                         GridCase{-1, 4, false}, GridCase{4, -1, false}));

TEST_F(ScreenExtras, TheWarpRedrawsTheBackBufferThroughAWavingGrid) {
    ourGame.screenWarpOn = 1;
    ourGame.screenWarpAmount = 1.5f;
    frameSeconds = 0.25f;
    gScreenExtras.warpTimer = 0.5f;
    // The step is 640 / 16 = 40 pixels, and 16 by 12 cells to each side of (0, 0) make the 33 by
    // 25 vertices checked below.
    ourGame.renderScreenWarp(0, 0, PIXX / 16, 16, 12);
    // The picture is copied to render texture 2 first, and the grid is then drawn with that same
    // texture.
    EXPECT_EQ(copies, std::vector<int>{2});
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    EXPECT_EQ(d.texture, "render 2");
    ASSERT_EQ(d.vertices.size(), 33u * 25u);
    EXPECT_EQ(d.indices.size(), 4608u);  // 768 cells
    EXPECT_FLOAT_EQ(gScreenExtras.warpTimer, 0.75f);
    // The grid covers -640 .. 640 by -480 .. 480; pixels are radians in the
    // wave, the texture is sampled where the vertex was before it moved.
    const float phase = 10.0f * 3.14159265f * 0.75f;
    // The top left corner, two vertices inside the grid and the bottom right corner. Index 12 * 33
    // + 20 is row 12 and column 20, so x = 160 and y = 0.
    for (int i : {0, 16 * 33 + 16, 12 * 33 + 20, 33 * 25 - 1}) {
        SCOPED_TRACE(i);
        const float x = float(-640 + (i % 33) * 40), y = float(-480 + (i / 33) * 40);
        EXPECT_NEAR(d.vertices[size_t(i)].x, x + 3.0f * std::sin(phase + x), 2e-3f);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].y, y);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].z, 1.0f);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].rhw, 1.0f);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].u, x / 640.0f);
        // 0.875 is 224 of the texture's 256 rows, so the sampling stops where the copied picture
        // ends.
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].v, 0.875f * y / 480.0f);
    }
    EXPECT_EQ(ourGame.screenWarpOn, 1);
    // On PAL the frame copy fills 248 of the texture's 256 rows (the 496
    // rows of the frame halved), and the whole of it is sampled.
    const u16 rows = mode.efbHeight;
    mode.efbHeight = 496;
    ourGame.renderScreenWarp(0, 0, PIXX / 16, 16, 12);
    // Put back before the checks, so a failing ASSERT cannot leave the changed height to the tests
    // that follow.
    mode.efbHeight = rows;
    ASSERT_EQ(drawn.size(), 2u);
    const std::vector<SD3DTLVertex>& pal = drawn[1].vertices;
    // Row 12 is the middle of the grid, where y is 0. Row 24 is at y = 480 and samples the last
    // copied row, and row 18 at y = 240 samples half of that.
    EXPECT_FLOAT_EQ(pal[12 * 33 + 16].v, 0.0f);
    EXPECT_FLOAT_EQ(pal[24 * 33 + 32].v, 248.0f / 256.0f);
    EXPECT_FLOAT_EQ(pal[18 * 33 + 20].v, 248.0f / 256.0f * 240.0f / 480.0f);
    // Drops the PAL list so that the count of 2 at the end proves the last call still drew.
    drawn.pop_back();
    // With no amount left the request ends, after this frame is drawn.
    ourGame.screenWarpAmount = 0.0f;
    ourGame.renderScreenWarp(0, 0, PIXX / 16, 16, 12);
    EXPECT_EQ(ourGame.screenWarpOn, 0);
    EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(ScreenExtras, AWarpCentreOffTheScreenIsFatalAndTheEdgesAreOnIt) {
    for (const auto& p : std::vector<std::pair<int, int>>{{-1, 0}, {641, 0}, {0, -1}, {0, 481}}) {
        SCOPED_TRACE(testing::Message() << p.first << "," << p.second);
        // The call runs in a child process, so nothing that it draws reaches this process's list,
        // and the single draw counted below is the one at (640, 480).
        EXPECT_EXIT(ourGame.renderScreenWarp(p.first, p.second, 40, 1, 1), testing::ExitedWithCode(10),
                    "This Point isn't on the screen!!!");
    }
    ourGame.renderScreenWarp(640, 480, 40, 1, 1);
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EXIT(ourGame.renderScreenWarp(0, 0, 0, 16, 12), testing::ExitedWithCode(10),
                "CGame::renderScreenWarp - bad grid: step 0");
    // 65 x 49 is 3,185 vertices, more than the arrays take.
    EXPECT_EXIT(ourGame.renderScreenWarp(0, 0, 40, 32, 24), testing::ExitedWithCode(10),
                "a grid of 65 x 49 vertices overflows the warp arrays");
}

// ---------------------------------------------------------------------------
// Full-screen bitmaps and the load-screen quad.

TEST_F(ScreenExtras, TheLoadScreenIsOneQuadOverTheWholeScreen) {
    // A small window set beforehand shows at the end that the load screen opened it to the full
    // 640 x 480.
    CMini3D::setWindow(100, 100, 200, 200);
    // Forgets earlier clears, so the one counted below belongs to renderLoadScreen.
    fake().clears.clear();
    ourGame.renderLoadScreen(nullptr);
    ASSERT_EQ(drawn.size(), 1u);
    const Drawn& d = drawn[0];
    ASSERT_EQ(d.vertices.size(), 4u);
    const float xs[4] = {0, 640, 640, 0}, ys[4] = {0, 0, 480, 480};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].x, xs[i]);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].y, ys[i]);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].z, 1.5f);
        // The value is the rounded 0.6667 and not 1 / 1.5. The difference of about 0.00003 is more
        // than expectQuad accepts, so the quad is checked by hand here.
        EXPECT_NEAR(d.vertices[size_t(i)].rhw, 0.6667f, 1e-6f);
        EXPECT_EQ(d.vertices[size_t(i)].color, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].u, xs[i] / 640);
        EXPECT_FLOAT_EQ(d.vertices[size_t(i)].v, ys[i] / 480);
    }
    // Split along the other diagonal, from the top right to the bottom left, unlike the quads that
    // expectQuad checks.
    EXPECT_EQ(d.indices, (std::vector<unsigned short>{0, 1, 3, 3, 1, 2}));
    EXPECT_EQ(d.polyType, 0);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);
    ASSERT_EQ(fake().clears.size(), 1u);
    EXPECT_EQ(fake().clears[0].first, 2);
    float l, t, r, b;
    CMini3D::getWindow(&l, &t, &r, &b);
    EXPECT_EQ(std::vector<float>({l, t, r, b}), std::vector<float>({0, 0, 640, 480}));
}

TEST_F(ScreenExtras, ABitmapShowsFiveFramesThenItsTimeThenGivesThePadBack) {
    struct Case {
        float seconds;
        int toggles;
    };
    // Frames of 1/8 s on a clock that moves that far at each reading: 0.25 s
    // takes three more frames (0.125, 0, -0.125).
    static u32 ticks = 0;
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    SGameImports steadyClock = gameImports();
    // Every reading moves the clock on by 147,456 ticks, so the length of a frame does not depend
    // on the machine running the test.
    steadyClock.frameTimeClock = []() { return ticks += 8192u * 18u; };
    setGameImports(steadyClock);
    // A negative time gives the five frames alone. 0.1 s needs one more, as 0.1 - 0.125 is already
    // below 0, while 0.25 s passes through exactly 0 and still draws another frame.
    for (const Case c : {Case{-1.0f, 5}, Case{0.25f, 8}, Case{0.1f, 6}}) {
        SCOPED_TRACE(c.seconds);
        toggleCount = 0;
        drawn.clear();
        ourGame.initFrameTime();
        // Set as during play, so the later check shows that the ban on disc access is back in
        // force after the bitmap has loaded.
        gShouldNotHitTheDisk = 1;
        // A key held from before must not survive the bitmap; the check of keyset below expects it
        // cleared.
        gKey->press(kKeyDown);
        ourGame.displayBitmap("loading.tif", c.seconds);
        EXPECT_EQ(toggleCount, c.toggles);
        ASSERT_EQ(int(drawn.size()), c.toggles);
        for (const Drawn& d : drawn) EXPECT_EQ(d.texture, "loading.tif");
        EXPECT_EQ(gShouldNotHitTheDisk, 1);  // allowed only for the load
        EXPECT_EQ(getMenuControlMode(), 0);
        EXPECT_EQ(keyset[kKeyDown], 0);  // input cleared
        // No slot may still carry the name, so the bitmap does not occupy texture memory after it
        // has been shown.
        for (int s = 0; s < slotCountTotal; ++s) EXPECT_STRNE(slotList[s].name, "loading.tif");
    }
}

TEST_F(ScreenExtras, ABitmapOfNoTimeWaitsForEnterEscapeOrStart) {
    for (int key : {int(kKeyEnter), int(kKeyEscape), int(kKeyStart)}) {
        SCOPED_TRACE(key);
        toggleCount = 0;
        // Well past the five frames that are always shown, so the end of the wait can only come
        // from the key.
        pressAtToggle = 23;
        pressKey = key;
        // At half a second a frame, 23 frames are 11.5 s, which shows that a time of 0 does not
        // run out.
        frameSeconds = 0.5f;
        ourGame.displayBitmap("loading.tif", 0.0f);
        // The wait ends with the very frame in which the key went down.
        EXPECT_EQ(toggleCount, 23);
        EXPECT_EQ(keyset[key], 0);
    }
    // Other keys do not end the wait.
    toggleCount = 0;
    // The down key arrives at frame 7 and must be ignored; Enter follows at frame 15 and ends the
    // wait.
    pressAtToggle = 7;
    pressKey = kKeyDown;
    pressLaterAt = 15;
    pressLaterKey = kKeyEnter;
    ourGame.displayBitmap("loading.tif", 0.0f);
    EXPECT_EQ(toggleCount, 15);
}

TEST_F(ScreenExtras, ABitmapNameLongerThanATextureNameIsRefused) {
    // 64 letters and the extension make 68 characters.
    const std::string name = std::string(64, 'b') + ".tif";
    EXPECT_EXIT(ourGame.displayBitmap(name.c_str(), -1.0f), testing::ExitedWithCode(10),
                "CGame::displayBitmap - file name longer than 63 characters");
}

// ---------------------------------------------------------------------------
// The title-safe area.

TEST_F(ScreenExtras, TheSafeAreaIsEightyFourPercentWideAndEightPercentDown) {
    // 84 % of 640 is 537.6 and 8 % of 480 is 38.4; both are cut to whole pixels.
    EXPECT_EQ(ourGame.getSafeAreaSizeX(), 537);
    EXPECT_EQ(ourGame.getSafeAreaBorderX(), 51);  // (640 - 537) / 2, truncated
    EXPECT_EQ(ourGame.getSafeAreaBorderY(), 38);
}

// ---------------------------------------------------------------------------
// Idle dimming.

class IdleDimming : public ScreenExtras {
protected:
    void SetUp() override {
        ScreenExtras::SetUp();
        input_test::resetInputState();
        // The count of presented frames belongs to the process and need not be 0 when a test
        // starts, so scripts are written relative to this value.
        base = hostPresentedFrameCount();
    }
    void TearDown() override {
        input_test::resetInputState();
        ScreenExtras::TearDown();
    }
    // Moves the frame number at the start of each line on by base and keeps the rest as it is.
    // With a base of 500, "20000 pad0 buttons=A" becomes "20500 pad0 buttons=A". Every line needs
    // a space after its number.
    void script(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) {
            const size_t space = l.find(' ');
            text += std::to_string(base + std::stoull(l.substr(0, space))) + l.substr(space) + "\n";
        }
        std::string error;
        ASSERT_TRUE(inputScriptParse(text, &error)) << error;
        // The controls are set up again once the script is in place.
        initControls();
    }
    // One presented field with its pad poll, then the dimming; the alpha
    // of the box drawn, -1 when none.
    int frame() {
        alignas(32) static u8 xfb[640 * 576 * 4];
        // The order matters: presenting advances the frame count, the poll then reads the pads for
        // that frame, and the dimming reacts to what the poll found.
        hostFramePresented(xfb);
        pollControls();
        drawn.clear();
        videoDeltaT = kField;
        ourGame.renderScreenSaver();
        if (drawn.empty()) return -1;
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(drawn.size(), 1u);
        const Drawn& d = drawn[0];
        EXPECT_EQ(d.blend, 1);
        EXPECT_EQ(d.vertices[0].x, 0.0f);
        EXPECT_EQ(d.vertices[2].x, 640.0f);
        EXPECT_EQ(d.vertices[2].y, 480.0f);
        EXPECT_EQ(d.vertices[0].color & 0xFFFFFFu, 0u);
        return int(d.vertices[0].color >> 24);
    }
    u64 base = 0;
};

TEST_F(IdleDimming, FiveMinutesWithoutInputDimTheScreenOverThreeSecondsAndInputLiftsItAtOnce) {
    // The pads rest until frame 20,000 (about 333.7 s), when A goes down.
    script({"0 pad0 buttons=", "20000 pad0 buttons=A", "20001 pad0 buttons="});
    // A recognisable colour, with blending off, so that the last two checks can tell whether the
    // dimming restored the caller's state.
    CMini3D::setARGB(0xFF123456u);
    CMini3D::disableBlend();
    int firstDim = -1, fullAt = -1, lifted = -1, lastAlpha = 0;
    // Runs ten frames past the press, which leaves room to record a late lift instead of missing
    // it.
    for (int f = 1; f <= 20010; ++f) {
        const int alpha = frame();
        if (alpha >= 0 && firstDim < 0) firstDim = f;
        if (alpha == 192 && fullAt < 0) fullAt = f;
        // The first frame without a box once dimming has begun. The frames before it have none
        // either, hence the test of firstDim.
        if (firstDim > 0 && alpha < 0 && lifted < 0) lifted = f;
        if (alpha >= 0) {
            // The box may only get darker while the pads rest, up to 192, which is about 75 % of
            // 255.
            EXPECT_GE(alpha, lastAlpha);
            EXPECT_LE(alpha, 192);
            lastAlpha = alpha;
        }
    }
    // 300 s of fields, then 3 s more to 75 % black.
    const double field = 1001.0 / 60000.0;
    // 300 s are about 17,982 fields and the 3 s of fading about 180 more, so the screen is fully
    // dimmed long before the press at 20,000. Two fields of slack allow for the rounding of the
    // summed times.
    EXPECT_NEAR(firstDim * field, 300.0, 2 * field);
    EXPECT_NEAR((fullAt - firstDim) * field, 3.0, 2 * field);
    // The box is gone in the very frame of the press, with no fade back.
    EXPECT_EQ(lifted, 20000) << firstDim << " " << fullAt;
    EXPECT_FLOAT_EQ(gScreenExtras.dimLevel, 0.0f);
    // The colour and blending of the caller come back.
    EXPECT_EQ(CMini3D::constantColorARGB, 0xFF123456u);
    EXPECT_EQ(CMini3D::blendFlag, 0);
}

}  // namespace
