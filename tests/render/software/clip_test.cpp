// Sutherland-Hodgman clipping of the software path against the five planes,
// perspective and orthographic.
#include <cmath>

#include "tests/support/mini3d_fixture.h"

namespace {

// Feeds hand-made triangles to CMini3D's clipper and output list and checks the static results
// they leave. The helpers give a vertex its outcode and attributes that follow from its position,
// so a vertex made by clipping can be checked without knowing where it came from. clipPoly3 sorts
// triangles by outcode, cuts those that cross a plane into finalList, and emits the result through
// addToClipList as index triples. Since the counters are static, they must be reset before a check
// that relies on their exact value. The later tests call addToClipList directly to check flushing
// and culling.
enum { kPersp = 0, kOrtho = 1 };

// Bit 1 << p stands for plane p of outside(): right, left, top, bottom, near. The comparisons are
// strict, so a vertex exactly on a plane gets no bit. In perspective (15, 0, 10) gives 1, because
// 15 > 10.
int outcodeOf(const STLVertex& v, int mode) {
    int c = 0;
    if (mode == kPersp) {
        if (v.x > v.z) c |= 1;
        if (v.x < -v.z) c |= 2;
        if (v.y > v.z) c |= 4;
        if (v.y < -v.z) c |= 8;
        if (v.z < CMini3D::nearClip) c |= 16;
    } else {
        if (v.x > CMini3D::screenSizeX) c |= 1;
        if (v.x < -CMini3D::screenSizeX) c |= 2;
        // screenSizeY is negative here, so its negation is the upper limit and the value itself
        // the lower one.
        if (v.y > -CMini3D::screenSizeY) c |= 4;
        if (v.y < CMini3D::screenSizeY) c |= 8;
        if (v.z < 1.0f) c |= 16;
    }
    return c;
}

// A vertex whose attributes are linear functions of its position, so that
// interpolated attributes can be checked at the new position.
STLVertex vert(float x, float y, float z, int mode) {
    STLVertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.u = x + 2 * y + 3 * z;
    v.v = x - y;
    v.red = 0.01f * z;
    v.alpha = 0.5f;
    v.fog = 0.001f * x;
    // clipPoly3 decides from the stored outcode which planes to cut against, so it must match the
    // position and the mode in force.
    v.outcode = outcodeOf(v, mode);
    return v;
}

// Distance outside the given plane (> 0 outside).
float outside(const STLVertex& v, int plane, int mode) {
    if (mode == kPersp) {
        switch (plane) {
            case 0: return v.x - v.z;
            case 1: return -v.x - v.z;
            case 2: return v.y - v.z;
            case 3: return -v.y - v.z;
            default: return CMini3D::nearClip - v.z;
        }
    }
    switch (plane) {
        case 0: return v.x - CMini3D::screenSizeX;
        case 1: return -v.x - CMini3D::screenSizeX;
        case 2: return v.y + CMini3D::screenSizeY;
        case 3: return CMini3D::screenSizeY - v.y;
        default: return 1.0f - v.z;
    }
}

}  // namespace

class Mini3DClip : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        CMini3D::allocVertexList();
        // Mode 2 keeps both windings, so the triangles in the clipping tests need no particular
        // vertex order.
        CMini3D::cullMode = 2;
        CMini3D::clipVertexStart = 0;
        CMini3D::clipVertexCount = 0;
        CMini3D::clipFaceCount = 0;
    }
};

TEST_F(Mini3DClip, EachPlaneInBothModes) {
    const char* names[] = {"right", "left", "top", "bottom", "near"};
    struct Case {
        int mode, plane;
        float out[3];   // the one vertex outside the plane; the other two are inside
        float in1[3], in2[3];
        int finalCount;
    };
    // With one vertex outside, the two inside vertices stay and the two cut edges add one each,
    // which makes the final count 4.
    const Case cases[] = {
        {kPersp, 0, {15, 0, 10}, {0, 0, 10}, {0, 5, 10}, 4},
        {kPersp, 1, {-15, 0, 10}, {0, 5, 10}, {0, 0, 10}, 4},
        {kPersp, 2, {0, 15, 10}, {0, 0, 10}, {5, 0, 10}, 4},
        {kPersp, 3, {0, -15, 10}, {5, 0, 10}, {0, 0, 10}, 4},
        {kPersp, 4, {0, 0, 0.25f}, {0, 0, 5}, {1, 0, 5}, 4},
        {kOrtho, 0, {400, 0, 5}, {0, 0, 5}, {0, 100, 5}, 4},
        {kOrtho, 1, {-400, 0, 5}, {0, 100, 5}, {0, 0, 5}, 4},
        {kOrtho, 2, {0, 300, 5}, {0, 0, 5}, {100, 0, 5}, 4},
        {kOrtho, 3, {0, -300, 5}, {100, 0, 5}, {0, 0, 5}, 4},
        {kOrtho, 4, {0, 0, 0.5f}, {0, 0, 5}, {100, 0, 5}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == kPersp ? "perspective " : "orthographic ") + names[c.plane]);
        CMini3D::setProjectionMode(c.mode);
        STLVertex a = vert(c.in1[0], c.in1[1], c.in1[2], c.mode);
        STLVertex b = vert(c.out[0], c.out[1], c.out[2], c.mode);
        STLVertex d = vert(c.in2[0], c.in2[1], c.in2[2], c.mode);
        // Guards the case itself: if this vertex were inside, the triangle would skip the clipping
        // under test.
        ASSERT_NE(b.outcode, 0);
        CMini3D::clipFaceCount = CMini3D::clipVertexCount = 0;
        CMini3D::clipPoly3(&a, &b, &d);
        ASSERT_EQ(CMini3D::finalPtr, c.finalCount);
        int onPlane = 0;
        for (int i = 0; i < CMini3D::finalPtr; ++i) {
            const STLVertex& v = CMini3D::finalList[i];
            for (int p = 0; p < 5; ++p) EXPECT_LE(outside(v, p, c.mode), 1e-4f) << "vertex " << i << " plane " << p;
            // The comparison with zero is exact on purpose: the two new vertices must lie on the
            // plane itself, not merely near it.
            if (outside(v, c.plane, c.mode) == 0.0f) onPlane++;
            // In the first case the edge from (0, 0, 10) to (15, 0, 10) is cut at x = 10, where u
            // must be 10 + 0 + 30 = 40.
            EXPECT_NEAR(v.u, v.x + 2 * v.y + 3 * v.z, 1e-3f);
            EXPECT_NEAR(v.v, v.x - v.y, 1e-3f);
            EXPECT_NEAR(v.red, 0.01f * v.z, 1e-5f);
            EXPECT_FLOAT_EQ(v.alpha, 0.5f);
            // vert() leaves rhw and the screen position at zero, so these values come from the
            // clipper. The reciprocal must be taken from the new z, since interpolating it
            // linearly would be wrong when the near plane changes z.
            EXPECT_FLOAT_EQ(v.rhw, 1.0f / v.z);
            float sx = c.mode == kPersp ? v.x * CMini3D::screenSizeX / v.z + CMini3D::screenCenterX
                                        : v.x + CMini3D::screenCenterX;
            EXPECT_NEAR(v.sx, sx, 1e-3f);
        }
        EXPECT_EQ(onPlane, 2);
        // Emitted as a fan of finalPtr - 2 triangles.
        EXPECT_EQ(CMini3D::clipFaceCount, 3 * (c.finalCount - 2));
    }
    CMini3D::setProjectionMode(0);
}

TEST_F(Mini3DClip, TrivialCasesAndCornerCuts) {
    // Wholly right of the view: dropped before any pass.
    STLVertex a = vert(20, 0, 10, kPersp), b = vert(30, 1, 10, kPersp), c = vert(25, 5, 10, kPersp);
    // Serves as a marker: the pass against the right plane would set it, so a 0 afterwards shows
    // that the pass did not run. The three vertices share the right-hand bit, which is enough to
    // drop the triangle.
    CMini3D::rightPtr = 0;
    CMini3D::clipPoly3(&a, &b, &c);
    EXPECT_EQ(CMini3D::rightPtr, 0);
    EXPECT_EQ(CMini3D::clipFaceCount, 0);
    // Wholly inside: straight to the output.
    a = vert(0, 0, 10, kPersp), b = vert(1, 0, 10, kPersp), c = vert(0, 1, 10, kPersp);
    CMini3D::clipPoly3(&a, &b, &c);
    EXPECT_EQ(CMini3D::rightPtr, 0);
    EXPECT_EQ(CMini3D::clipFaceCount, 3);
    // Two vertices outside the right plane leave a triangle.
    a = vert(0, 0, 10, kPersp), b = vert(20, 0, 10, kPersp), c = vert(20, 5, 10, kPersp);
    CMini3D::clipPoly3(&a, &b, &c);
    EXPECT_EQ(CMini3D::finalPtr, 3);
    // A corner across the right and top planes at once: five vertices.
    a = vert(0, 0, 10, kPersp), b = vert(14, 2, 10, kPersp), c = vert(2, 14, 10, kPersp);
    // The right plane replaces b with two vertices and the top plane replaces c with two, which
    // with a makes five.
    CMini3D::clipPoly3(&a, &b, &c);
    EXPECT_EQ(CMini3D::finalPtr, 5);
    // A vertex exactly on the right plane counts as outside; its copy stays on the plane.
    a = vert(0, 0, 10, kPersp), b = vert(10, 0, 10, kPersp), c = vert(0, 5, 10, kPersp);
    // The strict comparison in outcodeOf gives this vertex no bit, so it is set by hand to send
    // the triangle through the right-plane pass.
    b.outcode = 1;
    CMini3D::clipPoly3(&a, &b, &c);
    ASSERT_EQ(CMini3D::finalPtr, 4);
    EXPECT_FLOAT_EQ(CMini3D::finalList[1].x, CMini3D::finalList[1].z);
    EXPECT_FLOAT_EQ(CMini3D::finalList[2].x, 10.0f);
}

TEST_F(Mini3DClip, ShadowClipCarriesPositionsOnly) {
    CMini3D::shadowFlag = 1;
    STLVertex a = vert(0, 0, 10, kPersp), b = vert(15, 0, 10, kPersp), c = vert(0, 5, 10, kPersp);
    CMini3D::clipPoly3(&a, &b, &c);
    // The inputs have non-zero u, red and alpha, so the zeros below show that a shadow cut
    // interpolates the position and leaves the rest unset.
    ASSERT_EQ(CMini3D::finalPtr, 4);
    const STLVertex& n = CMini3D::finalList[1];   // the vertex made on the plane
    EXPECT_FLOAT_EQ(n.x, n.z);
    EXPECT_EQ(n.u, 0.0f);
    EXPECT_EQ(n.red, 0.0f);
    EXPECT_EQ(n.alpha, 0.0f);
}

TEST_F(Mini3DClip, FullOutputIsFlushedFirst) {
    bindFake();
    // Three more vertices do not fit after 9,998, so the stored 300 indices are drawn first as 100
    // triangles. The new triangle then starts again at vertex 0.
    CMini3D::clipVertexCount = 9998;
    CMini3D::clipFaceCount = 300;
    STLVertex a = vert(0, 0, 10, kPersp), b = vert(1, 0, 10, kPersp), c = vert(0, 1, 10, kPersp);
    CMini3D::addToClipList(&a, &b, &c);
    EXPECT_EQ(fake().tlCalls, 1);
    EXPECT_EQ(fake().tlTriangles, 100);
    EXPECT_EQ(CMini3D::clipVertexCount, 3);
    EXPECT_EQ(CMini3D::clipFaceCount, 3);
    EXPECT_EQ(CMini3D::clipFaceList[0], 0);
    EXPECT_FLOAT_EQ(CMini3D::vertexList[0].x, 0.0f);
    EXPECT_FLOAT_EQ(CMini3D::vertexList[1].x, 1.0f);
    // With no room behind a list of 9,999 vertices the triangle is drawn at once.
    CMini3D::clipVertexStart = 9999;
    CMini3D::clipVertexCount = CMini3D::clipFaceCount = 0;
    CMini3D::addToClipList(&a, &b, &c);
    EXPECT_EQ(fake().tlCalls, 2);
    EXPECT_EQ(CMini3D::clipVertexCount, 0);
}

TEST_F(Mini3DClip, WindingCull) {
    // Screen positions: clockwise on screen (y down) is front-facing.
    STLVertex a{}, b{}, c{};
    a.sx = 0, a.sy = 0;
    b.sx = 10, b.sy = 0;
    c.sx = 0, c.sy = 10;
    // The order a, b, c is the forward one and a, c, b the backward one. Mode 0 keeps the first,
    // mode 1 the second and mode 2 both.
    const struct { int mode; bool forwardKept, backwardKept; } cases[] = {
        {0, true, false}, {1, false, true}, {2, true, true}};
    for (const auto& k : cases) {
        CMini3D::cullMode = k.mode;
        CMini3D::clipFaceCount = CMini3D::clipVertexCount = 0;
        CMini3D::addToClipList(&a, &b, &c);
        EXPECT_EQ(CMini3D::clipFaceCount == 3, k.forwardKept) << k.mode;
        // Cleared between the two windings so that a count of 3 can only come from the call that
        // follows.
        CMini3D::clipFaceCount = CMini3D::clipVertexCount = 0;
        CMini3D::addToClipList(&a, &c, &b);
        EXPECT_EQ(CMini3D::clipFaceCount == 3, k.backwardKept) << k.mode;
    }
}
