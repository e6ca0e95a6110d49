// The motion blur strip: how edges fill the ring and wrap, the seam that keeps
// head and tail apart, the fade, the colour's top byte, and the one indexed
// draw with the renderer's state given back.
#include <gtest/gtest.h>

#include <vector>

#include "characters/motionblur/motionblur.h"
#include "render/dispatch/apidll.h"
#include "tests/support/mini3d_fixture.h"

namespace {

// Swaps the renderer's indexed draw for recordList, so each draw lands as an SDrawn in the global
// drawn, where the tests read vertex counts, colours and indices. The list is emptied before each
// test. SOwner feeds edges to a strip as an owner would, one per frame; the tests then call
// process or render by hand, so fading happens only when they ask for it. Ring slots, counts and
// alphas are read straight from the strip, the packed colours from the recorded vertices.
struct SDrawn {
    int vertices, triangles;
    std::vector<SD3DLVertex> v;
    std::vector<unsigned short> indices;
};
std::vector<SDrawn> drawn;

// Both arrays are copied, so a record stays valid whatever the strip writes later. A triangle list
// has three indices per triangle, hence triangles * 3.
int recordList(const SD3DLVertex* v, int n, const unsigned short* idx, int triangles, int) {
    drawn.push_back({n, triangles, std::vector<SD3DLVertex>(v, v + n),
                     std::vector<unsigned short>(idx, idx + triangles * 3)});
    return 1;
}

// A test owner: an edge a step further along x each frame.
struct SOwner {
    CMotionBlurStrip strip;
    SOwner() { strip.reset(0xFFFFFFFFu, 2400.0f); }
    // Alpha goes in as 0 to 1 and is kept as 0 to 255. x starts from 0 on every call, so a second
    // feed does not continue where the first one ended.
    void feed(int edges, float alpha = 1.0f) {
        for (int i = 0; i < edges; ++i) strip.addVertices(CVector(float(i), 0, 0), alpha, CVector(float(i), 1, 0), alpha);
    }
};

class MotionBlurStrip : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        bindFake();
        // Set after bindFake, so that the recorder is the draw function in place when a test
        // renders.
        pAPIDLLpolyListD3DL = recordList;
        drawn.clear();
    }
};

TEST_F(MotionBlurStrip, EdgesFillTheRingAndDrawOneListOnceTwoAreIn) {
    struct Case {
        int edges, count, writeIndex, triangles;
    };
    // Each edge is two vertices: the count stops at 128 and the write index is 2 * edges modulo
    // 128, so 200 edges give 400 mod 128 = 16. An open strip draws count - 2 triangles (126 gives
    // 124). A full ring also joins its last edge to its first, which makes 128.
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 2, 2, 0}, {2, 4, 4, 2}, {3, 6, 6, 4}, {63, 126, 126, 124}, {64, 128, 128, 128},
        {65, 128, 2, 128}, {200, 128, 16, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        SOwner owner;
        owner.feed(c.edges);
        EXPECT_EQ(owner.strip.count, c.count);
        EXPECT_EQ(owner.strip.writeIndex, c.writeIndex);
        drawn.clear();
        owner.strip.render();
        if (c.triangles == 0) {
            EXPECT_TRUE(drawn.empty());
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].vertices, c.count);
        EXPECT_EQ(drawn[0].triangles, c.triangles);
    }
}

TEST_F(MotionBlurStrip, TheIndexListJoinsEachEdgeToTheNextAndTheLastToTheFirst) {
    // Six indices make the quad between two edges, so quad k starts at 6 * k: 372 is quad 62
    // (vertices 124 to 127), and 378 is quad 63, which wraps to vertices 0 and 1.
    const unsigned short* idx = CMotionBlurStrip::indexList();
    EXPECT_EQ(std::vector<unsigned short>(idx, idx + 6), (std::vector<unsigned short>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(std::vector<unsigned short>(idx + 372, idx + 378),
              (std::vector<unsigned short>{124, 126, 125, 126, 127, 125}));
    EXPECT_EQ(std::vector<unsigned short>(idx + 378, idx + 384),
              (std::vector<unsigned short>{126, 0, 127, 0, 1, 127}));
    for (int i = 0; i < 384; ++i) ASSERT_LT(idx[i], kBlurStripVertices);
}

TEST_F(MotionBlurStrip, TheNewestEdgeReplacesTheOldestAndTheSeamStaysInvisible) {
    SOwner owner;
    owner.feed(64);
    // Full: the next edge goes into slots 0 and 1; slots 2..5 are the seam.
    owner.strip.addVertices(CVector(99, 0, 0), 1.0f, CVector(99, 1, 0), 0.5f);
    const auto& v = owner.strip.verts;
    EXPECT_FLOAT_EQ(v[0].position.x, 99.0f);
    EXPECT_FLOAT_EQ(v[0].alpha, 255.0f);
    EXPECT_FLOAT_EQ(v[1].alpha, 127.5f);
    EXPECT_FLOAT_EQ(v[2].position.x, 99.0f);  // the seam copies the newest edge
    // The quad from the newest edge to its copy has no length, and the quad from the copy to slots
    // 4 and 5 has alpha 0 at its corners. Without these two edges the head would be joined visibly
    // to the tail.
    for (int i = 2; i < 6; ++i) EXPECT_EQ(v[i].alpha, 0.0f) << i;
    EXPECT_FLOAT_EQ(v[6].alpha, 255.0f);
    // At the ring's end the seam wraps to the front.
    SOwner wrap;
    wrap.feed(63);
    wrap.feed(1);  // slots 126, 127; seam 0, 1 and 2, 3
    for (int i = 0; i < 4; ++i) EXPECT_EQ(wrap.strip.verts[i].alpha, 0.0f) << i;
    EXPECT_FLOAT_EQ(wrap.strip.verts[126].alpha, 255.0f);
}

TEST_F(MotionBlurStrip, VerticesFadeAtTheRateAndNeverBelowZero) {
    struct Case {
        float seconds, alpha;
    };
    // 255 at 2400 per second: 0.10625 s to vanish.
    const Case cases[] = {{0.0f, 255.0f}, {0.05f, 135.0f}, {0.10625f, 0.0f}, {0.5f, 0.0f}};
    // 0.05 s takes 2400 * 0.05 = 120 from 255 and leaves 135; 0.5 s would take 1200, so the result
    // is held at 0.
    for (const Case& c : cases) {
        SOwner owner;
        owner.feed(2);
        owner.strip.process(c.seconds);
        EXPECT_NEAR(owner.strip.verts[0].alpha, c.alpha, 0.01f) << c.seconds;
        EXPECT_GE(owner.strip.verts[3].alpha, 0.0f);
    }
    SOwner owner;
    owner.feed(2);
    owner.strip.process(0.10625f);
    owner.strip.render();
    // Faded edges stay in the ring, so the list is still drawn, with a top byte of 0 in every
    // vertex.
    ASSERT_EQ(drawn.size(), 1u);
    for (const SD3DLVertex& v : drawn[0].v) EXPECT_EQ(v.color >> 24, 0u);
}

TEST_F(MotionBlurStrip, ResetDropsTheColoursTopByteAndEmptiesTheRing) {
    SOwner owner;
    owner.feed(10);
    owner.strip.reset(0xFFA7A288u, 1500.0f);
    EXPECT_EQ(owner.strip.colour, 0x00A7A288u);
    EXPECT_EQ(owner.strip.fadeRate, 1500.0f);
    EXPECT_EQ(owner.strip.count, 0);
    EXPECT_EQ(owner.strip.writeIndex, 0);
    for (const auto& v : owner.strip.verts) ASSERT_EQ(v.alpha, 0.0f);
}

TEST_F(MotionBlurStrip, DrawsLitVerticesInTheColourAndGivesTheStateBack) {
    CMotionBlurStrip strip;
    strip.reset(0x00A7A288u, 1500.0f);
    // The four alphas become the top bytes checked below, with the fraction dropped: 0.5 is 127.5
    // and gives 0x7F, 0.25 is 63.75 and gives 0x3F.
    strip.addVertices(CVector(1, 2, 3), 1.0f, CVector(4, 5, 6), 0.5f);
    strip.addVertices(CVector(7, 8, 9), 0.25f, CVector(1, 1, 1), 0.0f);
    // Known blend and cull values are set before the draw, so that the checks at the end show
    // render putting them back.
    CMini3D::disableBlend();
    CMini3D::setCullMode(1);
    strip.render();
    ASSERT_EQ(drawn.size(), 1u);
    const auto& v = drawn[0].v;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].color, 0xFFA7A288u);
    EXPECT_EQ(v[1].color, 0x7FA7A288u);
    EXPECT_EQ(v[2].color, 0x3FA7A288u);
    EXPECT_EQ(v[3].color, 0x00A7A288u);
    EXPECT_FLOAT_EQ(v[2].x, 7.0f);
    EXPECT_EQ(v[0].specular, 0u);
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.5f);
    EXPECT_EQ(drawn[0].indices, (std::vector<unsigned short>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(CMini3D::blendFlag, 0);
    EXPECT_EQ(CMini3D::cullMode, 1);
    EXPECT_EQ(CMini3D::polyFlag, 0xc0);
}

}  // namespace
