// The back-buffer texture on a PAL television, whose frame is 496 rows tall
// where NTSC's is 448: the copy takes the whole PAL frame, so the bottom of
// the picture reaches both the half-size copy and the small picture of the
// whole screen. The frame is red above the middle of the screen and blue
// below it. It runs in a fresh process, as the back end starts once per
// process and this one in PAL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/texture/texture.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/scene/vorakset.h"

namespace {

class BackBufferPalTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

// Red, green and blue of a texel of a render texture.
struct SRgb {
    int r, g, b;
};
SRgb texel(int slot, int x, int y) {
    const CTexture& t = renderTextureList[slot];
    std::vector<u8> rgba(size_t(t.width) * t.height * 4);
    gxDecodeTexture(GX_TF_RGB565, t.width, t.height, t.mainPixels, nullptr, 0, 0, rgba.data());
    const u8* p = &rgba[(size_t(y) * t.width + x) * 4];
    return {p[0], p[1], p[2]};
}
bool isBlue(const SRgb& c) { return c.b > 200 && c.r < 40; }
bool isRed(const SRgb& c) { return c.r > 200 && c.b < 40; }

[[noreturn]] void copyThePalFrame() {
    hostOptions().tvFormat = VI_PAL;
    OSInit();
    DVDInit();
    initTexture(1024);
    check(CMini3D::init() && CMini3D::setAcceleration() == 1, "GX back end started", 1);
    check(getGCRenderModeObj()->efbHeight == 496, "the PAL frame is 496 rows", getGCRenderModeObj()->efbHeight);

    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setARGB(0xFFFF0000u);
    CMini3D::boxFill(0, 0, 640, 240);
    CMini3D::setARGB(0xFF0000FFu);
    CMini3D::boxFill(0, 240, 640, 480);
    gSet->setWindow(0, 0, 640, 480);
    gSet->selectBackBufferTexture();

    // The half-size copy: 248 rows, the last of them blue.
    check(isRed(texel(2, 128, 100)), "half-size copy: red at the top", texel(2, 128, 100).r);
    check(isBlue(texel(2, 128, 200)), "half-size copy: blue below the middle", texel(2, 128, 200).b);
    check(isBlue(texel(2, 128, 246)), "half-size copy: the frame's last rows", texel(2, 128, 246).b);
    // The small picture: the middle of the screen at row 64 of 128.
    check(isRed(texel(0, 64, 60)), "small picture: red above its middle", texel(0, 64, 60).r);
    check(isBlue(texel(0, 64, 69)), "small picture: blue just below its middle", texel(0, 64, 69).b);
    check(isBlue(texel(0, 64, 126)), "small picture: blue at its bottom", texel(0, 64, 126).b);
    check(desiredTexture[0] == &renderTextureList[0], "render texture 0 selected", 0);
    CMini3D::endScene();
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "copies checked" : "copies wrong");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

}  // namespace

TEST_F(BackBufferPalTest, TheWholeScreenCopiesTakeThePalFramesHeight) {
    EXPECT_EXIT(copyThePalFrame(), testing::ExitedWithCode(0), "copies checked");
}
