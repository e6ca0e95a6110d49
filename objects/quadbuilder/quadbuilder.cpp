// The quad batcher (see quadbuilder.h).
#include "objects/quadbuilder/quadbuilder.h"

#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"

// Collects quads as vertices and indices in shared buffers and hands them to the renderer in one
// call, with the two counts as the only record of what is pending.
static_assert(CQuadBuilder::kMaxVertices <= kScratchVertices, "a batch fits the scratch vertex buffer");
static_assert(CQuadBuilder::kFlushVertices + 4 <= CQuadBuilder::kMaxVertices &&
                  CQuadBuilder::kFlushTriangles + 2 <= CQuadBuilder::kMaxTriangles,
              "the flush rule keeps a batch within the shared buffers");

unsigned short CQuadBuilder::faceList[kFaceListSize];

CQuadBuilder::CQuadBuilder()
    : vertices(static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(kMaxVertices))),
      vertexCount(0),
      triangleCount(0) {}

CQuadBuilder::~CQuadBuilder() {
    // The destructor does not draw what is left, so the owner has to flush after its last quad.
    if (vertexCount != 0) GTFO("CQuadBuilder::~CQuadBuilder - Packet left open");
}

void CQuadBuilder::addQuad(const SD3DLVertex& a, const SD3DLVertex& b, const SD3DLVertex& c,
                           const SD3DLVertex& d) {
    // Flushing first resets the counts, so n below starts at 0 again. The vertices run out first,
    // after 512 quads.
    if (vertexCount + 4 > kMaxVertices || triangleCount + 2 > kMaxTriangles) flush();
    const int n = vertexCount;
    vertices[n] = a;
    vertices[n + 1] = b;
    vertices[n + 2] = c;
    vertices[n + 3] = d;
    unsigned short* f = faceList + 3 * triangleCount;
    // Both triangles share the diagonal n + 3 to n + 1 and run in the same direction, so culling
    // treats them alike.
    f[0] = (unsigned short)(n + 3);
    f[1] = (unsigned short)(n + 2);
    f[2] = (unsigned short)(n + 1);
    f[3] = (unsigned short)(n + 3);
    f[4] = (unsigned short)(n + 1);
    f[5] = (unsigned short)n;
    vertexCount += 4;
    triangleCount += 2;
}

void CQuadBuilder::addQuadAndFlushWhenFull(const SD3DLVertex& a, const SD3DLVertex& b, const SD3DLVertex& c,
                                           const SD3DLVertex& d) {
    addQuad(a, b, c, d);
    // The triangle limit comes first, at 500 quads and 2000 vertices.
    if (triangleCount >= kFlushTriangles || vertexCount >= kFlushVertices) flush();
}

void CQuadBuilder::flush() {
    if (vertexCount > 0) CMini3D::polyList(vertices, vertexCount, faceList, triangleCount);
    vertexCount = 0;
    triangleCount = 0;
}
