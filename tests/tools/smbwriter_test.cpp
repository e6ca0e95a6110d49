// The static-model writer's collision box: every face faces out, as the
// collision's one-sided triangle tests take it, so that a body moving into
// the box from outside is stopped.
#include <gtest/gtest.h>

#include "tools/lib/smbwriter.h"
#include "world/collision/collisioninfo.h"

TEST(SmbWriter, ACollisionBoxsFacesAllFaceOut) {
    smb::CollisionPart part;
    smb::addCollisionBox(part, -1.5f, -2, -3, 1.5f, 3, 3);
    ASSERT_EQ(part.triangles.size(), 36u);
    const CVector centre(0, 0.5f, 0);
    auto vertex = [&](uint16_t i) { return CVector(part.vertices[3 * i], part.vertices[3 * i + 1], part.vertices[3 * i + 2]); };
    for (size_t t = 0; t < part.triangles.size(); t += 3) {
        SCOPED_TRACE(t / 3);
        SCollisionTri tri;
        tri.v0 = vertex(part.triangles[t]);
        tri.v1 = vertex(part.triangles[t + 1]);
        tri.v2 = vertex(part.triangles[t + 2]);
        tri.computeNormal();
        const CVector middle = (tri.v0 + tri.v1 + tri.v2) * (1.0f / 3.0f);
        EXPECT_GT(tri.normal() * (middle - centre), 0.0f);
    }
}
