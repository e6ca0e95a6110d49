// CSimState: the state of one rigid body (position, body-to-world
// rotation, linear and angular momentum) with its constants (mass and the
// principal moments of inertia about the body axes) and the velocities
// derived from them. The integrators (anim/rigid/integrator.h) advance whole
// states and combine them with the arithmetic below, which acts on the four
// state variables only: mass and inertia come from the left operand and the
// derived vectors of a result are zero until updateDerivedData.
//
// A force computation (CRigidBody::calculateForceAndMoment) accumulates its
// body-frame force and moment in bForce and bMoment, shared by every state;
// whoever consumes them clears them.
//
// Units are feet, seconds and slugs (weight / 32.174).
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CRigidBody;

// Three turns a second: the fastest a rigid body may spin.
constexpr float kMaxRotationRate = 18.849556f;

class CSimState {
public:
    CVector position;        // the body's origin in the world
    CMatrix rotation;        // body to world: its columns are the body axes
    CVector linearMomentum;  // world frame
    CVector angularMomentum; // world frame
    float mass;
    CVector inertia;         // principal moments about the body axes
    CVector bodyVelocity;    // derived: velocity in the body frame
    CVector velocity;        // derived: linearMomentum / mass
    CVector bodyRotationRate;// derived: rotationRate in the body frame
    CVector rotationRate;    // derived: world angular velocity

    static CVector bForce;
    static CVector bMoment;

    // Position, momenta, mass, inertia and derived vectors zero, rotation the
    // identity; bForce and bMoment are left as they are.
    CSimState();
    CSimState(const CSimState&) = default;
    CSimState& operator=(const CSimState&) = default;

    // As constructed, and clears bForce and bMoment.
    void zero();

    // Sums, differences and scalings of position, rotation (element by
    // element) and both momenta; see above for the rest.
    CSimState operator+(const CSimState& b) const;
    CSimState operator-(const CSimState& b) const;
    CSimState operator*(float k) const;
    // Scales the four state variables in place and leaves the rest.
    CSimState& operator*=(float k);

    // velocity, bodyVelocity, rotationRate (the world inverse inertia
    // rotation diag(1/I) rotation^T times angularMomentum) and
    // bodyRotationRate from the state. A mass of 0 or less is fatal "Zero
    // Mass".
    void updateDerivedData();
    // angularMomentum = rotation diag(I) rotation^T rotationRate.
    void deriveAngularMomentum();
    // Limits rotationRate to kMaxRotationRate (tested with the fast square
    // root, so rates a little below the limit are clamped to it too; a
    // clamp also sets bodyRotationRate and angularMomentum), then
    // orthonormalizes the rotation (fatal "Corrupt Rotation Matrix" when it
    // has collapsed).
    void repairRotation();
    // Makes this state the time derivative of s under body's forces: the
    // velocity, Skew(rotationRate) rotation, and the world force and moment.
    // The force is evaluated with CRigidBody::timeStep held at 0. The flag
    // is not used.
    void createDerivativeState(CRigidBody* body, CSimState* s, bool flag);

    // (pitch, heading, bank) of the rotation.
    CVector getAngles() const;
    const CVector& getPosition() const { return position; }
    const CMatrix& getRotation() const { return rotation; }
    float getMass() const { return mass; }
    const CVector& getInertialVelocity() const { return velocity; }
    const CVector& getInertialRotationRate() const { return rotationRate; }
    // Body to world, and world to body.
    CVector b2i(const CVector& v) const { return rotation.xformB2I(v); }
    CVector i2b(const CVector& v) const { return rotation.xformI2B(v); }

    // Scales rotationRate to exactly kMaxRotationRate when its fast-root
    // magnitude is above it, with bodyRotationRate and angularMomentum
    // following. Shared by repairRotation and the Verlet step.
    void limitRotationRate();
};
