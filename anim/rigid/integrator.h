// CIntegrator: advances a rigid body's state by one step of
// CRigidBody::timeStep, either by an explicit Euler step (the re-steps after
// a collision) or by a semi-implicit Verlet-style step that updates the
// momenta first and moves with the new velocities (the regular step).
// Forces come from the body's calculateForceAndMoment. The integrator holds
// no data; one lives for the program's life.
#pragma once
#include "anim/rigid/simstate.h"

class CRigidBody;

enum OdeMethod {
    kOdeEuler = 1,
    kOdeVerlet = 3,
};

class CIntegrator {
public:
    // The state after one step of s by method m; an unknown method is fatal
    // "CIntegrator::ode - unknown method %d".
    CSimState ode(CRigidBody* body, CSimState* s, OdeMethod m);

    // next = s + derivative(s) h, rotation repaired, derived data updated.
    CSimState EulerMethod(CRigidBody* body, CSimState* s);
    // Momenta by the force, the rotation rate limited, then position and
    // rotation from the new velocities; the derived vectors are those of the
    // new momenta under the old rotation.
    CSimState VerletMethod(CRigidBody* body, CSimState* s);
};

extern CIntegrator ourIntegrator;
extern CIntegrator* gIntegrator;  // &ourIntegrator
