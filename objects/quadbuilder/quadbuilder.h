// The quad batcher: textured quads written straight into the renderer's
// shared scratch vertex buffer and one shared index list, then drawn as one
// indexed triangle list (CMini3D::polyList). The scorch marks of the hazard
// drones and the particle systems of the effects draw through it.
//
// A builder is a short-lived local. Only one may be filling the shared
// buffers at a time, and it must flush before any other drawing code uses the
// scratch vertex buffer. The render state (texture, blending, polygon type,
// culling) is whatever the caller set before the flush.
#pragma once
#include "render/facade/vertex.h"

class CQuadBuilder {
public:
    // The shared index list: room for 2000 triangles.
    static constexpr int kFaceListSize = 6000;
    // What one batch holds: the scratch buffer's vertices and the list's
    // triangles.
    static constexpr int kMaxVertices = 2048;
    static constexpr int kMaxTriangles = kFaceListSize / 3;
    // The flush rule of callers that draw many quads: flush after a quad that
    // brings the triangles to kFlushTriangles or the vertices to
    // kFlushVertices, and once more after the last quad.
    static constexpr int kFlushTriangles = 1000;
    static constexpr int kFlushVertices = 2044;

    static unsigned short faceList[kFaceListSize];

    // Takes the renderer's scratch vertex buffer; both counts 0.
    CQuadBuilder();
    // Fatal "CQuadBuilder::~CQuadBuilder - Packet left open" while quads
    // are pending (added, not flushed).
    ~CQuadBuilder();
    CQuadBuilder(const CQuadBuilder&) = delete;
    CQuadBuilder& operator=(const CQuadBuilder&) = delete;

    // Adds the quad a, b, c, d (in order around it): its four vertices at
    // n .. n + 3 (n the vertex count) and the triangles (n + 3, n + 2, n + 1)
    // and (n + 3, n + 1, n). A batch that has no room left for the quad is
    // flushed first, so the shared buffers are never overrun. Cannot fail.
    void addQuad(const SD3DLVertex& a, const SD3DLVertex& b, const SD3DLVertex& c, const SD3DLVertex& d);
    // addQuad, then the callers' flush rule (above). Cannot fail.
    void addQuadAndFlushWhenFull(const SD3DLVertex& a, const SD3DLVertex& b, const SD3DLVertex& c,
                                 const SD3DLVertex& d);
    // Draws the pending quads in one polygon list and empties the batch; an
    // empty batch draws nothing. Cannot fail.
    void flush();

    int getVertexCount() const { return vertexCount; }
    int getTriangleCount() const { return triangleCount; }
    const SD3DLVertex* getVertices() const { return vertices; }

private:
    SD3DLVertex* vertices;
    int vertexCount;
    int triangleCount;
};
