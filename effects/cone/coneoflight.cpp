// The cone of light: its pulse and scroll, and the open textured cone.
#include "effects/cone/coneoflight.h"

#include <cmath>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/math/mathutil.h"
#include "runtime/math/matrix.h"

namespace {
// Time becomes geometry in two steps: process turns elapsed seconds into a length factor and a
// texture offset, then render places the far end from them and hands over to renderConeOfLight.
// That function keeps no state and builds its mesh anew on each call.
constexpr int kConeSides = 14;
constexpr float kTwoPi = 6.28318531f;
// Two is a whole number of texture repeats, so wrapping the offset by it causes no visible jump.
constexpr float kScrollWrap = 2.0f;

// Gives a zero vector instead of dividing by zero when apex and base coincide.
CVector normalisedOrZero(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v * (1.0f / l) : CVector(0, 0, 0);
}
}  // namespace

void CConeOfLight::cache() { CMini3D::texture(&texture, 0); }

void CConeOfLight::process(float dt) {
    pulsePhase = wrapPi(pulsePhase + pulseSpeed * dt);
    // The sine runs from -1 to 1, so the factor swings between 2 * minLength - maxLength and
    // maxLength; 0.75 and 1 give 0.5 to 1.
    lengthFactor = minLength + (maxLength - minLength) * std::sin(pulsePhase);
    scroll += scrollSpeed * dt;
    if (scroll > kScrollWrap) scroll = std::fmod(scroll, kScrollWrap);
}

void CConeOfLight::render() {
    const CVector d = target - apex;
    const CVector far = apex + d * lengthFactor;
    CMini3D::setPolyType(64);
    CMini3D::texture(&texture, 0);
    renderConeOfLight(apex, far, apexRadius, baseRadius, colour, scroll);
    CMini3D::setPolyType(192);
}

void renderConeOfLight(const CVector& apex, const CVector& baseCentre, float apexRadius, float baseRadius,
                       unsigned colour, float uOffset) {
    const CVector axis = normalisedOrZero(baseCentre - apex);
    // p and q are square to the axis and to each other, so p cos a + q sin a walks a circle around
    // it.
    const CVector p = normalisedOrZero(vectorPerpendicularTo(axis));
    const CVector q = p.crossProduct(axis);
    auto* v = static_cast<SD3DLVertex*>(CMini3D::getTempVertexBuffer(2 * kConeSides));
    for (int i = 0; i < kConeSides; ++i) {
        const float a = float(i) * kTwoPi / float(kConeSides);
        const CVector r = p * std::cos(a) + q * std::sin(a);
        const float u = uOffset + float(i) / float(kConeSides);
        const CVector near = apex + r * apexRadius, far = baseCentre + r * baseRadius;
        v[i] = SD3DLVertex{near.x, near.y, near.z, 0, colour, 0, u, 127.0f / 128.0f};
        v[kConeSides + i] = SD3DLVertex{far.x, far.y, far.z, 0, colour, 0, u, 1.0f / 128.0f};
    }
    unsigned short faces[6 * kConeSides];
    for (int i = 0; i < kConeSides; ++i) {
        // Side 0 joins back to vertex 13, which closes the ring: its triangles are 0, 13, 27 and
        // 0, 27, 14.
        const int j = i == 0 ? kConeSides - 1 : i - 1;
        const unsigned short t[6] = {static_cast<unsigned short>(i), static_cast<unsigned short>(j),
                                     static_cast<unsigned short>(kConeSides + j), static_cast<unsigned short>(i),
                                     static_cast<unsigned short>(kConeSides + j),
                                     static_cast<unsigned short>(kConeSides + i)};
        for (int k = 0; k < 6; ++k) faces[6 * i + k] = t[k];
    }
    CMini3D::enableBlend();
    CMini3D::setTextureClamp(0, 0);
    CMini3D::setDestBlend(1);
    CMini3D::polyList(v, 2 * kConeSides, faces, 2 * kConeSides);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::disableBlend();
}
