// Frames of the demo level with a pool in its courtyard, and with rain
// falling there, drawn through the portal set, the pool's transparent pass,
// the weather's pass and the GX back end with the demo disc's textures. Each
// frame is compared at a quarter of its size with a reviewed reference image,
// to catch changes in the pool's grid, colours and texture frames and in the
// streaks' placement and states. They run in a fresh process, as the back
// end starts once per process.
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
#include "runtime/base/frametime.h"
#include "runtime/files/strlist.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/aram.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/level/portalset.h"
#include "world/water/wateractor.h"
#include "world/weather/weather.h"

namespace {

class WaterWeatherFrameTest : public FreshProcessSuite {};

FrameReport frameReport;
std::string& frameWhy = frameReport.why;
bool& framesOk = frameReport.ok;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

std::string frameDir;

void startBackEnd() {
    OSInit();
    DVDInit();
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    srand(20261227);  // the game's own generator, seeded for a repeatable frame
    frameDir = (std::filesystem::temp_directory_path() / ("water-frame-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(frameDir);
    hostOptions().dumpFramesDir = frameDir;
    check(CMini3D::init() && CMini3D::setAcceleration() == 1, "GX back end started", 1);
    gPortalSet->load("demo");
}

// The view from the hall's door out over the courtyard.
void beginFrame(const CVector& eye, const CVector& orient) {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, 640, 480);
    CMini3D::setNearFarClippingPlane(0.25f, 2550.0f);
    CMini3D::setFocalLength(18.0f);
    CMini3D::setViewPosition(eye);
    CMini3D::setViewOrientation(orient);
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    gPortalSet->applyFog();
    CMini3D::clear(3 | 32);
    gPortalSet->computeVis(nullptr);
    gPortalSet->render(0, false);
}

// Presents the frame and compares the newest dumped frame with the
// reference (none: no comparison); the picture at a quarter size.
std::vector<unsigned char> endFrame(const char* reference) {
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    const std::string newest = newestFrame(frameDir);
    std::vector<unsigned char> rgb, q;
    unsigned w = 0, h = 0;
    if (newest.empty() || !readPngRgb(newest, &rgb, &w, &h) || w != 640 || h != 480) {
        check(false, "a 640 x 480 frame was dumped", 0);
        return q;
    }
    std::filesystem::remove(newest);
    q = quarterSize(rgb);
    if (reference && !matchesReference(q, reference, &frameWhy)) framesOk = false;
    return q;
}

[[noreturn]] void finish() {
    std::filesystem::remove_all(frameDir);
    fprintf(stderr, "%s%s\n", frameWhy.c_str(), framesOk ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(framesOk ? 0 : 1);
}

// Blue-dominated quarter-size pixels in the rows and columns given.
int bluePixels(const std::vector<unsigned char>& q, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 160; ++x) {
            const unsigned char* p = &q[size_t((y * 160 + x) * 3)];
            n += p[2] > p[0] + 30 && p[2] > 90;
        }
    return n;
}

[[noreturn]] void drawPool() {
    startBackEnd();
    // The demo mission's basin: 12 x 8 in the courtyard, a little above the
    // paving.
    CWaterActor pool;
    snprintf(pool.name, sizeof pool.name, "basin");
    const CVector at(0.0f, 0.3f, 22.0f);
    pool.setPos(&at, nullptr);
    pool.size = CVector(12.0f, 0.2f, 8.0f);
    pool.maxWaterX = 13;
    pool.maxWaterZ = 9;
    pool.opacity = 0.8f;
    pool.tileScale = 3.0f;
    pool.waterR = 200, pool.waterG = 230, pool.waterB = 255;
    CStrList files;
    char error[256] = "";
    check(pool.setup(error, files), "the pool sets up", 1);
    // A few seen frames of waves and texture clock.
    for (int i = 0; i < 12; ++i) {
        ++gFrameNumber;
        pool.updateLastFrameNumberVisible();
        pool.process(1.0f / 30.0f);
    }
    beginFrame(CVector(0.0f, 6.0f, 12.0f), CVector(0.45f, 0.0f, 0.0f));
    ++gFrameNumber;
    const int before = CMini3D::polyCount;
    check(pool.renderTransparent(), "the pool is seen", 1);
    check(CMini3D::polyCount - before == pool.triangleCount, "its triangles drawn", CMini3D::polyCount - before);
    const std::vector<unsigned char> q = endFrame("water_demo_pool.png");
    if (!q.empty()) check(bluePixels(q, 40, 120) > 1500, "the pool fills the lower picture", bluePixels(q, 40, 120));
    finish();
}

[[noreturn]] void drawRain() {
    startBackEnd();
    frameSeconds = 1.0f / 30.0f;
    // Up at the courtyard's far wall, where the streaks show against the
    // dark stone.
    const CVector eye(0.0f, 2.0f, 12.0f);
    const CVector orient(-0.2f, 0.0f, 0.0f);
    beginFrame(eye, orient);
    gWeather->render();  // the camera the weather places its drops around
    const std::vector<unsigned char> dry = endFrame(nullptr);
    gWeather->setWeather(kWeatherRain);
    gWeather->lightningTimer = 100.0f;
    for (int i = 0; i < 20; ++i) gWeather->process();
    beginFrame(eye, orient);
    const int before = CMini3D::polyCount;
    gWeather->render();
    check(CMini3D::polyCount - before > 400, "streaks drawn", CMini3D::polyCount - before);
    const std::vector<unsigned char> wet = endFrame("weather_demo_rain.png");
    if (!wet.empty() && wet.size() == dry.size()) {
        int brighter = 0;
        for (size_t i = 0; i < wet.size(); i += 3) brighter += wet[i + 2] > dry[i + 2] + 4;
        check(brighter > 40, "the streaks brighten the picture", brighter);
    }
    finish();
}

}  // namespace

TEST_F(WaterWeatherFrameTest, TheDemoCourtyardsPoolMatchesItsReferenceImage) {
    EXPECT_EXIT(drawPool(), testing::ExitedWithCode(0), "frames checked");
}

TEST_F(WaterWeatherFrameTest, RainInTheDemoCourtyardMatchesItsReferenceImage) {
    EXPECT_EXIT(drawRain(), testing::ExitedWithCode(0), "frames checked");
}
