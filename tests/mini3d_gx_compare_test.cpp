// The software path and the GX back end draw the same scene (a lit cube and a
// 2D box); the two frames agree within a tolerance.
#include <png.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/vi.h"
#include "render/texture.h"
#include "tests/mini3d_fixture.h"
#include "tests/mini3d_scene.h"

namespace {

// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB words.
bool readPng(const std::string& path, std::vector<u32>* out, u32* w, u32* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<u8> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
    *w = image.width;
    *h = image.height;
    out->resize((size_t)image.width * image.height);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = ((u32)rgb[i * 3] << 16) | ((u32)rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    return true;
}

// The newest frame-NNNNN.png of a folder.
std::string newestFrame(const std::string& dir) {
    std::string best;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("frame-", 0) == 0 && name > std::filesystem::path(best).filename().string())
            best = e.path().string();
    }
    return best;
}

// Mean of one channel over 8 x 8 blocks.
std::vector<float> blocks(const std::vector<u32>& f, int shift) {
    std::vector<float> b(80 * 60, 0.0f);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) b[(y / 8) * 80 + x / 8] += (float)((f[(size_t)y * 640 + x] >> shift) & 0xFF) / 64.0f;
    return b;
}

}  // namespace

using Mini3DPaths = Mini3DTest;

TEST_F(Mini3DPaths, SoftwareAndGXDrawTheSameScene) {
    // The software frame (no back end bound).
    mini3d_scene::draw();
    std::vector<u32> soft(softwareFrameBuffer(), softwareFrameBuffer() + kSoftwareWidth * kSoftwareHeight);

    // The GX frame, presented and dumped by the stand-in.
    std::string dir = (std::filesystem::temp_directory_path() / ("mini3d-gx-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string savedDump = hostOptions().dumpFramesDir;
    hostOptions().dumpFramesDir = dir;
    initTexture(1024);  // the white texture of untextured batches
    ASSERT_EQ(CMini3D::setAcceleration(), 1);
    mini3d_scene::draw();
    CMini3D::toggle();
    VIWaitForRetrace();
    hostOptions().dumpFramesDir = savedDump;

    std::string file = newestFrame(dir);
    ASSERT_FALSE(file.empty()) << "no frame dumped in " << dir;
    std::vector<u32> gx;
    u32 w = 0, h = 0;
    ASSERT_TRUE(readPng(file, &gx, &w, &h)) << file;
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    std::filesystem::remove_all(dir);

    // Block means per channel: edges and filtering differ, areas must not.
    int bad = 0;
    for (int shift : {16, 8, 0}) {
        std::vector<float> a = blocks(soft, shift), b = blocks(gx, shift);
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 24.0f) bad++;
    }
    EXPECT_LE(bad, 3 * 80 * 60 / 50) << "more than 2% of the 8 x 8 blocks differ";
    // The box and the cube's centre in particular.
    auto near = [](u32 p, u32 q) {
        for (int s : {16, 8, 0})
            if (std::abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF)) > 24) return false;
        return true;
    };
    EXPECT_TRUE(near(soft[40 * 640 + 60], gx[40 * 640 + 60])) << std::hex << soft[40 * 640 + 60] << " " << gx[40 * 640 + 60];
    EXPECT_TRUE(near(soft[240 * 640 + 320], gx[240 * 640 + 320])) << std::hex << soft[240 * 640 + 320] << " " << gx[240 * 640 + 320];

    CMini3D::restoreVideoMode();
    EXPECT_EQ(APImode, 0);
}
