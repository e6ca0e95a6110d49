// The two integration methods of the rigid bodies.
#include "anim/rigid/integrator.h"

#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "runtime/base/gtfo.h"

// Steps a body's state forward and returns the result as a new state, leaving the given one
// unwritten here. The step length comes from the shared CRigidBody::timeStep, so the caller sets
// it first. Forces pass through shared sums in CSimState, so steps cannot be interleaved.
CIntegrator ourIntegrator;
CIntegrator* gIntegrator = &ourIntegrator;

CSimState CIntegrator::ode(CRigidBody* body, CSimState* s, OdeMethod m) {
    switch (m) {
    case kOdeEuler:
        return EulerMethod(body, s);
    case kOdeVerlet:
        return VerletMethod(body, s);
    }
    GTFO("CIntegrator::ode - unknown method %d", int(m));
}

CSimState CIntegrator::EulerMethod(CRigidBody* body, CSimState* s) {
    const float h = CRigidBody::timeStep;
    CSimState d;
    d.createDerivativeState(body, s, false);
    CSimState next = *s + d * h;
    next.repairRotation();
    // Mass and inertia are constants of the body, so they are copied back after the sum, before
    // the derived data is updated.
    next.mass = s->mass;
    next.inertia = s->inertia;
    next.updateDerivedData();
    return next;
}

CSimState CIntegrator::VerletMethod(CRigidBody* body, CSimState* s) {
    const float h = CRigidBody::timeStep;
    CRigidBody::timeStep = 0.0f;
    body->calculateForceAndMoment(s);
    // The sums are in the body frame; the momenta are in the world frame.
    const CVector force = s->rotation * CSimState::bForce;
    const CVector moment = s->rotation * CSimState::bMoment;

    // Momenta first, with the derived velocities under the old rotation.
    CSimState next;
    next.linearMomentum = s->linearMomentum + force * h;
    next.angularMomentum = s->angularMomentum + moment * h;
    next.rotation = s->rotation;
    next.mass = s->mass;
    next.inertia = s->inertia;
    next.updateDerivedData();
    next.limitRotationRate();

    // Then position and rotation from the new velocities.
    next.position = s->position + next.velocity * h;
    next.rotation = s->rotation + Skew(next.rotationRate * h) * s->rotation;
    // The first-order turn leaves the matrix slightly off orthonormal.
    orthonormalize(next.rotation);

    // calculateForceAndMoment adds to these sums, so leftovers would count again in the next
    // evaluation.
    CSimState::bForce = CSimState::bMoment = CVector(0.0f, 0.0f, 0.0f);
    CRigidBody::timeStep = h;
    return next;
}
