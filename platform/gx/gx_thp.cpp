// The movie player's frames on screen: the decoded RGB picture scaled with
// bilinear filtering into the rectangle asked of the embedded frame buffer,
// where the next display copy picks it up.
#include <cstdlib>

#include "platform/gx/gx_internal.h"
#include "platform/thp/thp.h"

namespace {

// The scaled frame, kept between frames (the stand-in's own memory, not the
// game heap).
u8* pixelBuffer = nullptr;
size_t capacity = 0;

bool reserve(size_t bytes) {
    if (bytes <= capacity) return true;
    u8* grown = static_cast<u8*>(realloc(pixelBuffer, bytes));
    if (!grown) return false;
    pixelBuffer = grown;
    capacity = bytes;
    return true;
}

// Source sample positions of one axis in 1/256ths: the index of the left (or
// upper) texel and the weight of the next one.
struct Tap {
    u32 index;
    u32 weight;
};

// Taps for count target positions from first on, of target across source.
void makeTaps(u32 source, u32 target, u32 first, u32 count, Tap* taps) {
    for (u32 i = 0; i < count; ++i) {
        double at = (first + i + 0.5) * source / target - 0.5;
        if (at < 0) at = 0;
        u32 index = static_cast<u32>(at);
        if (index >= source - 1) {
            taps[i] = {source - 1, 0};
            continue;
        }
        taps[i] = {index, static_cast<u32>((at - index) * 256.0 + 0.5)};
    }
}

}  // namespace

void THPHostGXDraw(const GXRenderModeObj* rmode, const u8* rgb, u32 width, u32 height, s32 x, s32 y,
                   u32 drawWidth, u32 drawHeight) {
    if (!gxHostReady() || !rgb || width == 0 || height == 0 || drawWidth == 0 || drawHeight == 0) return;
    // Inside the frame the render mode describes, never over the render-texture
    // squares beside it.
    s64 areaWidth = rmode ? rmode->fbWidth : GX_EFB_WIDTH;
    s64 areaHeight = rmode ? rmode->efbHeight : GX_EFB_HEIGHT;
    if (areaWidth > GX_EFB_WIDTH) areaWidth = GX_EFB_WIDTH;
    if (areaHeight > GX_EFB_HEIGHT) areaHeight = GX_EFB_HEIGHT;
    s64 x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    s64 x1 = static_cast<s64>(x) + drawWidth, y1 = static_cast<s64>(y) + drawHeight;
    if (x1 > areaWidth) x1 = areaWidth;
    if (y1 > areaHeight) y1 = areaHeight;
    if (x1 <= x0 || y1 <= y0) return;
    const u32 w = static_cast<u32>(x1 - x0), h = static_cast<u32>(y1 - y0);

    Tap xTaps[GX_EFB_WIDTH], yTaps[GX_EFB_HEIGHT];
    makeTaps(width, drawWidth, static_cast<u32>(x0 - x), w, xTaps);
    makeTaps(height, drawHeight, static_cast<u32>(y0 - y), h, yTaps);

    if (!reserve(static_cast<size_t>(w) * h * 4)) return;
    const size_t stride = static_cast<size_t>(width) * 3;
    u8* out = pixelBuffer;
    for (u32 j = 0; j < h; ++j) {
        const Tap ty = yTaps[j];
        const u8* row0 = rgb + ty.index * stride;
        const u8* row1 = ty.weight ? row0 + stride : row0;
        for (u32 i = 0; i < w; ++i) {
            const Tap tx = xTaps[i];
            const u8* a = row0 + tx.index * 3;
            const u8* b = row1 + tx.index * 3;
            const u32 step = tx.weight ? 3 : 0;
            for (int c = 0; c < 3; ++c) {
                u32 top = a[c] * (256 - tx.weight) + a[c + step] * tx.weight;
                u32 bottom = b[c] * (256 - tx.weight) + b[c + step] * tx.weight;
                *out++ = static_cast<u8>((top * (256 - ty.weight) + bottom * ty.weight + 32768) >> 16);
            }
            *out++ = 255;
        }
    }
    gxi::writeEfbColor(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(w), static_cast<int>(h),
                       pixelBuffer);
}
