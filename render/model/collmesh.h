// Collision meshes: the invisible triangle mesh a static model carries for
// collision (vertices, a triangle index list and their bounding box).
#pragma once
#include "platform/os/types.h"
#include "runtime/files/stream.h"
#include "runtime/math/bbox.h"
#include "runtime/math/vector.h"

class CCollisionMesh {
public:
    static constexpr int kVersion = 1;
    // Indices are 16-bit, so a record never addresses more vertices.
    static constexpr int kMaxVertices = 65536;
    static constexpr int kMaxTriangles = 1 << 22;
    static constexpr u32 kDebugColour = 0x3F00FF00;  // alpha 63, green

    int vertexCount;
    CVector* vertices;
    int triangleCount;
    u16* triangleIndices;
    CBoundingBox3D boundingBox;

    CCollisionMesh();
    ~CCollisionMesh();
    CCollisionMesh(const CCollisionMesh&) = delete;
    CCollisionMesh& operator=(const CCollisionMesh&) = delete;

    void loadBinary(CInStream& in);
    void render() const;
    // Releases the arrays; counts 0, box emptied.
    void freeMemory();
};
