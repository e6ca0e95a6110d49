// A frame drawn by the software rasteriser is presented by the stand-in:
// counted and dumped as the television would show it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/png_frame.h"

namespace {

TEST_F(Mini3DTest, SoftwareFramesAreShownAndDumped) {
    char pattern[] = "/tmp/quillor-swframe-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string saved = hostOptions().dumpFramesDir;
    hostOptions().dumpFramesDir = dir;

    clearSoftware();
    CMini3D::setARGB(0xFF20C040u);
    CMini3D::boxFill(100, 50, 139, 59);
    const u64 before = hostPresentedFrameCount();
    CMini3D::toggle();
    hostOptions().dumpFramesDir = saved;
    ASSERT_EQ(hostPresentedFrameCount(), before + 1);

    char name[64];
    snprintf(name, sizeof name, "/frame-%05llu.png", static_cast<unsigned long long>(before + 1));
    std::vector<unsigned char> rgb;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(readPngRgb(dir + name, &rgb, &width, &height)) << dir + name;
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(height, 480u);
    auto at = [&](int x, int y) { return &rgb[(size_t(y) * 640 + x) * 3]; };
    // Inside the box its colour, outside the cleared black.
    const unsigned char* in = at(120, 55);
    EXPECT_NEAR(in[0], 0x20, 8);
    EXPECT_NEAR(in[1], 0xC0, 8);
    EXPECT_NEAR(in[2], 0x40, 8);
    const unsigned char* out = at(20, 20);
    EXPECT_EQ(out[0] + out[1] + out[2], 0);
    unlink((dir + name).c_str());
    rmdir(dir.c_str());
}

}  // namespace
