// Stand-in of the particle base, until the combat effects are built: the
// motion and the fall to a height that the glass shards rely on.
#include "effects/particles/vorakparticle.h"

#include <cmath>

#include "runtime/base/frametime.h"
#include "runtime/math/mathutil.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

// Moves a single point under gravity, with an optional floor found once at launch. reset() zeroes
// collisionMode and create() reads it to decide whether to cast the floor ray, so the mode has to
// be set between the two. process() then advances the particle each frame and lets hit() decide
// whether touching the floor ends it or bounces it.
void CVorakParticle::reset() {
    // TODO: placeholder
    position = velocity = acceleration = CVector(0, 0, 0);
    alive = false;
    life = 0.0f;
    collisionMode = 0;
    fallHeight = 0.0f;
}

void CVorakParticle::create(CVector* at, CVector* launch, float lifeSeconds) {
    // TODO: placeholder
    position = *at;
    acceleration = CVector(0, -32.0f, 0);
    if (launch) {
        velocity = *launch;
    } else {
        const float heading = fRand(-3.14159265f, 3.14159265f);
        const float pitch = fRand(0.785398f, 1.570796f);
        velocity = CVector(std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading)) *
                   10.0f;
    }
    life = lifeSeconds;
    alive = true;
    if (collisionMode == 1) {
        CCollisionInfo q;
        q.setupRay(position, position - CVector(0, 10.0f, 0));
        q.ignoreAllActors();
        fallHeight = worldImports().levelCollision(q) ? q.hitPoint.y : kNoFloor;
    }
}

void CVorakParticle::process() {
    // TODO: placeholder
    if (life <= 0.0f) return;
    const float dt = frameSeconds;
    life -= dt;
    // The position uses the velocity from before this frame, which together with the
    // half-acceleration term is exact for constant acceleration; updating the velocity first would
    // overshoot.
    position += velocity * dt + acceleration * (0.5f * dt * dt);
    velocity += acceleration * dt;
    if (collisionMode == 1 && position.y < fallHeight) {
        position.y = fallHeight;
        CVector up(0, 1, 0);
        if (hit(&up)) {
            life = 0.0f;
            alive = false;
        } else {
            // A fall at -10 leaves the floor at 3.7.
            velocity.y *= kBounce;
        }
    }
}
