// One frame of the demo level drawn through the portal set and the GX back
// end, with the demo disc's textures and the level's fog: the hall seen from
// its south end, the door to the courtyard ahead. The frame is compared at a
// quarter of its size with a reviewed reference image, to catch changes in
// the draw lists, the pass states and the level's lighting. It runs in a
// fresh process, as the back end starts once per process.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/level/portalset.h"

namespace {

class LevelFrameTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

void compareWithReference(const std::vector<unsigned char>& got, const char* name) {
    if (!matchesReference(got, name, &frameWhy)) framesOk = false;
}

[[noreturn]] void drawDemoHall() {
    OSInit();
    DVDInit();
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("level-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    hostOptions().dumpFramesDir = dir;
    check(CMini3D::init() && CMini3D::setAcceleration() == 1, "GX back end started", 1);

    gPortalSet->load("demo");
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setNearFarClippingPlane(0.25f, 2550.0f);
    CMini3D::setFocalLength(18.0f);
    const CVector eye(3.0f, 4.0f, -8.0f);
    CMini3D::setViewPosition(eye);
    CMini3D::setViewOrientation(CVector(0.1f, -0.25f, 0.0f));  // a little down and to the left
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    gPortalSet->applyFog();
    CMini3D::clear(3 | 32);
    gPortalSet->computeVis(nullptr);
    check(gPortalSet->visibleRoomCount >= 2, "the hall and the rooms beyond its doors", gPortalSet->visibleRoomCount);
    const int before = CMini3D::polyCount;
    gPortalSet->render(0, false);
    gPortalSet->renderTransparent();
    check(CMini3D::polyCount - before > 20, "level triangles drawn", CMini3D::polyCount - before);
    check(gPortalSet->levelPolygonCount > 20, "counted as the level's", gPortalSet->levelPolygonCount);
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();

    const std::string newest = newestFrame(dir);
    std::vector<unsigned char> rgb;
    unsigned w = 0, h = 0;
    if (newest.empty() || !readPngRgb(newest, &rgb, &w, &h) || w != 640 || h != 480) {
        check(false, "a 640 x 480 frame was dumped", 0);
    } else {
        const std::vector<unsigned char> q = quarterSize(rgb);
        int lit = 0;
        for (size_t i = 0; i < q.size(); i += 3) lit += q[i] + q[i + 1] + q[i + 2] > 60;
        check(lit > 160 * 120 / 2, "most of the picture is level", lit);
        compareWithReference(q, "level_demo_hall.png");
    }
    std::filesystem::remove_all(dir);
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

}  // namespace

TEST_F(LevelFrameTest, TheDemoHallMatchesItsReferenceImage) {
    EXPECT_EXIT(drawDemoHall(), testing::ExitedWithCode(0), "frames checked");
}
