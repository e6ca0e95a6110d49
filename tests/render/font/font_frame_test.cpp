// A frame of the four game fonts drawn left, centred, right-aligned and
// wrapped through the software frame buffer, checked against a golden image
// with a tolerance. QUILLOR_UPDATE_GOLDEN=1 writes the golden image afresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/font/font.h"
#include "render/image/imagefile.h"
#include "tests/support/tex_support.h"

namespace {

constexpr int kFrameW = 320, kFrameH = 240;

Bytes readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(FontFrame, FourFontsMatchTheGoldenImage) {
    // The fonts of the demo disc with their TIFF pages only: the software path
    // reads 8-bit pages, the console textures need the GX back end.
    const std::string demo = hostOptions().discDir;
    TexScratchDisc disc;
    for (const char* name : {"grimace", "vkfont", "QL_MenuFont", "fnte_pfd"}) {
        Bytes fnt = readHostFile(demo + "/data/" + name + ".fnt");
        Bytes tif = readHostFile(demo + "/art/" + name + ".tif");
        ASSERT_FALSE(fnt.empty()) << "no " << name << ".fnt on the demo disc " << demo;
        ASSERT_FALSE(tif.empty());
        disc.put(std::string("data\\") + name + ".fnt", fnt);
        disc.put(std::string("art\\") + name + ".tif", tif);
    }
    const int savedApiMode = APImode;
    texTestBindStore(0);
    const int savedBits = bitsPerPixel;
    bitsPerPixel = 32;
    std::vector<u32> frame(size_t(kFrameW) * kFrameH, 0);
    u32* savedRows[kFrameH];
    for (int y = 0; y < kFrameH; ++y) {
        savedRows[y] = rowTable[y];
        rowTable[y] = frame.data() + size_t(y) * kFrameW;
    }
    const float savedScale = CMini3D::scale2D;
    CMini3D::scale2D = 1;  // virtual pixels are frame pixels here
    float window[4];
    CMini3D::getWindow(&window[0], &window[1], &window[2], &window[3]);
    CMini3D::setWindow(0, 0, kFrameW, kFrameH);
    initFonts();

    gFireFont->drawText("Left: fire font", 4, 4, 0xFFFFFFFFu, 0);
    gMediumFont->drawTextC(kFrameW / 2, 40, 0xFFFFFFFFu, 0, "Centred medium text");
    gTitleFont->drawTextR(kFrameW - 4, 64, 0xFFFFFFFFu, 0, "Title, right");
    char lines[4][64];
    const int count =
        gDebugFont->wrapText("The debug font wraps this sentence into lines of at most 150 pixels.", &lines[0][0], 4,
                             64, 150);
    EXPECT_GE(count, 3);
    for (int i = 0; i < count; ++i) gDebugFont->drawText(lines[i], 8, 110 + i * 14, 0xFFFFFFFFu, 0);
    gMediumFont->drawText("Shadowed: \x99 \xe9\xe8", 8, 190, 0xFFFFFFFFu, 0xFF808080u);
    flushAllFonts();
    killFonts();
    CMini3D::resetTextureCache();  // leave no page buffers behind
    for (int y = 0; y < kFrameH; ++y) rowTable[y] = savedRows[y];
    bitsPerPixel = savedBits;
    CMini3D::setWindow(window[0], window[1], window[2], window[3]);
    CMini3D::scale2D = savedScale;
    APImode = savedApiMode;

    // The frame as a grey 8-bit image (the text is white and grey on black).
    CImageFile got;
    got.prepareToSave("font_frame.tga");
    got.width = kFrameW;
    got.height = kFrameH;
    got.bitsPerPixel = 8;
    got.pitch = kFrameW;
    Bytes pixels(size_t(kFrameW) * kFrameH);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((frame[i] >> 8) & 255);
    got.pixels = pixels.data();
    for (int i = 0; i < 256; ++i) got.palette[3 * i] = got.palette[3 * i + 1] = got.palette[3 * i + 2] = u8(i);
    int lit = 0;
    for (u8 p : pixels) lit += p > 128;
    EXPECT_GT(lit, 1500);  // text was drawn

    const std::string goldenPath = std::string(QUILLOR_SOURCE_DIR) + "/tests/reference/font_frame.tga";
    if (getenv("QUILLOR_UPDATE_GOLDEN")) {
        COutStreamMemory out;
        char error[kImageErrorSize] = "";
        ASSERT_TRUE(gTgaFileFormat.save(got, out, error)) << error;
        std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
        std::ofstream(goldenPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.getBuffer()), out.getHighWater());
    }
    got.pixels = nullptr;
    Bytes goldenFile = readHostFile(goldenPath);
    ASSERT_FALSE(goldenFile.empty()) << "missing " << goldenPath;
    CImageFile golden;
    golden.prepareToLoad("font_frame.tga");
    CInStreamMemory stream(goldenFile.data(), int(goldenFile.size()));
    char error[kImageErrorSize] = "";
    ASSERT_TRUE(golden.load(stream, error)) << error;
    ASSERT_EQ(golden.width, kFrameW);
    ASSERT_EQ(golden.height, kFrameH);
    long total = 0;
    int far = 0;
    for (int y = 0; y < kFrameH; ++y)
        for (int x = 0; x < kFrameW; ++x) {
            int d = std::abs(int(golden.row(y)[x]) - int(pixels[size_t(y) * kFrameW + x]));
            total += d;
            far += d > 64;
        }
    // Rasteriser versions may move a few edge pixels, nothing more.
    EXPECT_LT(double(total) / (kFrameW * kFrameH), 2.0);
    EXPECT_LT(far, kFrameW * kFrameH / 200);
}
