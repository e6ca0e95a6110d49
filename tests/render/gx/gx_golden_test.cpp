// A lit, textured, fogged and blended scene through the whole GX path
// (back end, stand-in, display copy, television picture), compared with a
// reviewed golden image at a quarter of the size, with a tolerance.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/gx_backend_support.h"

namespace gxtest {

// The picture: a checkered floor receding into blue fog, lit from above and
// in front; a half-transparent green panel over it; an additive grey band.
void drawGoldenScene(std::vector<u8>* screen640x480) {
    resetScene();
    clearAll(0x102040);
    APIDLLsetFog(0.125f, 0.25f, 0.5f, 150, 900);
    APIDLLsetAmbientLightColor(0.2f, 0.2f, 0.2f);
    SViewRecord view = identityView();
    view.lightDir[0][1] = -0.8f;  // from above
    view.lightDir[0][2] = 0.6f;   // and in front
    APIDLLsetLightColor(0, 1.0f, 0.95f, 0.8f);
    APIDLLsetTransform(&view, 1.0f, 1.333f);

    alignas(32) static u8 pixels[8 * 8 * 2];
    std::vector<u8> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool a = ((x / 4) + (y / 4)) & 1;
            u8* p = &rgba[(y * 8 + x) * 4];
            p[0] = a ? 230 : 60; p[1] = a ? 200 : 60; p[2] = a ? 90 : 70; p[3] = 255;
        }
    gxEncodeTexture(GX_TF_RGB565, 8, 8, rgba.data(), pixels);
    static GXTexObj obj;
    GXInitTexObj(&obj, pixels, 8, 8, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    static CTexture checker;
    checker.texObj = &obj;
    checker.mainPixels = pixels;
    checker.width = checker.height = 8;
    desiredTexture[0] = &checker;
    APIDLLsetTextureClamp(0, 0);

    // Floor at y = -60 from depth 80 to 1000, normal up, texture repeating.
    SVertex floor[4] = {
        {-400, -60, 80, 0, 1, 0, 0, 0},
        {400, -60, 80, 0, 1, 0, 8, 0},
        {400, -60, 1000, 0, 1, 0, 8, 10},
        {-400, -60, 1000, 0, 1, 0, 0, 10},
    };
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    APIDLLpolyList(floor, 4, idx, 2, 0x08 | 0xC0);

    // A half-transparent green panel standing on the floor.
    CMini3D::selectWhiteTexture(0);
    APIDLLsetTextureClamp(3, 0);
    APIDLLsetDestBlend(0);
    prelitQuad(-80, -60, 40, 60, 300, 0x8020C040, 0x20 | 0xC0);

    // An additive grey band across the screen.
    APIDLLsetDestBlend(1);
    screenQuad(0, 400, 640, 440, 0xFF303030, 0x20);
    APIDLLsetDestBlend(0);

    APIDLLtoggle();
    screen640x480->resize(640 * 480 * 4);
    gxXfbToScreen(frameBuffer, 512, 448, screen640x480->data());
}

// Box filter to 160 x 120.
std::vector<u8> quarter(const std::vector<u8>& s) {
    std::vector<u8> q(160 * 120 * 3);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) sum += s[((y * 4 + j) * 640 + x * 4 + i) * 4 + c];
                q[(y * 160 + x) * 3 + c] = u8((sum + 8) / 16);
            }
    return q;
}

}  // namespace gxtest

namespace {

bool readRgbPng(const std::string& path, std::vector<u8>* rgb, u32* w, u32* h) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    *w = png_get_image_width(png, info);
    *h = png_get_image_height(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return false;
    }
    rgb->resize(size_t(*w) * *h * 3);
    for (u32 y = 0; y < *h; ++y) png_read_row(png, rgb->data() + size_t(y) * *w * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return true;
}

TEST(GxGolden, LitTexturedFoggedBlendedScene) {
    std::vector<u8> screen;
    gxtest::drawGoldenScene(&screen);
    std::vector<u8> got = gxtest::quarter(screen);

    // Points worked out by hand first: the border lines of the television
    // picture are black, the sky is the clear colour, and the panel over the
    // sky is half its own colour (alpha 0x80) and half the sky.
    auto at = [&](int x, int y, int c) { return int(screen[(size_t(y) * 640 + x) * 4 + c]); };
    EXPECT_NEAR(at(320, 5, 0), 0, 1);
    EXPECT_NEAR(at(320, 100, 0), 0x10, 3);
    EXPECT_NEAR(at(320, 100, 2), 0x40, 3);
    const float a = 128.0f / 255.0f;
    EXPECT_NEAR(at(320, 200, 0), a * 0x20 + (1 - a) * 0x10, 3);
    EXPECT_NEAR(at(320, 200, 1), a * 0xC0 + (1 - a) * 0x20, 3);
    EXPECT_NEAR(at(320, 200, 2), a * 0x40 + (1 - a) * 0x40, 3);

    std::vector<u8> want;
    u32 w = 0, h = 0;
    const std::string path = std::string(QUILLOR_SOURCE_DIR) + "/tests/reference/gx_scene.png";
    ASSERT_TRUE(readRgbPng(path, &want, &w, &h)) << path;
    ASSERT_EQ(w, 160u);
    ASSERT_EQ(h, 120u);
    long total = 0;
    int worst = 0, far = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        int d = std::abs(int(want[i]) - int(got[i]));
        total += d;
        worst = std::max(worst, d);
        if (d > 24) ++far;
    }
    EXPECT_LT(double(total) / double(want.size()), 1.5) << "mean difference";
    EXPECT_LE(far, 20) << "values more than 24 away (worst " << worst << ")";
}

}  // namespace
