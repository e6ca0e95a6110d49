/*
 * Loads an indexed triangle mesh from a stream, works out its bounding box and can draw it as a
 * translucent overlay. loadBinary validates the counts and every index before the mesh is used, so
 * render follows the indices without testing them against vertexCount. Both arrays belong to the
 * mesh, and a null vertices pointer means that nothing is held yet. Drawing goes through the
 * shared CMini3D scratch buffer, whose earlier contents are overwritten.
 */
#include "render/model/collmesh.h"

#include <new>

#include "platform/os/types.h"
#include "render/facade/mini3d.h"
#include "render/model/model_io.h"
#include "render/texture/texture.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "runtime/math/vector.h"

CCollisionMesh::CCollisionMesh() : vertexCount(0), vertices(nullptr), triangleCount(0), triangleIndices(nullptr) {
    boundingBox.empty();
}

CCollisionMesh::~CCollisionMesh() { freeMemory(); }

// Can be called repeatedly, since delete[] accepts null. Clearing vertices also makes the next
// loadBinary allocate afresh.
void CCollisionMesh::freeMemory() {
    delete[] vertices;
    delete[] triangleIndices;
    vertices = nullptr;
    triangleIndices = nullptr;
    vertexCount = 0;
    triangleCount = 0;
    boundingBox.empty();
}

void CCollisionMesh::loadBinary(CInStream& in) {
    static const char* const who = "CCollisionMesh::loadBinary";
    int version = modelio::readS32LE(in, who);
    if (version != kVersion) GTFO("CCollisionMesh::loadBinary - Bad version %d", version);
    int vCount = modelio::readS32LE(in, who);
    int tCount = modelio::readS32LE(in, who);
    // Both counts above 0 or both 0, within what 16-bit indices can address.
    if (vCount < 0 || tCount < 0 || (vCount == 0) != (tCount == 0) || vCount > kMaxVertices ||
        tCount > kMaxTriangles)
        GTFO("CCollisionMesh::loadBinary - Bad counts: %d vertices, %d triangles", vCount, tCount);

    // A mesh holding nothing takes its size from the record; an empty record leaves both pointers
    // null, so a later load may still allocate.
    if (!vertices) {
        freeMemory();
        if (vCount > 0) {
            vertices = new (std::nothrow) CVector[vCount];
            triangleIndices = new (std::nothrow) u16[3 * size_t(tCount)];
            if (!vertices || !triangleIndices) GTFO("CModel::allocCollisionMemory - Out of memory");
            vertexCount = vCount;
            triangleCount = tCount;
        }
    } else if (vCount != vertexCount || tCount != triangleCount) {
        // Read again over itself: the record must fit the arrays already held.
        GTFO("CCollisionMesh::loadBinary - Counts %d, %d do not match the mesh's %d, %d", vCount, tCount,
             vertexCount, triangleCount);
    }

    for (int i = 0; i < vCount; ++i) vertices[i] = modelio::readVectorLE(in, who);
    for (int i = 0; i < 3 * tCount; ++i) {
        u16 index = modelio::readU16LE(in, who);
        // With 65536 vertices every 16-bit value passes; with 100, index 99 is the last one
        // accepted.
        if (index >= vCount)
            GTFO("CCollisionMesh::loadBinary - Triangle %d uses vertex %d of %d", i / 3, index, vCount);
        triangleIndices[i] = index;
    }

    // The box isn't in the record. It is rebuilt from the vertices, and emptied first so that a
    // reload doesn't keep the old extent.
    boundingBox.empty();
    for (int i = 0; i < vertexCount; ++i) boundingBox.add(vertices[i]);
}

void CCollisionMesh::render() const {
    if (vertexCount < 3) return;
    // The shared scratch buffer holds kScratchVertices records; a larger mesh
    // is drawn only as far as those vertices reach.
    SD3DLVertex* v = static_cast<SD3DLVertex*>(CMini3D::tempVertexBuffer);
    if (!v) return;
    const int count = vertexCount < kScratchVertices ? vertexCount : kScratchVertices;
    for (int i = 0; i < count; ++i) {
        v[i].x = vertices[i].x;
        v[i].y = vertices[i].y;
        v[i].z = vertices[i].z;
        v[i].reserved = 0;
        v[i].color = kDebugColour;
        v[i].specular = 0;
        v[i].u = 0.5f;
        v[i].v = 0.5f;
    }
    int triangles = triangleCount;
    if (count < vertexCount) {
        // Keep only the triangles whose vertices are in the buffer.
        triangles = 0;
        for (int t = 0; t < triangleCount; ++t) {
            const u16* i = triangleIndices + 3 * t;
            // All three corners must have been copied: a triangle 0, 1, count is dropped because
            // the last filled record is count - 1.
            if (i[0] < count && i[1] < count && i[2] < count) ++triangles;
        }
        debugPrintf("CCollisionMesh::render - %d vertices, only the first %d drawn\n", vertexCount, count);
    }
    CMini3D::enableBlend();
    CMini3D::selectWhiteTexture(0);
    // Also taken for a truncated vertex set if no triangle was lost; the mesh's own index list
    // then serves unchanged.
    if (triangles == triangleCount) {
        CMini3D::polyList(v, count, triangleIndices, triangleCount);
    } else if (triangles > 0) {
        // A compacted list in a heap block of its own for this draw.
        u16* list = new (std::nothrow) u16[3 * size_t(triangles)];
        // If the allocation fails, the draw is skipped but the state calls at the end still run.
        if (list) {
            int n = 0;
            for (int t = 0; t < triangleCount; ++t) {
                const u16* i = triangleIndices + 3 * t;
                if (i[0] < count && i[1] < count && i[2] < count) {
                    list[n++] = i[0];
                    list[n++] = i[1];
                    list[n++] = i[2];
                }
            }
            CMini3D::polyList(v, count, list, triangles);
            delete[] list;
        }
    }
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
}
