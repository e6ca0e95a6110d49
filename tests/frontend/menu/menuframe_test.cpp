// The menu pieces as the back end receives them: the frame's grid and its
// three layers, the flex bar's caps and flip, the type-out text, the
// selected row's flash and the background's two looks.
#include "frontend/menu/menuframe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/menu/background.h"
#include "runtime/base/screen.h"
#include "tests/frontend/hud/hud_fixture.h"

using hudtest::rec;
using hudtest::SDrawn;

namespace {

class MenuPieces : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (textureStruct* t : {&menuFrameBack, &menuFrameLo, &menuFrameHi, &flexBar, &menuBackgroundTexture_inGame})
            disc.put(std::string("art\\") + stem(t->name) + ".tex", texFile());
    }
    void TearDown() override {
        glowTimer = savedGlow_;
        itemFlash = savedFlash_;
        inTheGame = savedInGame_;
        PIXX = savedPixx_;
        PIXY = savedPixy_;
        HudTest::TearDown();
    }
    static float minX(const SDrawn& d) {
        float m = 1e9f;
        for (const SD3DTLVertex& v : d.tl) m = std::min(m, v.x);
        return m;
    }
    static float maxX(const SDrawn& d) {
        float m = -1e9f;
        for (const SD3DTLVertex& v : d.tl) m = std::max(m, v.x);
        return m;
    }

private:
    CHUDTimer savedGlow_ = glowTimer;
    float savedFlash_ = itemFlash;
    int savedInGame_ = inTheGame;
    int savedPixx_ = PIXX, savedPixy_ = PIXY;
};

TEST(TweenText, TheOldTextShortensAndTheNewOneTypesIn) {
    const struct {
        float t;
        const char* shown;
    } cases[] = {{-1.0f, "abcd"}, {0.0f, "abcd"}, {0.25f, "ab"}, {0.5f, ""},
                 {0.75f, "wx"},   {1.0f, "wxyz"}, {2.0f, "wxyz"}};
    for (const auto& c : cases) {
        char out[16];
        memset(out, '#', sizeof out);
        tweenTextString("abcd", "wxyz", out, c.t);
        EXPECT_STREQ(out, c.shown) << "t " << c.t;
    }
    // The same text twice vanishes and types back in; an empty one shows nothing.
    char out[16];
    tweenTextString("menu", "menu", out, 0.5f);
    EXPECT_STREQ(out, "");
    tweenTextString("", "", out, 1.0f);
    EXPECT_STREQ(out, "");
}

TEST(TweenText, CountsAtMost512CharactersAndStaysWithinTheCallersBuffer) {
    // An unterminated 600-byte text: only its first 512 characters count.
    static char longText[600];
    memset(longText, 'q', sizeof longText);
    static char out[700];
    tweenTextString("", longText, out, 1.0f, sizeof out);
    EXPECT_EQ(strlen(out), 512u);
    tweenTextString(longText, "", out, 0.0f, sizeof out);
    EXPECT_EQ(strlen(out), 512u);
    // A short buffer gets what fits, terminated; the bytes past it are untouched.
    char small[12];
    memset(small, '#', sizeof small);
    tweenTextString("", "a text longer than the buffer", small, 1.0f, 8);
    EXPECT_STREQ(small, "a text ");
    EXPECT_EQ(small[8], '#');
    small[0] = 'x';
    tweenTextString("", "abc", small, 1.0f, 0);  // no room at all: nothing written
    EXPECT_EQ(small[0], 'x');
    tweenTextString(nullptr, "abc", small, 0.0f, sizeof small);
    EXPECT_STREQ(small, "");
}

TEST_F(MenuPieces, TheFlashRunsFromTheFirstColourToTheSecondAndBack) {
    const unsigned a = 0xFF813525u, b = 0xFFFFE2C8u;
    const struct {
        float phase;
        unsigned colour;
    } cases[] = {{0.0f, a}, {2.0f, a}, {1.0f, b}, {-0.5f, a},
                 // w = 128: each channel the even mix, rounded down.
                 {1.5f, 0xFFC08B76u}, {0.5f, 0xFFC08B76u}};
    for (const auto& c : cases) {
        itemFlash = c.phase;
        EXPECT_EQ(flashMenuColor(a, b), c.colour) << "phase " << c.phase;
    }
    itemFlash = 0.25f;  // in between the alpha is opaque whatever the colours'
    EXPECT_EQ(flashMenuColor(0x00000000u, 0x00FFFFFFu) >> 24, 0xFFu);
    // The frame time moves the phase on, wrapped into 0 to 2.
    frameSeconds = 0.25f;
    itemFlash = 1.875f;
    processMenuItemFlash();
    EXPECT_FLOAT_EQ(itemFlash, 0.125f);
}

TEST_F(MenuPieces, AFrameCoversItsSizeAndTwelveUnitsEachSideButNeverLessThan64Units) {
    const struct {
        int pixx;
        float width;
        float covered;
    } cases[] = {{640, 0.0f, 64.0f}, {640, 200.0f, 224.0f}, {640, 40.0f, 64.0f}, {1280, 0.0f, 128.0f},
                 {1280, 200.0f, 248.0f}};
    for (const auto& c : cases) {
        PIXX = c.pixx;
        SMenuFrame f;
        f.setFrameType(FRAME_TYPE_MENU);
        f.x = 300.0f;
        f.width = c.width;
        f.height = c.width;
        rec().drawn.clear();
        f.render();
        ASSERT_EQ(rec().drawn.size(), 3u) << "three layers";
        const SDrawn& d = rec().drawn[0];
        ASSERT_EQ(d.tl.size(), 16u);
        EXPECT_NEAR(maxX(d) - minX(d), c.covered, 1e-3f) << c.pixx << " wide, width " << c.width;
        EXPECT_NEAR(d.tl[15].y - d.tl[0].y, c.covered, 1e-3f);
        EXPECT_NEAR(0.5f * (maxX(d) + minX(d)), 300.0f, 1e-3f);
    }
    // The corner pieces take the texture's outer quadrants, the inner lines its middle.
    const SDrawn& d = rec().drawn[0];
    EXPECT_FLOAT_EQ(d.tl[0].u, 0.01f);
    EXPECT_FLOAT_EQ(d.tl[1].u, 0.5f);
    EXPECT_FLOAT_EQ(d.tl[2].u, 0.5f);
    EXPECT_FLOAT_EQ(d.tl[15].v, 0.99f);
}

TEST_F(MenuPieces, TheLayersDarkenThenDrawAndGlowByTheTimerAndTheOpacity) {
    const struct {
        int glow;
        float opacity, timer;
        unsigned back, low, high;
    } cases[] = {
        {1, 1.0f, 0.5f, 0xFF969696u, 0xFFFFFFFFu, 0x7F7F7F7Fu},
        {0, 1.0f, 0.5f, 0xFF969696u, 0xFFFFFFFFu, 0u},  // no glow: the high layer fully transparent
        {1, 0.0f, 1.0f, 0xFF000000u, 0u, 0u},           // opacity 0: nothing subtracted, nothing drawn
        {1, 0.5f, 1.0f, 0xFF4B4B4Bu, 0x7F7F7F7Fu, 0x7F7F7F7Fu},
    };
    for (const auto& c : cases) {
        glowTimer.value = c.timer;
        SMenuFrame f;
        f.setFrameType(FRAME_TYPE_MENU);
        f.glow = c.glow;
        f.opacity = c.opacity;
        rec().drawn.clear();
        f.render();
        ASSERT_EQ(rec().drawn.size(), 3u);
        const SDrawn* layer = rec().drawn.data();
        EXPECT_EQ(layer[0].tl[5].color, c.back);
        EXPECT_EQ(layer[1].tl[5].color, c.low);
        EXPECT_EQ(layer[2].tl[5].color, c.high) << "glow " << c.glow << " opacity " << c.opacity;
        EXPECT_NE(layer[0].texture.find("menuFrameBack"), std::string::npos);
        EXPECT_NE(layer[1].texture.find("menuFrameLo"), std::string::npos);
        EXPECT_NE(layer[2].texture.find("menuFrameHi"), std::string::npos);
        EXPECT_EQ(layer[0].destBlend, 5);  // subtract
        EXPECT_EQ(layer[1].destBlend, 0);
        EXPECT_EQ(layer[2].destBlend, 0);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(layer[i].blend);
    }
    EXPECT_FALSE(CMini3D::blendFlag);
    EXPECT_EQ(CMini3D::destBlendFlag, 0);
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);
}

TEST_F(MenuPieces, ABarStretchesItsMiddleAndCanBeFlippedOrNarrowerThanItsCaps) {
    SFlexBar bar;
    bar.x = 320.0f;
    bar.y = 100.0f;
    bar.width = 200.0f;
    bar.height = 0.5f;  // 32 high, caps 16 wide
    bar.color = 0xFF80C0FFu;
    bar.render();
    ASSERT_EQ(rec().drawn.size(), 1u);
    SDrawn d = rec().drawn[0];
    ASSERT_EQ(d.tl.size(), 8u);
    const float xs[4] = {220.0f, 236.0f, 404.0f, 420.0f};
    const float us[4] = {0.0f, 0.5f, 0.5f, 0.99f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(d.tl[c].x, xs[c]);
        EXPECT_FLOAT_EQ(d.tl[4 + c].x, xs[c]);
        EXPECT_FLOAT_EQ(d.tl[c].u, us[c]);
        EXPECT_FLOAT_EQ(d.tl[c].y, 84.0f);
        EXPECT_FLOAT_EQ(d.tl[4 + c].y, 116.0f);
        EXPECT_FLOAT_EQ(d.tl[c].v, 0.0f);
        EXPECT_FLOAT_EQ(d.tl[4 + c].v, 0.99f);
        EXPECT_EQ(d.tl[c].color, 0xFF80C0FFu);
    }
    EXPECT_EQ(d.destBlend, 1);  // added
    EXPECT_NE(d.texture.find("flexBar"), std::string::npos);
    EXPECT_EQ(CMini3D::cullMode, 0);
    EXPECT_FALSE(CMini3D::blendFlag);

    // Flipped: the texture upside down. Narrow: the caps overlap.
    bar.flip = 1;
    bar.width = 20.0f;
    rec().drawn.clear();
    bar.render();
    d = rec().drawn[0];
    EXPECT_FLOAT_EQ(d.tl[0].v, 0.99f);
    EXPECT_FLOAT_EQ(d.tl[4].v, 0.0f);
    EXPECT_FLOAT_EQ(d.tl[1].x, 326.0f);  // the left cap's inner edge lies right of the right cap's
    EXPECT_FLOAT_EQ(d.tl[2].x, 314.0f);
}

TEST_F(MenuPieces, TheBackgroundVeilsTheGameOrShowsThePictureOnBlack) {
    inTheGame = 1;
    renderBackground();
    ASSERT_EQ(rec().drawn.size(), 1u) << "during play the veil alone";
    EXPECT_EQ(rec().drawn[0].tl[0].color, 0xBE000000u);
    EXPECT_TRUE(rec().drawn[0].blend);
    EXPECT_EQ(rec().drawn[0].destBlend, 0);

    inTheGame = 0;
    rec().drawn.clear();
    renderBackground();
    ASSERT_EQ(rec().drawn.size(), 2u);
    EXPECT_EQ(rec().drawn[0].tl[0].color, 0xFF000000u);
    EXPECT_FALSE(rec().drawn[0].blend);
    const SDrawn& picture = rec().drawn[1];
    EXPECT_EQ(picture.tl[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(picture.destBlend, 1);  // added
    EXPECT_NE(picture.texture.find("menu_background_ingame"), std::string::npos);
    // Stretched over the whole screen, whatever the picture's own size.
    EXPECT_FLOAT_EQ(minX(picture), 0.0f);
    EXPECT_FLOAT_EQ(maxX(picture), float(PIXX));
    EXPECT_FLOAT_EQ(picture.tl[0].y, 0.0f);
    EXPECT_FLOAT_EQ(picture.tl[2].y, float(PIXY));

    // Released, then drawn again on the next front-end frame: loaded anew.
    freeMenuBackground();
    EXPECT_EQ(menuBackgroundTexture_inGame.slot, -1);
    rec().drawn.clear();
    renderBackground();
    ASSERT_EQ(rec().drawn.size(), 2u);
    EXPECT_NE(rec().drawn[1].texture.find("menu_background_ingame"), std::string::npos);
    EXPECT_NE(menuBackgroundTexture_inGame.slot, -1);
}

}  // namespace
