// GX texture formats: sizes, tile layouts, decoding for binding and encoding
// for texture copies. All multi-byte texels are big-endian.
#include <algorithm>
#include <cstring>

#include "platform/gx/gx.h"
#include "platform/gx/gx_internal.h"
#include "platform/os/byteorder.h"

namespace {

// Converts pictures between plain RGBA bytes, row by row, and big-endian tiled texture data, and
// works out how many bytes the tiled form takes. The size, decode and encode entry points all
// start from tileInfo, which gives a format's tile shape and turns unknown formats away. Decoding
// and encoding then each choose between a fast path, for a few formats in pictures of whole tiles,
// and a general path that goes texel by texel and copes with partial tiles at the edges. Both
// paths must give the same bytes, so a change to a format's layout or rounding belongs in both.
// Nothing is kept between calls; the caller supplies the buffers.
struct TileInfo {
    int blockW, blockH, bitsPerTexel;
};

// Leaves t untouched and returns false for a format it does not know. The shapes make a tile 32
// bytes, such as 8 x 4 texels of 8 bits, except at 32 bits per texel, where 4 x 4 texels take 64;
// the size and offset sums elsewhere rely on this.
bool tileInfo(u32 format, TileInfo* t) {
    switch (format) {
    case GX_TF_I4: case GX_TF_C4: *t = {8, 8, 4}; return true;
    case GX_TF_CMPR: *t = {8, 8, 4}; return true;
    case GX_TF_I8: case GX_TF_IA4: case GX_TF_C8: case GX_TF_Z8: *t = {8, 4, 8}; return true;
    case GX_TF_IA8: case GX_TF_RGB565: case GX_TF_RGB5A3: case GX_TF_C14X2: case GX_TF_Z16:
        *t = {4, 4, 16}; return true;
    case GX_TF_RGBA8: case GX_TF_Z24X8: *t = {4, 4, 32}; return true;
    default: return false;
    }
}

// The expand helpers widen a channel to 8 bits by repeating its top bits below itself, so that
// zero stays 0 and the full value becomes 255: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
// A plain shift would leave white at 248. The argument must already be masked to its width.
inline u8 expand5(u32 v) { return u8((v << 3) | (v >> 2)); }
inline u8 expand6(u32 v) { return u8((v << 2) | (v >> 4)); }
// Multiplying by 17 is the same as writing the nibble twice: 0xA becomes 0xAA.
inline u8 expand4(u32 v) { return u8(v * 17); }
inline u8 expand3(u32 v) { return u8((v << 5) | (v << 2) | (v >> 1)); }

inline void rgb565ToRGBA(u16 v, u8* o) {
    o[0] = expand5(v >> 11);
    o[1] = expand6((v >> 5) & 63);
    o[2] = expand5(v & 31);
    o[3] = 255;
}
inline void rgb5a3ToRGBA(u16 v, u8* o) {
    // The top bit chooses the layout of each texel: set, it is opaque with 5 bits per channel;
    // clear, it has 3 bits of alpha and 4 per channel.
    if (v & 0x8000) {
        o[0] = expand5((v >> 10) & 31);
        o[1] = expand5((v >> 5) & 31);
        o[2] = expand5(v & 31);
        o[3] = 255;
    } else {
        o[0] = expand4((v >> 8) & 15);
        o[1] = expand4((v >> 4) & 15);
        o[2] = expand4(v & 15);
        o[3] = expand3((v >> 12) & 7);
    }
}
inline void ia8ToRGBA(u16 v, u8* o) {
    // First byte alpha, second intensity.
    o[0] = o[1] = o[2] = u8(v & 0xFF);
    o[3] = u8(v >> 8);
}
inline void paletteColour(const u8* tlut, u32 fmt, u32 entries, u32 index, u8* o) {
    // A missing palette or an index past its end gives transparent black instead of a read outside
    // the palette, so callers may pass indices straight from the texture.
    if (!tlut || index >= entries) {
        o[0] = o[1] = o[2] = o[3] = 0;
        return;
    }
    u16 v = byteorder::readBE16(tlut + 2 * index);
    if (fmt == GX_TL_RGB565) rgb565ToRGBA(v, o);
    else if (fmt == GX_TL_RGB5A3) rgb5a3ToRGBA(v, o);
    else ia8ToRGBA(v, o);
}

// Brightness in integers: the weights add up to 1000 and the 500 rounds to nearest, so grey keeps
// its value and white stays 255.
inline u8 luma(const u8* p) { return u8((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000); }
// Scales 0..255 to the given number of bits, rounded to nearest: 128 in 5 bits is (128 * 31 + 127)
// / 255 = 16, which expand5 turns back into 132.
inline u32 q(u32 v, u32 bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

u16 encode565(const u8* p) { return u16((q(p[0], 5) << 11) | (q(p[1], 6) << 5) | q(p[2], 5)); }
u16 encode5a3(const u8* p) {
    // Alpha of 0xE0 and above counts as opaque and gains the fifth colour bit. Below that, the
    // 3-bit alpha reaches at most 6 (223 gives 1688 / 255 = 6), and bit 15 stays clear, which is
    // how the decoder tells the two layouts apart.
    if (p[3] >= 0xE0) return u16(0x8000 | (q(p[0], 5) << 10) | (q(p[1], 5) << 5) | q(p[2], 5));
    return u16((q(p[3], 3) << 12) | (q(p[0], 4) << 8) | (q(p[1], 4) << 4) | q(p[2], 4));
}

// Decodes one 4 x 4 block of 8 bytes: two RGB565 end points, then a byte of 2-bit indices per row.
// The out array is in row order.
void decodeCmprBlock(const u8* b, u8 out[16][4]) {
    u16 c0 = byteorder::readBE16(b), c1 = byteorder::readBE16(b + 2);
    u8 pal[4][4];
    rgb565ToRGBA(c0, pal[0]);
    rgb565ToRGBA(c1, pal[1]);
    // The order of the packed end points selects the mode. With c0 greater, two colours are
    // blended at thirds: channels 255 and 0 give 170 and 85. Otherwise, equality included, there
    // is one midpoint, and index 3 is transparent black.
    if (c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            pal[2][k] = u8((2 * pal[0][k] + pal[1][k]) / 3);
            pal[3][k] = u8((pal[0][k] + 2 * pal[1][k]) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) pal[2][k] = u8((pal[0][k] + pal[1][k]) / 2);
        pal[2][3] = 255;
        pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
    }
    for (int row = 0; row < 4; ++row) {
        u8 bits = b[4 + row];
        for (int col = 0; col < 4; ++col) {
            // The leftmost texel sits in the top two bits, so column 0 shifts by 6 and column 3 by
            // 0.
            int idx = (bits >> (6 - 2 * col)) & 3;
            memcpy(out[row * 4 + col], pal[idx], 4);
        }
    }
}

// Encodes the 4 x 4 texels at (x0, y0) into 8 bytes: picks the end points, orders them for the
// mode needed, then gives each texel the nearest palette entry. The stride counts texels, not
// bytes.
void encodeCmprBlock(const u8* rgba, int stride, int x0, int y0, int w, int h, u8* b) {
    // Two end points: the darkest and brightest opaque texels.
    u8 px[16][4];
    bool transparent = false;
    int lo = -1, hi = -1;
    for (int i = 0; i < 16; ++i) {
        // Coordinates past the right or bottom edge repeat the last column or row, so a block that
        // hangs over the picture never reads outside it.
        int x = std::min(x0 + (i & 3), w - 1), y = std::min(y0 + (i >> 2), h - 1);
        memcpy(px[i], rgba + (size_t(y) * stride + x) * 4, 4);
        // Texels with alpha below 128 become transparent, and their colour must not influence the
        // end points.
        if (px[i][3] < 128) { transparent = true; continue; }
        if (lo < 0 || luma(px[i]) < luma(px[lo])) lo = i;
        if (hi < 0 || luma(px[i]) > luma(px[hi])) hi = i;
    }
    // lo and hi are set together by the first opaque texel, so testing lo covers both. A wholly
    // transparent block has neither and takes 0 for both end points.
    u16 a = lo >= 0 ? encode565(px[hi]) : 0, c = lo >= 0 ? encode565(px[lo]) : 0;
    u16 c0, c1;
    // Transparency needs c0 <= c1, the mode in which index 3 is transparent; an opaque block with
    // two distinct end points takes the larger first to get four colours. The packed values are
    // compared, not the brightness: pure green (0x07E0) is brighter than pure red (0xF800), yet
    // red is the larger number.
    if (transparent) { c0 = std::min(a, c); c1 = std::max(a, c); }
    else if (a == c) { c0 = a; c1 = a; }
    else { c0 = std::max(a, c); c1 = std::min(a, c); }
    byteorder::writeBE16(b, c0);
    byteorder::writeBE16(b + 2, c1);
    u8 pal[4][4];
    {
        // The palette comes from decoding a scratch block made of the chosen end points, so texels
        // are matched against exactly the colours the decoder will produce, rounding included.
        u8 tmp[8] = {b[0], b[1], b[2], b[3], 0, 0, 0, 0};
        u8 dec[16][4];
        tmp[4] = 0x1B;  // indices 0,1,2,3 in the first row
        decodeCmprBlock(tmp, dec);
        for (int k = 0; k < 4; ++k) memcpy(pal[k], dec[k], 4);
    }
    for (int row = 0; row < 4; ++row) {
        u8 bits = 0;
        for (int col = 0; col < 4; ++col) {
            const u8* p = px[row * 4 + col];
            int best = 0, bestD = 1 << 30;
            for (int k = 0; k < 4; ++k) {
                // Opaque texels may only take opaque entries, and transparent ones the transparent
                // entry. A candidate always exists: entry 0 is opaque, and any transparent texel
                // has forced the mode that has a transparent entry 3.
                if ((pal[k][3] < 128) != (p[3] < 128)) continue;
                int d = 0;
                for (int j = 0; j < 3; ++j) d += (pal[k][j] - p[j]) * (pal[k][j] - p[j]);
                // The strict comparison keeps the lowest index on a tie, so a block with equal end
                // points uses index 0 for its opaque texels.
                if (d < bestD) { bestD = d; best = k; }
            }
            bits = u8(bits | (best << (6 - 2 * col)));
        }
        b[4 + row] = bits;
    }
}

}  // namespace

// Adds up the tiles of each level, with partial tiles counted whole: 10 x 10 in I8 takes 2 x 3
// tiles of 32 bytes, 192 in all. An unknown format gives 0.
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod) {
    TileInfo t;
    if (!tileInfo(format, &t)) return 0;
    u32 total = 0;
    u32 w = width, h = height;
    // maxLod is taken as the number of levels, at least one, and is ignored without mipmap.
    int levels = mipmap ? std::max<int>(1, maxLod) : 1;
    for (int i = 0; i < levels; ++i) {
        u32 bw = (w + t.blockW - 1) / t.blockW, bh = (h + t.blockH - 1) / t.blockH;
        total += bw * bh * 32u * (t.bitsPerTexel == 32 ? 2u : 1u);
        // Levels stop at 1 x 1 even when more were asked for.
        if (w == 1 && h == 1) break;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return total;
}

namespace {

// The formats the texture store binds (CMPR, C8, RGBA8) decode whole tiles
// straight into the picture's rows when the picture is whole tiles; other
// sizes and formats go through the general per-texel path.

// The four colours of a CMPR block as RGBA bytes, the same as
// decodeCmprBlock's palette.
inline void cmprPalette(const u8* b, u8 pal[4][4]) {
    // This repeats the palette rules of decodeCmprBlock, which the general path and the encoder
    // use; the two must change together, or a picture's colours would depend on whether its size
    // is whole tiles.
    const u16 c0 = byteorder::readBE16(b), c1 = byteorder::readBE16(b + 2);
    rgb565ToRGBA(c0, pal[0]);
    rgb565ToRGBA(c1, pal[1]);
    if (c0 > c1) {
        for (int k = 0; k < 3; ++k) {
            pal[2][k] = u8((2 * pal[0][k] + pal[1][k]) / 3);
            pal[3][k] = u8((pal[0][k] + 2 * pal[1][k]) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        for (int k = 0; k < 3; ++k) pal[2][k] = u8((pal[0][k] + pal[1][k]) / 2);
        pal[2][3] = 255;
        pal[3][0] = pal[3][1] = pal[3][2] = pal[3][3] = 0;
    }
}

// Whole tiles of the picture: bw x bh tiles are fully inside it.
void decodeCmprTiles(const u8* src, int W, int bw, int fullW, int fullH, u8* rgba) {
    const size_t stride = size_t(W) * 4;
    for (int by = 0; by < fullH; ++by) {
        const u8* b = src + size_t(by) * bw * 32;
        for (int bx = 0; bx < fullW; ++bx, b += 32) {
            // An 8 x 8 tile holds four 4 x 4 blocks: top left, top right, bottom left, bottom
            // right. Bit 0 of s moves right by 4 texels and bit 1 down by 4 rows, so s = 3 starts
            // at (4, 4) in the tile.
            for (int s = 0; s < 4; ++s) {
                const u8* sb = b + 8 * s;
                u8 pal[4][4];
                cmprPalette(sb, pal);
                u8* o = rgba + size_t(by * 8 + (s >> 1) * 4) * stride + size_t(bx * 8 + (s & 1) * 4) * 4;
                for (int row = 0; row < 4; ++row, o += stride) {
                    const u8 bits = sb[4 + row];
                    memcpy(o, pal[bits >> 6], 4);
                    memcpy(o + 4, pal[(bits >> 4) & 3], 4);
                    memcpy(o + 8, pal[(bits >> 2) & 3], 4);
                    memcpy(o + 12, pal[bits & 3], 4);
                }
            }
        }
    }
}

void decodeRgba8Tiles(const u8* src, int W, int bw, int fullW, int fullH, u8* rgba) {
    const size_t stride = size_t(W) * 4;
    for (int by = 0; by < fullH; ++by) {
        const u8* b = src + size_t(by) * bw * 64;
        for (int bx = 0; bx < fullW; ++bx, b += 64) {
            u8* o = rgba + size_t(by * 4) * stride + size_t(bx * 4) * 4;
            for (int row = 0; row < 4; ++row, o += stride) {
                // A tile is split in halves: 32 bytes of alpha and red pairs, then 32 of green and
                // blue pairs. Each row of four texels takes 8 bytes from both.
                const u8* ar = b + 8 * row;
                const u8* gb = b + 32 + 8 * row;
                u8 px[16];
                for (int i = 0; i < 4; ++i) {
                    px[4 * i] = ar[2 * i + 1];
                    px[4 * i + 1] = gb[2 * i];
                    px[4 * i + 2] = gb[2 * i + 1];
                    px[4 * i + 3] = ar[2 * i];
                }
                memcpy(o, px, 16);
            }
        }
    }
}

void decodeC8Tiles(const u8* src, int W, int bw, int fullW, int fullH, const u8 pal[256][4], u8* rgba) {
    const size_t stride = size_t(W) * 4;
    for (int by = 0; by < fullH; ++by) {
        const u8* b = src + size_t(by) * bw * 32;
        for (int bx = 0; bx < fullW; ++bx, b += 32) {
            u8* o = rgba + size_t(by * 4) * stride + size_t(bx * 8) * 4;
            for (int row = 0; row < 4; ++row, o += stride) {
                const u8* idx = b + 8 * row;
                // No bounds check is needed per texel: a byte index always falls within the 256
                // entries, and those past the real palette were already filled with transparent
                // black.
                for (int i = 0; i < 8; ++i) memcpy(o + 4 * i, pal[idx[i]], 4);
            }
        }
    }
}

// Any format, texel by texel, clipped at the picture's edges.
bool decodeTiles(const TileInfo& t, u32 format, u16 width, u16 height, const void* data, const void* tlutData,
                 u32 tlutFormat, u32 tlutEntries, u8* rgba) {
    const u8* src = static_cast<const u8*>(data);
    const u8* tlut = static_cast<const u8*>(tlutData);
    const int W = width, H = height;
    const int bw = (W + t.blockW - 1) / t.blockW, bh = (H + t.blockH - 1) / t.blockH;
    const int blockBytes = t.bitsPerTexel == 32 ? 64 : 32;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const u8* b = src + (size_t(by) * bw + bx) * blockBytes;
            // Room for the largest tile, 8 x 8; smaller ones use the first n entries. A tile is
            // decoded whole, then clipped while it is copied out.
            u8 texels[64][4];
            int n = t.blockW * t.blockH;
            switch (format) {
            case GX_TF_I4:
            case GX_TF_C4:
                for (int i = 0; i < n; ++i) {
                    // Two texels share a byte, the even one in the high nibble.
                    u32 v = (b[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
                    if (format == GX_TF_C4) paletteColour(tlut, tlutFormat, tlutEntries, v, texels[i]);
                    else { u8 c = expand4(v); texels[i][0] = texels[i][1] = texels[i][2] = texels[i][3] = c; }
                }
                break;
            case GX_TF_I8:
            case GX_TF_Z8:
                // Intensity goes into alpha as well as into the colour channels.
                for (int i = 0; i < n; ++i) texels[i][0] = texels[i][1] = texels[i][2] = texels[i][3] = b[i];
                break;
            case GX_TF_C8:
                for (int i = 0; i < n; ++i) paletteColour(tlut, tlutFormat, tlutEntries, b[i], texels[i]);
                break;
            case GX_TF_IA4:
                for (int i = 0; i < n; ++i) {
                    texels[i][0] = texels[i][1] = texels[i][2] = expand4(b[i] & 15);
                    texels[i][3] = expand4(b[i] >> 4);
                }
                break;
            case GX_TF_IA8:
                for (int i = 0; i < n; ++i) ia8ToRGBA(byteorder::readBE16(b + 2 * i), texels[i]);
                break;
            case GX_TF_Z16:
                // Only the high byte of each big-endian 16-bit depth is kept, as the output has 8
                // bits per channel.
                for (int i = 0; i < n; ++i) texels[i][0] = texels[i][1] = texels[i][2] = texels[i][3] = b[2 * i];
                break;
            case GX_TF_RGB565:
                for (int i = 0; i < n; ++i) rgb565ToRGBA(byteorder::readBE16(b + 2 * i), texels[i]);
                break;
            case GX_TF_RGB5A3:
                for (int i = 0; i < n; ++i) rgb5a3ToRGBA(byteorder::readBE16(b + 2 * i), texels[i]);
                break;
            case GX_TF_C14X2:
                for (int i = 0; i < n; ++i)
                    paletteColour(tlut, tlutFormat, tlutEntries, byteorder::readBE16(b + 2 * i) & 0x3FFF, texels[i]);
                break;
            case GX_TF_RGBA8:
            case GX_TF_Z24X8:
                for (int i = 0; i < 16; ++i) {
                    texels[i][3] = b[2 * i];
                    texels[i][0] = b[2 * i + 1];
                    texels[i][1] = b[32 + 2 * i];
                    texels[i][2] = b[32 + 2 * i + 1];
                }
                break;
            case GX_TF_CMPR:
                for (int s = 0; s < 4; ++s) {
                    u8 sub[16][4];
                    decodeCmprBlock(b + 8 * s, sub);
                    int ox = (s & 1) * 4, oy = (s >> 1) * 4;
                    // Places a block's texel in the 8-wide tile: for s = 3, i = 5 it is row 5,
                    // column 5, so entry 45.
                    for (int i = 0; i < 16; ++i) memcpy(texels[(oy + (i >> 2)) * 8 + ox + (i & 3)], sub[i], 4);
                }
                break;
            default:
                return false;
            }
            for (int i = 0; i < n; ++i) {
                int x = bx * t.blockW + i % t.blockW, y = by * t.blockH + i / t.blockW;
                // Drops the padding of partial tiles: at width 10 with 8-wide tiles, the second
                // tile contributes only its first two columns.
                if (x < W && y < H) memcpy(rgba + (size_t(y) * W + x) * 4, texels[i], 4);
            }
        }
    }
    return true;
}

}  // namespace

// Returns false, with rgba untouched, for an unknown format or null data. Otherwise rgba must have
// room for width * height * 4 bytes; only the top level is decoded.
bool gxDecodeTexture(u32 format, u16 width, u16 height, const void* data, const void* tlutData,
                     u32 tlutFormat, u32 tlutEntries, u8* rgba) {
    TileInfo t;
    if (!tileInfo(format, &t) || !data) return false;
    // The bytes are read: texture copies still waiting over them land.
    gxi::landTextureCopies(data, GXGetTexBufferSize(width, height, format, GX_FALSE, 0));
    const int W = width, H = height;
    if ((format == GX_TF_CMPR || format == GX_TF_RGBA8 || format == GX_TF_C8) && W % t.blockW == 0 &&
        H % t.blockH == 0) {
        const int bw = (W + t.blockW - 1) / t.blockW;
        const int fullW = W / t.blockW, fullH = H / t.blockH;
        const u8* src = static_cast<const u8*>(data);
        if (format == GX_TF_CMPR) {
            decodeCmprTiles(src, W, bw, fullW, fullH, rgba);
        } else if (format == GX_TF_RGBA8) {
            decodeRgba8Tiles(src, W, bw, fullW, fullH, rgba);
        } else {
            u8 pal[256][4];
            // The palette is converted once up front rather than per texel. Entries past the end,
            // or all 256 when there is no palette, come out as transparent black, as on the
            // general path.
            for (u32 i = 0; i < 256; ++i)
                paletteColour(static_cast<const u8*>(tlutData), tlutFormat, tlutEntries, i, pal[i]);
            decodeC8Tiles(src, W, bw, fullW, fullH, pal, rgba);
        }
        return true;
    }
    return decodeTiles(t, format, width, height, data, tlutData, tlutFormat, tlutEntries, rgba);
}

namespace {

// RGB565 and RGBA8 pictures of whole 4 x 4 tiles, tile by tile: what the
// general path below writes for them.
void encode565Tiles(const u8* rgba, int W, int H, u8* dst) {
    // Tiles are written one after another, so dst simply advances by 32 bytes. The loops cover
    // whole tiles only; the caller checks that both sides are multiples of 4.
    const size_t stride = size_t(W) * 4;
    for (int by = 0; by < H / 4; ++by)
        for (int bx = 0; bx < W / 4; ++bx, dst += 32) {
            const u8* row = rgba + size_t(by * 4) * stride + size_t(bx * 4) * 4;
            for (int y = 0; y < 4; ++y, row += stride)
                for (int x = 0; x < 4; ++x) byteorder::writeBE16(dst + 8 * y + 2 * x, encode565(row + 4 * x));
        }
}

void encodeRgba8Tiles(const u8* rgba, int W, int H, u8* dst) {
    const size_t stride = size_t(W) * 4;
    for (int by = 0; by < H / 4; ++by)
        for (int bx = 0; bx < W / 4; ++bx, dst += 64) {
            const u8* row = rgba + size_t(by * 4) * stride + size_t(bx * 4) * 4;
            for (int y = 0; y < 4; ++y, row += stride)
                for (int x = 0; x < 4; ++x) {
                    const u8* p = row + 4 * x;
                    u8* ar = dst + 8 * y + 2 * x;
                    // Green and blue lie 32 bytes after the same texel's alpha and red, the layout
                    // decodeRgba8Tiles reads.
                    u8* gb = ar + 32;
                    ar[0] = p[3];
                    ar[1] = p[0];
                    gb[0] = p[1];
                    gb[1] = p[2];
                }
        }
}

}  // namespace

// Returns the bytes the encoded picture takes, or 0 when the format is unknown or has no encoder
// here, such as the palette formats. In that second case the first tile of out has already been
// cleared. The out buffer must hold the size GXGetTexBufferSize gives, padding of partial tiles
// included.
u32 gxEncodeTexture(u32 format, u16 width, u16 height, const u8* rgba, void* out) {
    TileInfo t;
    if (!tileInfo(format, &t)) return 0;
    u8* dst = static_cast<u8*>(out);
    const int W = width, H = height;
    if ((format == GX_TF_RGB565 || format == GX_TF_RGBA8) && W % 4 == 0 && H % 4 == 0) {
        if (format == GX_TF_RGB565) encode565Tiles(rgba, W, H, dst);
        else encodeRgba8Tiles(rgba, W, H, dst);
        return GXGetTexBufferSize(width, height, format, GX_FALSE, 0);
    }
    const int bw = (W + t.blockW - 1) / t.blockW, bh = (H + t.blockH - 1) / t.blockH;
    const int blockBytes = t.bitsPerTexel == 32 ? 64 : 32;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            u8* b = dst + (size_t(by) * bw + bx) * blockBytes;
            // I4 merges two texels into each byte with OR, so the tile has to start at zero.
            memset(b, 0, blockBytes);
            if (format == GX_TF_CMPR) {
                for (int s = 0; s < 4; ++s)
                    encodeCmprBlock(rgba, W, bx * 8 + (s & 1) * 4, by * 8 + (s >> 1) * 4, W, H, b + 8 * s);
                continue;
            }
            int n = t.blockW * t.blockH;
            for (int i = 0; i < n; ++i) {
                // Padding texels repeat the picture's last column and row: at width 10, columns 10
                // to 15 of the second 8-wide tile all take column 9.
                int x = std::min(bx * t.blockW + i % t.blockW, W - 1);
                int y = std::min(by * t.blockH + i / t.blockW, H - 1);
                const u8* p = rgba + (size_t(y) * W + x) * 4;
                switch (format) {
                case GX_TF_I4: b[i >> 1] = u8(b[i >> 1] | (q(luma(p), 4) << ((i & 1) ? 0 : 4))); break;
                // The intensity formats store brightness; I4 and I8 drop the alpha, while IA4 and
                // IA8 keep it ahead of the intensity, in the high nibble or the first byte.
                case GX_TF_I8: b[i] = luma(p); break;
                case GX_TF_IA4: b[i] = u8((q(p[3], 4) << 4) | q(luma(p), 4)); break;
                case GX_TF_IA8: b[2 * i] = p[3]; b[2 * i + 1] = luma(p); break;
                case GX_TF_RGB565: byteorder::writeBE16(b + 2 * i, encode565(p)); break;
                case GX_TF_RGB5A3: byteorder::writeBE16(b + 2 * i, encode5a3(p)); break;
                case GX_TF_RGBA8:
                    b[2 * i] = p[3];
                    b[2 * i + 1] = p[0];
                    b[32 + 2 * i] = p[1];
                    b[32 + 2 * i + 1] = p[2];
                    break;
                default: return 0;
                }
            }
        }
    }
    return GXGetTexBufferSize(width, height, format, GX_FALSE, 0);
}
