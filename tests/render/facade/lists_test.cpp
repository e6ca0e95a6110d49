// Polygon and line lists, outcodes, fog amounts and sphere tests.
#include <vector>

#include "tests/support/mini3d_fixture.h"

using Mini3DLists = Mini3DTest;

namespace {
// A triangle list of n vertices inside the view (z = 10), all in one spot.
std::vector<SVertex> vertices(int n) {
    // The x values cycle through -1, 0, 1 and y alternates 0, 1, so vertices 0 to 2 are (-1,0),
    // (0,1), (1,0) and the pattern repeats every six. At z = 10 the view reaches 10 units to each
    // side, so nothing here is clipped.
    std::vector<SVertex> v((size_t)n);
    for (int i = 0; i < n; ++i) v[(size_t)i] = SVertex{(float)(i % 3) - 1.0f, (float)(i % 2), 10.0f, 0, 0, -1, 0, 0};
    return v;
}
}  // namespace

// With shadowFlag set, the lists bypass the back end even though a fake one is bound. All three
// vertex formats are tried because each goes through its own polyList overload.
TEST_F(Mini3DLists, ShadowFlagSendsEveryListToTheShadowMap) {
    bindFake();
    CMini3D::shadowFlag = 1;
    // A triangle facing the viewer in the middle of the window.
    SVertex v[3] = {{-1, -1, 5, 0, 0, 0, 0, 0}, {1, -1, 5, 0, 0, 0, 0, 0}, {0, 1, 5, 0, 0, 0, 0, 0}};
    SD3DLVertex l[3];
    SD3DTLVertex t[3];
    // The three arrays carry the same coordinates, so the formats differ only in layout and in
    // which overload they select.
    for (int i = 0; i < 3; ++i) {
        l[i] = SD3DLVertex{v[i].x, v[i].y, v[i].z, 0, 0xFFFFFFFF, 0, 0, 0};
        t[i] = SD3DTLVertex{v[i].x, v[i].y, v[i].z, 0, 0xFFFFFFFF, 0, 0, 0};
    }
    // The two index orders wind the same triangle in opposite directions. The SD3DLVertex list is
    // sent reversed, so both windings are submitted under cullMode 2.
    unsigned short fwd[3] = {0, 1, 2}, back[3] = {0, 2, 1};
    CMini3D::cullMode = 2;
    CMini3D::polyList(v, 3, fwd, 1);
    CMini3D::polyList(l, 3, back, 1);
    CMini3D::polyList(t, 3, fwd, 1);
    EXPECT_TRUE(fake().polyListFlags.empty());
    // The triangle runs from y = -1 to 1 at x = 0, so the view axis passes through it and hits the
    // window centre at (320, 240). The pixel there must read opaque black.
    EXPECT_EQ(pixel(320, 240), 0xFF000000u);
    // Lists diverted to the shadow map still count as meshes.
    EXPECT_EQ(CMini3D::meshCount, 3);
}

// No fake back end is bound, so these lists take the software path, which has its own limits. The
// largest vertex count accepted is 10000.
TEST_F(Mini3DLists, SoftwareListLimits) {
    std::vector<SVertex> v = vertices(10001);
    std::vector<unsigned short> idx = {0, 1, 2};
    CMini3D::polyList(v.data(), 10000, idx.data(), 1);   // passes
    // The limit applies to the declared vertex count, not to how many vertices the indices use:
    // one triangle is enough to fail with 10001. EXPECT_EXIT runs the call in a child process, so
    // the exit with code 10 does not end the test run.
    EXPECT_EXIT(CMini3D::polyList(v.data(), 10001, idx.data(), 1), testing::ExitedWithCode(10),
                "CMini3D::polyList - Too many verticies : 10001");
    // The array really holds 10001 vertices, so index 7 exists in memory. It is refused because
    // the call declares only 5, which makes 4 the highest legal index.
    idx[2] = 7;
    EXPECT_EXIT(CMini3D::polyList(v.data(), 5, idx.data(), 1), testing::ExitedWithCode(10),
                "index 7 out of range \\(5 vertices\\)");
}

// A pointer into the scratch buffer is checked against the room left behind it, not against the
// whole size. This holds both at the start of the buffer and from the middle.
TEST_F(Mini3DLists, ScratchBufferIsNeverOverrun) {
    bindFake();
    SVertex* scratch = static_cast<SVertex*>(CMini3D::getTempVertexBuffer(kScratchVertices));
    ASSERT_NE(scratch, nullptr);
    unsigned short idx[3] = {0, 1, 2};
    CMini3D::polyList(scratch, kScratchVertices, idx, 1);   // the whole buffer is fine
    EXPECT_EQ(fake().polyListCounts.back(), kScratchVertices);
    EXPECT_EXIT(CMini3D::polyList(scratch, 2049, idx, 1), testing::ExitedWithCode(10),
                "2049 vertices overflow the scratch buffer of 2048");
    // From offset 2000 there is room for 48 vertices, as 2000 + 48 = 2048. Asking for 49 goes one
    // past the end, and the message reports the count passed, not the end position.
    EXPECT_EXIT(CMini3D::polyList(scratch + 2000, 49, idx, 1), testing::ExitedWithCode(10),
                "49 vertices overflow the scratch buffer of 2048");
    CMini3D::polyList(scratch + 2000, 48, idx, 1);
    EXPECT_EQ(fake().polyListCounts.back(), 48);
    EXPECT_EXIT(CMini3D::getTempVertexBuffer(3000), testing::ExitedWithCode(10),
                "3000 vertices overflow the scratch buffer of 2048");
}

// The statistics every polygon list adds to stop at the largest int.
TEST_F(Mini3DLists, StatisticsStopAtTheLargestInt) {
    bindFake();
    std::vector<SVertex> v = vertices(6);
    unsigned short idx[6] = {0, 1, 2, 3, 4, 5};
    // Two triangles over six vertices add 1 to meshCount, 6 to vertexCount and 2 to polyCount.
    // These are the steps the second half relies on.
    CMini3D::polyList(v.data(), 6, idx, 2);
    EXPECT_EQ(CMini3D::meshCount, 1);
    EXPECT_EQ(CMini3D::vertexCount, 6);
    EXPECT_EQ(CMini3D::polyCount, 2);
    // Each counter starts so close to the limit that the same list would carry it past: by 1, by 3
    // and by 1. A plain signed addition would overflow, so the counters must saturate.
    CMini3D::meshCount = INT32_MAX;
    CMini3D::vertexCount = INT32_MAX - 3;
    CMini3D::polyCount = INT32_MAX - 1;
    CMini3D::polyList(v.data(), 6, idx, 2);
    EXPECT_EQ(CMini3D::meshCount, INT32_MAX);
    EXPECT_EQ(CMini3D::vertexCount, INT32_MAX);
    EXPECT_EQ(CMini3D::polyCount, INT32_MAX);
}

TEST_F(Mini3DLists, LinePairsAndStrips) {
    bindFake();
    SD3DLVertex v[5];
    // The points run from x = -2 to 2 at z = 10, well inside the view, so the number of lines
    // depends only on how the vertices are paired.
    for (int i = 0; i < 5; ++i) v[i] = SD3DLVertex{(float)i - 2.0f, 0.0f, 10.0f, 0, 0xFFFFFFFF, 0, 0, 0};
    // Five vertices as pairs give two lines and the odd last vertex is ignored; as a strip they
    // give four. A single vertex draws nothing in either mode.
    const struct { int count; bool strip; int lines; } cases[] = {
        {1, false, 0}, {1, true, 0}, {5, false, 2}, {5, true, 4}, {2, true, 1}};
    for (const auto& c : cases) {
        fake().lineCalls = 0;
        CMini3D::lineList(v, c.count, c.strip);
        EXPECT_EQ(fake().lineCalls, c.lines) << c.count << " " << c.strip;
    }
    // A line wholly behind the camera, and one partly outside that is cut.
    SD3DLVertex behind[2] = {{0, 0, -5, 0, 0, 0, 0, 0}, {1, 0, -6, 0, 0, 0, 0, 0}};
    fake().lineCalls = 0;
    CMini3D::lineList(behind, 2, false);
    EXPECT_EQ(fake().lineCalls, 0);
    // At z = 10 the right edge of the view is x = 10, so the line to x = 100 leaves the window. It
    // is shortened and still drawn as one line, not dropped.
    SD3DLVertex cut[2] = {{0, 0, 10, 0, 0, 0, 0, 0}, {100, 0, 10, 0, 0, 0, 0, 0}};
    CMini3D::lineList(cut, 2, false);
    EXPECT_EQ(fake().lineCalls, 1);
}

TEST_F(Mini3DLists, OutcodesAndFog) {
    // The point lies exactly at the near distance of 1, which already sets bit 16: the near test
    // includes its own limit.
    const float nearPoint[3] = {0, 0, 1.0f};
    EXPECT_EQ(CMini3D::returnCodeWithFog(nearPoint) & 16, 16);
    STVertex s{};
    CMini3D::rotatePoint(nearPoint, &s);
    EXPECT_EQ(s.outcode & 16, 16);
    // The bits are 1 right, 2 left, 4 top, 8 bottom, 16 near and 32 fog limit, and they add up:
    // (11, 11, 0.5) gives 1 + 4 + 16 = 21. A depth of exactly 1000 already counts as at the fog
    // limit.
    const struct { float p[3]; int code; } cases[] = {
        {{0, 0, 10}, 0}, {{11, 0, 10}, 1}, {{-11, 0, 10}, 2}, {{0, 11, 10}, 4}, {{0, -11, 10}, 8},
        {{0, 0, 1000}, 32}, {{11, 11, 0.5f}, 1 | 4 | 16},
    };
    for (const auto& c : cases) {
        // y is scaled by 4/3 in the view, so scale it back to test the side planes.
        float p[3] = {c.p[0], c.p[1] * 0.75f, c.p[2]};
        // For y = 11 the point passed in has 8.25, which the view scales back by 4/3 to 11, just
        // over the depth of 10.
        EXPECT_EQ(CMini3D::returnCodeWithFog(p), c.code) << p[0] << "," << p[1] << "," << p[2];
    }
    // Orthographic: inside the window gives 0 from all three, and no near bit at the near distance.
    CMini3D::setProjectionMode(1);
    const float inWindow[3] = {100, -50, 5};
    EXPECT_EQ(CMini3D::returnCodeWithFog(inWindow), 0);
    STLVertex l{};
    // The type of the output vertex selects the rotatePoint overload, so the STLVertex and
    // STVertex forms are checked separately against returnCodeWithFog.
    CMini3D::rotatePoint(inWindow, &l);
    EXPECT_EQ(l.outcode, 0);
    // Without a perspective divide the x offset is added straight to the window centre: 320 + 100
    // = 420.
    EXPECT_FLOAT_EQ(l.sx, 420.0f);
    EXPECT_FLOAT_EQ(l.sy, 240.0f + 50.0f * 4.0f / 3.0f);   // the view's y carries the aspect
    CMini3D::rotatePoint(inWindow, &s);
    EXPECT_EQ(s.outcode, 0);
    CMini3D::rotatePoint(nearPoint, &s);
    EXPECT_EQ(s.outcode, 0);
    // The half width of the window is 320, so x = 330 is past the right edge whatever its depth.
    const float rightOfWindow[3] = {330, 0, 5};
    EXPECT_EQ(CMini3D::returnCodeWithFog(rightOfWindow), 1);
    CMini3D::setProjectionMode(0);

    // Fog rises linearly between the two distances: at depth 150 it is (150 - 100) / (200 - 100) =
    // 0.5, with 0 and 1 exact at the ends.
    CMini3D::setFog(0, 0, 0, 100.0f, 200.0f);
    const float atMin[3] = {0, 0, 100}, atMax[3] = {0, 0, 200}, mid[3] = {0, 0, 150};
    EXPECT_EQ(CMini3D::returnFog(atMin), 0.0f);
    EXPECT_EQ(CMini3D::returnFog(atMax), 1.0f);
    EXPECT_FLOAT_EQ(CMini3D::returnFog(mid), 0.5f);
    EXPECT_FLOAT_EQ(CMini3D::rotateZ(mid), 150.0f);
}

TEST_F(Mini3DLists, SphereTests) {
    // The side planes lie at 45 degrees, so a centre at (60, 0, 50) is (60 - 50) / 1.414, about
    // 7.1, outside and a radius of 10 reaches back in. At x = 100 the distance is about 35 and the
    // sphere is out. The sphere at depth 1100 comes no closer than 1090, past the fog limit, so
    // only the fog version rejects it.
    const struct { float c[3]; float r; bool vis, visFog; } cases[] = {
        {{0, 0, 50}, 1, true, true},
        {{0, 0, -5}, 1, false, false},
        {{0, 0, -0.5f}, 1, true, true},     // reaches in front of the camera
        {{0, 0, 1100}, 10, true, false},    // beyond the fog limit of 1000
        {{100, 0, 50}, 10, false, false},
        {{60, 0, 50}, 10, true, true},      // the margin reaches back into view
    };
    for (const auto& c : cases) {
        float centre[3] = {c.c[0], c.c[1], c.c[2]};
        EXPECT_EQ(CMini3D::checkSphereVis(centre, c.r), c.vis) << c.c[0] << " " << c.c[2];
        EXPECT_EQ(CMini3D::checkSphereVisWithFog(centre, c.r), c.visFog) << c.c[0] << " " << c.c[2];
    }
}
