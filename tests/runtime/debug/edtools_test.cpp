// Editor tools: size texts, the colour schemes, the message entry points and
// the solid debug shapes as the renderer receives them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "runtime/debug/edtools.h"
#include "system/entry.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/math/vector.h"

namespace {

// Checks the editor's size texts, colour schemes and messages by their output, and its solid
// shapes by the triangle lists they send. For the shapes, the fixture puts recordList in place of
// the renderer's list function, so a draw call ends up as copied vertices and indices in
// drawnLists. The tests then compare counts, positions and limits with values worked out from the
// shape. Colours, options and renderer settings are shared state, so their order of setting and
// restoring matters.
TEST(EditorSizeText, Formats) {
    const double kb = 1024.0, mb = kb * kb, gb = mb * kb;
    // Values below one byte, negative ones and NaN all give "0", and bytes are cut, not rounded.
    // The unit is chosen before rounding, so one byte short of a megabyte reads "1024.0KB". The
    // tie 2.25 goes to the even digit and prints 2.2. GB is the last unit, hence "4096.0GB".
    struct Case {
        double bytes;
        const char* text;
    } cases[] = {
        {0.0, "0"},          {0.5, "0"},           {-7.0, "0"},          {NAN, "0"},
        {1.0, "1b"},         {1023.0, "1023b"},    {1023.9, "1023b"},    {1024.0, "1.0KB"},
        {1536.0, "1.5KB"},   {mb - 1, "1024.0KB"}, {mb, "1.0MB"},        {2.25 * mb, "2.2MB"},
        {gb, "1.0GB"},       {1.5 * gb, "1.5GB"},  {4096.0 * gb, "4096.0GB"},
    };
    for (const Case& c : cases) {
        char out[kMemorySizeStringSize];
        CEditorTools::formatMemorySizeStringApprox(c.bytes, out);
        EXPECT_STREQ(out, c.text) << c.bytes;
    }
}

TEST(EditorSizeText, HugeSizesStayInTheirField) {
    // Eight extra bytes behind the field serve as a guard. Written out in GB, 1e300 would need
    // about 290 digits, so the text has to be limited, and the '#' marks show that nothing passed
    // the end.
    char out[kMemorySizeStringSize + 8];
    memset(out, '#', sizeof out);
    CEditorTools::formatMemorySizeStringApprox(1e300, out);
    EXPECT_LT(strlen(out), static_cast<size_t>(kMemorySizeStringSize));
    for (size_t i = kMemorySizeStringSize; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
}

TEST(EditorTools, MemoryInfoText) {
    char out[64];
    gEd->getMemUsageInfo(out);
    EXPECT_STREQ(out, "No memory debug info available for this compiler.");
}

TEST(EditorTools, DefaultAndGameColourSchemes) {
    initUIColors();
    EXPECT_NE(CEditorTools::windowBackgroundColor, 0xFF000000u);  // the game's dark blue
    // The colours are static members shared by both schemes, so each call overwrites the other's
    // values.
    CEditorTools::defaultColors();
    EXPECT_EQ(CEditorTools::windowBackgroundColor, 0xFF000000u);
    EXPECT_EQ(CEditorTools::windowBorderLightColor, 0xFFC0C0C0u);
    EXPECT_EQ(CEditorTools::windowTitleColor, 0xFFFFFF00u);
    EXPECT_EQ(CEditorTools::messageTextColor, 0xFFFFFFFFu);
    EXPECT_EQ(CEditorTools::pickListTextColor, 0xFFFFFFFFu);
    // Brings the game's scheme back, which also leaves it in place for whatever runs next.
    initUIColors();
    EXPECT_EQ(CEditorTools::warningTextColor, 0xFFFFFF00u);
}

TEST(EditorTools, MessagesGoToTheDebugOutputCut) {
    bool saved = hostOptions().debugOutput;
    hostOptions().debugOutput = true;
    // Longer than the message buffer, so that the cut can be seen.
    std::string longText(3000, 'a');
    testing::internal::CaptureStderr();
    gEd->error("E%d ", 1);
    gEd->warning("W%s ", "2");
    gEd->message("%s", longText.c_str());
    std::string seen = testing::internal::GetCapturedStderr();
    // Restored before the checks, so the option is right again whatever they find.
    hostOptions().debugOutput = saved;
    EXPECT_EQ(seen.substr(0, 6), "E1 W2 ");
    // The first two messages take 6 characters. The rest is the long one, cut to the buffer size
    // less its terminator.
    EXPECT_EQ(seen.size() - 6, static_cast<size_t>(kEditorMessageSize - 1));
}

// --- Shapes ------------------------------------------------------------------

struct List {
    std::vector<SD3DLVertex> v;
    std::vector<unsigned short> idx;
    int triangles;
};
std::vector<List> drawnLists;

int recordList(const SD3DLVertex* v, int count, const unsigned short* indices, int triangles, int) {
    List l;
    // The vertices are copied, because the shapes build them in a temporary buffer that later
    // batches use again.
    l.v.assign(v, v + count);
    // Three indices belong to each triangle; the index count is not passed separately.
    l.idx.assign(indices, indices + triangles * 3);
    l.triangles = triangles;
    drawnLists.push_back(l);
    return 1;
}

class ShapeTest : public testing::Test {
protected:
    void SetUp() override {
        if (!CMini3D::tempVertexBuffer) CMini3D::init();  // the shapes' vertex buffer
        drawnLists.clear();
        // Mode and list function are saved before they are replaced, so TearDown can put back
        // exactly what was there.
        savedMode = APImode;
        savedList = pAPIDLLpolyListD3DL;
        APImode = 1;
        pAPIDLLpolyListD3DL = recordList;
        CMini3D::setValidStates();
        CMini3D::constantColorARGB = 0xFF20A040u;
    }
    void TearDown() override {
        APImode = savedMode;
        pAPIDLLpolyListD3DL = savedList;
        // Called after the mode is back, in the same order as in SetUp.
        CMini3D::setValidStates();
    }
    int totalTriangles() const {
        int n = 0;
        for (const List& l : drawnLists) n += l.triangles;
        return n;
    }
    // Every index in range, every vertex in the constant colour with the
    // white texture's centre.
    void checkWellFormed() const {
        for (const List& l : drawnLists) {
            // The limits for a single list are 2048 vertices and 1024 triangles; larger shapes
            // have to be split.
            ASSERT_LE(l.v.size(), 2048u);
            ASSERT_LE(l.triangles, 1024);
            for (unsigned short i : l.idx) ASSERT_LT(i, l.v.size());
            for (const SD3DLVertex& v : l.v) {
                ASSERT_EQ(v.color, 0xFF20A040u);
                ASSERT_EQ(v.u, 0.5f);
                ASSERT_EQ(v.v, 0.5f);
            }
        }
    }
    int savedMode;
    decltype(pAPIDLLpolyListD3DL) savedList;
};

TEST_F(ShapeTest, BoxCornersAndTriangles) {
    gEd->drawBoxSolid(CVector(-1, -2, -3), CVector(4, 5, 6));
    ASSERT_EQ(drawnLists.size(), 1u);
    const List& l = drawnLists[0];
    ASSERT_EQ(l.v.size(), 8u);
    // The bits of the vertex number choose the corner: bit 0 takes the upper x, bit 1 the upper y
    // and bit 2 the upper z. Vertex 5 is therefore (4, -2, 6).
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l.v[i].x, (i & 1) ? 4.0f : -1.0f) << i;
        EXPECT_EQ(l.v[i].y, (i & 2) ? 5.0f : -2.0f) << i;
        EXPECT_EQ(l.v[i].z, (i & 4) ? 6.0f : -3.0f) << i;
        EXPECT_EQ(l.v[i].specular, 0u);
    }
    // Two triangles for each of six faces, beginning with the lower x face made of the even
    // vertices. The exact order matters, since it fixes which way each triangle winds.
    const unsigned short expected[] = {0, 4, 2, 4, 6, 2, 1, 3, 5, 3, 7, 5, 0, 1, 4, 1, 5, 4,
                                       2, 6, 3, 6, 7, 3, 0, 2, 1, 2, 3, 1, 4, 5, 6, 5, 7, 6};
    ASSERT_EQ(l.triangles, 12);
    EXPECT_EQ(l.idx, std::vector<unsigned short>(std::begin(expected), std::end(expected)));
    checkWellFormed();
}

TEST_F(ShapeTest, ConeFromAPointToItselfDrawsNothing) {
    // The two ends coincide, so there is no axis to build the rims around, and the caps must not
    // be drawn either.
    gEd->drawCone(CVector(1, 2, 3), CVector(1, 2, 3), 1, 2, true, true, 12);
    EXPECT_TRUE(drawnLists.empty());
}

TEST_F(ShapeTest, ConeSegmentsAndCaps) {
    // The sides take two triangles per segment and each cap one more. The count is held between 3
    // and 64: 1 segment becomes 3 and gives 6 triangles, while 100 becomes 64 and gives 128 + 64 +
    // 64 = 256.
    struct Case {
        int segments;
        bool capA, capB;
        int triangles;
    } cases[] = {
        {1, false, false, 6},    {3, true, false, 9},      {12, true, true, 48},
        {64, false, true, 192},  {100, true, true, 256},
    };
    for (const Case& c : cases) {
        drawnLists.clear();
        gEd->drawCone(CVector(0, 0, 0), CVector(0, 0, 5), 1, 2, c.capA, c.capB, c.segments);
        ASSERT_EQ(drawnLists.size(), 1u) << c.segments;
        EXPECT_EQ(totalTriangles(), c.triangles) << c.segments;
        checkWellFormed();
    }
}

TEST_F(ShapeTest, ConeRimsLieOnTheirCircles) {
    const CVector a(1, 2, 3), b(4, -2, 3);
    gEd->drawCone(a, b, 0.5f, 2.0f, false, false, 16);
    ASSERT_EQ(drawnLists.size(), 1u);
    CVector axis = b - a;
    axis.normalize();
    int atA = 0, atB = 0;
    for (const SD3DLVertex& v : drawnLists[0].v) {
        CVector p(v.x, v.y, v.z);
        float da = (p - a).length(), db = (p - b).length();
        // A rim point lies at the radius from its end and at a right angle to the axis, where the
        // dot product is zero. Distance alone would also accept points of a sphere around that
        // end.
        if (std::fabs(da - 0.5f) < 1e-4f && std::fabs((p - a) * axis) < 1e-4f) ++atA;
        if (std::fabs(db - 2.0f) < 1e-4f && std::fabs((p - b) * axis) < 1e-4f) ++atB;
    }
    EXPECT_EQ(atA, 17);  // segments + 1 rim points at each end
    EXPECT_EQ(atB, 17);
}

TEST_F(ShapeTest, CylinderIsAConeOfOneRadius) {
    gEd->drawCylinder(CVector(0, 0, 0), CVector(0, 3, 0), 1.5f, true, true, 8);
    ASSERT_EQ(drawnLists.size(), 1u);
    EXPECT_EQ(totalTriangles(), 32);
    for (const SD3DLVertex& v : drawnLists[0].v) {
        // The axis runs along y, so the radius is measured in x and z only.
        float r = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_TRUE(std::fabs(r - 1.5f) < 1e-4f || r < 1e-4f);  // rim or cap centre
    }
}

TEST_F(ShapeTest, SphereRingsFollowItsSizeOnScreen) {
    // At the camera the sphere fills the window: 2 + 480 / 48 = 12 rings.
    gEd->drawSphere(1.0f, 0);
    // Two triangles for each cell of 12 rings by 24 sectors, there being twice as many sectors as
    // rings.
    EXPECT_EQ(totalTriangles(), 2 * 12 * 24);
    checkWellFormed();
    // Far away: 2 rings by size, at least 8. The camera's position reaches
    // the view record at setOrigin.
    drawnLists.clear();
    CMini3D::setViewPosition(CVector(0, 0, -10000));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    // Comes last, since a position set after it would not yet count for the next drawing.
    CMini3D::setOrigin(CVector(0, 0, 0));
    gEd->drawSphere(1.0f, 0);
    EXPECT_EQ(totalTriangles(), 2 * 8 * 16);
}

TEST_F(ShapeTest, SphereBatchesStayInTheTemporaryBuffer) {
    gEd->drawSphere(2.0f, 40);  // clamped to 32 rings, 64 sectors
    // 4096 triangles at no more than 1024 a list need at least four lists.
    EXPECT_EQ(totalTriangles(), 2 * 32 * 64);
    EXPECT_GT(drawnLists.size(), 1u);
    checkWellFormed();
    for (const List& l : drawnLists)
        for (const SD3DLVertex& v : l.v)
            ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.0f, 1e-4f);
}

TEST_F(ShapeTest, SphereBehindTheCameraIsSkipped) {
    // With this orientation the camera looks towards larger z, so from z = 100 the sphere at the
    // origin is behind it. The ring count is given, so its size on screen is not what decides.
    CMini3D::setViewPosition(CVector(0, 0, 100));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
    CMini3D::setOrigin(CVector(0, 0, 0));
    gEd->drawSphere(1.0f, 12);
    EXPECT_TRUE(drawnLists.empty());
}

TEST_F(ShapeTest, MarkerAndMouseDrawNothing) {
    // Both calls are accepted, but neither may send a list to the renderer.
    gEd->drawAnX3D(CVector(0, 0, 0), 5);
    gEd->drawMouse();
    EXPECT_TRUE(drawnLists.empty());
}

}  // namespace
