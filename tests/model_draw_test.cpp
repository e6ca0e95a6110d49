// The demo disc's static models drawn through the facade and the GX back end
// into presented frames, checked with a tolerance: the crate, the kiosk with
// its several materials and collision part, and the keyframed swing at two
// frames. Builds once the facade and the GX back end are in the tree.
#if __has_include("tests/mini3d_fixture.h") && __has_include("tests/gx_backend_support.h")
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/vi.h"
#include "render/model.h"
#include "tests/mini3d_fixture.h"

namespace {

bool readPng(const std::string& path, std::vector<u32>* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<u8> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    if (image.width != 640 || image.height != 480) return false;
    out->resize(size_t(image.width) * image.height);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = (u32(rgb[i * 3]) << 16) | (u32(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2];
    return true;
}

std::string newestFrame(const std::string& dir) {
    std::string best;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("frame-", 0) == 0 && name > std::filesystem::path(best).filename().string())
            best = e.path().string();
    }
    return best;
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

class ModelDrawTest : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        OSInit();
        DVDInit();
        static bool texturesReady = false;
        if (!texturesReady) {
            initTexture(1024);
            texturesReady = true;
        }
        dir_ = (std::filesystem::temp_directory_path() / ("model-draw-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir_);
        savedDump_ = hostOptions().dumpFramesDir;
        hostOptions().dumpFramesDir = dir_;
        ASSERT_EQ(CMini3D::setAcceleration(), 1);
        // Untextured, so that the frames depend on geometry and lighting only.
        gDiffuseMapFlag = 0;
    }
    void TearDown() override {
        gDiffuseMapFlag = 1;
        hostOptions().dumpFramesDir = savedDump_;
        std::filesystem::remove_all(dir_);
        CMini3D::restoreVideoMode();
        modelManager_reset();
        Mini3DTest::TearDown();
    }

    // Draws one model (whole, or at a frame when frame >= 0) and returns the
    // presented frame.
    std::vector<u32> drawFrame(CModel* model, float frame) {
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, 640, 480);
        CMini3D::clear(3);
        CMini3D::setViewPosition(CVector(0.0f, 0.0f, -6.0f));
        CMini3D::setZoom(1.0f);
        CMini3D::setViewOrientation(CVector(0.0f, 0.0f, 0.0f));
        CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
        CMini3D::setAmbientLight(0.3f);
        CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
        CMini3D::setLightVector(CVector(-0.3f, -0.5f, 1.0f), 0);
        CMini3D::setCullMode(0);
        CMini3D::selectWhiteTexture(0);
        CMini3D::instance(CVector(0.4f, 0.5f, 0.0f), CVector(0.0f, 0.0f, 0.0f));
        if (frame < 0)
            model->render(nullptr);
        else
            model->render(nullptr, frame);
        CMini3D::instanceRestore();
        CMini3D::endScene();
        CMini3D::toggle();
        VIWaitForRetrace();
        std::vector<u32> f;
        std::string file = newestFrame(dir_);
        EXPECT_FALSE(file.empty());
        EXPECT_TRUE(readPng(file, &f)) << file;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
        return f;
    }

    std::string dir_, savedDump_;
};

TEST_F(ModelDrawTest, CrateFillsTheMiddleOfTheFrame) {
    CModel* crate = modelManager_get("crate.smf");
    const int meshesBefore = CMini3D::meshCount;
    std::vector<u32> f = drawFrame(crate, -1);
    ASSERT_EQ(f.size(), 640u * 480u);
    EXPECT_EQ(CMini3D::meshCount, meshesBefore + 1);
    EXPECT_GT(coverage(f, 300, 220, 340, 260), 0.95f);
    EXPECT_LT(coverage(f, 0, 0, 80, 60), 0.01f);
    EXPECT_LT(coverage(f, 560, 420, 640, 480), 0.01f);
}

TEST_F(ModelDrawTest, KioskDrawsEveryPartButNotItsCollisionPart) {
    CModel* kiosk = modelManager_get("kiosk.smf");
    const int meshesBefore = CMini3D::meshCount;
    std::vector<u32> f = drawFrame(kiosk, -1);
    ASSERT_EQ(f.size(), 640u * 480u);
    EXPECT_EQ(CMini3D::meshCount, meshesBefore + 3);
    EXPECT_GT(coverage(f, 300, 220, 340, 260), 0.95f);
    EXPECT_LT(coverage(f, 0, 0, 80, 60), 0.01f);
}

TEST_F(ModelDrawTest, SwingMovesBetweenItsKeyframes) {
    CModel* swing = modelManager_get("swing.smf");
    std::vector<u32> first = drawFrame(swing, 0.0f);
    std::vector<u32> last = drawFrame(swing, 2.0f);
    ASSERT_EQ(first.size(), 640u * 480u);
    ASSERT_EQ(last.size(), 640u * 480u);
    const float a = litCentreX(first), b = litCentreX(last);
    ASSERT_GE(a, 0.0f);
    ASSERT_GE(b, 0.0f);
    // The seat goes from x = -1 to x = +1: the two frames show it on either
    // side of the middle, well apart.
    EXPECT_GT(std::fabs(a - b), 100.0f);
    EXPECT_LT((a - 320.0f) * (b - 320.0f), 0.0f);
    // Halfway it is near the middle.
    std::vector<u32> middle = drawFrame(swing, 1.0f);
    EXPECT_LT(std::fabs(litCentreX(middle) - 320.0f), std::fabs(a - 320.0f));
}

}  // namespace
#endif
