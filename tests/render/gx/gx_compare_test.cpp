// The software path and the GX back end draw the same scene (a lit cube with
// a checker texture, and a 2D box); the two frames agree within a tolerance,
// and the tolerance is tight enough that a wrongly mapped texture falls
// outside it.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/os/types.h"
#include "platform/vi/vi.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/gx/gx_backend.h"
#include "render/texture/texture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/mini3d_scene.h"
#include "tests/support/png_frame.h"
#include "tests/support/tex_fixture.h"
#include "tools/lib/texwriter.h"

namespace {

// Reads an 8-bit RGB or RGBA PNG into 0x00RRGGBB words.
bool readPng(const std::string& path, std::vector<u32>* out, u32* w, u32* h) {
    std::vector<unsigned char> rgb;
    unsigned width = 0, height = 0;
    if (!readPngRgb(path, &rgb, &width, &height)) return false;
    *w = width;
    *h = height;
    out->resize((size_t)width * height);
    for (size_t i = 0; i < out->size(); ++i)
        (*out)[i] = ((u32)rgb[i * 3] << 16) | ((u32)rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
    return true;
}

// The newest frame-NNNNN.png of a folder.
// The dumped GX frame brought to the virtual screen: the back end draws the
// 640 x 480 screen into the `lines` rows of its frame buffer, which the video
// output shows between two equal overscan bands. Row y of the virtual screen
// is the nearest shown row.
std::vector<u32> toVirtualScreen(const std::vector<u32>& shown, int lines) {
    std::vector<u32> out(shown.size(), 0);
    const int top = (480 - lines) / 2;
    for (int y = 0; y < 480; ++y) {
        const int row = top + (int)(((float)y + 0.5f) * (float)lines / 480.0f);
        for (int x = 0; x < 640; ++x) out[(size_t)y * 640 + x] = shown[(size_t)row * 640 + x];
    }
    return out;
}

// Per-channel sums over the rectangle above and left of each point, so that
// the mean of any 8 x 8 box costs four reads.
struct BoxMeans {
    std::vector<u32> sum[3];
    explicit BoxMeans(const std::vector<u32>& f) {
        for (int c = 0; c < 3; ++c) {
            sum[c].assign(641 * 481, 0);
            const int shift = 16 - 8 * c;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    sum[c][(y + 1) * 641 + x + 1] = ((f[(size_t)y * 640 + x] >> shift) & 0xFF) + sum[c][y * 641 + x + 1] +
                                                    sum[c][(y + 1) * 641 + x] - sum[c][y * 641 + x];
        }
    }
    float mean(int c, int x, int y) const {
        const std::vector<u32>& s = sum[c];
        return (float)(s[(y + 8) * 641 + x + 8] - s[y * 641 + x + 8] - s[(y + 8) * 641 + x] + s[y * 641 + x]) / 64.0f;
    }
};

// The comparison. The software rasteriser maps textures affinely across each
// triangle, the GX one with perspective, and GX filters them and blurs the
// colour through its video frame, so the squares' edges land a few pixels
// apart. An 8 x 8 block of one frame matches when the other frame has a box
// of the same mean colour (every channel within the tolerance) no further
// than kReach pixels away; squares put elsewhere or coloured otherwise do not.
constexpr float kColourTolerance = 24.0f;
constexpr int kReach = 6;
constexpr int kUnmatchedLimit = 80 * 60 / 200;  // 0.5% of the blocks

// Blocks of `a` whose colour `b` shows nowhere within kReach pixels.
int unmatchedBlocks(const std::vector<u32>& a, const std::vector<u32>& b) {
    BoxMeans ma(a), mb(b);
    int bad = 0;
    for (int by = 0; by < 480; by += 8)
        for (int bx = 0; bx < 640; bx += 8) {
            bool found = false;
            for (int dy = -kReach; dy <= kReach && !found; ++dy)
                for (int dx = -kReach; dx <= kReach && !found; ++dx) {
                    const int x = bx + dx, y = by + dy;
                    if (x < 0 || y < 0 || x > 640 - 8 || y > 480 - 8) continue;
                    bool same = true;
                    for (int c = 0; c < 3 && same; ++c)
                        same = std::fabs(ma.mean(c, bx, by) - mb.mean(c, x, y)) <= kColourTolerance;
                    found = same;
                }
            bad += !found;
        }
    return bad;
}

// Unmatched blocks either way round.
int differingBlocks(const std::vector<u32>& a, const std::vector<u32>& b) {
    return unmatchedBlocks(a, b) + unmatchedBlocks(b, a);
}

// The cube's texture: 16 x 16 texels, a checker of 4 x 4 squares of four
// texels. The odd squares are blue; the even ones yellow, magenta, green or
// white by quadrant, so that no swap, flip or shift of the coordinates gives
// the same picture. Every channel is 0 or 255, which the console palette
// holds exactly.
constexpr int kCheckerSize = 16;
constexpr int kCheckerLog2 = 4;
constexpr u32 kCheckerColours[5] = {0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FF00u, 0xFFFFFFFFu};

u8 checkerIndex(int x, int y) {
    const int sx = x / 4, sy = y / 4;
    if ((sx + sy) & 1) return 0;
    return (u8)(1 + sx / 2 + 2 * (sy / 2));
}

// The checker as a C8 ".tex" file, for the texture system.
Bytes checkerTexFile() {
    texwriter::IndexedImage img;
    img.width = img.height = kCheckerSize;
    for (int y = 0; y < kCheckerSize; ++y)
        for (int x = 0; x < kCheckerSize; ++x) img.indices.push_back(checkerIndex(x, y));
    for (int i = 0; i < 5; ++i) img.palette[i] = kCheckerColours[i];
    Bytes out;
    std::string error;
    EXPECT_TRUE(texwriter::writeTexIndexed(img, texwriter::kCodeC8, 0, &out, &error)) << error;
    return out;
}

// The white texture that untextured batches and the 2D box select.
Bytes whiteTexFile() {
    texwriter::Image img;
    img.width = img.height = 8;
    img.argb.assign(64, 0xFFFFFFFFu);
    Bytes out;
    std::string error;
    EXPECT_TRUE(texwriter::writeTex(img, texwriter::kCodeRGBA8, 0, &out, &error)) << error;
    return out;
}

// The checker as the software rasteriser reads it: an index per texel,
// addressed by the spans' u and v (fractions of 2^24), and the palette as RGB
// triples. `at` turns a texel's place into the place of the checker it
// shows, which lets the test map the checker wrongly on purpose.
using TexelMap = void (*)(int x, int y, int* cx, int* cy);

struct SoftTexture {
    u8 texels[kCheckerSize * kCheckerSize];
    u8 palette[768];
};
SoftTexture softTexture;

void bindSoftTexture(TexelMap at) {
    memset(&softTexture, 0, sizeof softTexture);
    for (int y = 0; y < kCheckerSize; ++y)
        for (int x = 0; x < kCheckerSize; ++x) {
            int cx = x, cy = y;
            at(x, y, &cx, &cy);
            softTexture.texels[y * kCheckerSize + x] = checkerIndex(cx, cy);
        }
    for (int i = 0; i < 5; ++i) {
        softTexture.palette[i * 3 + 0] = (u8)(kCheckerColours[i] >> 16);
        softTexture.palette[i * 3 + 1] = (u8)(kCheckerColours[i] >> 8);
        softTexture.palette[i * 3 + 2] = (u8)kCheckerColours[i];
    }
    texture_base = softTexture.texels;
    texturePal = softTexture.palette;
    textureShiftU = 24 - kCheckerLog2;       // column = u >> 20
    textureWrapMaskU = kCheckerSize - 1;
    textureShiftV = 24 - 2 * kCheckerLog2;   // row offset = (v >> 20) * 16
    textureWrapMaskV = (kCheckerSize - 1) << kCheckerLog2;
}

void unbindSoftTexture() {
    texture_base = texturePal = nullptr;
    textureShiftU = textureShiftV = 0;
    textureWrapMaskU = textureWrapMaskV = 0;
}

std::vector<u32> drawSoftware(textureStruct* cubeTexture) {
    mini3d_scene::draw(cubeTexture);
    return std::vector<u32>(softwareFrameBuffer(), softwareFrameBuffer() + kSoftwareWidth * kSoftwareHeight);
}

}  // namespace

using Mini3DPaths = Mini3DTest;

TEST_F(Mini3DPaths, SoftwareAndGXDrawTheSameTexturedScene) {
    TexScratchDisc disc;
    disc.put("art/WHITE.tex", whiteTexFile());
    disc.put("art/cubecheck.tex", checkerTexFile());
    textureStruct cubeTexture;
    memset(&cubeTexture, 0, sizeof cubeTexture);
    cubeTexture.mode = 13;
    snprintf(cubeTexture.name, sizeof cubeTexture.name, "%s", "cubecheck.tex");

    // The software frames (no back end bound): the checker as it is, mapped
    // wrongly in ways the comparison must notice, and no texture at all.
    bindSoftTexture([](int, int, int*, int*) {});
    std::vector<u32> soft = drawSoftware(&cubeTexture);
    struct Wrong {
        const char* what;
        TexelMap at;
    } wrongs[] = {
        {"u and v swapped", [](int x, int y, int* cx, int* cy) { *cx = y; *cy = x; }},
        {"v flipped", [](int, int y, int*, int* cy) { *cy = kCheckerSize - 1 - y; }},
        {"u shifted by half", [](int x, int, int* cx, int*) { *cx = (x + kCheckerSize / 2) % kCheckerSize; }},
        {"twice as many squares",
         [](int x, int y, int* cx, int* cy) { *cx = 2 * x % kCheckerSize; *cy = 2 * y % kCheckerSize; }},
    };
    std::vector<std::vector<u32>> wrongFrames;
    for (const Wrong& w : wrongs) {
        bindSoftTexture(w.at);
        wrongFrames.push_back(drawSoftware(&cubeTexture));
    }
    unbindSoftTexture();
    std::vector<u32> untextured = drawSoftware(&cubeTexture);

    // The GX frame, presented and dumped by the stand-in; the cube's texture
    // comes through the texture cache from the scratch disc.
    std::string dir = (std::filesystem::temp_directory_path() / ("mini3d-gx-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    std::string savedDump = hostOptions().dumpFramesDir;
    hostOptions().dumpFramesDir = dir;
    initTexture(1024);
    ASSERT_EQ(CMini3D::setAcceleration(), 1);
    mini3d_scene::draw(&cubeTexture);
    CMini3D::toggle();
    VIWaitForRetrace();
    hostOptions().dumpFramesDir = savedDump;
    // The cube's texture is the C8 checker of the scratch disc.
    EXPECT_GT(cubeTexture.slot, 0);
    if (cubeTexture.slot > 0) {
        EXPECT_EQ(slotList[cubeTexture.slot].header.format, (u32)texwriter::kCodeC8);
    }

    std::string file = newestFrame(dir);
    ASSERT_FALSE(file.empty()) << "no frame dumped in " << dir;
    std::vector<u32> gx;
    u32 w = 0, h = 0;
    ASSERT_TRUE(readPng(file, &gx, &w, &h)) << file;
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    std::filesystem::remove_all(dir);
    ASSERT_GT(mode.xfbHeight, 0);
    ASSERT_LE(mode.xfbHeight, 480);
    gx = toVirtualScreen(gx, mode.xfbHeight);

    const int differing = differingBlocks(soft, gx);
    EXPECT_LE(differing, kUnmatchedLimit) << "the frames differ in more than 0.5% of the 8 x 8 blocks";
    // The box, and a white square of the cube's front face, in particular.
    auto near = [](u32 p, u32 q) {
        for (int s : {16, 8, 0})
            if (std::abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF)) > 24) return false;
        return true;
    };
    for (auto [x, y] : {std::pair<int, int>{60, 40}, {309, 242}}) {
        const u32 a = soft[(size_t)y * 640 + x], b = gx[(size_t)y * 640 + x];
        EXPECT_TRUE(near(a, b)) << x << "," << y << ": " << std::hex << a << " " << b;
    }
    EXPECT_TRUE(near(soft[242 * 640 + 309], 0x009B9B9Bu)) << "not inside the white square: " << std::hex
                                                           << soft[242 * 640 + 309];

    // A wrong mapping, or none, lies far outside the tolerance.
    for (size_t i = 0; i < wrongFrames.size(); ++i)
        EXPECT_GT(differingBlocks(wrongFrames[i], gx), 4 * kUnmatchedLimit)
            << wrongs[i].what << " (the right mapping: " << differing << ")";
    EXPECT_GT(differingBlocks(untextured, gx), 4 * kUnmatchedLimit) << "untextured (the right mapping: " << differing << ")";

    CMini3D::restoreVideoMode();
    EXPECT_EQ(APImode, 0);
}
