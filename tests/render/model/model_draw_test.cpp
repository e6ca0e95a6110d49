// The demo disc's static models drawn through the facade and the GX back end
// into presented frames, checked with a tolerance: the crate, the kiosk with
// its several materials and collision part, and the keyframed swing at two
// frames. Builds once the facade and the GX back end are in the tree.
#if __has_include("render/dispatch/apidll.h") && __has_include("render/gx/gx_backend.h")
#include <gtest/gtest.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"
#include "render/model/model.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/memory/heap.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/mini3d_scene.h"
#include "tests/support/png_frame.h"

namespace {

bool readPng(const std::string& path, std::vector<u32>* out) {
    std::vector<unsigned char> rgb;
    unsigned width = 0, height = 0;
    if (!readPngRgb(path, &rgb, &width, &height)) return false;
    if (width != 640 || height != 480) return false;
    out->resize(size_t(width) * height);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = (u32(rgb[i * 3]) << 16) | (u32(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    return true;
}

bool lit(u32 p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 60; }

// Share of lit pixels in a rectangle of the frame.
float coverage(const std::vector<u32>& f, int x0, int y0, int x1, int y1) {
    int n = 0, on = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) on += lit(f[size_t(y) * 640 + x]);
    return n ? float(on) / float(n) : 0.0f;
}

// Mean x of the lit pixels, or -1 without any.
float litCentreX(const std::vector<u32>& f) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (lit(f[size_t(y) * 640 + x])) {
                sum += x;
                ++n;
            }
    return n ? float(sum / n) : -1.0f;
}

// The back end starts once per process, so each check runs in a process of
// its own (a death-test child that exits 0 when its frames pass) and says
// what it saw on standard error.
class ModelDrawTest : public FreshProcessSuite {};

struct Frames : FrameReport {
    std::string dir;
};

// Brings up the arena, the disc, the texture cache, the facade and the GX
// back end, with frames dumped into a folder of this process.
bool startDrawing(Frames* f) {
    OSInit();
    DVDInit();
    initTexture(1024);
    f->dir = (std::filesystem::temp_directory_path() / ("model-draw-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f->dir);
    hostOptions().dumpFramesDir = f->dir;
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return false;
    // Untextured, so that the frames depend on geometry and lighting only.
    gDiffuseMapFlag = 0;
    return true;
}

// Draws one model (whole, or at a frame when frame >= 0), presents it and
// returns the television picture.
std::vector<u32> drawFrame(Frames* f, CModel* model, float frame, bool turned) {
    mini3d_scene::beginFrontView(CVector(0.0f, 0.0f, -6.0f), 0.3f, CVector(-0.3f, -0.5f, 1.0f), 0);
    if (turned) CMini3D::instance(CVector(0.4f, 0.5f, 0.0f), CVector(0.0f, 0.0f, 0.0f));
    if (frame < 0)
        model->render(nullptr);
    else
        model->render(nullptr, frame);
    if (turned) CMini3D::instanceRestore();
    CMini3D::endScene();
    CMini3D::toggle();
    VIWaitForRetrace();
    std::vector<u32> picture;
    const std::string file = newestFrame(f->dir);
    if (file.empty() || !readPng(file, &picture)) {
        f->check(false, "a 640 x 480 frame was dumped", 0);
        picture.assign(640 * 480, 0);
    }
    for (const auto& e : std::filesystem::directory_iterator(f->dir)) std::filesystem::remove(e.path());
    return picture;
}

[[noreturn]] void finish(Frames* f) {
    std::filesystem::remove_all(f->dir);
    fprintf(stderr, "%s%s\n", f->why.c_str(), f->ok ? "frames checked" : "frames differ");
    fflush(stderr);
    _exit(f->ok ? 0 : 1);
}

TEST_F(ModelDrawTest, CrateFillsTheMiddleOfTheFrame) {
    EXPECT_EXIT(
        {
            Frames f;
            f.check(startDrawing(&f), "GX back end started", 1);
            CModel* crate = modelManager_get("crate.smf");
            const int meshes = CMini3D::meshCount;
            std::vector<u32> p = drawFrame(&f, crate, -1, true);
            f.check(CMini3D::meshCount == meshes + 1, "one mesh drawn", float(CMini3D::meshCount - meshes));
            f.check(coverage(p, 300, 220, 340, 260) > 0.95f, "middle covered", coverage(p, 300, 220, 340, 260));
            f.check(coverage(p, 0, 0, 80, 60) < 0.01f, "top left empty", coverage(p, 0, 0, 80, 60));
            f.check(coverage(p, 560, 420, 640, 480) < 0.01f, "bottom right empty", coverage(p, 560, 420, 640, 480));
            finish(&f);
        },
        testing::ExitedWithCode(0), "frames checked");
}

TEST_F(ModelDrawTest, KioskDrawsItsRenderPartsOnly) {
    EXPECT_EXIT(
        {
            Frames f;
            f.check(startDrawing(&f), "GX back end started", 1);
            CModel* kiosk = modelManager_get("kiosk.smf");
            const int meshes = CMini3D::meshCount;
            std::vector<u32> p = drawFrame(&f, kiosk, -1, true);
            f.check(CMini3D::meshCount == meshes + 3, "three meshes drawn", float(CMini3D::meshCount - meshes));
            f.check(coverage(p, 300, 220, 340, 260) > 0.95f, "middle covered", coverage(p, 300, 220, 340, 260));
            f.check(coverage(p, 0, 0, 80, 60) < 0.01f, "top left empty", coverage(p, 0, 0, 80, 60));
            finish(&f);
        },
        testing::ExitedWithCode(0), "frames checked");
}

TEST_F(ModelDrawTest, SwingMovesBetweenItsKeyframes) {
    EXPECT_EXIT(
        {
            Frames f;
            f.check(startDrawing(&f), "GX back end started", 1);
            CModel* swing = modelManager_get("swing.smf");
            const float a = litCentreX(drawFrame(&f, swing, 0.0f, false));
            const float b = litCentreX(drawFrame(&f, swing, 2.0f, false));
            const float m = litCentreX(drawFrame(&f, swing, 1.0f, false));
            f.check(a >= 0 && b >= 0 && m >= 0, "the seat shows at every frame", std::min(a, std::min(b, m)));
            // From x = -1 to x = +1: either side of the middle, well apart,
            // and near the middle halfway.
            f.check(std::fabs(a - b) > 100.0f, "keyframes well apart", std::fabs(a - b));
            f.check((a - 320.0f) * (b - 320.0f) < 0.0f, "keyframes either side of the middle", a);
            f.check(std::fabs(m - 320.0f) < 20.0f, "halfway in the middle", m);
            finish(&f);
        },
        testing::ExitedWithCode(0), "frames checked");
}

// Loading, drawing and freeing the models of a level again and again holds
// steady: after a few rounds to warm the caches, every further round ends
// with the game heap exactly where it was (the leak checker cannot see into
// the game heap's arena, so this is where a model's memory would be held)
// and the process's own heap within a small margin of it (the driver's
// textures and programs live there).
void loadDrawAndFreeModels(Frames* f) {
    static const char* const kModels[] = {"crate.smf", "kiosk.smf", "swing.smf"};
    for (const char* name : kModels) drawFrame(f, modelManager_get(name), 0.5f, true);
    modelManager_reset();
}

double processHeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

TEST_F(ModelDrawTest, LoadingDrawingAndFreeingModelsHoldsSteady) {
    EXPECT_EXIT(
        {
            Frames f;
            f.check(startDrawing(&f), "GX back end started", 1);
            gDiffuseMapFlag = 1;  // materials select their textures as in play
            for (int i = 0; i < 3; ++i) loadDrawAndFreeModels(&f);
            const u32 heapBytes = gOurHeap.bytesInUse;
            const u32 heapBlocks = gOurHeap.allocationCount;
            const double host = processHeapBytes();
            for (int i = 0; i < 15; ++i) loadDrawAndFreeModels(&f);
            f.check(gOurHeap.bytesInUse == heapBytes, "game heap bytes as after warming",
                    float(gOurHeap.bytesInUse) - float(heapBytes));
            f.check(gOurHeap.allocationCount == heapBlocks, "game heap blocks as after warming",
                    float(gOurHeap.allocationCount) - float(heapBlocks));
            // 45 loads: a model that left even 25 KB behind would pass 1 MB.
            f.check(processHeapBytes() - host < 1024.0 * 1024.0, "process heap within 1 MB",
                    float(processHeapBytes() - host));
            finish(&f);
        },
        testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
#endif
