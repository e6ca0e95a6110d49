// Packed vertex data of render packets, CPU skinning and the render-texture
// copies of the GX back end, drawn headless.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/os/byteorder.h"
#include "tests/support/bytes.h"
#include "tests/support/gx_backend_support.h"

using namespace gxtest;

namespace {

CXForm makeXForm(std::initializer_list<float> rows) {
    CXForm x;
    const float* v = rows.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) x.m[r][c] = v[r * 4 + c];
    return x;
}

struct Bytes {
    std::vector<u8> b;
    void u8v(unsigned v) { b.push_back(u8(v)); }
    void s16v(int v) { putBE16(b, u16(v)); }
    void u32v(u32 v) { putBE32(b, v); }
    void f32v(float f) { putBEFloat(b, f); }
    void set32(size_t at, u32 v) { byteorder::writeBE32(&b[at], v); }
};

// 32-byte packet header.
Bytes header(u32 kind, u32 posShift, u32 normShift, u32 uvShift, u32 encoding) {
    Bytes h;
    h.u32v(0); h.u32v(0); h.u32v(32); h.u32v(kind);
    h.u32v(posShift); h.u32v(normShift); h.u32v(uvShift); h.u32v(encoding);
    return h;
}

// A light straight at the camera-facing surfaces, white, no ambient.
void frontLight() {
    SViewRecord view = identityView();
    view.lightDir[0][2] = 1;
    APIDLLsetLightColor(0, 1, 1, 1);
    APIDLLsetTransform(&view, 1, 1);
}

// Four 13-byte vertices of a quad at depth z (quarter units), normal towards
// the camera, after the header.
Bytes svertexPacket(float half, float z) {
    Bytes p = header(1, 2, 6, 10, 1);
    const float xy[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& c : xy) {
        p.s16v(int(c[0] * half * 4)); p.s16v(int(c[1] * half * 4)); p.s16v(int(z * 4));
        p.u8v(0); p.u8v(0); p.u8v(u8(s8(-64)));  // normal (0, 0, -1) with 6 fraction bits
        p.s16v(0); p.s16v(0);
    }
    return p;
}

TEST(GxPackets, IndexedThirteenByteVerticesDrawAndBadIndicesAreSkipped) {
    resetScene();
    frontLight();
    CMini3D::selectWhiteTexture(0);
    Bytes p = svertexPacket(100, 200);
    ASSERT_EQ(p.b.size(), 32u + 4 * 13);
    // The second triangle names vertex 9 of 4: skipped, the first drawn.
    const unsigned short idx[6] = {0, 1, 2, 0, 2, 9};
    EXPECT_EQ(APIDLLpolyListGCPackedSVertex(p.b.data(), 4, idx, 2, 0xC0), 1);
    // Triangle 0, 1, 2 covers the lower right of the quad (y up).
    EXPECT_RGB(virtualPixel(320 + 60, 240 + 40), 255, 255, 255, 2);
    EXPECT_RGB(virtualPixel(320 - 60, 240 - 40), 0, 0, 0, 0);
    // A packet that is not in the 16-bit encoding is refused.
    Bytes f = header(1, 0, 0, 0, 0);
    EXPECT_EQ(APIDLLpolyListGCPackedSVertex(f.b.data(), 4, idx, 1, 0xC0), 0);
}

TEST(GxPackets, VertexFormatIsProgrammedOnlyWhenItsInputsChange) {
    resetScene();
    Bytes a = header(0, 3, 6, 8, 1), b = header(0, 3, 6, 8, 1), c = header(0, 3, 6, 8, 2);
    setVertexFormat(4, nullptr, a.b.data());
    u64 before = gxHostStats().apiCalls;
    setVertexFormat(4, nullptr, b.b.data());  // equal shifts: nothing sent
    EXPECT_EQ(gxHostStats().apiCalls, before);
    setVertexFormat(4, nullptr, c.b.data());  // same shifts, other encoding: reprogrammed
    EXPECT_GT(gxHostStats().apiCalls, before);
    before = gxHostStats().apiCalls;
    setVertexFormat(0, nullptr, nullptr);
    setVertexFormat(0, nullptr, nullptr);  // no header: always programmed
    EXPECT_EQ(gxHostStats().apiCalls - before, 14u);
}

TEST(GxPacketsDeathTest, UnknownVertexFormatsAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT({ resetScene(); setVertexFormat(8, nullptr, nullptr); }, testing::ExitedWithCode(10),
                "Unsupported vertex type");
    EXPECT_EXIT({ resetScene(); setLightChannels(9); }, testing::ExitedWithCode(10), "Unsupported vertex type");
}

TEST(GxPackets, DisplayListPacketsOfEachKind) {
    resetScene();
    frontLight();
    CMini3D::selectWhiteTexture(0);
    // Kind 0, format 4, 16-bit: a lit quad strip.
    Bytes p = header(0, 2, 6, 10, 1);
    p.u8v(0);
    p.u8v(GX_TRIANGLESTRIP | 4);
    p.s16v(4);
    const float xy[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (auto& c : xy) {
        p.s16v(int(c[0] * 400)); p.s16v(int(c[1] * 400)); p.s16v(200 * 4);
        p.u8v(0); p.u8v(0); p.u8v(u8(s8(-64)));
        p.s16v(0); p.s16v(0);
    }
    u32 size = u32(p.b.size() - 32);
    p.set32(0, size);
    p.set32(4, u32(p.b.size()));
    EXPECT_EQ(APIDLLpolyListGCPackedVertex(p.b.data(), p.b.data() + 32, int(size), 0xC0), 1);
    EXPECT_RGB(virtualPixel(320, 240), 255, 255, 255, 2);

    // Kind 4, format 7: RGB565 vertex colours, pre-lit.
    clearAll();
    Bytes q = header(4, 2, 0, 10, 1);
    q.u8v(0);
    q.u8v(GX_QUADS | 7);
    q.s16v(4);
    const float quad[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& c : quad) {
        q.s16v(int(c[0] * 400)); q.s16v(int(c[1] * 400)); q.s16v(200 * 4);
        q.s16v(0x07E0);  // green
        q.s16v(0); q.s16v(0);
    }
    size = u32(q.b.size() - 32);
    q.set32(0, size);
    q.set32(4, u32(q.b.size()));
    EXPECT_EQ(APIDLLpolyListGCPackedD3DLRGBVertex(q.b.data(), q.b.data() + 32, int(size), 0xC0), 1);
    EXPECT_RGB(virtualPixel(320, 240), 0, 255, 0, 1);

    // Kind 1, format 5 with float positions (encoding 0).
    clearAll();
    Bytes r = header(1, 0, 0, 0, 0);
    r.u8v(0);
    r.u8v(GX_TRIANGLES | 5);
    r.s16v(3);
    const float tri[3][2] = {{-100, -100}, {100, -100}, {0, 100}};
    for (auto& c : tri) {
        r.f32v(c[0]); r.f32v(c[1]); r.f32v(200);
        r.u8v(0x10); r.u8v(0x20); r.u8v(0xF0); r.u8v(0xFF);
        r.f32v(0); r.f32v(0);
    }
    size = u32(r.b.size() - 32);
    r.set32(0, size);
    r.set32(4, u32(r.b.size()));
    EXPECT_EQ(APIDLLpolyListGCPackedD3DLVertex(r.b.data(), r.b.data() + 32, int(size), 0xC0), 1);
    EXPECT_RGB(virtualPixel(320, 240), 0x10, 0x20, 0xF0, 1);
}

// Bone-weighted records: n = 1, the vertex in bone space, weight 1.0.
Bytes boneBlock(int count, int shift, float spacing, int bone = 0) {
    Bytes b;
    b.u32v(u32(shift));
    b.u32v(0);
    const float one = std::ldexp(1.0f, shift);
    for (int i = 0; i < count; ++i) {
        float x = float(i % 64) * spacing - 32 * spacing, y = float(i / 64) * spacing - 16 * spacing;
        b.u8v(1);
        b.s16v(int(x * one)); b.s16v(int(y * one)); b.s16v(0);
        b.s16v(int(one));                      // weight 1.0
        b.s16v(0); b.s16v(0); b.s16v(-32768);  // normal (0, 0, -1)
        b.u8v(u8(bone));
        b.s16v(0); b.s16v(0);
    }
    return b;
}

// Triangles over a 64-column grid of vertices.
std::vector<unsigned short> gridTriangles(int count) {
    std::vector<unsigned short> idx;
    for (int i = 0; i + 65 < count; ++i) {
        if (i % 64 == 63) continue;
        unsigned short a = u16(i), b = u16(i + 1), c = u16(i + 64), d = u16(i + 65);
        idx.insert(idx.end(), {a, b, d, a, d, c});
    }
    return idx;
}

TEST(GxSkinning, BlocksUpTo2048VerticesAreSkinnedAndDrawn) {
    resetScene();
    frontLight();
    CMini3D::selectWhiteTexture(0);
    static SVertex out[2049];
    void* savedBuffer = CMini3D::tempVertexBuffer;
    CMini3D::tempVertexBuffer = out;
    CXForm bones[2] = {makeXForm({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 200}), makeXForm({0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7})};
    Bytes full = boneBlock(2048, 4, 4.0f);
    std::vector<unsigned short> idx = gridTriangles(2048);
    EXPECT_EQ(APIDLLpolyListGCBoneVertex(full.b.data(), 2048, idx.data(), int(idx.size() / 3), bones, 2, 0xC0), 1);
    EXPECT_FLOAT_EQ(out[0].x, -128.0f);
    EXPECT_FLOAT_EQ(out[0].y, -64.0f);
    EXPECT_FLOAT_EQ(out[0].z, 200.0f);  // M . p exactly
    EXPECT_FLOAT_EQ(out[0].nz, -1.0f);
    EXPECT_RGB(virtualPixel(320, 240), 255, 255, 255, 2);

    clearAll();
    Bytes over = boneBlock(2049, 4, 4.0f);
    EXPECT_EQ(APIDLLpolyListGCBoneVertex(over.b.data(), 2049, idx.data(), int(idx.size() / 3), bones, 2, 0xC0), 0);
    EXPECT_RGB(virtualPixel(320, 240), 0, 0, 0, 0);

    // Two halves of the same bone and position give the same point; the
    // rotation of bone 1 turns the normal with it.
    Bytes two;
    two.u32v(2); two.u32v(0);
    two.u8v(2);
    for (int k = 0; k < 2; ++k) { two.s16v(12); two.s16v(-8); two.s16v(4); }  // (3, -2, 1) in quarters
    two.s16v(2); two.s16v(2);                                              // 0.5 and 0.5
    two.s16v(-32768); two.s16v(0); two.s16v(0);
    two.u8v(1); two.u8v(1);
    two.s16v(512); two.s16v(1024);
    const unsigned short none[3] = {0, 0, 0};
    EXPECT_EQ(APIDLLpolyListGCBoneVertex(two.b.data(), 1, none, 1, bones, 2, 0xC0), 1);
    EXPECT_FLOAT_EQ(out[0].x, 2.0f + 5.0f);
    EXPECT_FLOAT_EQ(out[0].y, 3.0f + 6.0f);
    EXPECT_FLOAT_EQ(out[0].z, 1.0f + 7.0f);
    EXPECT_FLOAT_EQ(out[0].nx, 0.0f);
    EXPECT_FLOAT_EQ(out[0].ny, -1.0f);
    EXPECT_FLOAT_EQ(out[0].u, 0.5f);
    EXPECT_FLOAT_EQ(out[0].v, 1.0f);
    CMini3D::tempVertexBuffer = savedBuffer;
}

TEST(GxSkinning, BoneIndicesBeyondTheListSkipTheirVertices) {
    resetScene();
    frontLight();
    CMini3D::selectWhiteTexture(0);
    CXForm bones[1] = {makeXForm({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 200})};
    // Bone 3 of a list of 1: every vertex refused, nothing drawn.
    Bytes bad = boneBlock(256, 4, 4.0f, 3);
    std::vector<unsigned short> idx = gridTriangles(256);
    EXPECT_EQ(APIDLLpolyListGCBoneVertex(bad.b.data(), 256, idx.data(), int(idx.size() / 3), bones, 1, 0xC0), 1);
    EXPECT_RGB(virtualPixel(320, 305), 0, 0, 0, 0);
    Bytes good = boneBlock(256, 4, 4.0f, 0);
    EXPECT_EQ(APIDLLpolyListGCBoneVertex(good.b.data(), 256, idx.data(), int(idx.size() / 3), bones, 1, 0xC0), 1);
    EXPECT_RGB(virtualPixel(320, 305), 255, 255, 255, 2);
}

// The frame in four coloured quadrants of the virtual screen.
void quadrants() {
    screenQuad(0, 0, 320, 240, 0xFFFF0000, 0);
    screenQuad(320, 0, 640, 240, 0xFF00FF00, 0);
    screenQuad(0, 240, 320, 480, 0xFF0000FF, 0);
    screenQuad(320, 240, 640, 480, 0xFFFFFFFF, 0);
}

std::vector<u8> slotImage(int slot) {
    const CTexture& t = renderTextureList[slot];
    std::vector<u8> rgba(size_t(t.width) * t.height * 4);
    gxDecodeTexture(GX_TF_RGB565, t.width, t.height, t.mainPixels, nullptr, 0, 0, rgba.data());
    return rgba;
}
std::vector<u8> texel(const std::vector<u8>& img, int w, int x, int y) {
    return std::vector<u8>(&img[(size_t(y) * w + x) * 4], &img[(size_t(y) * w + x) * 4] + 4);
}

TEST(GxRenderTexture, HalfSizeAndSmallCopiesOfTheBackBuffer) {
    resetScene();
    quadrants();
    ASSERT_EQ(APIDLLcopyBackBufferToRenderTexture(1), 1);
    // Slot 2: the 512 x 448 frame at half size in its top 224 rows.
    std::vector<u8> half = slotImage(2);
    EXPECT_RGB(texel(half, 256, 64, 56), 255, 0, 0, 0);
    EXPECT_RGB(texel(half, 256, 127, 111), 255, 0, 0, 0);
    EXPECT_RGB(texel(half, 256, 128, 111), 0, 255, 0, 0);
    EXPECT_RGB(texel(half, 256, 64, 112), 0, 0, 255, 0);
    EXPECT_RGB(texel(half, 256, 255, 223), 255, 255, 255, 0);
    // Slot 1: a 128 x 128 image of the whole frame.
    std::vector<u8> small = slotImage(1);
    EXPECT_RGB(texel(small, 128, 32, 32), 255, 0, 0, 0);
    EXPECT_RGB(texel(small, 128, 96, 32), 0, 255, 0, 0);
    EXPECT_RGB(texel(small, 128, 32, 96), 0, 0, 255, 0);
    EXPECT_RGB(texel(small, 128, 96, 120), 255, 255, 255, 0);
    // The frame itself is unchanged and the viewport is the screen again.
    EXPECT_RGB(virtualPixel(100, 100), 255, 0, 0, 0);
    EXPECT_RGB(virtualPixel(600, 400), 255, 255, 255, 0);
    EXPECT_EQ(pixelsX, 512);
    EXPECT_EQ(curRenderTexture, nullptr);
    EXPECT_EQ(APIDLLcopyBackBufferToRenderTexture(3), 0);
    EXPECT_EQ(APIDLLselectRenderTexture(3, 0), 0);
}

TEST(GxRenderTexture, BigFlagCopiesTheTopLeftCornerUnscaled) {
    resetScene();
    quadrants();
    GXPokeARGB(200, 100, 0xFFFFFF00);
    GXPokeARGB(255, 255, 0xFF00FFFF);
    gGCBigRenderTextureFlag = 1;
    ASSERT_EQ(APIDLLcopyBackBufferToRenderTexture(2), 1);
    gGCBigRenderTextureFlag = 0;
    std::vector<u8> img = slotImage(2);
    EXPECT_RGB(texel(img, 256, 200, 100), 255, 255, 0, 0);
    EXPECT_RGB(texel(img, 256, 255, 255), 0, 255, 255, 0);
    EXPECT_RGB(texel(img, 256, 10, 10), 255, 0, 0, 0);
    EXPECT_RGB(texel(img, 256, 10, 230), 0, 0, 255, 0);  // row 230 of the frame: the lower half
}

TEST(GxRenderTexture, RenderedSquareBecomesTheSlotTexture) {
    resetScene();
    ASSERT_EQ(APIDLLbeginRenderToTexture(0), 1);
    APIDLLsetViewport(0, 0, 128, 128, 1, 8192);
    clearAll(0x000000);
    screenQuad(0, 0, 64, 128, 0xFFFF8000, 0);
    APIDLLendRenderToTexture();
    std::vector<u8> img = slotImage(0);
    EXPECT_RGB(texel(img, 128, 10, 10), 255, 0x82, 0, 2);
    EXPECT_RGB(texel(img, 128, 100, 10), 0, 0, 0, 0);
    // Selected as the stage-0 texture and drawn over the screen.
    resetScene();
    APIDLLselectRenderTexture(0, 5);
    EXPECT_EQ(desiredTexture[0], &renderTextureList[0]);
    screenQuad(0, 0, 640, 480, 0xFFFFFFFF, 0);
    EXPECT_RGB(virtualPixel(100, 240), 255, 0x82, 0, 3);
    EXPECT_RGB(virtualPixel(540, 240), 0, 0, 0, 0);
}

}  // namespace
