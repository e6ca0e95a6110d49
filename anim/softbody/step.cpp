// One frame of a soft body: gravity, joint damping, pose springs and torso
// servos; following the character's own turn and movement; integration;
// twenty relaxation passes with level collision between them; the root's
// drift; writing the pose back into the instance; and the rest test.
#include <cmath>

#include "anim/model/instance.h"
#include "anim/softbody/sbmath_internal.h"
#include "anim/softbody/softbody.h"

using sbmath::limitLength;
using sbmath::minf;
using sbmath::unit;

namespace {

// Step lengths are held between about 1/120 s and 1/30 s. A frame of 1/60 s passes unchanged, but
// one of 0.1 s is simulated as 1/30 s, so the body then runs slower than the clock.
constexpr float kMinDt = 0.0083333f;
constexpr float kMaxDt = 0.0333333f;
constexpr float kMaxBodySpeed = 300.0f;
constexpr float kMaxBodyAcceleration = 5.0f;
constexpr float kRestMotion = 0.4f;
constexpr float kMaxMotion = 2.0f;

// A point of the step's frame (world axes) in body space and back; without
// an orientation the two are the same.
inline CVector toBody(const CMatrix* o, const CVector& v) { return o ? o->xformI2B(v) : v; }
inline CVector toWorld(const CMatrix* o, const CVector& v) { return o ? o->xformB2I(v) : v; }

// The matrix gain × (a × bᵀ - I), applied to v.
struct SFollow {
    // With gain 1 a point p becomes a × bᵀ × p, and with gain 0.5 it goes half of the straight way
    // there. Equal orthonormal a and b give a zero matrix, so nothing moves.
    float m[3][3];
    CVector operator()(const CVector& v) const {
        return CVector(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                       m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
    // Each vector gets its own product added, so applying this twice to one point turns it twice.
    // prevPos turns with pos so that the turn does not later read as velocity, and force turns
    // because it was computed in the previous orientation.
    void apply(SLoc& l) const {
        l.pos += (*this)(l.pos);
        l.prevPos += (*this)(l.prevPos);
        l.force += (*this)(l.force);
    }
};

}  // namespace

// Integrates the end point, and the joint only for jointKind 1. The velocity is updated first and
// the position then uses the new value. Masses must not be zero. prevPos stays untouched, because
// store() later derives the velocity from pos - prevPos, which brings in the corrections of the
// relaxation passes.
void SSoftBsim::move(float stepDt, float stepPrevDt, const CVector& bodyVelocity) {
    SLoc* points[2] = {&end, jointKind == 1 ? &joint : nullptr};
    for (SLoc* l : points) {
        if (!l) continue;
        l->vel += l->force * (stepDt / l->mass);
        l->vel *= 1.0f - airDamping * stepDt;
        // Drag pulls towards the body's velocity and not towards zero, so a point moving along
        // with the body is not slowed by it.
        l->vel -= (l->vel - bodyVelocity) * (bodyDrag * stepDt);
        l->pos += l->vel * stepPrevDt;
    }
}

// Turns the simulated points back into a bone orientation: first the swing that points the bone at
// its end, then a roll about the bone. The parent's frame is read here, so a simulated parent has
// to be stored before its children.
void SSoftBsim::store(const CMatrix* orientation, CDeformableModelInstance* instance, CSoftBsimList& list) {
    // 1. Direction.
    CVector v;
    if (skelParent < 0) {
        v = end.pos - jointOffset;
    } else {
        const CXForm& frame = parentMatrix ? *parentMatrix : instance->getOneMatrix(skelParent);
        v = sbmath::intoFrame(toBody(orientation, end.pos), frame) - jointOffset;
    }
    const CVector dir = unit(v);
    // An end lying exactly on the joint gives no direction, and the bone then takes the identity
    // orientation.
    CQuat q = dir.length() > 0.0f ? quatRotVectorIntoVector(unitBoneVector, dir) : quatIdentity;
    instance->setBoneOrientInParentBoneSpace(boneIndex, q);
    boneMatrix = instance->getOneMatrix(boneIndex);

    // 2. Roll, from the best side child.
    if (sideChild1 >= 0) {
        // The swing leaves the roll open, so a side child's joint decides it. e is the normal of
        // the plane through the bone and the child's rest offset, f the same for where the child
        // is now, seen in the swung bone's frame. Both are perpendicular to the bone, so turning e
        // into f keeps its direction. A child in line with the bone gives a zero normal and no
        // roll.
        const SSoftBsim& side = list.bones[sideChild1];
        const CVector e = unit(unitBoneVector.crossProduct(side.jointOffset));
        const CVector now = sbmath::intoFrame(toBody(orientation, side.joint.pos), boneMatrix);
        const CVector f = unit(unitBoneVector.crossProduct(now));
        if (e.length() > 0.0f && f.length() > 0.0f) {
            q = quatRotVectorIntoVector(e, f) * q;
            instance->setBoneOrientInParentBoneSpace(boneIndex, q);
            boneMatrix = instance->getOneMatrix(boneIndex);
        }
    }

    // 3. Velocities from the step's motion.
    end.vel = (end.pos - end.prevPos) * list.rPrevDt;
    if (jointKind == 1) joint.vel = (joint.pos - joint.prevPos) * list.rPrevDt;

    // 4. Joints not simulated by this bone.
    if (jointKind == 2 || jointKind == 3) joint.pos = anchor->pos;
    else if (jointKind == 0) joint.pos = toWorld(orientation, instance->getBoneOrgInBodySpace(boneIndex));

    // 5.
    end.prevPos = end.pos;
    joint.prevPos = joint.pos;
}

// Adds to forces that process() has already cleared and torque() may have added to. For each bone
// held in a parent frame it damps the motion relative to that frame, then pulls the end towards
// its pose.
void CSoftBsimList::forces(float stepDt, const CMatrix* orientation, CDeformableModelInstance* instance,
                           const CVector& position) {
    (void)instance;
    (void)position;
    // The points have not yet followed this frame's turn, so they are still read with the previous
    // orientation.
    const CMatrix* o = orientation ? &prevOrientation : nullptr;
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        // 1. Gravity.
        b.end.force.y -= b.gravity * b.end.mass;
        if (b.jointKind == 1) b.joint.force.y -= b.gravity * b.joint.mass;
        // 2. The root, and a bone without a frame to be held in.
        if (b.boneIndex == rootBone || !b.parentMatrix) continue;
        const CXForm frame = inverse(*b.parentMatrix);
        // 3. Joint damping.
        const CVector q = toBody(o, b.end.pos) * frame;
        const CVector anchorInFrame = toBody(o, b.anchor->pos) * frame;
        // The end's velocity as seen from the parent's frame, so a bone carried rigidly by its
        // parent is not damped.
        CVector e = (q - b.lastEndOffset) / stepDt;
        const float el = e.length();
        float c = 0.0f;
        // c is the cosine between this velocity and the bone. Below a speed of 0.1 the direction
        // is ignored and c stays 0. The speed is also capped at one bone length per step.
        if (el > 0.1f) {
            c = (e * unit(q - anchorInFrame)) / el;
            if (el * stepDt > b.boneLength) e = e * (b.boneLength / stepDt / el);
        }
        // Swinging is damped fully and motion along the bone not at all: c = 0.4 or less gives k =
        // 1, c = 0.6 gives 0.5, and 0.8 or more gives 0.
        float k = 2.5f * (0.8f - std::fabs(c));
        if (k < 0.0f) k = 0.0f;
        if (k > 1.0f) k = 1.0f;
        const CVector damp = toWorld(o, b.parentMatrix->rotate(e)) * (-b.dampGain * k);
        // Blends in a tenth of the previous step's force. What is kept for the next step is the
        // unblended force, so the memory reaches back one step only.
        const CVector dampOut = damp * 0.9f + b.prevDampForce * 0.1f;
        b.end.force += dampOut;
        // The anchor takes the opposite force, so the pair adds no net push to the body. With
        // jointKind 0 there is no such reaction.
        if (b.jointKind != 0) b.anchor->force -= dampOut;
        b.prevDampForce = damp;
        // 4. Pose spring.
        if (b.springGain != 0.0f) {
            const CVector target = b.anchor->pos + toWorld(o, b.parentMatrix->rotate(b.springVector));
            // The pull stops growing once the end is one and a half bone lengths from its target.
            const CVector reach = limitLength(target - b.end.pos, 1.5f * b.boneLength);
            const CVector g = reach * b.springGain;
            const CVector f = g * 0.9f + b.prevSpringForce * 0.1f;
            const CVector along = b.end.pos - b.anchor->pos;
            // The double cross product divided by the squared length keeps the part of f
            // perpendicular to the bone. Using at least boneLength squared keeps the divisor from
            // shrinking when the two points have come close together.
            const float l2 = sbmath::maxf(along * along, b.boneLength * b.boneLength);
            CVector across = l2 > 0.0f ? along.crossProduct(f).crossProduct(along) / l2 : vzero;
            const float al = across.length();
            // The perpendicular part is stretched back to the full length of f. For a bone at its
            // proper length and a force of 10 at 30 degrees to it, 5 is left across and becomes
            // 10. When f lies along the bone nothing is left and no force acts.
            if (al > 0.0f) across = across * (f.length() / al);
            b.end.force += across;
            // A clavicle's reaction is split, 0.8 to its own joint and 0.2 to the opposite one, or
            // goes wholly to its own when there is no opposite one. The shares add up to the full
            // reaction either way.
            if (&b == lClavicle || &b == rClavicle) {
                SSoftBsim* other = &b == lClavicle ? rClavicle : lClavicle;
                if (other) {
                    other->joint.force -= across * 0.2f;
                    b.joint.force -= across * 0.8f;
                } else {
                    b.joint.force -= across;
                }
            } else if (b.jointKind != 0) {
                b.anchor->force -= across;
            }
            b.prevSpringForce = g;
        }
        // 5.
        b.lastEndOffset = q;
        b.parentAnchorOffset = anchorInFrame;
    }
}

// The twist servo between a pair of points above (s) and a pair below (h):
// forces along the normals of each pair's plane with the line between the
// pairs, and their damping.
namespace {

struct STwist {
    CVector ns, nh;
    float angle;
};

// Crossing each pair with v removes its component along v, so the angle between the normals is the
// pure twist of one pair against the other.
STwist twist(const CVector& s, const CVector& h, const CVector& v) {
    STwist t;
    t.ns = unit(s.crossProduct(v));
    t.nh = unit(h.crossProduct(v));
    t.angle = sbmath::signedAngle(t.ns, t.nh, v);
    return t;
}

// Capped at 1 so that short pairs do not get huge forces: length 4 gives 0.25, while 0.2 and 0
// both give 1.
inline float invLength(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? minf(1.0f / l, 1.0f) : 1.0f;
}
inline float invLength2(const CVector& v) {
    const float l2 = v * v;
    return l2 > 0.0f ? minf(1.0f / l2, 1.0f) : 1.0f;
}

}  // namespace

// Without both clavicles and spine1 the tetra chain does the work. Otherwise the shoulders are
// turned against the hips, which come from the simulated thighs or, failing those, from the
// tracked thigh origins; with neither, no torque is applied.
void CSoftBsimList::torque(float stepDt) {
    if (!(lClavicle && rClavicle && spine1)) {
        tetras.torqueTetras(stepDt);
        return;
    }
    const bool thighs = lThigh && rThigh;
    CVector hl, hr;
    if (thighs) {
        hl = lThigh->joint.pos;
        hr = rThigh->joint.pos;
    } else if (lThighOrigin && rThighOrigin) {
        hl = *lThighOrigin;
        hr = *rThighOrigin;
    } else {
        return;
    }
    SLoc& lj = lClavicle->joint;
    SLoc& rj = rClavicle->joint;
    SLoc& le = lClavicle->end;
    SLoc& re = rClavicle->end;
    const CVector s = rClavicle->anchor->pos - lClavicle->anchor->pos;
    const CVector c = re.pos - le.pos;
    const CVector h = hr - hl;
    const CVector mid = (lClavicle->anchor->pos + rClavicle->anchor->pos) * 0.5f;
    const CVector v = mid - (hl + hr) * 0.5f;
    const bool hipForces = thighs && rThigh->simParent;

    const STwist t = twist(s, h, v);
    const float T = kTorqPosGain * t.angle;
    // Forces go in equal and opposite pairs, so they turn the torso without pushing it. The
    // shoulders' share is split 0.4 to the clavicle joints and 0.6 to their ends, and the hips get
    // the opposite sense.
    const CVector fs = t.ns * (0.4f * T * invLength(s));
    const CVector fc = t.ns * (0.6f * T * invLength(c));
    const CVector fh = t.nh * (T * invLength(h));
    rj.force += fs;
    lj.force -= fs;
    re.force += fc;
    le.force -= fc;
    if (hipForces) {
        rThigh->joint.force -= fh;
        lThigh->joint.force += fh;
    }
    CVector omega = s.crossProduct(rj.vel - lj.vel);
    if (thighs) omega -= h.crossProduct(rThigh->joint.vel - lThigh->joint.vel);
    // The limit follows the step length: at 1/60 s the vector is cut to a length of 60.
    omega = limitLength(omega, 1.0f / stepDt);
    const CVector tau = omega * kTorqDampGain;
    const CVector gs = tau.crossProduct(s) * (0.4f * invLength2(s));
    const CVector gc = tau.crossProduct(c) * (0.6f * invLength2(c));
    const CVector gh = tau.crossProduct(h) * invLength2(h);
    rj.force += gs;
    lj.force -= gs;
    re.force += gc;
    le.force -= gc;
    if (hipForces) {
        rThigh->joint.force -= gh;
        lThigh->joint.force += gh;
    }

    // The shoulders' heading while the hands are held.
    if (!shoulderServo || !(bothHandsPinned || shoulderGain != 0.0f)) return;
    // dir is the axis to turn about and ref the line the shoulders should match. With both hands
    // pinned that is the line between the hands; otherwise the first slam constraint gives the
    // axis and shoulderLine the heading. Only the clavicles are pushed, with no counterforce on
    // the hands.
    CVector dir, ref;
    if (bothHandsPinned && lHand && rHand) {
        ref = rHand->end.pos - lHand->end.pos;
        dir = mid - (lHand->end.pos + rHand->end.pos) * 0.5f;
    } else if (slamCons.count > 0) {
        dir = unit(mid - slamCons.cons[0].point->pos);
        ref = shoulderLine;
    } else {
        return;
    }
    const CVector a1 = unit(s.crossProduct(dir));
    const CVector b1 = unit(ref.crossProduct(dir));
    const float T2 = kTorqShouPosGain * sbmath::signedAngle(a1, b1, dir);
    const CVector js = a1 * (0.4f * T2 * invLength(s));
    const CVector jc = a1 * (0.6f * T2 * invLength(c));
    rj.force += js;
    lj.force -= js;
    re.force += jc;
    le.force -= jc;
    const CVector tau2 = limitLength(s.crossProduct(rj.vel - lj.vel), 1.0f / stepDt) * kTorqShouDampGain;
    const CVector g2s = tau2.crossProduct(s) * (0.4f * invLength2(s));
    const CVector g2c = tau2.crossProduct(c) * (0.6f * invLength2(c));
    rj.force += g2s;
    lj.force -= g2s;
    re.force += g2c;
    le.force -= g2c;
}

void CTetraList::torqueTetras(float stepDt) {
    // Each tetra is paired with the next, so a list of fewer than two gives no torque. An inner
    // tetra gets forces twice, as the lower pair and then as the upper one.
    for (int i = 0; i + 1 < count; ++i) {
        SLoc& sb = tetras[i].b->joint;
        SLoc& sc = tetras[i].c->joint;
        SLoc& hb = tetras[i + 1].b->joint;
        SLoc& hc = tetras[i + 1].c->joint;
        const CVector s = tetras[i].b->anchor->pos - tetras[i].c->anchor->pos;
        const CVector h = hb.pos - hc.pos;
        const CVector v = (tetras[i].b->anchor->pos + tetras[i].c->anchor->pos) * 0.5f - (hb.pos + hc.pos) * 0.5f;
        const STwist t = twist(s, h, v);
        const float T = kTorqPosGain * t.angle;
        const CVector fs = t.ns * (T * invLength(s));
        const CVector fh = t.nh * (T * invLength(h));
        sb.force += fs;
        sc.force -= fs;
        hb.force -= fh;
        hc.force += fh;
        const CVector omega =
            limitLength(s.crossProduct(sb.vel - sc.vel) - h.crossProduct(hb.vel - hc.vel), 1.0f / stepDt);
        const CVector tau = omega * kTorqDampGain;
        const CVector gs = tau.crossProduct(s) * invLength2(s);
        const CVector gh = tau.crossProduct(h) * invLength2(h);
        sb.force += gs;
        sc.force -= gs;
        hb.force -= gh;
        hc.force += gh;
    }
}

// Points are held relative to the character's position, so when it moves they are shifted back by
// the same amount and lag behind in the world. A simulated root skips this and takes the body's
// velocity from its own joint.
void CSoftBsimList::wPosBdelta(const CVector& position) {
    const CVector delta = position - prevPosition;
    if (rootBone >= 0) {
        if (boneCount > 0) bodyVelocity = bones[0].joint.vel;
        return;
    }
    const CVector v = limitLength(delta * rPrevDt, kMaxBodySpeed);
    // This is the change of velocity since the last step, not divided by time, so it needs the old
    // bodyVelocity, which is replaced only after the loop.
    const CVector a = limitLength(v - bodyVelocity, kMaxBodyAcceleration);
    inertialOffset += (a - inertialOffset * dt) * inertialFilterRate;
    inertialOffsetFiltered += (inertialOffset - inertialOffsetFiltered) * (dt * inertialFilterRate);
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        // Both positions shift together, so the character's movement does not show up as the
        // point's own velocity.
        b.end.pos -= delta;
        b.end.prevPos -= delta;
        if (b.simParent) {
            b.joint.pos -= delta;
            b.joint.prevPos -= delta;
        }
        // Scaling by mass cancels the division in move(), so a light and a heavy point with the
        // same inertialGain accelerate alike.
        b.end.force += inertialOffsetFiltered * (b.inertialGain * b.end.mass);
        if (b.jointKind == 1) b.joint.force += inertialOffsetFiltered * (b.inertialGain * b.joint.mass);
    }
    bodyVelocity = v;
}

// Shifts what is stored in world axes, so that the next step does not see delta as movement of the
// character. The bones' points are relative to the position and need no change.
void CSoftBsimList::carry(const CVector& delta) {
    prevPosition += delta;
    for (int i = 0; i < spheres.count(); ++i) {
        CSBSCollision& s = spheres.spheres[i];
        s.prevCentre += delta;
        s.goodCentre += delta;
        s.goodAnchor += delta;
    }
}

// Runs one step and returns the simulated root's drift, which is zero without such a root. The
// order matters: forces use the old orientation, the follow step then turns points and forces
// together, and only then are they integrated, relaxed and written back.
CVector CSoftBsimList::process(float frameDt, CDeformableModelInstance* instance, const CVector* positionIn,
                               const CMatrix* orientation, const CVehicle* vehicle, CVorakActor* character) {
    (void)vehicle;
    const CVector position = positionIn ? *positionIn : prevPosition;
    // 1.
    atRest = 1;
    if (rootBone >= 0) orientation = nullptr;

    // 2. Restart.
    if (restartMode != 0) {
        prevPosition = position;
        // Leaves a gap of one step at bodyVelocity, so the body starts as if already moving. dt is
        // still the previous step's here, since the new one is set further down.
        if (restartMode == 2) prevPosition -= bodyVelocity * dt;
        restartMode = 0;
        if (orientation) prevOrientation = *orientation;
        for (int i = 0; i < spheres.count(); ++i) {
            CSBSCollision& s = spheres.spheres[i];
            s.prevCentre = s.goodCentre = s.point->pos + position;
            s.goodAnchor = s.bone->anchor->pos + position;
        }
    }

    // 3. The animation must not have moved a simulated bone's origin. A
    // simulated root at the top of the skeleton is held at its anchor (the
    // origin it had when the body was set up, unless its owner has moved
    // the anchor since), so that the drawn body stays on the simulated one.
    const CDeformableModel* model = instance->getModelPtr();
    for (int i = 0; i < boneCount; ++i) {
        const int bone = bones[i].boneIndex;
        const CVector& def =
            bone == rootBone && bones[i].skelParent < 0 ? rootAnchor : model->getDefaultBoneOrg(bone);
        if (instance->getBoneOrgInParentBoneSpace(bone) != def) instance->setBoneOrgInParentBoneSpace(bone, def);
    }

    // 4. Time step.
    float stepDt = frameDt;
    // Written as a negated test so that a NaN frame time also ends up at the minimum.
    if (!(stepDt >= kMinDt)) stepDt = kMinDt;
    if (stepDt > kMaxDt) stepDt = kMaxDt;
    dt = prevDt = stepDt;
    rdt = rPrevDt = 1.0f / stepDt;

    // 5, 6. Forces.
    box.set(spheres);
    for (int i = 0; i < boneCount; ++i) bones[i].end.force = bones[i].joint.force = vzero;
    torque(stepDt);
    forces(stepDt, orientation, instance, position);

    // 7. Following the character's turn and movement.
    if (orientation && followGain != 0.0f) {
        // Closes part of the gap before wPosBdelta() measures it: with a gain of 0.25 and a
        // movement of 4, the points are left to lag by 3.
        prevPosition += (position - prevPosition) * followGain;
        SFollow d;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const float dot = orientation->m[r][0] * prevOrientation.m[c][0] +
                                  orientation->m[r][1] * prevOrientation.m[c][1] +
                                  orientation->m[r][2] * prevOrientation.m[c][2];
                d.m[r][c] = followGain * (dot - (r == c ? 1.0f : 0.0f));
            }
        for (int i = 0; i < boneCount; ++i) {
            d.apply(bones[i].end);
            if (bones[i].jointKind != 2) d.apply(*bones[i].anchor);
        }
    }

    // 8-10. Movement of the character, integration, the shoulders' coupling.
    wPosBdelta(position);
    for (int i = 0; i < boneCount; ++i) bones[i].move(stepDt, prevDt, bodyVelocity);
    if (lClavicle && rClavicle) {
        SLoc& l = lClavicle->joint;
        SLoc& r = rClavicle->joint;
        // Takes out the clavicle joints' relative velocity along the line between them, half from
        // each. Speeds of 3 and 1 along that line both become 2. The positions are corrected too,
        // because move() has already used the old velocities.
        const CVector d = r.prevPos - l.prevPos;
        const float dd = d * d;
        if (dd > 0.0f) {
            const CVector j = d * (0.5f * ((r.vel - l.vel) * d) / dd);
            r.vel -= j;
            r.pos -= j * prevDt;
            l.vel += j;
            l.pos += j * prevDt;
        }
    }

    // 11, 12. Tracked bones and pins.
    for (int i = 0; i < positions.count; ++i) {
        CPosition& p = positions.positions[i];
        p.origin = toWorld(orientation, instance->getBoneOrgInBodySpace(p.boneIndex));
    }
    for (int i = 0; i < slamCons.count; ++i) slamCons.cons[i].point->pos = *slamCons.cons[i].target - position;

    // 13. Relaxation.
    float factor = 0.8f;
    for (int it = 0; it < kSoftBsimIterations; ++it) {
        for (int i = 0; i < maxCons.count; ++i) maxCons.cons[i].relax();
        for (int i = 0; i < coneCons.count; ++i) coneCons.cons[i].coneRelax();
        fixTetra();
        if (rotCons)
            for (int i = 0; i < rotCons->count; ++i) rotCons->cons[i].relax();
        fixTetra();
        float sum = 0.0f;
        for (int i = 0; i < cons.count; ++i) sum += cons.cons[i].relax(factor);
        if (levelCollision) setCollision(it, position, character);
        const float m = cons.count > 0 ? sum / float(cons.count) : 1.0f;
        // Once the mean of the relax() results falls below 0.1 the next pass overcorrects to
        // settle faster: 0.05 gives a factor of 1.2, and 0 gives 1.4. Without constraints the
        // factor is 1.
        factor = m < 0.1f ? 1.0f + 4.0f * (0.1f - m) : 1.0f;
    }

    // 14. The simulated root stays at its anchor; the character takes the drift.
    rootDisplacement = vzero;
    if (rootBone >= 0 && boneCount > 0) {
        const CVector d = bones[0].joint.pos - rootAnchor;
        rootDisplacement = d;
        for (int i = 0; i < boneCount; ++i) {
            SSoftBsim& b = bones[i];
            // Position and previous position shift alike, so removing the drift leaves the
            // velocities that store() computes unchanged.
            b.end.pos -= d;
            b.end.prevPos -= d;
            b.joint.pos -= d;
            b.joint.prevPos -= d;
        }
    }

    // 15, 16. Writing the pose back.
    for (int i = 0; i < positions.count; ++i)
        positions.positions[i].matrix = instance->getOneMatrix(positions.positions[i].boneIndex);
    float speed2 = 0.0f;
    for (int i = 0; i < boneCount; ++i) {
        bones[i].store(orientation, instance, *this);
        speed2 += bones[i].end.vel * bones[i].end.vel;
    }

    // 17. Rest.
    const float mean = boneCount > 0 ? speed2 / float(boneCount) : 0.0f;
    // A running mean of the squared end speeds that closes 8 × stepDt of the gap per step, about
    // 0.13 at 1/60 s. From the cap of 2 a body that stops dead falls below 0.4 after 12 such
    // steps; without the cap a violent motion would delay rest much longer. The negated test also
    // replaces a NaN by the cap.
    motionMeasure += 8.0f * stepDt * (mean - motionMeasure);
    if (!(motionMeasure <= kMaxMotion)) motionMeasure = kMaxMotion;
    if (motionMeasure > kRestMotion) atRest = 0;

    // 18.
    prevCollision = levelCollision;
    prevPosition = position;
    if (orientation) prevOrientation = *orientation;
    // Reset here so that this step's floor height does not carry over into the next one.
    floorHeight = -65536.0f;
    return rootDisplacement;
}
