// Drawing a particle system: camera-facing quads, or ribbons from the anchor
// to each particle, batched through the quad builder (see ptclsys.h).
#include <cmath>

#include "effects/particles/ptclsys.h"
#include "objects/quadbuilder/quadbuilder.h"
#include "render/facade/mini3d.h"
#include "runtime/math/matrix.h"
#include "runtime/math/xform.h"

namespace {

// Draws a system's live particles, newest first, as textured quads handed to a quad builder.
// render sets the blend and texture shared by the whole system and picks one of two paths:
// renderNormal turns each particle into a square facing the camera, renderAnchored stretches a
// ribbon from the anchor to it. Both set the origin, and for an attached system the turning frame,
// before adding quads, and flush before undoing that frame.
SD3DLVertex corner(const CVector& p, uint32_t colour, float u, float v) {
    return SD3DLVertex{p.x, p.y, p.z, 0, colour, 0, u, v};
}

// The u range of a particle's frame of the texture strip.
void frameRange(const SPtclSysInfo& info, const CParticle& p, float* u0, float* u1) {
    if (info.AnimatedTex == kAnimNone) {
        *u0 = 0.0f;
        *u1 = 1.0f;
        return;
    }
    // A strip of 0 frames counts as one, which avoids dividing by zero. Frame 2 of 4 covers u 0.5
    // to 0.75.
    const float frames = float(info.NumFrames > 1 ? info.NumFrames : 1);
    *u0 = float(p.frame) / frames;
    *u1 = float(p.frame + 1) / frames;
}

CVector unit(const CVector& v) {
    CVector u = v;
    u.normalize();
    return u;
}

}  // namespace

void CParticleSystem::render() {
    if (state == kPtclSysOff) return;
    CMini3D::setAlphaRef(0);
    // BlendMode comes from the effect file and is not clamped on loading, so it is checked here.
    CMini3D::setDestBlend(info.BlendMode >= kBlendInverseSourceAlpha && info.BlendMode <= kBlendSubtract
                              ? info.BlendMode
                              : kBlendInverseSourceAlpha);
    CMini3D::texture(&info.texture, 0);
    if (info.Anchored) renderAnchored();
    else renderNormal();
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
}

void billboardAxes(CVector* axisA, CVector* axisB) {
    CVector view = CMini3D::getViewOrientation();
    // Without the roll the quads keep their upright when the camera tilts sideways.
    view.z = 0.0f;
    CMatrix m;
    m.genMatrix(view);
    *axisA = CVector(m.m[0][0], m.m[1][0], m.m[2][0]);
    *axisB = CVector(m.m[0][1], m.m[1][1], m.m[2][1]);
}

void billboardCorners(const CParticle& p, const CVector& axisA, const CVector& axisB, float u0, float u1,
                      SD3DLVertex out[4]) {
    CVector a = axisA, b = axisB;
    // Turns both axes together, so they stay perpendicular; at a quarter turn a becomes axisB and
    // b becomes -axisA. Size is a half width: 2 gives a quad 4 across.
    if (p.rotation != 0.0f) {
        const float c = std::cos(p.rotation), s = std::sin(p.rotation);
        a = axisA * c + axisB * s;
        b = axisB * c - axisA * s;
    }
    a *= p.size;
    b *= p.size;
    const CVector& at = p.position;
    out[0] = corner(at + a + b, p.color, u1, 0.0f);
    out[1] = corner(at - a + b, p.color, u0, 0.0f);
    out[2] = corner(at - a - b, p.color, u0, 1.0f);
    out[3] = corner(at + a - b, p.color, u1, 1.0f);
}

void CParticleSystem::renderNormal() {
    const bool attached = info.AttachFlag;
    if (attached) {
        CMini3D::setOrigin(position);
        CMini3D::instance(orientation, CVector(0.0f, 0.0f, 0.0f));
    } else {
        CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    }
    CVector axisA, axisB;
    billboardAxes(&axisA, &axisB);
    CQuadBuilder quads;
    SD3DLVertex q[4];
    for (const CParticle* p = particles; p; p = p->next) {
        float u0, u1;
        frameRange(info, *p, &u0, &u1);
        billboardCorners(*p, axisA, axisB, u0, u1, q);
        quads.addQuadAndFlushWhenFull(q[0], q[1], q[2], q[3]);
    }
    // Quads still batched must go out while the system's frame is in force.
    quads.flush();
    if (attached) CMini3D::instanceRestore();
}

void CParticleSystem::renderAnchored() {
    const int cull = CMini3D::cullMode;
    CMini3D::setCullMode(2);
    // An attached system's particles and anchor are in its turning frame; a
    // free system's are in the world, its anchor where it emits.
    const bool attached = info.AttachFlag;
    CVector eye = CMini3D::getViewPosition();
    CVector anchor = position;
    if (attached) {
        CMini3D::setOrigin(position);
        CXForm toLocal;
        toLocal.setupParentToLocal(CVector(0.0f, 0.0f, 0.0f), orientation);
        // Brings the eye into the frame the particles are stored in, so that the side vectors
        // below compare like with like.
        eye = (eye - position) * toLocal;
        anchor = info.Origin;
        CMini3D::instance(orientation, CVector(0.0f, 0.0f, 0.0f));
    } else {
        CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    }

    CQuadBuilder quads;
    for (const CParticle* p = particles; p; p = p->next) {
        const CVector& at = p->position;
        const CVector axis = unit(at - anchor);
        const CVector middle = (at + anchor) * 0.5f;
        // Perpendicular to both the ribbon and the line of sight, so the flat side faces the
        // viewer. Anchor (0,0,0), particle (0,2,0) and eye (0,1,-5) give the side (-1,0,0) times
        // the size.
        const CVector side = unit(unit(middle - eye).crossProduct(axis)) * p->size;
        float u0, u1;
        frameRange(info, *p, &u0, &u1);
        // The frame's u range runs along the ribbon, u0 at the particle and u1 at the anchor; v
        // runs across it.
        quads.addQuadAndFlushWhenFull(corner(at + side, p->color, u0, 0.0f), corner(anchor + side, p->color, u1, 0.0f),
                                      corner(anchor - side, p->color, u1, 1.0f), corner(at - side, p->color, u0, 1.0f));
    }
    quads.flush();
    if (attached) CMini3D::instanceRestore();
    CMini3D::setCullMode(cull);
}
