// The splat atlas of the demo disc (build/disc/art/BLOOD.tex, made by
// maketex from data/textures.txt), read back: the blood's cells are white
// spots that the splats tint with the blood's colour, and the three bullet
// holes of row 2 are black cores, so that a hole darkens the wall it lies
// on; every cell fades out before its corner.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/os/byteorder.h"
#include "tools/lib/texwriter.h"

namespace {

constexpr int kCells = 4, kSize = 64, kCell = kSize / kCells;

TEST(GoreArt, TheBulletHolesAreDarkCoresAmongWhiteSplats) {
    std::ifstream in(std::string(QUILLOR_BINARY_DIR) + "/disc/art/BLOOD.tex", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(file.size(), size_t(texwriter::kHeaderSize + 512));
    ASSERT_EQ(byteorder::readLE32(&file[4]), uint32_t(texwriter::kCodeC8Alpha));
    ASSERT_EQ(byteorder::readLE32(&file[8]), uint32_t(kSize));
    ASSERT_EQ(byteorder::readLE32(&file[12]), uint32_t(kSize));
    ASSERT_EQ(file.size(), size_t(texwriter::kHeaderSize + kSize * kSize + 512));
    const texwriter::Image atlas =
        texwriter::decodeC8(file.data() + texwriter::kHeaderSize, file.data() + file.size() - 512, kSize, kSize);
    for (int cell = 0; cell < kCells * kCells; ++cell) {
        SCOPED_TRACE(cell);
        const int x = (cell % kCells) * kCell, y = (cell / kCells) * kCell;
        const uint32_t centre = atlas.at(x + kCell / 2, y + kCell / 2), corner = atlas.at(x, y);
        const bool hole = cell >= 9 && cell <= 11;  // row 2, columns 1 to 3
        const uint32_t red = (centre >> 16) & 255, green = (centre >> 8) & 255, blue = centre & 255;
        if (hole) {
            EXPECT_LE(std::max({red, green, blue}), 0x10u);
            EXPECT_GE(centre >> 24, 0xE0u);  // an opaque core
            // The hole is a spot of some size, not a dot: opaque a quarter of
            // the cell off its centre too.
            EXPECT_GE(atlas.at(x + kCell / 2 - kCell / 4 + 1, y + kCell / 2) >> 24, 0x40u);
        } else {
            EXPECT_GE(std::min({red, green, blue}), 0xF0u);
            EXPECT_GE(centre >> 24, 0x60u);
        }
        EXPECT_EQ(corner >> 24, 0u);
    }
}

}  // namespace
