// Texture copies drawn by GL against the processor's path (the switch
// gxSetTextureCopiesOnGpu): for each format, with and without the box
// filter, whole and partial, the texels the next draw samples and the bytes
// that finally land in memory are exactly the processor's; the bytes land
// only when they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gx/gx.h"
#include "tests/support/gx_screen.h"

namespace {

alignas(32) u8 fifo[64 * 1024];

// A repeatable stream of bytes.
struct Bytes {
    u32 state;
    explicit Bytes(u32 seed) : state(seed) {}
    u8 next() {
        state = state * 1664525u + 1013904223u;
        return u8(state >> 24);
    }
};

// Screen-space drawing in EFB pixels; textured quads sample map 0 with
// nearest filtering.
void setUpScreenDrawing(GXPixelFmt pixelFormat) {
    GXInit(fifo, sizeof fifo);
    GXSetPixelFmt(pixelFormat, GX_ZC_LINEAR);
    gxtest::loadScreenProjection(-1, -2);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetCullMode(GX_CULL_NONE);
}

// What a draw samples of a texture, texel by texel: its colour, then its
// alpha as a grey, drawn 1:1 at (x, y) into an EFB of eight-bit channels and
// read back.
std::vector<u8> sampled(const void* image, u32 format, int w, int h, int x, int y) {
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);  // eight bits a channel
    GXTexObj obj;
    GXInitTexObj(&obj, image, u16(w), u16(h), GXTexFmt(format), GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    std::vector<u8> out(size_t(w) * h * 4), rgb(size_t(w) * h * 4), alpha(size_t(w) * h * 4);
    for (int pass = 0; pass < 2; ++pass) {
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, pass == 0 ? GX_CC_TEXC : GX_CC_TEXA);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        const f32 x0 = f32(x), y0 = f32(y + pass * 64), x1 = x0 + f32(w), y1 = y0 + f32(h);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x0, y0, -1.5f); GXTexCoord2f32(0, 0);
        GXPosition3f32(x1, y0, -1.5f); GXTexCoord2f32(1, 0);
        GXPosition3f32(x1, y1, -1.5f); GXTexCoord2f32(1, 1);
        GXPosition3f32(x0, y1, -1.5f); GXTexCoord2f32(0, 1);
        GXEnd();
        gxReadEfb(x, y + pass * 64, w, h, pass == 0 ? rgb.data() : alpha.data());
    }
    for (size_t i = 0; i < out.size(); i += 4) {
        memcpy(&out[i], &rgb[i], 3);
        out[i + 3] = alpha[i];
    }
    return out;
}

struct CopyCase {
    const char* what;
    u32 format;
    bool box;
    GXPixelFmt pixelFormat;
    int sx, sy, w, h;  // the EFB rectangle
    int tw, th;        // the texture
};

TEST(GxTextureCopy, TheGpuPathMatchesTheProcessorsPathTexelForTexel) {
    const CopyCase cases[] = {
        {"RGB565 half size, as the back buffer", GX_TF_RGB565, true, GX_PF_RGB8_Z24, 0, 0, 96, 64, 48, 32},
        {"RGB565 square, as a render texture", GX_TF_RGB565, false, GX_PF_RGB8_Z24, 32, 8, 32, 32, 32, 32},
        {"RGB565 into part of the texture", GX_TF_RGB565, false, GX_PF_RGB8_Z24, 3, 5, 20, 12, 32, 16},
        {"RGB565 odd sizes and an odd box", GX_TF_RGB565, true, GX_PF_RGB8_Z24, 1, 1, 27, 15, 13, 7},
        {"RGBA8 with alpha in the EFB", GX_TF_RGBA8, false, GX_PF_RGBA6_Z24, 2, 3, 24, 16, 24, 16},
        {"RGBA8 box-filtered with alpha", GX_TF_RGBA8, true, GX_PF_RGBA6_Z24, 0, 0, 64, 32, 32, 16},
        {"RGBA8 larger than the texture", GX_TF_RGBA8, false, GX_PF_RGB8_Z24, 0, 0, 90, 60, 20, 12},
        {"RGB5A3 whole, both kinds of texel", GX_TF_RGB5A3, false, GX_PF_RGBA6_Z24, 4, 0, 16, 16, 16, 16},
        {"RGB5A3 box-filtered", GX_TF_RGB5A3, true, GX_PF_RGBA6_Z24, 0, 2, 64, 32, 32, 16},
        {"RGB5A3 into part (the processor's path)", GX_TF_RGB5A3, false, GX_PF_RGBA6_Z24, 0, 0, 8, 8, 16, 16},
        {"I8", GX_TF_I8, false, GX_PF_RGB8_Z24, 5, 7, 32, 16, 32, 16},
        {"IA8 box-filtered", GX_TF_IA8, true, GX_PF_RGBA6_Z24, 0, 0, 64, 32, 32, 16},
        {"I4 into part", GX_TF_I4, false, GX_PF_RGB8_Z24, 0, 0, 20, 8, 24, 16},
        {"IA4", GX_TF_IA4, true, GX_PF_RGBA6_Z24, 0, 0, 34, 18, 17, 9},
        {"CMPR (the processor's path)", GX_TF_CMPR, false, GX_PF_RGB8_Z24, 0, 0, 16, 16, 16, 16},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        setUpScreenDrawing(c.pixelFormat);
        // A noisy EFB rectangle to copy from, alpha included.
        Bytes noise(0x5EED + c.format * 7 + c.tw);
        for (u16 y = 0; y < 72; ++y)
            for (u16 x = 0; x < 96; ++x) {
                u32 argb = 0;
                for (int k = 0; k < 4; ++k) argb = argb << 8 | noise.next();
                // Some pixels opaque or nearly so, for both kinds of RGB5A3 texel.
                if ((x + y) % 3 == 0) argb |= 0xF0000000u;
                GXPokeARGB(x, y, argb);
            }
        // Both destinations start as the same texture.
        const u32 bytes = GXGetTexBufferSize(u16(c.tw), u16(c.th), c.format, GX_FALSE, 0);
        std::vector<u8> start(size_t(c.tw) * c.th * 4);
        for (u8& b : start) b = noise.next();
        std::vector<u8> onCpu(bytes), onGpu(bytes);
        gxEncodeTexture(c.format, u16(c.tw), u16(c.th), start.data(), onCpu.data());
        onGpu = onCpu;
        const std::vector<u8> before = onGpu;

        GXSetTexCopySrc(u16(c.sx), u16(c.sy), u16(c.w), u16(c.h));
        GXSetTexCopyDst(u16(c.tw), u16(c.th), c.format, GXBool(c.box));
        gxSetTextureCopiesOnGpu(false);
        GXCopyTex(onCpu.data(), GX_FALSE);
        gxSetTextureCopiesOnGpu(true);
        const u64 landed = gxHostStats().textureCopiesLanded;
        GXCopyTex(onGpu.data(), GX_FALSE);

        std::vector<u8> expected(size_t(c.tw) * c.th * 4);
        ASSERT_TRUE(gxDecodeTexture(c.format, u16(c.tw), u16(c.th), onCpu.data(), nullptr, 0, 0, expected.data()));
        // The next draw samples the processor's texels, before anything of
        // the copy is in memory.
        EXPECT_EQ(sampled(onGpu.data(), c.format, c.tw, c.th, 200, 200), expected);
        const int cw = std::min(c.box ? c.w / 2 : c.w, c.tw), ch = std::min(c.box ? c.h / 2 : c.h, c.th);
        const bool whole = cw == c.tw && ch == c.th;
        const bool gpu = c.format != GX_TF_CMPR && (c.format != GX_TF_RGB5A3 || whole);
        if (gpu) {
            EXPECT_EQ(onGpu, before) << "the copy is not in memory before it is read";
            EXPECT_EQ(gxHostStats().textureCopiesLanded, landed);
        }
        // Read, it lands as the processor wrote it.
        gxFinishTextureCopies(onGpu.data(), bytes);
        EXPECT_EQ(onGpu, onCpu);
        if (gpu) {
            EXPECT_EQ(gxHostStats().textureCopiesLanded, landed + 1);
        }
        GXDrawDone();
    }
}

TEST(GxTextureCopy, ACopyLandsWhenItsBytesAreDecodedOrTheDrawingIsDone) {
    setUpScreenDrawing(GX_PF_RGB8_Z24);
    for (u16 y = 0; y < 8; ++y)
        for (u16 x = 0; x < 8; ++x) GXPokeARGB(x, y, 0xFF000000u | u32(x * 30) << 16 | u32(y * 30));
    GXSetTexCopySrc(0, 0, 8, 8);
    GXSetTexCopyDst(8, 8, GX_TF_RGBA8, GX_FALSE);
    std::vector<u8> a(GXGetTexBufferSize(8, 8, GX_TF_RGBA8, GX_FALSE, 0)), b(a.size());
    const std::vector<u8> blank = a;
    GXCopyTex(a.data(), GX_FALSE);
    GXCopyTex(b.data(), GX_FALSE);
    EXPECT_EQ(a, blank);
    // A decode of one copy's bytes lands that copy alone.
    std::vector<u8> rgba(8 * 8 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGBA8, 8, 8, a.data(), nullptr, 0, 0, rgba.data()));
    EXPECT_EQ(rgba[(3 * 8 + 2) * 4], 60);
    EXPECT_EQ(rgba[(3 * 8 + 2) * 4 + 2], 90);
    EXPECT_EQ(b, blank);
    // GXDrawDone: the graphics processor has written everything.
    GXDrawDone();
    EXPECT_EQ(a, b);
}

TEST(GxTextureCopy, TheProcessorWritingTheSameTextureSeesTheCopyWaitingThere) {
    // A copy on the GPU into part of a texture, then one on the processor
    // into another part: the second starts from the first's texels.
    setUpScreenDrawing(GX_PF_RGB8_Z24);
    for (u16 y = 0; y < 16; ++y)
        for (u16 x = 0; x < 16; ++x) GXPokeARGB(x, y, x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
    std::vector<u8> tex(GXGetTexBufferSize(16, 16, GX_TF_RGB565, GX_FALSE, 0));
    GXSetTexCopySrc(0, 0, 8, 16);
    GXSetTexCopyDst(16, 16, GX_TF_RGB565, GX_FALSE);
    GXCopyTex(tex.data(), GX_FALSE);  // red on the left half
    gxSetTextureCopiesOnGpu(false);
    GXSetTexCopySrc(8, 0, 4, 4);
    GXCopyTex(tex.data(), GX_FALSE);  // blue in the top-left corner
    gxSetTextureCopiesOnGpu(true);
    std::vector<u8> rgba(16 * 16 * 4);
    ASSERT_TRUE(gxDecodeTexture(GX_TF_RGB565, 16, 16, tex.data(), nullptr, 0, 0, rgba.data()));
    EXPECT_EQ(rgba[(1 * 16 + 1) * 4 + 2], 255) << "blue corner";
    EXPECT_EQ(rgba[(10 * 16 + 5) * 4 + 0], 255) << "red below it";
    EXPECT_EQ(rgba[(10 * 16 + 12) * 4 + 0], 0) << "the right half as it was";
}

}  // namespace
