// Display lists decoded once and drawn from GL buffers draw what decoding
// them at every call draws (gxSetDisplayListCache), follow the vertex formats
// they are called with, and see a list rewritten in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gx/gx.h"
#include "tests/support/bytes.h"
#include "tests/support/gx_screen.h"

namespace {

alignas(32) u8 fifo[64 * 1024];

// Screen-space drawing in EFB pixels; format 0 is 16-bit positions with
// `frac` fraction bits and RGBA8 colours.
void setUp(u8 frac) {
    GXInit(fifo, sizeof fifo);
    gxtest::loadScreenProjection(0, -0.5f);  // every vertex at one depth, whatever its z
    gxtest::setUpVertexColourDrawing(GX_S16, frac);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_COPY);
    GXSetCullMode(GX_CULL_NONE);
    gxFillEfb(0, 0, GX_EFB_WIDTH, GX_EFB_HEIGHT, 0xFF000000u, true, 0xFFFFFF);
}

void vertex(std::vector<u8>& l, int x, int y, u32 rgba) {
    putBE16(l, u16(s16(x)));
    putBE16(l, u16(s16(y)));
    putBE16(l, u16(s16(-3)));
    putBE32(l, rgba);
}

// Every kind of primitive, overlapping and half transparent, a register load
// between them, and a command the stand-in does not know at the end.
std::vector<u8> mixedList(int scale) {
    std::vector<u8> l;
    auto begin = [&](u8 kind, u16 count) {
        l.push_back(u8(kind | GX_VTXFMT0));
        putBE16(l, count);
    };
    begin(GX_TRIANGLESTRIP, 5);
    for (int i = 0; i < 5; ++i) vertex(l, scale * (10 + 10 * i), scale * (10 + 15 * (i & 1)), 0xFF2080C0u - u32(i) * 9);
    begin(GX_TRIANGLEFAN, 4);
    vertex(l, scale * 30, scale * 30, 0x80FFFF00u);
    vertex(l, scale * 60, scale * 20, 0x80FF0000u);
    vertex(l, scale * 70, scale * 50, 0x8000FF00u);
    vertex(l, scale * 40, scale * 60, 0x800000FFu);
    l.insert(l.end(), {0x61, 0x12, 0x34, 0x56, 0x78});  // a BP register load
    begin(GX_QUADS, 4);
    vertex(l, scale * 5, scale * 40, 0xC0FFFFFFu);
    vertex(l, scale * 25, scale * 40, 0xC0FFFFFFu);
    vertex(l, scale * 25, scale * 70, 0xC0FF80FFu);
    vertex(l, scale * 5, scale * 70, 0xC0FF80FFu);
    begin(GX_LINESTRIP, 3);
    vertex(l, scale * 2, scale * 2, 0xFFFFFFFFu);
    vertex(l, scale * 80, scale * 5, 0xFFFFFFFFu);
    vertex(l, scale * 70, scale * 75, 0xFFFFFFFFu);
    begin(GX_POINTS, 2);
    vertex(l, scale * 50, scale * 72, 0xFF00FFFFu);
    vertex(l, scale * 52, scale * 74, 0xFF00FFFFu);
    begin(GX_TRIANGLES, 3);  // the same corners twice: kept once
    vertex(l, scale * 60, scale * 60, 0xFF808080u);
    vertex(l, scale * 60, scale * 60, 0xFF808080u);
    vertex(l, scale * 78, scale * 78, 0xFF808080u);
    l.push_back(0xE8);  // not a primitive: the rest is skipped
    l.push_back(0x00);
    return l;
}

std::vector<u8> efb(int w, int h) {
    std::vector<u8> p(size_t(w) * h * 4);
    gxReadEfb(0, 0, w, h, p.data());
    return p;
}

// The list drawn twice, the second time over the first, with and without the
// cache.
std::vector<u8> drawnTwice(const std::vector<u8>& list, bool cached, int w, int h) {
    setUp(0);
    gxSetDisplayListCache(cached);
    GXCallDisplayList(list.data(), u32(list.size()));
    Mtx shifted = {{1, 0, 0, 3}, {0, 1, 0, 2}, {0, 0, 1, 0}};
    GXLoadPosMtxImm(shifted, GX_PNMTX0);
    GXCallDisplayList(list.data(), u32(list.size()));
    std::vector<u8> p = efb(w, h);
    gxSetDisplayListCache(true);
    return p;
}

TEST(GxDisplayListCache, DrawsWhatDecodingAtEveryCallDraws) {
    const std::vector<u8> list = mixedList(2);
    const std::vector<u8> decoded = drawnTwice(list, false, 200, 200);
    const std::vector<u8> cached = drawnTwice(list, true, 200, 200);
    EXPECT_EQ(cached, decoded);
    // Something was drawn.
    EXPECT_NE(decoded, std::vector<u8>(decoded.size(), 0));
}

TEST(GxDisplayListCache, FollowsTheVertexFormatAndAListRewrittenInPlace) {
    std::vector<u8> list = mixedList(2);
    setUp(0);
    GXCallDisplayList(list.data(), u32(list.size()));
    const std::vector<u8> whole = efb(200, 200);
    // The same bytes with one fraction bit: everything at half size.
    setUp(1);
    GXCallDisplayList(list.data(), u32(list.size()));
    const std::vector<u8> half = efb(200, 200);
    setUp(0);
    gxSetDisplayListCache(false);
    GXCallDisplayList(mixedList(1).data(), u32(mixedList(1).size()));
    gxSetDisplayListCache(true);
    EXPECT_EQ(half, efb(200, 200));
    EXPECT_NE(half, whole);

    // Rewritten in place, within the frame: decoded again.
    setUp(0);
    GXCallDisplayList(list.data(), u32(list.size()));
    EXPECT_EQ(efb(200, 200), whole);
    const std::vector<u8> smaller = mixedList(1);
    ASSERT_EQ(smaller.size(), list.size());
    std::copy(smaller.begin(), smaller.end(), list.begin());
    setUp(0);
    GXCallDisplayList(list.data(), u32(list.size()));
    EXPECT_EQ(efb(200, 200), half);
}

}  // namespace
