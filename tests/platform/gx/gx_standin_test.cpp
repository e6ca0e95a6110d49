// The GX stand-in on its own: texture layouts, drawing conventions, pokes,
// copies, display lists, the host's indexed triangles and the uniforms each
// program gets, drawn headless and read back from the EFB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gx/gx.h"
#include "tests/support/bytes.h"
#include "tests/support/gx_screen.h"
#include "tools/lib/texwriter.h"

namespace {

alignas(32) u8 fifo[64 * 1024];

// Screen-space drawing: an orthographic projection over the whole EFB in
// pixels, vertex colour passed straight through.
void setUpFlatColour() {
    GXInit(fifo, sizeof fifo);
    // x 0..640 -> -1..1, y 0..528 -> 1..-1, view z -1 -> -1 and -2 -> 0.
    gxtest::loadScreenProjection(-1, -2);
    gxtest::setUpVertexColourDrawing(GX_F32, 0);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetCullMode(GX_CULL_NONE);
}

void quad(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 rgba) {
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(x0, y0, z); GXColor1u32(rgba);
    GXPosition3f32(x1, y0, z); GXColor1u32(rgba);
    GXPosition3f32(x1, y1, z); GXColor1u32(rgba);
    GXPosition3f32(x0, y1, z); GXColor1u32(rgba);
    GXEnd();
}

std::vector<u8> pixel(int x, int y) {
    std::vector<u8> p(4);
    gxReadEfb(x, y, 1, 1, p.data());
    return p;
}

#define EXPECT_RGB_NEAR(px, r, g, b, tol)           \
    do {                                           \
        auto p_ = (px);                            \
        EXPECT_NEAR(p_[0], (r), (tol)) << "red";   \
        EXPECT_NEAR(p_[1], (g), (tol)) << "green"; \
        EXPECT_NEAR(p_[2], (b), (tol)) << "blue";  \
    } while (0)

TEST(GxTexture, EncodeDecodeRoundTripsEveryFormat) {
    const int w = 16, h = 8;
    std::vector<u8> img(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            u8* p = &img[(y * w + x) * 4];
            p[0] = u8(x * 16); p[1] = u8(y * 32); p[2] = u8(255 - x * 8); p[3] = u8(x < 8 ? 255 : 96);
        }
    struct Case { u32 fmt; int tolColour; int tolAlpha; bool grey; };
    const Case cases[] = {
        {GX_TF_RGBA8, 0, 0, false}, {GX_TF_RGB565, 4, 255, false}, {GX_TF_RGB5A3, 9, 19, false},
        {GX_TF_I8, 0, 255, true},   {GX_TF_IA8, 0, 0, true},       {GX_TF_I4, 9, 255, true},
        {GX_TF_IA4, 9, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        std::vector<u8> buf(GXGetTexBufferSize(w, h, c.fmt, GX_FALSE, 0));
        ASSERT_EQ(gxEncodeTexture(c.fmt, w, h, img.data(), buf.data()), buf.size());
        std::vector<u8> out(w * h * 4);
        ASSERT_TRUE(gxDecodeTexture(c.fmt, w, h, buf.data(), nullptr, 0, 0, out.data()));
        for (int i = 0; i < w * h; ++i) {
            const u8* a = &img[i * 4];
            const u8* b = &out[i * 4];
            if (c.grey) {
                int l = (299 * a[0] + 587 * a[1] + 114 * a[2] + 500) / 1000;
                ASSERT_NEAR(b[0], l, c.tolColour + 1) << "texel " << i;
            } else {
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(b[k], a[k], c.tolColour) << "texel " << i;
            }
            if (c.tolAlpha < 255) {
                ASSERT_NEAR(b[3], a[3], c.tolAlpha) << "texel " << i;
            }
        }
    }
}

TEST(GxTexture, WholeTilesEncodeAsTexelsAtThePicturesEdgeDo) {
    // A picture of whole tiles takes the encoders' tile path, one with a
    // part tile the texel-by-texel path: their common texels decode alike.
    const int w = 16, h = 8, W = 17, H = 9;
    std::vector<u8> img(W * H * 4);
    for (size_t i = 0; i < img.size(); ++i) img[i] = u8(i * 37 + (i >> 5) * 11);
    std::vector<u8> whole(w * h * 4);
    for (int y = 0; y < h; ++y) memcpy(&whole[y * w * 4], &img[y * W * 4], w * 4);
    for (u32 fmt : {u32(GX_TF_RGB565), u32(GX_TF_RGBA8)}) {
        SCOPED_TRACE(fmt);
        std::vector<u8> a(GXGetTexBufferSize(w, h, fmt, GX_FALSE, 0)), b(GXGetTexBufferSize(W, H, fmt, GX_FALSE, 0));
        gxEncodeTexture(fmt, w, h, whole.data(), a.data());
        gxEncodeTexture(fmt, W, H, img.data(), b.data());
        std::vector<u8> da(w * h * 4), db(W * H * 4);
        ASSERT_TRUE(gxDecodeTexture(fmt, w, h, a.data(), nullptr, 0, 0, da.data()));
        ASSERT_TRUE(gxDecodeTexture(fmt, W, H, b.data(), nullptr, 0, 0, db.data()));
        for (int y = 0; y < h; ++y) ASSERT_EQ(memcmp(&da[y * w * 4], &db[y * W * 4], w * 4), 0) << "row " << y;
    }
}

TEST(GxTexture, TileLayoutsPlaceTexelsAsTheConsoleDoes) {
    // RGB565 8 x 4: two 4 x 4 tiles side by side; texel (5, 1) is texel 5 of
    // the second tile, at byte 32 + 2 * 5.
    std::vector<u8> buf(GXGetTexBufferSize(8, 4, GX_TF_RGB565, GX_FALSE, 0), 0);
    ASSERT_EQ(buf.size(), 64u);
    buf[32 + 10] = 0xF8;  // red 31
    std::vector<u8> out(8 * 4 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGB565, 8, 4, buf.data(), nullptr, 0, 0, out.data()));
    EXPECT_EQ(out[(1 * 8 + 5) * 4 + 0], 255);
    EXPECT_EQ(out[(1 * 8 + 4) * 4 + 0], 0);
    // RGBA8: alpha/red pairs in the first 32 bytes, green/blue in the next.
    std::vector<u8> r8(64, 0);
    r8[2 * 3] = 0x40; r8[2 * 3 + 1] = 0x11; r8[32 + 2 * 3] = 0x22; r8[32 + 2 * 3 + 1] = 0x33;
    std::vector<u8> o8(16 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGBA8, 4, 4, r8.data(), nullptr, 0, 0, o8.data()));
    EXPECT_EQ(o8[3 * 4 + 0], 0x11);
    EXPECT_EQ(o8[3 * 4 + 1], 0x22);
    EXPECT_EQ(o8[3 * 4 + 2], 0x33);
    EXPECT_EQ(o8[3 * 4 + 3], 0x40);
}

TEST(GxTexture, CmprBlocksReadIndicesFromTheTopBits) {
    // One 8 x 8 tile; its first 4 x 4 block: white and black end points, row
    // 0 indices 0, 1, 2, 3 (the leftmost in the top two bits).
    std::vector<u8> buf(32, 0);
    buf[0] = 0xFF; buf[1] = 0xFF;  // c0 white
    buf[2] = 0x00; buf[3] = 0x00;  // c1 black
    buf[4] = 0x1B;                 // 00 01 10 11
    // Second block (top right) in three-colour mode: c0 <= c1, index 3 transparent.
    buf[8] = 0x00; buf[9] = 0x00; buf[10] = 0xFF; buf[11] = 0xFF; buf[12] = 0xFF;
    std::vector<u8> out(8 * 8 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_CMPR, 8, 8, buf.data(), nullptr, 0, 0, out.data()));
    EXPECT_EQ(out[0 * 4], 255);
    EXPECT_EQ(out[1 * 4], 0);
    EXPECT_EQ(out[2 * 4], 170);  // 2/3 white + 1/3 black
    EXPECT_EQ(out[3 * 4], 85);
    EXPECT_EQ(out[4 * 4 + 3], 0);  // transparent texel of the second block
}

TEST(GxTexture, C8UsesItsRgb5a3Palette) {
    std::vector<u8> idx(GXGetTexBufferSize(8, 4, GX_TF_C8, GX_FALSE, 0), 0);
    idx[9] = 2;  // texel (1, 1)
    u8 tlut[512] = {};
    tlut[4] = 0x80 | (31 << 2); tlut[5] = 0x00;  // entry 2: opaque red
    tlut[0] = 0x30; tlut[1] = 0x0F;              // entry 0: alpha 3/7, blue 15
    std::vector<u8> out(8 * 4 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_C8, 8, 4, idx.data(), tlut, GX_TL_RGB5A3, 256, out.data()));
    EXPECT_EQ(out[(1 * 8 + 1) * 4 + 0], 255);
    EXPECT_EQ(out[(1 * 8 + 1) * 4 + 3], 255);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 109);  // 3 of 7 widened to eight bits
}

// The formats the texture store binds decode the same whether the picture is
// whole tiles (decoded tile by tile into its rows) or not (texel by texel),
// and as the tools' own decoders read them.
TEST(GxTexture, StoreFormatsDecodeAsTheToolsReadThem) {
    struct Case { u32 fmt; int w, h; };
    const Case cases[] = {{GX_TF_CMPR, 32, 16}, {GX_TF_CMPR, 12, 6}, {GX_TF_RGBA8, 16, 8}, {GX_TF_RGBA8, 6, 3},
                          {GX_TF_C8, 32, 8}, {GX_TF_C8, 10, 5}};
    u32 seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return u8(seed >> 16); };
    std::vector<u8> palette(512);
    for (u8& b : palette) b = next();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.w << "x" << c.h);
        std::vector<u8> data(GXGetTexBufferSize(u16(c.w), u16(c.h), c.fmt, GX_FALSE, 0));
        for (u8& b : data) b = next();
        std::vector<u8> out(size_t(c.w) * c.h * 4);
        ASSERT_TRUE(gxDecodeTexture(c.fmt, u16(c.w), u16(c.h), data.data(), palette.data(), GX_TL_RGB5A3, 256,
                                    out.data()));
        // The tools read whole tiles: decode a picture padded to them and crop.
        const int pw = c.fmt == GX_TF_RGBA8 ? (c.w + 3) & ~3 : (c.w + 7) & ~7;
        const int ph = c.fmt == GX_TF_CMPR ? (c.h + 7) & ~7 : (c.h + 3) & ~3;
        const texwriter::Image want = c.fmt == GX_TF_CMPR    ? texwriter::decodeCMPR(data.data(), pw, ph)
                                      : c.fmt == GX_TF_RGBA8 ? texwriter::decodeRGBA8(data.data(), pw, ph)
                                                             : texwriter::decodeC8(data.data(), palette.data(), pw, ph);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const u8* p = &out[(size_t(y) * c.w + x) * 4];
                const u32 got = u32(p[3]) << 24 | u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
                ASSERT_EQ(got, want.at(x, y)) << "texel " << x << "," << y;
            }
    }
}

TEST(GxDraw, ClockwiseOnScreenIsFrontFacing) {
    setUpFlatColour();
    GXSetCullMode(GX_CULL_BACK);
    // Clockwise with y down: (10,10) -> (60,10) -> (10,60).
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(10, 10, -1.5f); GXColor1u32(0xFF0000FF);
    GXPosition3f32(60, 10, -1.5f); GXColor1u32(0xFF0000FF);
    GXPosition3f32(10, 60, -1.5f); GXColor1u32(0xFF0000FF);
    // The same triangle the other way round, further right: culled.
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(110, 10, -1.5f); GXColor1u32(0x00FF00FF);
    GXPosition3f32(110, 60, -1.5f); GXColor1u32(0x00FF00FF);
    GXPosition3f32(160, 10, -1.5f); GXColor1u32(0x00FF00FF);
    EXPECT_RGB_NEAR(pixel(20, 20), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(120, 20), 0, 0, 0, 0);
}

TEST(GxDraw, DepthRunsFromNearZeroToFarOne) {
    setUpFlatColour();
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    quad(0, 0, 10, 10, -1.0001f, 0xFFFFFFFF);  // at the near plane
    quad(10, 0, 20, 10, -1.5f, 0xFFFFFFFF);    // halfway
    quad(20, 0, 30, 10, -1.999f, 0xFFFFFFFF);  // almost at the far plane
    u32 z[3];
    GXPeekZ(5, 5, &z[0]);
    GXPeekZ(15, 5, &z[1]);
    GXPeekZ(25, 5, &z[2]);
    EXPECT_LE(z[0], 0x1000u);
    EXPECT_NEAR(double(z[1]), 0x800000, 0x100);
    EXPECT_NEAR(double(z[2]), 0.999 * 0xFFFFFF, 0x100);
    // The untouched buffer is at the far end.
    u32 far;
    GXPeekZ(300, 300, &far);
    EXPECT_EQ(far, 0xFFFFFFu);
}

TEST(GxDraw, ZCompareKeepsTheNearerSurface) {
    setUpFlatColour();
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    quad(0, 0, 40, 40, -1.2f, 0xFF0000FF);
    quad(0, 0, 40, 40, -1.8f, 0x00FF00FF);  // behind: rejected
    quad(20, 20, 60, 60, -1.1f, 0x0000FFFF);  // in front where they overlap
    EXPECT_RGB_NEAR(pixel(10, 10), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(30, 30), 0, 0, 255, 0);
    // Update off: tested but not written.
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
    quad(100, 0, 140, 40, -1.9f, 0xFFFF00FF);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    quad(100, 0, 140, 40, -1.2f, 0x00FFFFFF);
    EXPECT_RGB_NEAR(pixel(120, 20), 0, 255, 255, 0);
}

TEST(GxDraw, PokesAndPeeksReachTheFrameBuffer) {
    setUpFlatColour();
    for (u16 y = 100; y < 110; ++y)
        for (u16 x = 200; x < 210; ++x) GXPokeARGB(x, y, 0xFF00007F);
    GXPokeZ(205, 105, 0x123456);
    u32 c, z;
    GXPeekARGB(205, 105, &c);
    GXPeekZ(205, 105, &z);
    EXPECT_EQ(c, 0xFF00007Fu);
    EXPECT_EQ(z, 0x123456u);
    // Drawing afterwards keeps the poked pixels around it.
    quad(200, 100, 205, 110, -1.5f, 0xFFFFFFFF);
    EXPECT_RGB_NEAR(pixel(202, 105), 255, 255, 255, 0);
    EXPECT_RGB_NEAR(pixel(207, 105), 0, 0, 127, 0);
}

TEST(GxDraw, AFillLeavesWhatPokingEachPixelLeaves) {
    struct Case {
        GXPixelFmt format;
        bool depth;
    };
    const Case cases[] = {
        {GX_PF_RGB8_Z24, true}, {GX_PF_RGB8_Z24, false}, {GX_PF_RGBA6_Z24, true}, {GX_PF_RGBA6_Z24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel format " << int(c.format) << (c.depth ? " with depth" : ""));
        setUpFlatColour();
        GXSetPixelFmt(c.format, GX_ZC_LINEAR);
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        quad(0, 0, 300, 100, -1.3f, 0x336699FF);  // colour and depth around the two rectangles
        // Poked on the left, filled on the right, with the same values.
        const u32 argb = 0x80C02010u, z = 0x345678u;
        for (u16 y = 10; y < 30; ++y)
            for (u16 x = 10; x < 40; ++x) {
                GXPokeARGB(x, y, argb);
                if (c.depth) GXPokeZ(x, y, z);
            }
        gxFillEfb(110, 10, 30, 20, argb, c.depth, z);
        // Both rectangles with a margin of two pixels.
        std::vector<u8> poked(34 * 24 * 4), filled(34 * 24 * 4);
        std::vector<u32> pokedZ(34 * 24), filledZ(34 * 24);
        gxReadEfb(8, 8, 34, 24, poked.data());
        gxReadEfb(108, 8, 34, 24, filled.data());
        gxReadEfbDepth(8, 8, 34, 24, pokedZ.data());
        gxReadEfbDepth(108, 8, 34, 24, filledZ.data());
        EXPECT_TRUE(poked == filled);
        EXPECT_TRUE(pokedZ == filledZ);
        EXPECT_EQ(filledZ[12 * 34 + 12], c.depth ? z : pokedZ[0]);
        EXPECT_NE(filled[(12 * 34 + 12) * 4], filled[0]) << "the fill is there";
    }
    // Clipped to the EFB.
    setUpFlatColour();
    gxFillEfb(GX_EFB_WIDTH - 4, GX_EFB_HEIGHT - 4, 50, 50, 0xFF00FF00u, false, 0);
    EXPECT_RGB_NEAR(pixel(GX_EFB_WIDTH - 1, GX_EFB_HEIGHT - 1), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(GX_EFB_WIDTH - 5, GX_EFB_HEIGHT - 1), 0, 0, 0, 0);
}

TEST(GxDraw, EachFogTypeTakesEffectAtTheNextDraw) {
    setUpFlatColour();
    // Black quads at eye distance 1.5, white fog from 1 to 2: half way in.
    struct Case {
        GXFogType type;
        double amount;
    };
    const Case cases[] = {{GX_FOG_LIN, 0.5},        {GX_FOG_NONE, 0.0},   {GX_FOG_EXP, 1 - 1.0 / 16},
                          {GX_FOG_EXP2, 1 - 1.0 / 4}, {GX_FOG_NONE, 0.0}, {GX_FOG_REVEXP, 1.0 / 16},
                          {GX_FOG_REVEXP2, 1.0 / 4},  {GX_FOG_LIN, 0.5}};
    f32 x = 0;
    for (const Case& c : cases) {
        GXSetFog(c.type, 1.0f, 2.0f, 0.1f, 100.0f, GXColor{255, 255, 255, 255});
        quad(x, 0, x + 10, 10, -1.5f, 0x000000FF);
        x += 20;
    }
    x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fog type " << int(c.type));
        const double v = 255 * c.amount;
        EXPECT_RGB_NEAR(pixel(int(x) + 5, 5), v, v, v, 1.5);
        x += 20;
    }
}

TEST(GxDraw, Rgb565PixelFormatRoundsColour) {
    setUpFlatColour();
    GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    quad(0, 0, 10, 10, -1.5f, 0x818181FF);
    auto p = pixel(5, 5);
    EXPECT_EQ(p[0], std::lround(std::round(0x81 * 31 / 255.0) * 255 / 31.0));
    EXPECT_EQ(p[1], std::lround(std::round(0x81 * 63 / 255.0) * 255 / 63.0));
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
}

TEST(GxDraw, DisplayListsAreBigEndianStreams) {
    setUpFlatColour();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 2);   // quarter pixels
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGB, GX_RGB565, 0);
    std::vector<u8> dl;
    dl.push_back(0);  // no-op
    dl.push_back(u8(int(GX_TRIANGLESTRIP) | int(GX_VTXFMT3)));
    putBE16(dl, 4);
    const int xy[4][2] = {{300, 300}, {340, 300}, {300, 340}, {340, 340}};
    for (auto& v : xy) {
        putBE16(dl, v[0] * 4); putBE16(dl, v[1] * 4); putBE16(dl, u16(-6));  // z -1.5
        putBE16(dl, 0x07E0);                                                   // green
    }
    // A primitive whose vertices run past the list is dropped.
    dl.push_back(u8(int(GX_TRIANGLES) | int(GX_VTXFMT3)));
    putBE16(dl, 300);
    GXCallDisplayList(dl.data(), u32(dl.size()));
    EXPECT_RGB_NEAR(pixel(310, 335), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(335, 305), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(350, 320), 0, 0, 0, 0);
}

TEST(GxCopy, DisplayCopyFillsTheExternalFrameBufferAndClears) {
    setUpFlatColour();
    quad(0, 0, 256, 448, -1.5f, 0xC08040FF);
    quad(256, 0, 512, 448, -1.5f, 0x2040E0FF);
    GXSetDispCopySrc(0, 0, 512, 448);
    GXSetDispCopyDst(512, 448);
    GXSetDispCopyYScale(1.0f);
    GXSetCopyClear(GXColor{10, 20, 30, 255}, 0xFFFFFF);
    std::vector<u8> xfb(512 * 448 * 2);
    GXCopyDisp(xfb.data(), GX_TRUE);
    std::vector<u8> rgba(512 * 448 * 4);
    gxXfbToRGBA(xfb.data(), 512, 448, rgba.data());
    const u8* a = &rgba[(100 * 512 + 100) * 4];
    const u8* b = &rgba[(100 * 512 + 400) * 4];
    EXPECT_NEAR(a[0], 0xC0, 2); EXPECT_NEAR(a[1], 0x80, 2); EXPECT_NEAR(a[2], 0x40, 2);
    EXPECT_NEAR(b[0], 0x20, 2); EXPECT_NEAR(b[1], 0x40, 2); EXPECT_NEAR(b[2], 0xE0, 2);
    // The copy cleared the source rectangle.
    EXPECT_RGB_NEAR(pixel(100, 100), 10, 20, 30, 0);
    // The television picture: 640 wide, 448 lines centred in 480.
    std::vector<u8> screen(640 * 480 * 4);
    gxXfbToScreen(xfb.data(), 512, 448, screen.data());
    EXPECT_EQ(screen[(8 * 640 + 100) * 4], 0);
    EXPECT_NEAR(screen[(200 * 640 + 100) * 4], 0xC0, 2);
    EXPECT_NEAR(screen[(200 * 640 + 600) * 4 + 2], 0xE0, 2);
    EXPECT_EQ(screen[(470 * 640 + 100) * 4], 0);
}

TEST(GxCopy, DeflickerFilterBlendsNeighbouringLines) {
    setUpFlatColour();
    quad(0, 0, 64, 10, -1.5f, 0xFFFFFFFF);
    static const u8 vf[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, nullptr, GX_TRUE, vf);
    GXSetDispCopySrc(0, 0, 64, 20);
    GXSetDispCopyYScale(1.0f);
    std::vector<u8> xfb(64 * 20 * 2);
    GXCopyDisp(xfb.data(), GX_FALSE);
    gxFinishDisplayCopy(xfb.data());  // the bytes themselves are read
    // Line 10 is black with white above: a quarter of white.
    EXPECT_NEAR(xfb[(10 * 64) * 2], 64, 2);
    EXPECT_NEAR(xfb[(5 * 64) * 2], 255, 1);
    EXPECT_NEAR(xfb[(12 * 64) * 2], 0, 1);
    GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);
}

TEST(GxCopy, TextureCopyConvertsAndBoxFilters) {
    setUpFlatColour();
    // A 2 x 2 checker of white and black pixels averages to mid grey.
    for (u16 y = 0; y < 8; ++y)
        for (u16 x = 0; x < 8; ++x) GXPokeARGB(x, y, ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000);
    quad(8, 0, 16, 8, -1.5f, 0xFF0000FF);
    std::vector<u8> tex(GXGetTexBufferSize(8, 4, GX_TF_RGBA8, GX_FALSE, 0));
    GXSetTexCopySrc(0, 0, 16, 8);
    GXSetTexCopyDst(8, 4, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(tex.data(), GX_FALSE);
    std::vector<u8> out(8 * 4 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGBA8, 8, 4, tex.data(), nullptr, 0, 0, out.data()));
    EXPECT_NEAR(out[0], 128, 1);
    EXPECT_RGB_NEAR(std::vector<u8>(&out[(1 * 8 + 5) * 4], &out[(1 * 8 + 5) * 4] + 4), 255, 0, 0, 0);
    // RGB565 without the filter.
    std::vector<u8> t565(GXGetTexBufferSize(16, 8, GX_TF_RGB565, GX_FALSE, 0));
    GXSetTexCopyDst(16, 8, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(t565.data(), GX_FALSE);
    std::vector<u8> o565(16 * 8 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGB565, 16, 8, t565.data(), nullptr, 0, 0, o565.data()));
    EXPECT_EQ(o565[(0 * 16 + 1) * 4], 255);
    EXPECT_EQ(o565[(0 * 16 + 0) * 4], 0);
    EXPECT_EQ(o565[(3 * 16 + 12) * 4], 255);
    EXPECT_EQ(o565[(3 * 16 + 12) * 4 + 1], 0);
}

TEST(GxDraw, BoundTexturesFollowChangesAfterInvalidate) {
    setUpFlatColour();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    alignas(32) static u8 tex[32];
    std::vector<u8> rgba(16 * 4);
    for (int i = 0; i < 16; ++i) { rgba[i * 4] = 255; rgba[i * 4 + 3] = 255; }
    gxEncodeTexture(GX_TF_RGB565, 4, 4, rgba.data(), tex);
    GXTexObj obj;
    GXInitTexObj(&obj, tex, 4, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    auto texQuad = [](f32 x) {
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        GXPosition3f32(x, 0, -1.5f); GXTexCoord2f32(0, 0);
        GXPosition3f32(x + 20, 0, -1.5f); GXTexCoord2f32(1, 0);
        GXPosition3f32(x + 20, 20, -1.5f); GXTexCoord2f32(1, 1);
        GXPosition3f32(x, 20, -1.5f); GXTexCoord2f32(0, 1);
    };
    texQuad(0);
    EXPECT_RGB_NEAR(pixel(10, 10), 255, 0, 0, 0);
    for (int i = 0; i < 16; ++i) { rgba[i * 4] = 0; rgba[i * 4 + 2] = 255; }
    gxEncodeTexture(GX_TF_RGB565, 4, 4, rgba.data(), tex);
    GXInvalidateTexAll();
    texQuad(40);
    EXPECT_RGB_NEAR(pixel(50, 10), 0, 0, 255, 0);
}

TEST(GxDraw, AOneColourTextureAndAPatternedOneSampleAsTheirTexels) {
    // A texture of one colour is read as that colour without sampling it;
    // rewritten into a pattern in place it is sampled again, and back.
    setUpFlatColour();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    alignas(32) static u8 tex[64];
    std::vector<u8> rgba(16 * 4, 255);
    auto load = [&] {
        gxEncodeTexture(GX_TF_RGBA8, 4, 4, rgba.data(), tex);
        GXInvalidateTexAll();
        GXTexObj obj;
        GXInitTexObj(&obj, tex, 4, 4, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
        GXLoadTexObj(&obj, GX_TEXMAP0);
    };
    // Linear filtering at a quarter of a texel, the vertex colour modulating.
    auto drawAt = [](f32 x) {
        GXBegin(GX_QUADS, GX_VTXFMT1, 4);
        GXPosition3f32(x, 0, -1.5f); GXColor1u32(0x804020FF); GXTexCoord2f32(0.0625f, 0.0625f);
        GXPosition3f32(x + 16, 0, -1.5f); GXColor1u32(0x804020FF); GXTexCoord2f32(1.0625f, 0.0625f);
        GXPosition3f32(x + 16, 16, -1.5f); GXColor1u32(0x804020FF); GXTexCoord2f32(1.0625f, 1.0625f);
        GXPosition3f32(x, 16, -1.5f); GXColor1u32(0x804020FF); GXTexCoord2f32(0.0625f, 1.0625f);
        GXEnd();
    };
    load();
    drawAt(0);
    EXPECT_EQ(pixel(5, 5), (std::vector<u8>{0x80, 0x40, 0x20, 0xFF})) << "white times the vertex colour";
    for (int i = 0; i < 16; ++i) rgba[i * 4 + 1] = u8(i & 1 ? 0 : 255);  // green in every other column
    load();
    drawAt(20);
    // Green rises and falls along the row, filtered between the columns.
    int lo = 255, hi = 0;
    for (int x = 20; x < 36; ++x) {
        const std::vector<u8> p = pixel(x, 5);
        EXPECT_EQ(p[0], 0x80);
        lo = std::min<int>(lo, p[1]);
        hi = std::max<int>(hi, p[1]);
    }
    EXPECT_LT(lo, 0x10);
    EXPECT_GT(hi, 0x30);
    std::fill(rgba.begin(), rgba.end(), u8(0));
    for (int i = 0; i < 16; ++i) rgba[i * 4 + 3] = 255;  // black
    load();
    drawAt(40);
    EXPECT_EQ(pixel(45, 5), (std::vector<u8>{0, 0, 0, 0xFF}));
}

// The whole EFB's colour, row by row.
std::vector<u8> wholeEfb() {
    std::vector<u8> p(size_t(GX_EFB_WIDTH) * GX_EFB_HEIGHT * 4);
    gxReadEfb(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, p.data());
    return p;
}

// A vertex record of the host's own layout: colour first, then a gap, then
// the position.
struct ColourFirstVertex {
    u32 argb;
    u32 unused;
    f32 x, y, z;
};

TEST(GxDraw, IndexedTrianglesDrawWhatTheImmediateCallsDraw) {
    // A row of quads sharing their edges, each corner its own colour, the
    // second triangle of each wound the other way; the vertices are reached
    // through indices that share them, skip some and start past the first.
    std::vector<ColourFirstVertex> verts;
    for (int i = 0; i < 12; ++i) {
        const f32 x = 40.0f + 37.5f * f32(i / 2), y = i & 1 ? 300.0f : 40.5f;
        verts.push_back({0xFF000000u | (u32(i * 20) << 16) | (u32(255 - i * 20) << 8) | u32(i * 7), 0, x, y, -1.5f});
    }
    std::vector<u16> shared;
    for (u16 q = 1; q + 1 < 6; ++q) {  // quads 1..4: vertices 2..11
        const u16 a = u16(2 * q), b = u16(2 * q + 1), c = u16(2 * q + 2), d = u16(2 * q + 3);
        shared.insert(shared.end(), {a, c, b, b, d, c});
    }
    const std::vector<u16> oneTriangle = {7, 3, 9};
    const GXHostVertexLayout layout = {sizeof(ColourFirstVertex), s32(offsetof(ColourFirstVertex, x)), -1,
                                       s32(offsetof(ColourFirstVertex, argb)), -1, -1};
    struct Case {
        const char* what;
        const std::vector<u16>* indices;
        bool cull;
    };
    const Case cases[] = {
        {"shared vertices", &shared, false},
        {"shared vertices, back faces culled", &shared, true},
        {"one triangle out of the middle", &oneTriangle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const u32 triangles = u32(c.indices->size() / 3);
        setUpFlatColour();
        GXSetCullMode(c.cull ? GX_CULL_BACK : GX_CULL_NONE);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, u16(3 * triangles));
        for (u16 i : *c.indices) {
            const ColourFirstVertex& v = verts[i];
            GXPosition3f32(v.x, v.y, v.z);
            GXColor4u8(u8(v.argb >> 16), u8(v.argb >> 8), u8(v.argb), u8(v.argb >> 24));
        }
        const std::vector<u8> immediate = wholeEfb();
        setUpFlatColour();
        GXSetCullMode(c.cull ? GX_CULL_BACK : GX_CULL_NONE);
        gxTriangles(GX_VTXFMT0, verts.data(), u32(verts.size()), layout, c.indices->data(), triangles);
        EXPECT_TRUE(immediate == wholeEfb());
        EXPECT_NE(immediate, std::vector<u8>(immediate.size(), 0)) << "something was drawn";
    }

    // Refused: an index past the vertices, and records without the colour
    // the format lists. Nothing is drawn.
    setUpFlatColour();
    const std::vector<u8> blank = wholeEfb();
    const u16 past[3] = {0, 1, 12};
    gxTriangles(GX_VTXFMT0, verts.data(), u32(verts.size()), layout, past, 1);
    GXHostVertexLayout noColour = layout;
    noColour.clr = -1;
    gxTriangles(GX_VTXFMT0, verts.data(), u32(verts.size()), noColour, shared.data(), 2);
    EXPECT_TRUE(blank == wholeEfb());
}

TEST(GxShader, AProgramGetsTheUniformsThatChangedWhileAnotherDrew) {
    setUpFlatColour();
    // The colour comes from TEV register 0; the alpha compare chooses
    // between two programs that draw alike.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    auto useProgram = [](bool second) {
        GXSetAlphaCompare(second ? GX_GEQUAL : GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    };
    GXSetTevColor(GX_TEVREG0, GXColor{255, 0, 0, 255});
    useProgram(false);
    quad(0, 0, 10, 10, -1.5f, 0xFFFFFFFF);
    useProgram(true);
    quad(20, 0, 30, 10, -1.5f, 0xFFFFFFFF);
    // Colour and matrix change while the second program is current.
    GXSetTevColor(GX_TEVREG0, GXColor{0, 255, 0, 255});
    Mtx right = {{1, 0, 0, 100}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(right, GX_PNMTX0);
    quad(40, 0, 50, 10, -1.5f, 0xFFFFFFFF);
    useProgram(false);
    quad(60, 0, 70, 10, -1.5f, 0xFFFFFFFF);
    EXPECT_RGB_NEAR(pixel(5, 5), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(25, 5), 255, 0, 0, 0);
    EXPECT_RGB_NEAR(pixel(145, 5), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(165, 5), 0, 255, 0, 0);
    EXPECT_RGB_NEAR(pixel(65, 5), 0, 0, 0, 0);
}

}  // namespace
