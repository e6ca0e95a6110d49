// The particle object base: launch, prediction, frame and bounce.
#include "effects/fire/particle.h"

#include <cmath>
#include <new>

#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "runtime/memory/aram.h"
#include "sound/engine/soundengine.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {
// Flies a particle under constant gravity and finds where it meets the level. create sets the
// launch state and then, by collision mode, predicts the impact of the coming path or measures the
// floor below; process advances the motion by the frame time and calls the virtual hit when the
// countdown or the floor height says so. The answer of hit ends the particle or lets it bounce,
// and in mode 0 a bounce predicts again. collisionMode has to be set before create, which reads
// it.
constexpr float kPi = 3.14159265f;
constexpr float kRandomLaunchSpeed = 10.0f;
constexpr float kFloorRayLength = 10.0f;
}  // namespace

bool CVorakParticle::predictImpact(float span) {
    CCollisionInfo* q = static_cast<CCollisionInfo*>(pushScratchMemory(sizeof(CCollisionInfo)));
    new (q) CCollisionInfo;
    q->ignoreAllActors();
    q->setupParticle(position, velocity, acceleration, span);
    const bool found = worldImports().levelCollision(*q);
    if (found) {
        timeToImpact = q->intersectT;
        impactNormal = q->hitNormal;
        hitRoom = q->hitRoom;
        hitRoomPart = q->hitRoomPart;
        hitGroundType = q->hitGroundType;
    } else {
        timeToImpact = kParticleNoImpact;
    }
    // Placement new built the query in scratch memory, so its destructor has to be called by hand,
    // before the pop gives that storage back.
    q->~CCollisionInfo();
    popScratchMemory(sizeof(CCollisionInfo));
    return found;
}

void CVorakParticle::create(CVector* at, CVector* launch, float lifeSeconds) {
    hitRoom = -1;
    hitRoomPart = -1;
    hitGroundType = 0;
    acceleration = CVector(0.0f, kParticleGravity, 0.0f);
    position = *at;
    if (launch) {
        velocity = *launch;
    } else {
        const float e = fRand(kPi / 4.0f, kPi / 2.0f);
        const float h = fRand(0.0f, 2.0f * kPi);
        velocity = CVector(kRandomLaunchSpeed * std::cos(e) * std::cos(h), kRandomLaunchSpeed * std::sin(e),
                           kRandomLaunchSpeed * std::cos(e) * std::sin(h));
    }
    life = lifeSeconds;
    moving = 1;
    // The prediction reads position, velocity and acceleration, so it comes after they are set.
    if (collisionMode == 0) {
        predictImpact(life);
    } else if (collisionMode == 1) {
        CCollisionInfo q;
        q.ignoreAllActors();
        q.setupRay(position, position + CVector(0.0f, -kFloorRayLength, 0.0f));
        floorHeight = worldImports().levelCollision(q) ? q.hitPoint.y : kParticleNoFloor;
    }
}

void CVorakParticle::process() {
    if (!moving) {
        velocity = CVector(0, 0, 0);
        acceleration = CVector(0, 0, 0);
        return;
    }
    const float dt = frameSeconds;
    life -= dt;
    // A particle whose life runs out ends here without moving or calling hit.
    if (life <= 0.0f) {
        life = 0.0f;
        return;
    }
    prevPosition = position;
    // Uses the velocity from the start of the frame, which is exact under constant acceleration:
    // from rest with dt 0.1 the drop is 0.16, and velocity.y then becomes -3.2.
    position = position + velocity * dt + acceleration * (dt * dt * 0.5f);
    velocity = velocity + acceleration * dt;
    if (collisionMode == 0) {
        timeToImpact -= dt;
        if (timeToImpact >= 0.0f) return;
        // The part of the frame that lay before the impact: 0.01 s left and a frame of 0.03 s give
        // -0.02 above and t = 0.01.
        const float t = timeToImpact + dt;
        position = prevPosition + velocity * t + acceleration * (t * t * 0.5f);
        if (hit(&impactNormal)) {
            life = 0.0f;
            return;
        }
        position = prevPosition;
        const CVector& n = impactNormal;
        // Mirrors about a unit normal: on a floor, (3, -10, 0) becomes (3, 10, 0), then (1.11,
        // 3.7, 0).
        velocity = (velocity - n * (2.0f * (n * velocity))) * kParticleBounce;
        predictImpact(life);
    } else if (collisionMode == 1) {
        if (position.y < floorHeight) {
            position.y = floorHeight;
            CVector up(0.0f, 1.0f, 0.0f);
            if (hit(&up))
                life = 0.0f;
            else
                velocity.y *= -kParticleBounce;
        }
    }
}

void CVorakParticle::render() { GTFO("Base class shouldn't render"); }

int CVorakParticle::hit(CVector*) { return 1; }

void CVorakParticle::attachSound(int sfxHandle) {
    setSfxPosPtrFloat(sfxHandle, &position);
    setSfxVelPtrFloat(sfxHandle, &velocity);
}

void CVorakParticle::reset() {
    life = 0.0f;
    hitRoom = -1;
    hitRoomPart = -1;
    hitGroundType = 0;
}
