// Writer and decoders of optimized texture files in the console's layouts.
#include "tools/lib/texwriter.h"

#include <squish.h>

#include <cstdio>
#include <map>

#include "platform/os/byteorder.h"
#include "tools/lib/bytevec.h"

namespace texwriter {

namespace {

// Turns ARGB images into texture files, a 28-byte little-endian header followed by tiled levels
// from the largest down, and decodes tiled data back into images. writeTex either encodes and
// halves the image level by level or reduces it to at most 256 colours and passes it to
// writeTexIndexed, which adds the palette behind the last level. Encoders and decoders walk the
// tiles in the same order, so a change to one side needs the same change on the other. They don't
// check sizes and need dimensions of whole tiles, which checkShape ensures for the two writers.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Repeats the top bits in the freed low bits so that the range ends meet: 0 stays 0, 31 becomes
// 255 and 16 becomes 132.
uint8_t expand5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t expand6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }
// Multiplying by 17 writes the four bits twice: 15 becomes 255.
uint8_t expand4(uint32_t v) { return uint8_t(v * 17); }
// The three bits are repeated until the byte is full: 5 becomes 160 + 20 + 2 = 182, and 7 becomes
// 255.
uint8_t expand3(uint32_t v) { return uint8_t((v << 5) | (v << 2) | (v >> 1)); }

uint32_t argbOf(int r, int g, int b, int a) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

void tileSize(int code, int* tw, int* th) {
    if (code == kCodeRGBA8) *tw = *th = 4;
    else if (code == kCodeCMPR) *tw = *th = 8;
    else *tw = 8, *th = 4;
}

// Refuses shapes the encoders can't tile. The code is tested first because tileSize treats every
// code it doesn't know as 8 x 4.
bool checkShape(int code, int width, int height, int mipLevels, std::string* error) {
    char text[160];
    if (code != kCodeCMPR && code != kCodeRGBA8 && code != kCodeC8 && code != kCodeC8Alpha) {
        snprintf(text, sizeof text, "unsupported texture code %d", code);
        *error = text;
        return false;
    }
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height) || width > kMaxSize || height > kMaxSize) {
        snprintf(text, sizeof text, "size %dx%d is not a power of two up to %d", width, height, int(kMaxSize));
        *error = text;
        return false;
    }
    int tw, th;
    tileSize(code, &tw, &th);
    // The smallest level must still fill one tile. As the sides are powers of two, every level
    // then is a whole number of tiles. A 64 x 64 CMPR image can have 3 mip levels (down to 8 x 8)
    // but not 4.
    if (mipLevels < 0 || (width >> mipLevels) < tw || (height >> mipLevels) < th) {
        snprintf(text, sizeof text, "%d mip levels take %dx%d below one %dx%d tile", mipLevels, width, height, tw,
                 th);
        *error = text;
        return false;
    }
    return true;
}

// Seven 32-bit words, little-endian, unlike the palette and the CMPR colours, which are
// big-endian.
void putHeader(std::vector<uint8_t>& out, int code, int width, int height, uint32_t flags, int mipLevels) {
    bytevec::putLE32(out, kTexVersion);
    bytevec::putLE32(out, uint32_t(code));
    bytevec::putLE32(out, uint32_t(width));
    bytevec::putLE32(out, uint32_t(height));
    bytevec::putLE32(out, flags);
    bytevec::putLE32(out, uint32_t(mipLevels));
    bytevec::putLE32(out, 0);
}

// Index image halved by taking the top-left index of each 2 x 2 box.
std::vector<uint8_t> halveIndices(const std::vector<uint8_t>& src, int width, int height) {
    // An index is picked, not averaged: the mean of indices 3 and 9 would be 6, a palette entry
    // with no relation to either colour.
    std::vector<uint8_t> out(size_t(width / 2) * (height / 2));
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) out[size_t(y) * (width / 2) + x] = src[size_t(2 * y) * width + 2 * x];
    return out;
}

}  // namespace

// Packs a colour into 16 bits in one of two forms, rounding each channel to nearest. The top bit
// marks the opaque form with 5 bits per channel; otherwise there are 3 bits of alpha and 4 per
// colour. 0x80FF0000 becomes 0x4F00.
uint16_t toRGB5A3(uint32_t argb) {
    int a = int(argb >> 24), r = int(argb >> 16) & 255, g = int(argb >> 8) & 255, b = int(argb) & 255;
    if (a == 255) return uint16_t(0x8000 | ((r * 31 + 127) / 255) << 10 | ((g * 31 + 127) / 255) << 5 | (b * 31 + 127) / 255);
    return uint16_t(((a * 7 + 127) / 255) << 12 | ((r * 15 + 127) / 255) << 8 | ((g * 15 + 127) / 255) << 4 |
                    (b * 15 + 127) / 255);
}

// Inverse of toRGB5A3 up to the lost precision: 0x4F00 comes back as 0x92FF0000, with alpha 146
// instead of 128.
uint32_t fromRGB5A3(uint16_t v) {
    if (v & 0x8000) return argbOf(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), 255);
    return argbOf(expand4((v >> 8) & 15), expand4((v >> 4) & 15), expand4(v & 15), expand3((v >> 12) & 7));
}

// Four bytes per texel for RGBA8, half a byte for CMPR and one for the indexed codes. The product
// is formed in 64 bits so that it can't overflow before the halving.
int levelBytes(int code, int width, int height) {
    long long texels = (long long)width * height;
    if (code == kCodeRGBA8) return int(texels * 4);
    if (code == kCodeCMPR) return int(texels / 2);
    return int(texels);
}

// Size of all levels and the palette without the file header. mipLevels counts the levels beyond
// the base, hence the <=. A 64 x 64 CMPR image with one mip level takes 2048 + 512 = 2560 bytes.
int dataBytes(int code, int width, int height, int mipLevels) {
    int total = 0;
    for (int i = 0; i <= mipLevels; ++i) total += levelBytes(code, width >> i, height >> i);
    // 256 palette entries of two bytes each.
    if (code == kCodeC8 || code == kCodeC8Alpha) total += 512;
    return total;
}

// Halves both sides by averaging each 2 x 2 box, with alpha averaged like the colour channels and
// not used as a weight.
Image downsample(const Image& src) {
    Image out;
    out.width = src.width / 2;
    out.height = src.height / 2;
    out.argb.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    uint32_t c = src.at(2 * x + dx, 2 * y + dy);
                    for (int k = 0; k < 4; ++k) sum[k] += int(c >> (8 * k)) & 255;
                }
            uint32_t c = 0;
            // Adding 2 before dividing by 4 rounds to nearest: 10, 10, 11 and 11 sum to 42 and
            // give 11.
            for (int k = 0; k < 4; ++k) c |= uint32_t((sum[k] + 2) / 4) << (8 * k);
            out.argb[size_t(y) * out.width + x] = c;
        }
    return out;
}

std::vector<uint8_t> encodeRGBA8(const Image& src) {
    std::vector<uint8_t> out;
    out.reserve(size_t(src.width) * src.height * 4);
    for (int ty = 0; ty < src.height; ty += 4)
        for (int tx = 0; tx < src.width; tx += 4) {
            // One 4 x 4 tile is split in two halves: 32 bytes of alpha and red pairs, then 32
            // bytes of green and blue pairs. Texel 6 (column 2, row 1) lands in bytes 12, 13, 44
            // and 45.
            uint8_t tile[64];
            for (int i = 0; i < 16; ++i) {
                uint32_t c = src.at(tx + i % 4, ty + i / 4);
                tile[2 * i] = uint8_t(c >> 24);
                tile[2 * i + 1] = uint8_t(c >> 16);
                tile[32 + 2 * i] = uint8_t(c >> 8);
                tile[32 + 2 * i + 1] = uint8_t(c);
            }
            out.insert(out.end(), tile, tile + 64);
        }
    return out;
}

std::vector<uint8_t> encodeCMPR(const Image& src) {
    std::vector<uint8_t> out;
    out.reserve(size_t(src.width) * src.height / 2);
    for (int ty = 0; ty < src.height; ty += 8)
        for (int tx = 0; tx < src.width; tx += 8)
            for (int sub = 0; sub < 4; ++sub) {
                // An 8 x 8 tile holds four 4 x 4 blocks in the order top left, top right, bottom
                // left, bottom right.
                const int bx = tx + (sub & 1) * 4, by = ty + (sub >> 1) * 4;
                squish::u8 rgba[64];
                for (int i = 0; i < 16; ++i) {
                    uint32_t c = src.at(bx + i % 4, by + i / 4);
                    // The compressor takes its texels as bytes in the order red, green, blue,
                    // alpha.
                    rgba[4 * i] = squish::u8(c >> 16);
                    rgba[4 * i + 1] = squish::u8(c >> 8);
                    rgba[4 * i + 2] = squish::u8(c);
                    rgba[4 * i + 3] = squish::u8(c >> 24);
                }
                uint8_t block[8];
                squish::Compress(rgba, block, squish::kDxt1 | squish::kColourClusterFit);
                // The desktop block is little-endian with the leftmost texel in
                // the low bits; the console's is big-endian, leftmost texel high.
                uint8_t gx[8];
                // Only the bytes within each colour are swapped. The two colours keep their
                // places, since which of them is larger selects the block's mode.
                byteorder::writeBE16(gx, byteorder::readLE16(block));
                byteorder::writeBE16(gx + 2, byteorder::readLE16(block + 2));
                for (int row = 0; row < 4; ++row) {
                    uint8_t v = block[4 + row], r = 0;
                    // Reverses the order of the four 2-bit selectors in a row: 0xE4, texels 0, 1,
                    // 2, 3 from the low end, becomes 0x1B.
                    for (int i = 0; i < 4; ++i) r |= uint8_t(((v >> (2 * i)) & 3) << (6 - 2 * i));
                    gx[4 + row] = r;
                }
                out.insert(out.end(), gx, gx + 8);
            }
    return out;
}

std::vector<uint8_t> encodeC8(int width, int height, const uint8_t* indices) {
    std::vector<uint8_t> out;
    out.reserve(size_t(width) * height);
    // Copies row-major indices into tiles of 8 x 4, 32 bytes each; the values themselves don't
    // change.
    for (int ty = 0; ty < height; ty += 4)
        for (int tx = 0; tx < width; tx += 8)
            for (int i = 0; i < 32; ++i) out.push_back(indices[size_t(ty + i / 8) * width + tx + i % 8]);
    return out;
}

// Undoes encodeRGBA8. data must hold width * height * 4 bytes, and both sides must be multiples of
// 4 because whole tiles are written.
Image decodeRGBA8(const uint8_t* data, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.argb.resize(size_t(width) * height);
    for (int ty = 0; ty < height; ty += 4)
        for (int tx = 0; tx < width; tx += 4, data += 64)
            for (int i = 0; i < 16; ++i)
                img.argb[size_t(ty + i / 4) * width + tx + i % 4] =
                    argbOf(data[2 * i + 1], data[32 + 2 * i], data[32 + 2 * i + 1], data[2 * i]);
    return img;
}

// Undoes the block layout of encodeCMPR; the colours are those the compressor kept. Both sides
// must be multiples of 8.
Image decodeCMPR(const uint8_t* data, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.argb.resize(size_t(width) * height);
    for (int ty = 0; ty < height; ty += 8)
        for (int tx = 0; tx < width; tx += 8)
            for (int sub = 0; sub < 4; ++sub, data += 8) {
                uint16_t c0 = byteorder::readBE16(data), c1 = byteorder::readBE16(data + 2);
                int r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
                r[0] = expand5(c0 >> 11), g[0] = expand6((c0 >> 5) & 63), b[0] = expand5(c0 & 31);
                r[1] = expand5(c1 >> 11), g[1] = expand6((c1 >> 5) & 63), b[1] = expand5(c1 & 31);
                // With c0 above c1 the block has four opaque colours, the extra two at one and two
                // thirds: reds 255 and 0 give 170 and 85. Otherwise there is one midpoint, and
                // selector 3 is transparent black.
                if (c0 > c1) {
                    r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
                    r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
                } else {
                    r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
                    r[3] = g[3] = b[3] = a[3] = 0;
                }
                const int bx = tx + (sub & 1) * 4, by = ty + (sub >> 1) * 4;
                for (int row = 0; row < 4; ++row)
                    for (int col = 0; col < 4; ++col) {
                        // The leftmost texel is in the top two bits of the row's byte.
                        int k = (data[4 + row] >> (6 - 2 * col)) & 3;
                        img.argb[size_t(by + row) * width + bx + col] = argbOf(r[k], g[k], b[k], a[k]);
                    }
            }
    return img;
}

// Looks each tiled index up in a palette of big-endian RGB5A3 words; the palette must reach as far
// as the highest index used.
Image decodeC8(const uint8_t* data, const uint8_t* palette, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.argb.resize(size_t(width) * height);
    for (int ty = 0; ty < height; ty += 4)
        for (int tx = 0; tx < width; tx += 8, data += 32)
            for (int i = 0; i < 32; ++i)
                img.argb[size_t(ty + i / 8) * width + tx + i % 8] =
                    fromRGB5A3(byteorder::readBE16(palette + 2 * data[i]));
    return img;
}

// On failure error holds the reason and out is left as it was, since it is cleared only after the
// checks have passed.
bool writeTex(const Image& src, int code, int mipLevels, std::vector<uint8_t>* out, std::string* error) {
    if (src.argb.size() != size_t(src.width) * size_t(src.height) || src.width <= 0) {
        *error = "image size and texel count disagree";
        return false;
    }
    if (!checkShape(code, src.width, src.height, mipLevels, error)) return false;
    if (code == kCodeC8 || code == kCodeC8Alpha) {
        // Palette from the colours as RGB5A3 keeps them.
        IndexedImage indexed;
        indexed.width = src.width;
        indexed.height = src.height;
        indexed.indices.resize(src.argb.size());
        // Keyed by the packed colour, so colours that differ only in bits RGB5A3 drops share a
        // slot: opaque reds 255 and 254 both pack to 31.
        std::map<uint16_t, int> slots;
        for (size_t i = 0; i < src.argb.size(); ++i) {
            uint16_t key = toRGB5A3(src.argb[i]);
            auto it = slots.find(key);
            if (it == slots.end()) {
                // Tested only when a new colour turns up, so an image with exactly 256 colours
                // still passes.
                if (slots.size() == 256) {
                    *error = "more than 256 colours for a paletted texture";
                    return false;
                }
                int slot = int(slots.size());
                it = slots.emplace(key, slot).first;
                // Keeps the first source colour seen for the slot; writeTexIndexed packs it again
                // and gets the same key.
                indexed.palette[slot] = src.argb[i];
            }
            indexed.indices[i] = uint8_t(it->second);
        }
        return writeTexIndexed(indexed, code, mipLevels, out, error);
    }
    bool opaque = true;
    // One texel with alpha below 255 is enough to leave the discard-alpha flag out.
    for (uint32_t c : src.argb) opaque = opaque && (c >> 24) == 255;
    out->clear();
    putHeader(*out, code, src.width, src.height, opaque ? kFlagDiscardAlpha : 0, mipLevels);
    Image level = src;
    for (int i = 0; i <= mipLevels; ++i) {
        // Each level is made from the one before it, not from the source; level 0 is encoded
        // unchanged.
        if (i) level = downsample(level);
        std::vector<uint8_t> data = code == kCodeCMPR ? encodeCMPR(level) : encodeRGBA8(level);
        out->insert(out->end(), data.begin(), data.end());
    }
    return true;
}

// Takes ready indices and palette. As in writeTex, out changes only once all checks have passed.
bool writeTexIndexed(const IndexedImage& src, int code, int mipLevels, std::vector<uint8_t>* out,
                     std::string* error) {
    if (code != kCodeC8 && code != kCodeC8Alpha) {
        *error = "an indexed image is written as code 18 or 19";
        return false;
    }
    if (src.indices.size() != size_t(src.width) * size_t(src.height) || src.width <= 0) {
        *error = "image size and index count disagree";
        return false;
    }
    if (!checkShape(code, src.width, src.height, mipLevels, error)) return false;
    out->clear();
    putHeader(*out, code, src.width, src.height, 0, mipLevels);
    std::vector<uint8_t> level = src.indices;
    int w = src.width, h = src.height;
    for (int i = 0; i <= mipLevels; ++i) {
        if (i) {
            // halveIndices needs the size of the level it reads, so w and h are halved after the
            // call.
            level = halveIndices(level, w, h);
            w /= 2;
            h /= 2;
        }
        std::vector<uint8_t> data = encodeC8(w, h, level.data());
        out->insert(out->end(), data.begin(), data.end());
    }
    // The palette follows every index level.
    for (int i = 0; i < 256; ++i) bytevec::putBE16(*out, toRGB5A3(src.palette[i]));
    return true;
}

// Creates the file or replaces its contents. After a failed write the incomplete file stays on
// disk.
bool saveFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *error = "can't create " + path;
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even when the write failed.
    // Its result counts too, because buffered bytes may not reach the disk until then.
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = "can't write " + path;
    return ok;
}

}  // namespace texwriter
