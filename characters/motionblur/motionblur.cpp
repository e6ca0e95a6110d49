// The motion blur strip (see motionblur.h).
#include "characters/motionblur/motionblur.h"

#include "render/facade/mini3d.h"

namespace {

// Joins vertex pairs in a ring into one indexed triangle list that fades behind its owner.
// addVertices writes at writeIndex and blanks the pairs ahead of it, process lowers the alphas,
// and render draws as many triangles as triangleCount allows. Each strip has its own ring and
// counters, while the index list is shared and filled by the first indexList call.
unsigned short stripIndices[kBlurStripTriangles * 3];
bool stripIndicesBuilt = false;

void buildIndices() {
    unsigned short* out = stripIndices;
    auto tri = [&out](int a, int b, int c) {
        *out++ = static_cast<unsigned short>(a);
        *out++ = static_cast<unsigned short>(b);
        *out++ = static_cast<unsigned short>(c);
    };
    // v runs from 0 to 124, so 63 quads give 126 triangles and the closing quad makes 128. The
    // quads lie in ring order, so the start of the list also fits a partly filled ring.
    for (int v = 0; v <= kBlurStripVertices - 4; v += 2) {
        tri(v, v + 2, v + 1);
        tri(v + 2, v + 3, v + 1);
    }
    // The closing quad joins the last edge to the first.
    tri(kBlurStripVertices - 2, 0, kBlurStripVertices - 1);
    tri(0, 1, kBlurStripVertices - 1);
    stripIndicesBuilt = true;
}

int wrapSlot(int slot) { return slot >= kBlurStripVertices ? slot - kBlurStripVertices : slot; }

}  // namespace

const unsigned short* CMotionBlurStrip::indexList() {
    if (!stripIndicesBuilt) buildIndices();
    return stripIndices;
}

void CMotionBlurStrip::reset(unsigned int newColour, float newFadeRate) {
    writeIndex = 0;
    count = 0;
    for (SVert& v : verts) {
        v.position = CVector(0, 0, 0);
        v.alpha = 0.0f;
    }
    colour = newColour & 0x00FFFFFFu;
    fadeRate = newFadeRate;
}

void CMotionBlurStrip::addVertices(const CVector& a, float alphaA, const CVector& b, float alphaB) {
    if (writeIndex >= kBlurStripVertices) writeIndex = 0;
    verts[writeIndex].position = a;
    verts[writeIndex].alpha = 255.0f * alphaA;
    verts[writeIndex + 1].position = b;
    verts[writeIndex + 1].alpha = 255.0f * alphaB;
    writeIndex += 2;
    if (count < kBlurStripVertices) count += 2;
    // The seam: the next edge copies this one at alpha 0 and the one after it
    // goes transparent, so head and tail are never joined by a visible quad.
    const int seam = wrapSlot(writeIndex);
    verts[seam].position = a;
    verts[seam].alpha = 0.0f;
    verts[seam + 1].position = b;
    verts[seam + 1].alpha = 0.0f;
    // Each pair wraps by itself: an edge written to slot 124 puts the seam at 126 and this pair at
    // 0.
    const int after = wrapSlot(seam + 2);
    verts[after].alpha = 0.0f;
    verts[after + 1].alpha = 0.0f;
}

void CMotionBlurStrip::process(float dt) {
    const float loss = dt * fadeRate;
    for (int i = 0; i < count; ++i) {
        float& alpha = verts[i].alpha;
        alpha = alpha - loss > 0.0f ? alpha - loss : 0.0f;
    }
}

int CMotionBlurStrip::triangleCount() const {
    if (count < 4) return 0;
    // The first count - 2 triangles reach no vertex past count: 6 vertices give 4 triangles. Only
    // a full ring adds the closing quad.
    return count < kBlurStripVertices ? count - 2 : kBlurStripTriangles;
}

void CMotionBlurStrip::render() {
    const int triangles = triangleCount();
    if (triangles == 0) return;
    unsigned short* indices = const_cast<unsigned short*>(indexList());
    CMini3D::selectWhiteTexture(0);
    const int blendWas = CMini3D::blendFlag;
    const int cullWas = CMini3D::cullMode;
    CMini3D::setCullMode(2);
    CMini3D::enableBlend();
    CMini3D::setPolyType(0x40);
    auto* out = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(count));
    for (int i = 0; i < count; ++i) {
        const SVert& v = verts[i];
        // addVertices does not limit its fractions, so 1.5 arrives as 382.5. It must fit one byte
        // here, because it is shifted into the top byte that reset cleared in colour.
        const float alpha = v.alpha < 0.0f ? 0.0f : (v.alpha > 255.0f ? 255.0f : v.alpha);
        out[i].x = v.position.x;
        out[i].y = v.position.y;
        out[i].z = v.position.z;
        out[i].reserved = 0;
        out[i].color = colour | (static_cast<unsigned>(alpha) << 24);
        out[i].specular = 0;
        out[i].u = 0.5f;
        out[i].v = 0.5f;
    }
    CMini3D::polyList(out, count, indices, triangles);
    CMini3D::setCullMode(cullWas);
    CMini3D::setPolyType(0xc0);
    if (blendWas) CMini3D::enableBlend();
    else CMini3D::disableBlend();
}
