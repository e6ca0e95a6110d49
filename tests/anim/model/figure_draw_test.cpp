// The demo disc's skinned figure drawn through the facade and the GX back
// end at two poses (standing, and mid-stride seen from the side), each frame
// compared at a quarter of its size with a reviewed reference image with a
// tolerance; and the wound-cap packets of a cut part drawn only once the part
// is hidden. Each check runs in a fresh process, as the back end starts once
// per process.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/model/instance.h"
#include "anim/skeletal/skeletal.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/texture/texture.h"
#include "runtime/memory/aram.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/anim_fixture.h"
#include "tests/support/mini3d_scene.h"
#include "tests/support/png_frame.h"

namespace {

class FigureDrawTest : public FreshProcessSuite {};

struct Frames : FrameReport {
    std::string dir;
};

bool startDrawing(Frames* f) {
    OSInit();
    DVDInit();
    initTexture(1024);
    initSkeletalSystem();
    if (!gScratchMemory) initScratchMemory();
    f->dir = (std::filesystem::temp_directory_path() / ("figure-draw-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f->dir);
    hostOptions().dumpFramesDir = f->dir;
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return false;
    gDiffuseMapFlag = 0;  // untextured: the frames show geometry and light
    return true;
}

// Draws the instance turned by heading about the origin; returns the
// presented picture at a quarter of its size (160 x 120, RGB).
std::vector<unsigned char> drawFrame(Frames* f, CDeformableModelInstance& inst, float heading) {
    mini3d_scene::beginFrontView(CVector(0.0f, 2.8f, -6.0f), 0.3f, CVector(-0.3f, -0.5f, 1.0f), 0);
    CMini3D::instance(CVector(0.0f, heading, 0.0f), CVector(0.0f, 0.0f, 0.0f));
    inst.render(-1, nullptr);
    CMini3D::instanceRestore();
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    std::vector<unsigned char> rgb, q(160 * 120 * 3, 0);
    unsigned w = 0, h = 0;
    const std::string file = newestFrame(f->dir);
    if (file.empty() || !readPngRgb(file, &rgb, &w, &h) || w != 640 || h != 480) {
        f->check(false, "a 640 x 480 frame was dumped", 0);
        return q;
    }
    for (const auto& e : std::filesystem::directory_iterator(f->dir)) std::filesystem::remove(e.path());
    q = quarterSize(rgb);
    return q;
}

// Compares a quarter-size picture with tests/reference/NAME; a missing
// reference is written beside the frames for review and fails.
void compareWithReference(Frames* f, const std::vector<unsigned char>& got, const char* name) {
    if (!matchesReference(got, name, &f->why)) f->ok = false;
}

// The first and last rows with lit pixels of a quarter-size picture.
void litRows(const std::vector<unsigned char>& q, int* top, int* bottom) {
    *top = 120;
    *bottom = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            const unsigned char* p = &q[(y * 160 + x) * 3];
            if (p[0] + p[1] + p[2] > 60) {
                *top = std::min(*top, y);
                *bottom = std::max(*bottom, y);
            }
        }
}

// Lit pixels of a quarter-size picture in a band of rows.
int litInRows(const std::vector<unsigned char>& q, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < 160; ++x) {
            const unsigned char* p = &q[(y * 160 + x) * 3];
            n += p[0] + p[1] + p[2] > 60;
        }
    return n;
}

[[noreturn]] void finish(Frames* f) {
    std::filesystem::remove_all(f->dir);
    fprintf(stderr, "%s%s\n", f->why.c_str(), f->ok ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(f->ok ? 0 : 1);
}

[[noreturn]] void drawStandingAndStriding() {
    Frames f;
    f.check(startDrawing(&f), "GX back end started", 1);
    CDeformableModelInstance inst;
    inst.setModelName("figure.dfm");
    inst.preCache();
    inst.skipToMotion("idle", 0.0f);
    inst.setToMotion();
    const int meshes = CMini3D::meshCount;
    const std::vector<unsigned char> standing = drawFrame(&f, inst, 0.0f);
    // Outside a scene the scene's skinned-mesh renderer draws each packet in
    // two passes.
    f.check(CMini3D::meshCount - meshes == 2 * 9, "nine parts drawn twice", CMini3D::meshCount - meshes);
    compareWithReference(&f, standing, "figure_standing.png");
    // Mid-stride from the side: the legs apart, the feet lifted.
    inst.skipToMotion("walk", 4.0f);
    inst.setToMotion();
    const std::vector<unsigned char> striding = drawFrame(&f, inst, 1.5707963f);
    compareWithReference(&f, striding, "figure_striding.png");
    long moved = 0;
    for (size_t i = 0; i < standing.size(); ++i) moved += std::abs(int(standing[i]) - int(striding[i])) > 24;
    f.check(moved > 300, "the two poses differ", double(moved));
    // The whole figure is in the picture, from its head to its feet
    // (5.6 feet of the 8.3 the view shows at its distance).
    int top, bottom;
    litRows(standing, &top, &bottom);
    f.check(top > 0 && bottom < 119 && bottom - top > 60, "head to feet in the picture", bottom - top);
    finish(&f);
}

TEST_F(FigureDrawTest, StandingAndMidStride) {
    EXPECT_EXIT(drawStandingAndStriding(), testing::ExitedWithCode(0), "frames checked");
}

// A part and its wound cap: the cap's packet (its alternate part the limb)
// is drawn only while the limb is hidden.
[[noreturn]] void drawCappedLimb() {
    Frames f;
    f.check(startDrawing(&f), "GX back end started", 1);
    skb::Skeleton s;
    s.bones = {{"root", -1}, {"limb", 0}};
    s.states = {"s"};
    s.motions.resize(1);
    s.motions[0].name = "m";
    s.motions[0].tracks.resize(2);
    animtest::loadSkeleton(s, "capped.skl");
    bfm::Model m = animtest::boxModel("capped.skl", {{0, 2, 0}, {0, -1, 0}});
    bfm::Packet cap;
    cap.part = 0;
    cap.alternatePart = 1;
    bfm::addRigidBox(cap, 0, {-0.2f, -0.6f, -0.2f, 0.2f, -0.5f, 0.2f});
    m.lods[0].packets.push_back(cap);
    CDeformableModelInstance inst;
    inst.setModelPtr(animtest::loadModel(m, "capped.dfm"));
    int before = CMini3D::meshCount;
    const int whole = litInRows(drawFrame(&f, inst, 0.0f), 0, 120);
    f.check(CMini3D::meshCount - before == 2 * 2, "body and limb, no cap", CMini3D::meshCount - before);
    inst.dismemberIntoPart(nullptr, 1);
    before = CMini3D::meshCount;
    const int cut = litInRows(drawFrame(&f, inst, 0.0f), 0, 120);
    f.check(CMini3D::meshCount - before == 2 * 2, "body and cap", CMini3D::meshCount - before);
    f.check(cut > 0 && cut < whole * 4 / 5, "the limb is gone from the picture", double(cut) / whole);
    finish(&f);
}

TEST_F(FigureDrawTest, WoundCapsShowOnceAPartIsCut) {
    EXPECT_EXIT(drawCappedLimb(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
