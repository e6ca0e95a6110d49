// Frames of the demo level drawn by the whole scene (its pass order, the
// level's draw lists, glows, the actors' lights, fog and the brightness
// boost) through the GX back end and dumped as --dump-frames dumps them,
// from three fixed cameras: inside the store with a glow by the crate,
// from the corridor through two doorways, and out in the courtyard where
// the fog closes the view. Each is compared at a quarter of its size with
// a reviewed reference image, so that a change of pass order, culling or
// lighting shows. It runs in a fresh process, as the back end starts once
// per process.
//
// The game's star sky needs textures the demo disc does not carry; the
// level's own background stands in for it: the fog colour, and the sky box
// over a visible outdoor room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "tests/support/demo_level_frames.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

class SceneFrameTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

struct SView {
    const char* reference;
    CVector eye;
    CVector orient;  // pitch, heading, bank
    bool glow;       // a glow by the crate
    int minRooms;    // rooms at least visible
};

void drawView(const std::string& dir, const SView& v) {
    // As at the end of a frame's simulation: the view's streamed geometry,
    // which also marks what it may see, then the scene's step.
    CVector eye = v.eye;
    gPortalSet->processStreamingGeometry(0, &eye);
    gSet->process();
    if (v.glow) {
        CVector at(3.0f, 4.0f, -37.0f);
        gSet->addGlowNextFrame(&at, 8.0f, 0xFFB060, kGlowSpriteAndLight, 1, 0);
        check(glowCount == 1, "the glow is queued", glowCount);
    }
    gSet->setWindow(0.0f, 0.0f, 640.0f, 480.0f);
    gSet->setView(v.eye, v.orient, 18.0f, nullptr);
    const int before = CMini3D::polyCount;
    gSet->render();
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    check(gPortalSet->visibleRoomCount >= v.minRooms, "rooms seen", gPortalSet->visibleRoomCount);
    check(CMini3D::polyCount - before > 20, "triangles drawn", CMini3D::polyCount - before);

    const std::string file = newestFrame(dir);
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (file.empty() || !readPngRgb(file, &rgb, &w, &h) || w != 640 || h != 480) {
        check(false, "a 640 x 480 frame was dumped", 0);
        return;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
    frameWhy += std::string(v.reference) + ":\n";
    if (!matchesReference(quarterSize(rgb), v.reference, &frameWhy)) framesOk = false;
}

[[noreturn]] void drawDemoViews() {
    bool started = false;
    const std::string dir = demoframes::startDumpingBackEnd("scene-frame-", started);
    check(started, "GX back end started", 1);
    demoframes::useTheLevelsBackground();
    demoframes::loadDemoLevel();
    const SView views[] = {
        {"scene_demo_store.png", CVector(-5.5f, 5.0f, -32.0f), CVector(0.3f, 2.3f, 0.0f), true, 1},
        {"scene_demo_doorways.png", CVector(0.0f, 3.5f, -26.0f), CVector(0.05f, 0.0f, 0.0f), false, 3},
        {"scene_demo_courtyard.png", CVector(-16.0f, 5.0f, 14.0f), CVector(-0.15f, 1.1f, 0.0f), false, 2},
    };
    for (const SView& v : views) drawView(dir, v);
    gSet->killScene();
    gSet->unload();

    std::filesystem::remove_all(dir);
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

}  // namespace

TEST_F(SceneFrameTest, TheDemoLevelFromThreeCamerasMatchesItsReferenceImages) {
    EXPECT_EXIT(drawDemoViews(), testing::ExitedWithCode(0), "frames checked");
}
