// The HUD quad: the corners of each anchor, rotation about the anchor, the
// cull against the window and the blend state before, during and after the
// draw, as the back end receives them.
#include "frontend/hud/hudpoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "tests/support/mini3d_fixture.h"

namespace {

// capture fills this by position, so the order of the fields matters: flag, destination, source.
struct SDrawn {
    std::vector<SD3DTLVertex> v;
    int blendFlag, dest, src;
};
// Shared by capture and the tests. A submitted quad adds one entry, so a culled quad shows as a
// missing one.
std::vector<SDrawn> drawn;

// Reads the blend state while the draw is under way, which is the only time the "during" values
// can be seen.
int capture(const SD3DTLVertex* v, int n, const unsigned short*, int, int) {
    drawn.push_back({std::vector<SD3DTLVertex>(v, v + n), CMini3D::blendFlag, CMini3D::destBlendFlag, CMini3D::srcBlend});
    return 1;
}

class HudPoly : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        bindFake();
        // Set after bindFake, so that nothing bound there can replace it.
        pAPIDLLpolyListD3DTL = capture;
        drawn.clear();
        // A full 640 by 480 window, large enough that the anchor and rotation tests never meet the
        // cull.
        CMini3D::winX1 = 0;
        CMini3D::winY1 = 0;
        CMini3D::winX2 = 640;
        CMini3D::winY2 = 480;
    }
    // Sets only the place, size and anchor. The rest keeps CHUDPoly's defaults, and the tests
    // count on these: no rotation and texture edges from 0 to 1.
    static CHUDPoly quad(float x, float y, float w, float h, EPolyAlign a) {
        CHUDPoly p;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.align = a;
        return p;
    }
};

void expectCorner(const SD3DTLVertex& v, float x, float y, float u, float t) {
    // Positions get a wider tolerance than texture coordinates, as a rotated corner carries
    // rounding from the sine and cosine.
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, t);
}

TEST_F(HudPoly, EachAnchorPutsItsCornersAndTheTextureEdges) {
    // Half the size lies on each side of the anchor: 320 - 50 = 270 and 240 - 25 = 215. The
    // corners run from the upper left to the upper right, lower right and lower left.
    CHUDPoly c = quad(320, 240, 100, 50, kPolyAlignCenter);
    c.uMin = 0.1f, c.vMin = 0.2f, c.uMax = 0.9f, c.vMax = 0.8f;
    c.z = 2.0f;
    c.color = 0x80402010u;
    c.draw(kPolyBlendOpaque);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].v.size(), 4u);
    expectCorner(drawn[0].v[0], 270, 215, 0.1f, 0.2f);
    expectCorner(drawn[0].v[1], 370, 215, 0.9f, 0.2f);
    expectCorner(drawn[0].v[2], 370, 265, 0.9f, 0.8f);
    expectCorner(drawn[0].v[3], 270, 265, 0.1f, 0.8f);
    for (const SD3DTLVertex& v : drawn[0].v) {
        EXPECT_FLOAT_EQ(v.z, 2.0f);
        // The reciprocal of z: 1 / 2.0.
        EXPECT_FLOAT_EQ(v.rhw, 0.5f);
        EXPECT_EQ(v.color, 0x80402010u);
        EXPECT_EQ(v.specular, 0u);
    }
    // The anchor is the first corner here, so the list starts at the lower left and goes up: 100 -
    // 30 = 70 is the top edge. Code that reads corners by index has to allow for this different
    // start.
    quad(10, 100, 20, 30, kPolyAlignLowerLeft).draw(kPolyBlendOpaque);
    ASSERT_EQ(drawn.size(), 2u);
    expectCorner(drawn[1].v[0], 10, 100, 0, 1);  // the bottom edge carries vMax
    expectCorner(drawn[1].v[1], 10, 70, 0, 0);
    expectCorner(drawn[1].v[2], 30, 70, 1, 0);
    expectCorner(drawn[1].v[3], 30, 100, 1, 1);
    quad(5, 6, 20, 30, kPolyAlignUpperLeft).draw(kPolyBlendOpaque);
    ASSERT_EQ(drawn.size(), 3u);
    expectCorner(drawn[2].v[0], 5, 6, 0, 0);
    expectCorner(drawn[2].v[2], 25, 36, 1, 1);
}

TEST_F(HudPoly, ARotationSwingsTheQuadAboutItsAnchor) {
    CHUDPoly c = quad(320, 240, 100, 50, kPolyAlignCenter);
    // With y pointing down, a quarter turn takes an offset (x, y) to (-y, x). The corner (-50,
    // -25) becomes (25, -50), which lands on (345, 190).
    c.angle = float(M_PI / 2);
    c.draw(kPolyBlendOpaque);
    CHUDPoly u = quad(10, 10, 20, 10, kPolyAlignUpperLeft);
    u.angle = float(M_PI / 2);
    u.draw(kPolyBlendOpaque);
    ASSERT_EQ(drawn.size(), 2u);
    expectCorner(drawn[0].v[0], 345, 190, 0, 0);  // (-50, -25) turned a quarter
    expectCorner(drawn[0].v[2], 295, 290, 1, 1);
    expectCorner(drawn[1].v[0], 10, 10, 0, 0);    // the anchor stays
    expectCorner(drawn[1].v[1], 10, 30, 1, 0);
}

TEST_F(HudPoly, OnlyAQuadWithWidthThatTouchesTheWindowIsDrawn) {
    // Inset from the screen's edges, so that a quad can be on the screen and still outside the
    // window: the cull has to follow the window.
    CMini3D::winX1 = 20;
    CMini3D::winY1 = 20;
    CMini3D::winX2 = 620;
    CMini3D::winY2 = 460;
    // The quads hang from their upper left corner, so the far edge decides on the left and above:
    // 9 + 10 = 19 falls short of 20, while 11 + 10 = 21 reaches in.
    struct Case {
        float x, y, w, h;
        bool drawn;
    } cases[] = {
        {100, 100, 0, 30, false},     // no width
        {100, 100, -5, 30, false},
        {100, 100, 30, 0, true},      // no height: submitted, degenerate
        {621, 100, 10, 10, false},    // right of the window
        {619, 100, 10, 10, true},     // one pixel inside
        {9, 100, 10, 10, false},      // left of it
        {11, 100, 10, 10, true},
        {100, 461, 10, 10, false},    // below
        {100, 9, 10, 10, false},      // above
        {100, 459, 10, 10, true},
    };
    for (const Case& c : cases) {
        drawn.clear();
        quad(c.x, c.y, c.w, c.h, kPolyAlignUpperLeft).draw(kPolyBlendOpaque);
        EXPECT_EQ(drawn.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (c.drawn && !drawn.empty()) {
            // Corner 1 is the upper right. For the quad at 619 it lies at 629, past the window's
            // edge at 620, which shows that a quad is culled or kept but not clipped.
            EXPECT_NEAR(drawn[0].v[1].x, c.x + c.w, 1e-4f);  // drawn whole
        }
    }
}

TEST_F(HudPoly, EachBlendSetsItsStateForTheDrawAndPutsItBack) {
    // Blends 1 to 4 leave the flag and both factors at 0 whatever they were before, so a caller
    // with a blend of its own must set it again after the draw. Opaque restores the flag it found.
    // A value outside 0 to 4 draws nothing and changes nothing.
    struct Case {
        int blend;
        int blendBefore;
        bool drawn;
        int blendDuring, destDuring, srcDuring;
        int blendAfter, destAfter, srcAfter;
    } cases[] = {
        {0, 1, true, 0, 4, 7, 1, 4, 7},  // opaque: the flag comes back, blends untouched
        {0, 0, true, 0, 4, 7, 0, 4, 7},
        {1, 1, true, 1, 0, 0, 0, 0, 0},
        {2, 0, true, 1, 1, 1, 0, 0, 0},
        {3, 0, true, 1, 5, 1, 0, 0, 0},  // frame minus source
        {4, 1, true, 1, 2, 2, 0, 0, 0},
        {5, 1, false, 0, 0, 0, 1, 4, 7},
        {-1, 0, false, 0, 0, 0, 0, 4, 7},
    };
    for (const Case& c : cases) {
        drawn.clear();
        // No blend in the table sets 4 or 7, so finding them after the draw proves that the
        // factors were left alone.
        CMini3D::setDestBlend(4);
        CMini3D::setSrcBlend(7);
        CMini3D::blendFlag = c.blendBefore;
        quad(100, 100, 10, 10, kPolyAlignCenter).draw(EPolyBlend(c.blend));
        // An assertion that stops the test, because the lines below index drawn[0].
        ASSERT_EQ(drawn.size(), c.drawn ? 1u : 0u) << "blend " << c.blend;
        if (c.drawn) {
            EXPECT_EQ(drawn[0].blendFlag, c.blendDuring) << "blend " << c.blend;
            EXPECT_EQ(drawn[0].dest, c.destDuring) << "blend " << c.blend;
            EXPECT_EQ(drawn[0].src, c.srcDuring) << "blend " << c.blend;
        }
        EXPECT_EQ(CMini3D::blendFlag, c.blendAfter) << "blend " << c.blend;
        EXPECT_EQ(CMini3D::destBlendFlag, c.destAfter) << "blend " << c.blend;
        EXPECT_EQ(CMini3D::srcBlend, c.srcAfter) << "blend " << c.blend;
    }
}

TEST_F(HudPoly, AnAnchorOutsideTheThreeIsFatal) {
    // The quad has width and lies inside the window, so the cull cannot skip it before the anchor
    // is looked at. EXPECT_EXIT runs the draw in a child process, and the exit with code 10 does
    // not end the test run.
    CHUDPoly p = quad(100, 100, 10, 10, EPolyAlign(3));
    EXPECT_EXIT(p.draw(kPolyBlendOpaque), testing::ExitedWithCode(10), "Invalid EPolyAlign in your CHUDPoly");
}

}  // namespace
