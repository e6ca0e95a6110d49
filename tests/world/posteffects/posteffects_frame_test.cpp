// Frames of the HDR glow, the brightness boost and the vision modes drawn
// through the GX back end and compared at a quarter of their size with
// reviewed reference images. The glow is tried on a test card (grey bands
// below the threshold, and a white square above it); the brightness boost
// and the vision modes on the demo level seen from the hall's south end.
// Each case runs in a fresh process, as the back end starts once per
// process, with the game's generator seeded the same way every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/imports/worldimports.h"
#include "world/level/levelrender.h"
#include "world/level/portalset.h"
#include "world/posteffects/hdr.h"
#include "world/scene/levelpasses.h"
#include "world/scene/vorakset.h"

namespace {

class PostEffectsFrameTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;
std::string frameDir;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

[[noreturn]] void finish() {
    std::filesystem::remove_all(frameDir);
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

void startBackEnd() {
    OSInit();
    DVDInit();
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    srand(1);
    frameDir = (std::filesystem::temp_directory_path() / ("posteffects-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(frameDir);
    hostOptions().dumpFramesDir = frameDir;
    check(CMini3D::init() && CMini3D::setAcceleration() == 1, "GX back end started", 1);
}

// Presents the frame drawn and reads it back (640 x 480 RGB).
std::vector<unsigned char> present() {
    CMini3D::toggle();
    VIWaitForRetrace();
    const std::string newest = newestFrame(frameDir);
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (newest.empty() || !readPngRgb(newest, &rgb, &w, &h) || w != 640 || h != 480) {
        check(false, "a 640 x 480 frame was dumped", 0);
        rgb.assign(640 * 480 * 3, 0);
    }
    return rgb;
}

void compareWithReference(const std::vector<unsigned char>& rgb, const char* name) {
    frameWhy += std::string(name) + ":\n";
    if (!matchesReference(quarterSize(rgb), name, &frameWhy)) framesOk = false;
}

// The largest difference of any value between two frames.
int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// The value of channel c at (x, y) of a 640 x 480 frame.
int at(const std::vector<unsigned char>& rgb, int x, int y, int c) { return rgb[size_t((y * 640 + x) * 3 + c)]; }

void screenQuad(float x0, float y0, float x1, float y1, unsigned colour) {
    SD3DTLVertex v[4] = {{x0, y0, 1, 1, colour, 0, 0, 0},
                         {x1, y0, 1, 1, colour, 0, 1, 0},
                         {x1, y1, 1, 1, colour, 0, 1, 1},
                         {x0, y1, 1, 1, colour, 0, 0, 1}};
    static unsigned short idx[6] = {0, 1, 2, 0, 2, 3};
    CMini3D::polyList(v, 4, idx, 2);
}

// The test card: grey bands of 40, 100 and 170 (below the threshold of 178
// even after the 16-bit copy), with a white square over the middle band
// when `bright`; then the HDR pass as the scene calls it.
std::vector<unsigned char> drawCard(bool bright, bool hdr) {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::disableFog();
    CMini3D::clear(1);
    CMini3D::selectWhiteTexture(0);
    CMini3D::setPolyType(0);
    screenQuad(0, 0, 640, 160, 0xFF282828u);
    screenQuad(0, 160, 640, 320, 0xFF646464u);
    screenQuad(0, 320, 640, 480, 0xFFAAAAAAu);
    if (bright) screenQuad(280, 200, 360, 280, 0xFFFFFFFFu);
    CMini3D::setPolyType(0xC0);
    if (hdr) hdrRender(0, 0, 640, 480);
    CMini3D::endScene();
    return present();
}

int fakeVision = 0;

// The demo level's set in the scene, seen from the south end of the hall.
void loadDemoScene() {
    char error[64] = "";
    gSet->load("levels\\demo.mis", error);
    SWorldImports imports = worldImports();
    imports.renderViewVisionMode = [] { return fakeVision; };
    imports.renderSky = SWorldImports().renderSky;  // the star sky's art is not on the demo disc
    setWorldImports(imports);
    gSet->setWindow(0, 0, 640, 480);
    gSet->setView(CVector(3.0f, 4.0f, -8.0f), CVector(0.1f, -0.25f, 0.0f), 18.0f, nullptr);
}

std::vector<unsigned char> drawDemoView() {
    CMini3D::beginScene();
    CMini3D::clear(3);
    gSet->render();
    CMini3D::endScene();
    return present();
}

// --- the cases -----------------------------------------------------------

[[noreturn]] void darkCardGainsNothing() {
    startBackEnd();
    // The grain and the 16 frames of the aura shimmer are on the demo disc (a
    // missing one would stop here).
    hdrCache();
    for (int i = 0; i < kAuraFrames; ++i) CMini3D::texture(&auraTexture[i], 0);
    check(true, "the grain and aura textures load", kAuraFrames);
    const std::vector<unsigned char> plain = drawCard(false, false);
    const std::vector<unsigned char> glowed = drawCard(false, true);
    check(largestDifference(plain, glowed) == 0, "largest change the glow made to a frame below the threshold",
          largestDifference(plain, glowed));
    compareWithReference(glowed, "hdr_dark_card.png");
    // So does the demo level, dim and fogged, drawn by the scene.
    loadDemoScene();
    gameBrightness = 0.0f;
    gHDR->enableHDR = 0;
    const std::vector<unsigned char> level = drawDemoView();
    gHDR->enableHDR = 1;
    const std::vector<unsigned char> levelGlowed = drawDemoView();
    check(largestDifference(level, levelGlowed) == 0, "largest change the glow made to the dim level",
          largestDifference(level, levelGlowed));
    finish();
}

struct SGlowCase {
    int type;
    int streakLength;
    const char* reference;
};

[[noreturn]] void brightCardGlows(const SGlowCase& c) {
    startBackEnd();
    const std::vector<unsigned char> plain = drawCard(true, false);
    gHDR->hdrType = c.type;
    gHDR->streakLength = c.streakLength;
    const std::vector<unsigned char> glowed = drawCard(true, true);
    // Beside the square (in the middle band, 100 grey) the glow brightens.
    const int beside = at(glowed, 372, 240, 0) - at(plain, 372, 240, 0);
    const int diagonal = at(glowed, 368, 288, 0) - at(plain, 368, 288, 0);
    const int far = largestDifference(std::vector<unsigned char>(plain.begin(), plain.begin() + 640 * 100 * 3),
                                      std::vector<unsigned char>(glowed.begin(), glowed.begin() + 640 * 100 * 3));
    if (c.streakLength == 0) {
        check(largestDifference(plain, glowed) == 0, "largest change with a streak length of 0",
              largestDifference(plain, glowed));
    } else {
        check(beside > 10, "the glow brightens the band beside the square", beside);
        if (c.type == kHDRCrossStar) check(diagonal < beside, "the cross star spreads less along a diagonal", diagonal);
        if (c.type == kHDRDiagonalStar) check(diagonal > 0, "the diagonal star reaches along the diagonal", diagonal);
        check(far == 0, "nothing changes far from the square", far);
    }
    compareWithReference(glowed, c.reference);
    finish();
}

[[noreturn]] void brightnessBoost() {
    startBackEnd();
    loadDemoScene();
    gHDR->enableHDR = 0;
    gameBrightness = 0.0f;
    // The first view after the load settles which rooms it draws; the two
    // measured views come after it.
    drawDemoView();
    int before = CMini3D::polyCount;
    const std::vector<unsigned char> plain = drawDemoView();
    const int plainPolys = CMini3D::polyCount - before;
    gameBrightness = 1.0f;
    before = CMini3D::polyCount;
    const std::vector<unsigned char> boosted = drawDemoView();
    check(CMini3D::polyCount - before == plainPolys + 2, "the boost is one quad more than brightness 0",
          CMini3D::polyCount - before - plainPolys);
    // 63 on every value of the picture that had room for it; the television
    // shows 16 black lines of overscan above and below the 448 of the frame.
    int off = 0;
    for (size_t i = 640 * 16 * 3; i < plain.size() - 640 * 16 * 3; ++i)
        if (plain[i] < 180 && std::abs(int(boosted[i]) - int(plain[i]) - 63) > 2) ++off;
    check(off == 0, "values that did not gain 63", off);
    compareWithReference(plain, "scene_brightness_0.png");
    compareWithReference(boosted, "scene_brightness_1.png");
    finish();
}

struct SVisionCase {
    int mode;
    int frames;  // aura vision fills its ring over three frames
    const char* reference;
};

[[noreturn]] void visionMode(const SVisionCase& c) {
    startBackEnd();
    loadDemoScene();
    const std::vector<unsigned char> plain = drawDemoView();
    fakeVision = c.mode;
    std::vector<unsigned char> frame;
    for (int i = 0; i < c.frames; ++i) frame = drawDemoView();
    check(largestDifference(plain, frame) > 24, "the mode changes the picture", largestDifference(plain, frame));
    compareWithReference(frame, c.reference);
    finish();
}

}  // namespace

TEST_F(PostEffectsFrameTest, AFrameBelowTheThresholdGainsNothingFromTheGlow) {
    EXPECT_EXIT(darkCardGainsNothing(), testing::ExitedWithCode(0), "frames checked");
}

TEST_F(PostEffectsFrameTest, BrightPartsGlowInEachShapeAndAZeroStreakLengthGivesNone) {
    const SGlowCase cases[] = {
        {kHDRSoftBlur, 4, "hdr_glow_soft.png"},
        {kHDRSoftBlur, 0, "hdr_bright_card.png"},
        {kHDRCrossStar, 4, "hdr_glow_cross.png"},
        {kHDRDiagonalStar, 4, "hdr_glow_diagonal.png"},
        {kHDREightStar, 4, "hdr_glow_eight.png"},
    };
    for (const SGlowCase& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EXIT(brightCardGlows(c), testing::ExitedWithCode(0), "frames checked");
    }
}

TEST_F(PostEffectsFrameTest, BrightnessOneAddsSixtyThreeAndZeroDrawsNoQuad) {
    EXPECT_EXIT(brightnessBoost(), testing::ExitedWithCode(0), "frames checked");
}

TEST_F(PostEffectsFrameTest, EachVisionModeOverTheDemoLevelMatchesItsReference) {
    const SVisionCase cases[] = {
        {2, 3, "vision_aura.png"},
        {3, 1, "vision_zoom.png"},
        {4, 1, "vision_slowmo.png"},
        {6, 1, "vision_bloodrage.png"},
    };
    for (const SVisionCase& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EXIT(visionMode(c), testing::ExitedWithCode(0), "frames checked");
    }
}
