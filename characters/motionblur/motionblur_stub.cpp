// The motion blur strip until its drawing is built: it keeps its ring of
// edges and fades them, and draws nothing.
#include "characters/motionblur/motionblur.h"

void CMotionBlurStrip::reset(unsigned int c, float rate) {
    // TODO: placeholder
    colour = c & 0x00FFFFFFu;
    fadeRate = rate;
    writeIndex = count = 0;
    for (SVert& v : verts) {
        v.position = CVector(0, 0, 0);
        v.alpha = 0.0f;
    }
}

void CMotionBlurStrip::addVertices(const CVector& a, float alphaA, const CVector& b, float alphaB) {
    // TODO: placeholder
    verts[writeIndex].position = a;
    verts[writeIndex].alpha = alphaA * 255.0f;
    verts[writeIndex + 1].position = b;
    verts[writeIndex + 1].alpha = alphaB * 255.0f;
    writeIndex = (writeIndex + 2) % kBlurStripVertices;
    if (count < kBlurStripVertices) count += 2;
}

void CMotionBlurStrip::process(float dt) {
    // TODO: placeholder
    for (int i = 0; i < count; ++i) {
        verts[i].alpha -= dt * fadeRate;
        if (verts[i].alpha < 0.0f) verts[i].alpha = 0.0f;
    }
}

void CMotionBlurStrip::render() {
    // TODO: placeholder (nothing drawn)
}

const unsigned short* CMotionBlurStrip::indexList() {
    // TODO: placeholder
    static unsigned short list[kBlurStripTriangles * 3] = {};
    return list;
}

int CMotionBlurStrip::triangleCount() const {
    // TODO: placeholder
    return count >= 4 ? count - 2 : 0;
}
