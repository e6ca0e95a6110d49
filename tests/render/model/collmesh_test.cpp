// Collision meshes: records, their box, and the checks that keep counts and
// indices inside the arrays.
#include <gtest/gtest.h>

#include <vector>

#include "render/model/collmesh.h"
#include "tests/support/bytes.h"
#include "tests/support/model_fixture.h"

namespace {

using modeltest::ModelTest;

// Feeds hand-made binary records to CCollisionMesh and checks the arrays, the bounding box and the
// fatal messages. record lays out the bytes and load reads them through a memory stream. Bad
// records end the process with exit code 10, so those cases run as death tests, in a child process
// that the test outlives.
class CollisionMeshTest : public ModelTest {};

// The counts are passed separately from the data and never compared with it, which lets a test
// write a record that contradicts itself. The order is version, vertex count, triangle count,
// coordinates and 16-bit indices, all little-endian.
std::vector<uint8_t> record(int version, int vertices, int triangles, const std::vector<float>& xyz,
                            const std::vector<uint16_t>& indices) {
    std::vector<uint8_t> b;
    putLE32(b, uint32_t(version));
    putLE32(b, uint32_t(vertices));
    putLE32(b, uint32_t(triangles));
    for (float f : xyz) putLEFloat(b, f);
    for (uint16_t i : indices) putLE16(b, i);
    return b;
}

void load(CCollisionMesh& mesh, const std::vector<uint8_t>& b) {
    CInStreamMemory in(b.data(), int(b.size()));
    mesh.loadBinary(in);
}

// Each vertex supplies two sides of the box: the first min y and max z, the second min x and max
// y, the third max x and min z. Leaving any one out changes the result.
const std::vector<float> kTriangle = {1, -2, 3, -4, 5, 0.5f, 2, 2, -6};

TEST_F(CollisionMeshTest, OneTriangleGivesItsExactBox) {
    CCollisionMesh mesh;
    EXPECT_TRUE(mesh.boundingBox.isEmpty());
    load(mesh, record(1, 3, 1, kTriangle, {2, 0, 1}));
    ASSERT_EQ(mesh.vertexCount, 3);
    ASSERT_EQ(mesh.triangleCount, 1);
    EXPECT_EQ(mesh.triangleIndices[0], 2);
    EXPECT_EQ(mesh.triangleIndices[2], 1);
    EXPECT_EQ(mesh.vertices[1].y, 5.0f);
    EXPECT_EQ(mesh.boundingBox.min.x, -4.0f);
    EXPECT_EQ(mesh.boundingBox.min.y, -2.0f);
    EXPECT_EQ(mesh.boundingBox.min.z, -6.0f);
    EXPECT_EQ(mesh.boundingBox.max.x, 2.0f);
    EXPECT_EQ(mesh.boundingBox.max.y, 5.0f);
    EXPECT_EQ(mesh.boundingBox.max.z, 3.0f);
    // Read again over itself with the same counts: the arrays are kept.
    const CVector* before = mesh.vertices;
    load(mesh, record(1, 3, 1, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 1, 2}));
    EXPECT_EQ(mesh.vertices, before);
    // The first triangle reached z = 3, so a maximum of 2 shows that the box is rebuilt and not
    // just extended.
    EXPECT_EQ(mesh.boundingBox.max.z, 2.0f);
}

// Zero is allowed when both counts are zero. Nothing is allocated then, and the box stays empty.
TEST_F(CollisionMeshTest, EmptyRecordLeavesAnEmptyMesh) {
    CCollisionMesh mesh;
    load(mesh, record(1, 0, 0, {}, {}));
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.triangleIndices, nullptr);
    EXPECT_TRUE(mesh.boundingBox.isEmpty());
}

TEST_F(CollisionMeshTest, BadRecordsAreFatal) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first bad one. A 16-bit index
    // reaches 65536 vertices at most, which is why 70000 is refused on the count alone. The
    // truncated record holds 4 of its 9 coordinates.
    const Case cases[] = {
        {"version", record(2, 3, 1, kTriangle, {0, 1, 2}), "CCollisionMesh::loadBinary - Bad version 2"},
        {"index past the vertices", record(1, 3, 1, kTriangle, {0, 1, 3}),
         "CCollisionMesh::loadBinary - Triangle 0 uses vertex 3 of 3"},
        {"vertices without triangles", record(1, 3, 0, kTriangle, {}), "CCollisionMesh::loadBinary - Bad counts"},
        {"triangles without vertices", record(1, 0, 1, {}, {0, 0, 0}), "CCollisionMesh::loadBinary - Bad counts"},
        {"negative count", record(1, -3, 1, kTriangle, {0, 1, 2}), "CCollisionMesh::loadBinary - Bad counts"},
        {"more vertices than 16-bit indices reach", record(1, 70000, 1, {}, {}),
         "CCollisionMesh::loadBinary - Bad counts"},
        {"truncated", record(1, 3, 1, {1, 2, 3, 4}, {}), "CCollisionMesh::loadBinary - Unexpected end of data"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                CCollisionMesh mesh;
                load(mesh, c.bytes);
            },
            testing::ExitedWithCode(10), c.message)
            << c.what;
    }
}

// The second record is valid by itself, so the differing counts are the only reason to refuse it.
TEST_F(CollisionMeshTest, RereadWithOtherCountsIsFatal) {
    EXPECT_EXIT(
        {
            CCollisionMesh mesh;
            load(mesh, record(1, 3, 1, kTriangle, {0, 1, 2}));
            load(mesh, record(1, 4, 2, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}, {0, 1, 2, 1, 2, 3}));
        },
        testing::ExitedWithCode(10), "CCollisionMesh::loadBinary - Counts 4, 2 do not match the mesh's 3, 1");
}

TEST_F(CollisionMeshTest, RenderOfTwoVerticesDrawsNothing) {
    // The blend state and the polygon type stay as they were.
    CCollisionMesh two;
    // Filled in by hand, because loadBinary refuses vertices without triangles.
    two.vertexCount = 2;
    two.vertices = new CVector[2];
    // Both states are set to known values first, so that a change made by render would show.
    CMini3D::enableBlend();
    CMini3D::setPolyType(0);
    two.render();
    EXPECT_EQ(CMini3D::blendFlag, 1);
    EXPECT_EQ(CMini3D::polyFlag, 0);
    // The blend state is shared by all tests, so it is switched off again.
    CMini3D::disableBlend();
}

TEST_F(CollisionMeshTest, FreeMemoryEmptiesTheMesh) {
    CCollisionMesh mesh;
    load(mesh, record(1, 3, 1, kTriangle, {0, 1, 2}));
    mesh.freeMemory();
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.triangleCount, 0);
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_TRUE(mesh.boundingBox.isEmpty());
    // A second call finds null arrays and zero counts, and must cope with them.
    mesh.freeMemory();
}

}  // namespace
