// The beam ribbon shared by the laser turrets and the drones.
#include "objects/envturret/beam.h"

#include "render/facade/mini3d.h"

namespace {

// A vector without length comes back as zero instead of being divided by 0, which is what gives a
// degenerate beam a zero side.
CVector unit(const CVector& v) {
    const float len = v.length();
    return len > 0.0f ? v * (1.0f / len) : CVector(0, 0, 0);
}

SD3DLVertex vertex(const CVector& p, float u, float v, unsigned colour) {
    SD3DLVertex out{};
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.color = colour;
    out.specular = 0;
    out.u = u;
    out.v = v;
    return out;
}

}  // namespace

void buildBeamRibbon(const CVector& a, const CVector& b, const CVector& eye, float halfWidth, unsigned colour,
                     SD3DLVertex out[4]) {
    const CVector d = unit(b - a);
    const CVector t = unit(a + (b - a) * 0.5f - eye);
    // The cross product of two unit vectors is shorter than 1 unless they are perpendicular, hence
    // the second unit. For a (0, 0, 0), b (10, 0, 0), eye (5, 0, -5) and half width 0.5, s is (0,
    // 0.5, 0).
    const CVector s = unit(t.crossProduct(d)) * halfWidth;
    out[0] = vertex(b + s, 0, 0, colour);
    out[1] = vertex(a + s, 1, 0, colour);
    out[2] = vertex(a - s, 1, 1, colour);
    out[3] = vertex(b - s, 0, 1, colour);
}

void drawBeamRibbon(const CVector& a, const CVector& b, float halfWidth, unsigned colour) {
    SD3DLVertex v[4];
    buildBeamRibbon(a, b, CMini3D::getViewPosition(), halfWidth, colour, v);
    unsigned short faces[6] = {3, 2, 1, 3, 1, 0};
    CMini3D::polyList(v, 4, faces, 2);
}
