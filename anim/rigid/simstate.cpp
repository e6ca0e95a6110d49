// Rigid-body states: construction, arithmetic, derived velocities and the
// repair of the rotation.
#include "anim/rigid/simstate.h"

#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "runtime/base/gcutil.h"
#include "runtime/base/gtfo.h"

CVector CSimState::bForce(0.0f, 0.0f, 0.0f);
CVector CSimState::bMoment(0.0f, 0.0f, 0.0f);

namespace {

const CVector kZero(0.0f, 0.0f, 0.0f);

CVector scaleEach(const CVector& a, const CVector& b) { return CVector(a.x * b.x, a.y * b.y, a.z * b.z); }

}  // namespace

CSimState::CSimState() {
    position = kZero;
    rotation.identity();
    linearMomentum = angularMomentum = kZero;
    mass = 0.0f;
    inertia = kZero;
    bodyVelocity = velocity = bodyRotationRate = rotationRate = kZero;
}

void CSimState::zero() {
    *this = CSimState();
    // The constructor does not touch these shared sums, so they need a clear of their own; it also
    // drops whatever had been summed for another state.
    bForce = bMoment = kZero;
}

CSimState CSimState::operator+(const CSimState& b) const {
    CSimState r;
    r.position = position + b.position;
    // The sum is generally no rotation: identity plus identity has 2 on its diagonal.
    // repairRotation brings such a result back to unit, perpendicular columns.
    r.rotation = rotation + b.rotation;
    r.linearMomentum = linearMomentum + b.linearMomentum;
    r.angularMomentum = angularMomentum + b.angularMomentum;
    // createDerivativeState never sets mass or inertia, so when a scaled derivative is added to a
    // state, the state must be the left operand.
    r.mass = mass;
    r.inertia = inertia;
    return r;
}

CSimState CSimState::operator-(const CSimState& b) const {
    CSimState r;
    r.position = position - b.position;
    r.rotation = rotation - b.rotation;
    r.linearMomentum = linearMomentum - b.linearMomentum;
    r.angularMomentum = angularMomentum - b.angularMomentum;
    r.mass = mass;
    r.inertia = inertia;
    return r;
}

CSimState CSimState::operator*(float k) const {
    CSimState r;
    r.position = position * k;
    r.rotation = rotation * k;
    r.linearMomentum = linearMomentum * k;
    r.angularMomentum = angularMomentum * k;
    r.mass = mass;
    r.inertia = inertia;
    return r;
}

CSimState& CSimState::operator*=(float k) {
    position *= k;
    rotation = rotation * k;
    linearMomentum *= k;
    angularMomentum *= k;
    return *this;
}

void CSimState::updateDerivedData() {
    // Written as a negated test so that a NaN mass is caught too.
    if (!(mass > 0.0f)) GTFO("Zero Mass");
    velocity = linearMomentum / mass;
    bodyVelocity = rotation.xformI2B(velocity);
    // rotation diag(1/I) rotation^T L, applied right to left.
    const CVector inverse(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
    // Inertia is diagonal only in the body axes, hence the trip there and back. With the identity
    // rotation, momentum (0, 0, 6) and inertia (1, 2, 3) give the rate (0, 0, 2).
    rotationRate = rotation.xformB2I(scaleEach(inverse, rotation.xformI2B(angularMomentum)));
    bodyRotationRate = rotation.xformI2B(rotationRate);
}

void CSimState::deriveAngularMomentum() {
    angularMomentum = rotation.xformB2I(scaleEach(inertia, rotation.xformI2B(rotationRate)));
}

void CSimState::limitRotationRate() {
    // The common case costs no square root: the bit-level estimate decides.
    if (!(fastSqrt(rotationRate * rotationRate) > kMaxRotationRate)) return;
    const float length = rotationRate.length();
    // The exact length sets the scale: a rate twice the limit is multiplied by 0.5.
    if (length > 0.0f) rotationRate *= kMaxRotationRate / length;
    bodyRotationRate = rotation.xformI2B(rotationRate);
    // Without this, the next updateDerivedData would rebuild the unclamped rate from the old
    // momentum.
    deriveAngularMomentum();
}

void CSimState::repairRotation() {
    // Only the rotation changes after this call, so body-frame vectors match the repaired rotation
    // only once updateDerivedData has run again.
    limitRotationRate();
    orthonormalize(rotation);
}

void CSimState::createDerivativeState(CRigidBody* body, CSimState* s, bool flag) {
    (void)flag;
    const float savedStep = CRigidBody::timeStep;
    CRigidBody::timeStep = 0.0f;
    body->calculateForceAndMoment(s);
    position = s->velocity;
    // Each body axis changes by rotationRate x axis. s must be a different state from this one,
    // because rotation is overwritten here and s->rotation is still needed below.
    rotation = Skew(s->rotationRate) * s->rotation;
    linearMomentum = s->rotation * bForce;
    angularMomentum = s->rotation * bMoment;
    // Left uncleared, these sums would carry over into the next force evaluation.
    bForce = bMoment = kZero;
    CRigidBody::timeStep = savedStep;
}

CVector CSimState::getAngles() const { return rotation.extractPBH(); }
