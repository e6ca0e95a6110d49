// Screen extras through the GX back end, as the television shows them: the
// title-safe area lands on the same rows and columns of the presented frame
// under NTSC and PAL (whose frame buffer is taller), and the star sky with
// its planet, moons and haze matches a reviewed reference image at a quarter
// of its size. Each check runs in a fresh process, as the back end starts
// once per process.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/loop/game.h"
#include "game/screen/screenextras.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_frames.h"
#include "tests/support/files_fixture.h"
#include "tests/support/png_frame.h"
#include "tools/lib/texwriter.h"

namespace {

class ScreenExtrasFrame : public FreshProcessSuite {};

using Frames = GxFrames;

// A texture file of one colour per quadrant band, for telling the layers
// apart in the frame.
void putTexture(ScratchDisc& disc, const char* name, unsigned a, unsigned b) {
    texwriter::Image img;
    img.width = img.height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) img.argb.push_back(((x / 4 + y / 4) & 1) ? a : b);
    std::vector<unsigned char> out;
    std::string error;
    if (!texwriter::writeTex(img, texwriter::kCodeRGBA8, 0, &out, &error)) return;
    disc.put(std::string("art\\") + name + ".tex", out);
}

bool lit(const std::vector<unsigned char>& rgb, int x, int y) {
    const unsigned char* p = &rgb[size_t(y * 640 + x) * 3];
    return p[0] + p[1] + p[2] > 3 * 128;
}

// The first and last lit columns and rows of a presented picture.
void litBounds(const std::vector<unsigned char>& rgb, int* x0, int* x1, int* y0, int* y1) {
    *x0 = 640, *x1 = -1, *y0 = 480, *y1 = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (lit(rgb, x, y)) {
                *x0 = std::min(*x0, x), *x1 = std::max(*x1, x);
                *y0 = std::min(*y0, y), *y1 = std::max(*y1, y);
            }
}

// The safe area filled white on black: 8 % of the picture down and 84 % of
// its width across, whatever the television format makes of the screen.
[[noreturn]] void drawSafeArea(int tv) {
    ScratchDisc disc;
    putTexture(disc, "WHITE", 0xFFFFFFFFu, 0xFFFFFFFFu);
    Frames f;
    f.check(startGxFrames(&f, "screen-frame", tv), "GX back end started for the television format", tv);
    f.check(ourGame.getSafeAreaSizeX() == 537 && ourGame.getSafeAreaBorderX() == 51 &&
                ourGame.getSafeAreaBorderY() == 38,
            "537, 51 and 38 on the 640 x 480 screen", ourGame.getSafeAreaBorderX());
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(3);
    const int left = ourGame.getSafeAreaBorderX(), top = ourGame.getSafeAreaBorderY();
    const int right = left + ourGame.getSafeAreaSizeX() - 1, bottom = PIXY - top - 1;
    CMini3D::setARGB(0xFFFFFFFFu);
    CMini3D::boxFill(left, top, right, bottom);
    int x0, x1, y0, y1;
    litBounds(presentGxFrame(&f), &x0, &x1, &y0, &y1);
    // Where the whole virtual screen lands on the picture.
    CMini3D::beginScene();
    CMini3D::clear(3);
    CMini3D::boxFill(0, 0, PIXX - 1, PIXY - 1);
    int sx0, sx1, sy0, sy1;
    litBounds(presentGxFrame(&f), &sx0, &sx1, &sy0, &sy1);
    const double kx = (sx1 - sx0 + 1) / 640.0, ky = (sy1 - sy0 + 1) / 480.0;
    f.check(sy1 - sy0 > 400, "the screen fills most of the picture", sy1 - sy0);
    f.check(std::abs(x0 - (sx0 + left * kx)) <= 1.5, "left edge", x0);
    f.check(std::abs(x1 - (sx0 + (right + 1) * kx - 1)) <= 1.5, "right edge", x1);
    f.check(std::abs(y0 - (sy0 + top * ky)) <= 1.5, "top edge", y0);
    f.check(std::abs(y1 - (sy0 + (bottom + 1) * ky - 1)) <= 1.5, "bottom edge", y1);
    finishGxFrames(&f);
}

TEST_F(ScreenExtrasFrame, TheSafeAreaFitsTheSamePictureUnderNtscAndPal) {
    EXPECT_EXIT(drawSafeArea(VI_NTSC), testing::ExitedWithCode(0), "frames checked");
    EXPECT_EXIT(drawSafeArea(VI_PAL), testing::ExitedWithCode(0), "frames checked");
}

// Compares a quarter-size picture with tests/reference/NAME; a missing
// reference is written to /tmp for review and fails.
void compareWithReference(Frames* f, const std::vector<unsigned char>& rgb, const char* name) {
    if (!matchesReference(quarterSize(rgb), name, &f->why)) f->ok = false;
}

// The sky of the first frame: dark blue stars added to themselves, a
// grey planet with a green moon in front of its left edge and a red one
// behind its lower right corner, translucent orange haze and added red haze
// over it.
[[noreturn]] void drawSky() {
    ScratchDisc disc;
    putTexture(disc, "stars_2", 0xFF000040u, 0xFF101030u);
    putTexture(disc, "stars_haze_vertical", 0x60FFFFFFu, 0x00000000u);
    putTexture(disc, "stars_haze_diagonal", 0x80808080u, 0x00000000u);
    putTexture(disc, "planet02", 0xFFA0A0A0u, 0xFF808080u);
    putTexture(disc, "moon1", 0xFF00C000u, 0xFF00A000u);
    putTexture(disc, "moon2", 0xFFC00000u, 0xFFA00000u);
    putTexture(disc, "WHITE", 0xFFFFFFFFu, 0xFFFFFFFFu);
    Frames f;
    f.check(startGxFrames(&f, "screen-frame", VI_NTSC), "GX back end started", 1);
    // Moon A going left over the planet's left edge, moon B going right
    // behind its lower right corner.
    gScreenExtras.moonAX = 375.0f, gScreenExtras.moonAY = 140.0f, gScreenExtras.moonASpeed = -1.0f;
    gScreenExtras.moonBX = 465.0f, gScreenExtras.moonBY = 185.0f, gScreenExtras.moonBSpeed = 2.0f;
    frameSeconds = 1.0f / 30.0f;
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(3);
    ourGame.renderSky();
    const std::vector<unsigned char> rgb = presentGxFrame(&f);
    // The planet's middle is grey under the haze, the top left only sky.
    const unsigned char* planet = &rgb[size_t(140 * 640 + 420) * 3];
    f.check(planet[0] > 100 && planet[1] > 100, "planet at (420, 140)", planet[1]);
    const unsigned char* sky = &rgb[size_t(20 * 640 + 20) * 3];
    f.check(sky[1] < 100, "sky in the corner", sky[1]);
    const unsigned char* moonA = &rgb[size_t(140 * 640 + 375) * 3];
    f.check(moonA[1] > moonA[0] + 40, "moon A green over the planet's edge", moonA[1]);
    const unsigned char* peeking = &rgb[size_t(198 * 640 + 478) * 3];
    f.check(peeking[0] > peeking[1] + 40, "moon B red beyond the planet's corner", peeking[0]);
    compareWithReference(&f, rgb, "screen_sky.png");
    finishGxFrames(&f);
}

TEST_F(ScreenExtrasFrame, TheSkyMatchesItsReference) {
    EXPECT_EXIT(drawSky(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
