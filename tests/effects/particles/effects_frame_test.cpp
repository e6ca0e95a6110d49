// Frames of particle effects in the demo level, drawn by the whole scene
// (the effects' passes before and after the HDR pass through the world's
// record) through the GX back end and dumped as --dump-frames dumps them:
// one frame for each of the six destination blends of a cloud of soft
// sprites over the hall, and one of the demo disc's own effects (fire, jet
// pack, explosion, lightning, sonic charge and blast) burning in the hall.
// Each is compared at a quarter of its size with a reviewed reference image;
// the demo effects' frame is drawn twice from the same seed and must come
// out byte for byte the same. They run in a fresh process, as the back end
// starts once per process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/particles/effect.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"
#include "tests/support/demo_level_frames.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/png_frame.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

class EffectsFrameTest : public FreshProcessSuite {};

FrameReport frameReport;

void check(bool condition, const char* what, double value) { frameReport.check(condition, what, value); }

std::string frameDir;

// The hall seen from its south end.
const CVector kEye(3.0f, 4.0f, -8.0f);
const CVector kLook(0.1f, -0.25f, 0.0f);

void startBackEnd() {
    bool started = false;
    frameDir = demoframes::startDumpingBackEnd("effects-frame-", started);
    check(started, "GX back end started", 1);
    demoframes::useTheLevelsBackground();
    check(worldImports().renderEffects == &renderEffects, "the scene draws the effects", 1);
    demoframes::loadDemoLevel();
}

// Steps the effects for frames of 1/30 s.
void run(int frames) {
    frameSeconds = 1.0f / 30.0f;
    for (int i = 0; i < frames; ++i) processEffects();
}

// Draws the scene, presents it and returns the dumped frame (640 x 480 RGB).
std::vector<unsigned char> drawScene() {
    CVector eye = kEye;
    gPortalSet->processStreamingGeometry(0, &eye);
    gSet->process();
    gSet->setWindow(0.0f, 0.0f, 640.0f, 480.0f);
    gSet->setView(kEye, kLook, 18.0f, nullptr);
    gSet->render();
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    std::vector<unsigned char> rgb;
    const std::string file = newestFrame(frameDir);
    unsigned w = 0, h = 0;
    if (file.empty() || !readPngRgb(file, &rgb, &w, &h) || w != 640 || h != 480) {
        check(false, "a 640 x 480 frame was dumped", 0);
        rgb.clear();
    }
    for (const auto& e : std::filesystem::directory_iterator(frameDir)) std::filesystem::remove(e.path());
    return rgb;
}

void compare(const std::vector<unsigned char>& rgb, const char* reference) {
    if (rgb.empty()) return;
    frameReport.why += std::string(reference) + ":\n";
    if (!matchesReference(quarterSize(rgb), reference, &frameReport.why)) frameReport.ok = false;
}

[[noreturn]] void finish() {
    gSet->killScene();
    gSet->unload();
    std::filesystem::remove_all(frameDir);
    fprintf(stderr, "%s%s\n", frameReport.why.c_str(), frameReport.ok ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(frameReport.ok ? 0 : 1);
}

// A cloud of large warm sprites hanging still in a box in front of the
// camera, all released by the first pulse.
void cacheCloud(const char* name, int blendMode) {
    for (CEffectInfo& e : effectInfoCache) {
        if (e.name[0]) continue;
        e.reset();
        snprintf(e.name, sizeof e.name, "%s", name);
        e.systemCount = 1;
        SPtclSysInfo& s = e.systems[0];
        snprintf(s.texture.name, sizeof s.texture.name, "glow.tif");
        s.ShapeType = kShapeBox;
        s.ShapeSize = CVector(3.0f, 1.5f, 1.0f);
        s.BlendMode = blendMode;
        s.PulseFlag = true;
        s.PulseTimer = 10.0f;
        s.Rate = 4.0f;
        s.Life = 10.0f;
        s.Speed = 0.0f;
        s.StartSize = s.EndSize = 1.4f;
        s.StartColor = s.EndColor = 0xC0FF9040u;
        s.slam();
        return;
    }
}

[[noreturn]] void drawBlendModes() {
    startBackEnd();
    for (int mode = 0; mode <= 5; ++mode) {
        resetEffectCache();
        srand(20261227);
        cacheCloud("cloud.fx", mode);
        const uint32_t h =
            startEffect("cloud.fx", CVector(2.0f, 3.0f, 2.0f), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0);
        check(h != 0, "the cloud starts", h);
        run(3);
        check(effectList[h & kEffectSlotMask].systems[0].liveCount == 40, "forty sprites",
              effectList[h & kEffectSlotMask].systems[0].liveCount);
        char reference[64];
        snprintf(reference, sizeof reference, "effects_blend_%d.png", mode);
        compare(drawScene(), reference);
    }
    finish();
}

// The demo disc's effects in the hall, after a second of frames.
std::vector<unsigned char> demoEffectsFrame() {
    resetEffectCache();
    srand(20261227);
    const char* names[] = {"onfire.fx", "jetpack.fx", "explosion.fx", "lightningHit.fx", "chargeup.fx", "blast.fx"};
    for (const char* n : names) check(cacheEffect(n) == 1, n, 1);
    const CVector zero(0, 0, 0);
    startEffect("onfire.fx", CVector(-2.5f, 0.5f, 4.0f), zero, zero, zero, 0);
    startEffect("jetpack.fx", CVector(3.5f, 5.0f, 4.0f), zero, zero, zero, 0);
    startEffect("lightningHit.fx", CVector(2.5f, 2.0f, 6.0f), zero, zero, zero, 0);
    startEffect("chargeup.fx", CVector(6.0f, 3.0f, 6.0f), zero, zero, zero, 0);
    run(20);
    startEffect("explosion.fx", CVector(-1.5f, 3.5f, 9.0f), zero, zero, zero, 0.01f);
    startEffect("blast.fx", CVector(5.0f, 1.0f, 10.0f), CVector(0, 1, 0), zero, zero, 0);
    run(10);
    int live = 0;
    for (const CEffect& e : effectList)
        for (int i = 0; i < e.systemCount; ++i) live += e.systems[i].liveCount;
    check(live > 200, "particles live", live);
    const int before = CMini3D::polyCount;
    std::vector<unsigned char> rgb = drawScene();
    check(CMini3D::polyCount - before > 2 * live, "their quads drawn", CMini3D::polyCount - before);
    return rgb;
}

[[noreturn]] void drawDemoEffects() {
    startBackEnd();
    const std::vector<unsigned char> first = demoEffectsFrame();
    compare(first, "effects_demo_hall.png");
    const std::vector<unsigned char> second = demoEffectsFrame();
    check(!first.empty() && first == second, "the same frame twice, byte for byte", first == second);
    finish();
}

}  // namespace

TEST_F(EffectsFrameTest, TheSixBlendModesOverTheDemoHallMatchTheirReferenceImages) {
    EXPECT_EXIT(drawBlendModes(), testing::ExitedWithCode(0), "frames checked");
}

TEST_F(EffectsFrameTest, TheDemoDiscsEffectsInTheHallMatchTheirReferenceImage) {
    EXPECT_EXIT(drawDemoEffects(), testing::ExitedWithCode(0), "frames checked");
}
