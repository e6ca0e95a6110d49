// Writer of optimized texture files (".tex"): a little-endian header, then
// every mip level in the console's texture tile layout, big-endian where the
// graphics processor reads it. Codes written: 11 (compressed, 8 x 8 tiles of
// four 4 x 4 blocks), 17 (RGBA8, 4 x 4 tiles, AR then GB), 18 and 19 (C8, 8 x 4
// tiles of indices, then 256 RGB5A3 palette entries). Also the matching
// decoders, which the tests and the benchmarks use to check what was written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace texwriter {

enum : int {
    kTexVersion = 3,
    kCodeCMPR = 11,
    kCodeRGBA8 = 17,
    kCodeC8 = 18,
    kCodeC8Alpha = 19,
    kFlagDiscardAlpha = 4,
    kHeaderSize = 28,
    kMaxSize = 1024,
};

// A 32-bit image, one 0xAARRGGBB word per texel, rows top to bottom.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
};

// An 8-bit paletted image; palette entries are 0xAARRGGBB.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> indices;
    uint32_t palette[256] = {};
};

// Writes a whole ".tex" file. Width and height are powers of two up to 1024
// and every level must cover at least one tile of the format (8 x 8 for
// code 11, 4 x 4 for 17, 8 x 4 for 18 and 19). For codes 18 and 19 from a
// 32-bit image the palette is built from its colours (at most 256 after
// RGB5A3 rounding). On failure returns false with a reason.
bool writeTex(const Image& src, int code, int mipLevels, std::vector<uint8_t>* out, std::string* error);
bool writeTexIndexed(const IndexedImage& src, int code, int mipLevels, std::vector<uint8_t>* out,
                     std::string* error);
// Writes the bytes to a host file.
bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Level i of a file: (width >> i) x (height >> i). Data bytes of one level.
int levelBytes(int code, int width, int height);
// All data bytes after the header (the C8 palette included).
int dataBytes(int code, int width, int height, int mipLevels);

// Half-size image, each texel the rounded mean of a 2 x 2 box.
Image downsample(const Image& src);

// Encoders of one level.
std::vector<uint8_t> encodeRGBA8(const Image& src);
std::vector<uint8_t> encodeCMPR(const Image& src);
std::vector<uint8_t> encodeC8(int width, int height, const uint8_t* indices);
uint16_t toRGB5A3(uint32_t argb);
uint32_t fromRGB5A3(uint16_t v);

// Decoders of one level into 0xAARRGGBB texels.
Image decodeRGBA8(const uint8_t* data, int width, int height);
Image decodeCMPR(const uint8_t* data, int width, int height);
// C8 indices with a 512-byte big-endian RGB5A3 palette.
Image decodeC8(const uint8_t* data, const uint8_t* palette, int width, int height);

}  // namespace texwriter
