// Frames of the demo level's hall through the GX back end with a mirror pane
// on its east wall and the hero's figure standing in it: the reflected view
// as the mirror pass draws it, and the finished frame with the figure's
// shadow map projected from the hall light. Both are compared at a quarter
// of their size with reviewed reference images; the shadow is also checked
// against the same frame drawn without the shadow pass, and the window the
// mirror pass leaves behind is read back. They run in a fresh process, as
// the back end starts once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx/gx.h"
#include "platform/host/host.h"
#include "platform/vi/vi.h"
#include "render/gx/gx_backend.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/mirror_scene.h"
#include "tests/support/png_frame.h"

namespace {

class MirrorFrameTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

std::string frameDir;

// Presents the frame drawn so far and reads it back once the video has shown
// it: the quarter-size picture of the newest dumped frame (empty when none).
// Every dumped frame is removed after.
std::vector<unsigned char> presentAndRead() {
    CMini3D::toggle();
    VIWaitForRetrace();
    VIWaitForRetrace();
    const std::string newest = newestFrame(frameDir);
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    const bool read = !newest.empty() && readPngRgb(newest, &rgb, &w, &h) && w == 640 && h == 480;
    for (const auto& e : std::filesystem::directory_iterator(frameDir)) std::filesystem::remove(e.path());
    return read ? quarterSize(rgb) : std::vector<unsigned char>();
}

// The world record as the scene was set up, its passes the real ones.
SWorldImports realImports;
std::vector<unsigned char> mirrorFrame;
bool mirrorDrew = false, windowChecked = false;

// The end of the mirror view: the reflected picture is presented before the
// pass clears the window.
void selfIlluminatedThenPresent() {
    realImports.levelRenderSelfIlluminated();
    if (!gSet->inMirrorView) return;
    CMini3D::endScene();
    mirrorFrame = presentAndRead();
    CMini3D::beginScene();
    mirrorDrew = true;
}

// The level geometry of the main view: first the window the mirror left.
void levelAfterTheMirror(int pass, bool mirror) {
    if (mirrorDrew && !windowChecked && !gSet->inMirrorView) {
        windowChecked = true;
        int lit = 0, near = 0;
        for (int y = 8; y < 448; y += 40)
            for (int x = 8; x < 512; x += 40) {
                u8 rgba[4];
                u32 depth = 0;
                gxReadEfb(x, y, 1, 1, rgba);
                gxReadEfbDepth(x, y, 1, 1, &depth);
                lit += rgba[0] + rgba[1] + rgba[2] > 0;
                near += depth < 0xFFFFF0u;
            }
        check(lit == 0, "the window is black after the mirror", lit);
        check(near == 0, "and at far depth", near);
        check(CMini3D::cullMode == 0, "back faces culled again", CMini3D::cullMode);
    }
    realImports.levelRender(pass, mirror);
}

[[noreturn]] void drawMirrorAndShadow() {
    frameDir = (std::filesystem::temp_directory_path() / ("mirror-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(frameDir);
    hostOptions().dumpFramesDir = frameDir;
    static mirrorscene::Scene scene;
    check(mirrorscene::setUp(&scene), "GX back end started", 1);
    check(scene.hero.centreRoom >= 0 && scene.hero.centreRoom == scene.mirror.centreRoom,
          "the figure and the pane in the hall", scene.mirror.centreRoom);

    realImports = worldImports();
    SWorldImports seams = realImports;
    seams.levelRenderSelfIlluminated = selfIlluminatedThenPresent;
    seams.levelRender = levelAfterTheMirror;
    setWorldImports(seams);
    mirrorscene::drawFrame();
    const std::vector<unsigned char> withShadow = presentAndRead();
    check(mirrorDrew && windowChecked, "the mirror drew", mirrorDrew);

    // The same frame without mirrors and without the shadow pass.
    mirrorscene::mirrorsOn = false;
    SWorldImports noShadow = realImports;
    noShadow.renderShadowPS2 = [] {};
    setWorldImports(noShadow);
    mirrorscene::drawFrame();
    const std::vector<unsigned char> without = presentAndRead();

    if (mirrorFrame.empty() || withShadow.empty() || without.empty()) {
        check(false, "640 x 480 frames were dumped", 0);
    } else {
        int lit = 0;
        for (size_t i = 0; i < mirrorFrame.size(); i += 3)
            lit += mirrorFrame[i] + mirrorFrame[i + 1] + mirrorFrame[i + 2] > 60;
        check(lit > 160 * 120 / 2, "most of the reflected view is level", lit);
        int darker = 0, brighter = 0;
        for (size_t i = 0; i < without.size(); i += 3) {
            const int a = withShadow[i] + withShadow[i + 1] + withShadow[i + 2];
            const int b = without[i] + without[i + 1] + without[i + 2];
            darker += a < b - 30;
            brighter += a > b + 30;
        }
        check(darker > 40, "the shadow darkens the floor", darker);
        check(brighter == 0, "and brightens nothing", brighter);
        if (!matchesReference(mirrorFrame, "mirror_view_demo_hall.png", &frameWhy)) framesOk = false;
        if (!matchesReference(withShadow, "shadow_demo_hall.png", &frameWhy)) framesOk = false;
    }
    std::filesystem::remove_all(frameDir);
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

}  // namespace

TEST_F(MirrorFrameTest, TheMirrorViewAndTheHerosShadowMatchTheirReferenceImages) {
    EXPECT_EXIT(drawMirrorAndShadow(), testing::ExitedWithCode(0), "frames checked");
}
