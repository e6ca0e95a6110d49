// The quad batcher: the shared index list's order, the flush rule of callers
// that draw many quads, a batch that can never overrun the shared buffers,
// and the fatal report of a batch left open.
#include <gtest/gtest.h>

#include <vector>

#include "objects/quadbuilder/quadbuilder.h"
#include "render/dispatch/apidll.h"
#include "tests/support/mini3d_fixture.h"

namespace {

// Holds one entry per draw call, the call's triangle count, so its size tells how many flushes
// really drew. It stands outside the fixture because the recorder is a plain function and can't
// reach fixture members.
std::vector<int> triangleCounts;

int recordList(const SD3DLVertex*, int, const unsigned short*, int triangles, int) {
    triangleCounts.push_back(triangles);
    return 1;
}

class QuadBuilder : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        bindFake();
        // The recorder goes in after bindFake(), so nothing bound there can take its place.
        pAPIDLLpolyListD3DL = recordList;
        triangleCounts.clear();
    }
};

SD3DLVertex at(float x, float y) { return SD3DLVertex{x, y, 0, 0, 0xFFFFFFFFu, 0, 0, 0}; }

TEST_F(QuadBuilder, OneQuadIsTwoTrianglesFromItsLastCorner) {
    CQuadBuilder q;
    q.addQuad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
    EXPECT_EQ(q.getVertexCount(), 4);
    EXPECT_EQ(q.getTriangleCount(), 2);
    // Quad n uses vertices 4n to 4n+3, as 3, 2, 1 and 3, 1, 0 added to 4n; the second quad
    // therefore gives 7, 6, 5 and 7, 5, 4.
    EXPECT_EQ(std::vector<unsigned short>(CQuadBuilder::faceList, CQuadBuilder::faceList + 6),
              (std::vector<unsigned short>{3, 2, 1, 3, 1, 0}));
    EXPECT_EQ(q.getVertices()[2].x, 1.0f);
    EXPECT_EQ(q.getVertices(), CMini3D::tempVertexBuffer);
    q.addQuad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
    EXPECT_EQ(std::vector<unsigned short>(CQuadBuilder::faceList + 6, CQuadBuilder::faceList + 12),
              (std::vector<unsigned short>{7, 6, 5, 7, 5, 4}));
    q.flush();
    EXPECT_EQ(triangleCounts, (std::vector<int>{4}));
    EXPECT_EQ(q.getVertexCount(), 0);
    q.flush();  // an empty batch draws nothing
    EXPECT_EQ(triangleCounts.size(), 1u);
}

// The flush falls inside the 500th call: 500 quads make 1000 triangles, and the 100 left over make
// the closing 200.
TEST_F(QuadBuilder, SixHundredQuadsFlushAfterTheFiveHundredthAndAtTheEnd) {
    CQuadBuilder q;
    for (int i = 0; i < 600; ++i) {
        q.addQuadAndFlushWhenFull(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
        if (i == 499) {
            EXPECT_EQ(triangleCounts, (std::vector<int>{1000}));
        }
    }
    q.flush();
    EXPECT_EQ(triangleCounts, (std::vector<int>{1000, 200}));
}

// Plain addQuad holds 512 quads, or 1024 triangles. The 513th call draws those first, then starts
// a new batch with its own 4 vertices.
TEST_F(QuadBuilder, ABatchThatIsFullFlushesBeforeTheNextQuad) {
    CQuadBuilder q;
    for (int i = 0; i < 513; ++i) q.addQuad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
    EXPECT_EQ(triangleCounts, (std::vector<int>{1024}));
    EXPECT_EQ(q.getVertexCount(), 4);
    // Without this the destructor would find the batch open and end the test process.
    q.flush();
}

TEST_F(QuadBuilder, ABuilderLeftOpenIsFatal) {
    {
        CQuadBuilder q;
        q.addQuad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
        q.flush();
    }  // silent after a flush
    // The statement runs in a child process, so the fatal exit with code 10 can be checked without
    // ending the test run.
    EXPECT_EXIT(
        {
            CQuadBuilder q;
            q.addQuad(at(0, 0), at(1, 0), at(1, 1), at(0, 1));
        },
        testing::ExitedWithCode(10), "CQuadBuilder::~CQuadBuilder - Packet left open");
}

}  // namespace
