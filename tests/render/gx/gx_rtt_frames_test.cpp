// The render textures as the screen effects use them: a square rendered into
// slot 2 (which otherwise holds the half-size frame) reads back as that
// square, and on PAL the whole-screen copies take all 496 rows of the frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/vi/vi.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "tests/support/gx_backend_support.h"

using namespace gxtest;

namespace {

std::vector<u8> slotImage(int slot) {
    const CTexture& t = renderTextureList[slot];
    std::vector<u8> rgba(size_t(t.width) * t.height * 4);
    gxDecodeTexture(GX_TF_RGB565, t.width, t.height, t.mainPixels, nullptr, 0, 0, rgba.data());
    return rgba;
}
std::vector<u8> texel(const std::vector<u8>& img, int w, int x, int y) {
    return std::vector<u8>(&img[(size_t(y) * w + x) * 4], &img[(size_t(y) * w + x) * 4] + 4);
}

TEST(GxRenderTextureSlots, ASquareRenderedIntoSlotTwoIsSampledAsThatSquare) {
    resetScene();
    ASSERT_EQ(APIDLLbeginRenderToTexture(2), 1);
    APIDLLsetViewport(0, 0, 128, 128, 1, 8192);
    clearAll(0x000000);
    screenQuad(0, 0, 64, 128, 0xFFFF8000, 0);
    APIDLLendRenderToTexture();
    EXPECT_EQ(renderTextureList[2].width, 128);
    std::vector<u8> img = slotImage(2);
    EXPECT_RGB(texel(img, 128, 10, 10), 255, 0x82, 0, 2);
    EXPECT_RGB(texel(img, 128, 10, 120), 255, 0x82, 0, 2);
    EXPECT_RGB(texel(img, 128, 100, 10), 0, 0, 0, 0);
    // Stretched over the screen: the left half orange, the right half black.
    resetScene();
    APIDLLselectRenderTexture(2, 0);
    screenQuad(0, 0, 640, 480, 0xFFFFFFFF, 0);
    EXPECT_RGB(virtualPixel(100, 400), 255, 0x82, 0, 3);
    EXPECT_RGB(virtualPixel(540, 100), 0, 0, 0, 0);
    // The next back-buffer copy makes it the half-size frame again.
    ASSERT_EQ(APIDLLcopyBackBufferToRenderTexture(2), 1);
    EXPECT_EQ(renderTextureList[2].width, 256);
    EXPECT_EQ(renderTextureList[2].height, 256);
}

class GxRenderTexturePal : public FreshProcessSuite {};

FrameReport report;

void check(bool condition, const char* what, double value) { report.check(condition, what, value); }

bool isRgb(const std::vector<u8>& p, int r, int g, int b) {
    return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
}

// A red frame with a blue band over its last 40 virtual rows (the real rows
// from 455 to 495 on PAL, all below the 448 rows of an NTSC frame).
[[noreturn]] void copyPalFrame() {
    hostOptions().tvFormat = VI_PAL;
    resetScene();
    check(getGCRenderModeObj()->efbHeight == 496, "rows of the PAL frame", getGCRenderModeObj()->efbHeight);
    screenQuad(0, 0, 640, 440, 0xFFFF0000, 0);
    screenQuad(0, 440, 640, 480, 0xFF0000FF, 0);
    check(APIDLLcopyBackBufferToRenderTexture(1) == 1, "the copy into slot 1", 1);
    // Slot 2: the frame at half size in its top 248 rows, the band at the end.
    const std::vector<u8> half = slotImage(2);
    check(isRgb(texel(half, 256, 100, 100), 255, 0, 0), "slot 2 row 100 is the red frame", texel(half, 256, 100, 100)[0]);
    check(isRgb(texel(half, 256, 100, 240), 0, 0, 255), "slot 2 row 240 is the blue band", texel(half, 256, 100, 240)[2]);
    // Slot 1: the whole frame in 128 rows, the band in the last few.
    const std::vector<u8> small = slotImage(1);
    check(isRgb(texel(small, 128, 64, 100), 255, 0, 0), "slot 1 row 100 is red", texel(small, 128, 64, 100)[0]);
    check(isRgb(texel(small, 128, 64, 125), 0, 0, 255), "slot 1 row 125 is the blue band", texel(small, 128, 64, 125)[2]);
    fprintf(stderr, "%s%s\n", report.why.c_str(), report.ok ? "copies checked" : "copies differ");
    fflush(stderr);
    _exit(report.ok ? 0 : 1);
}

TEST_F(GxRenderTexturePal, WholeScreenCopiesTakeThePalFramesRows) {
    EXPECT_EXIT(copyPalFrame(), testing::ExitedWithCode(0), "copies checked");
}

}  // namespace
