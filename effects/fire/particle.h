// CVorakParticle: the base of every physical particle object (grenades,
// shells, chunks, debris, body parts, blood, glass shards). A particle flies
// under gravity and predicts, once per launch and once per bounce, where its
// path meets the level; each frame then only counts down to that impact. It
// is not an actor: its owner keeps it in a fixed pool, launches it with
// create, steps it with process, draws it and empties the pool with reset.
//
// Collision modes: 0 the predicted path impact (the particle query of the
// level), 1 the floor found by a ray 10 units down at create, anything else
// none. hit is called at the impact with position at the impact point; it
// returns nonzero to stop there (the particle dies) and zero to bounce with
// 37 % of the mirrored velocity.
#pragma once
#include "runtime/math/vector.h"

// timeToImpact without a predicted impact; floorHeight without a floor.
constexpr float kParticleNoImpact = 999.9f;
constexpr float kParticleNoFloor = -999.9f;
constexpr float kParticleGravity = -32.0f;
constexpr float kParticleBounce = 0.37f;

class CVorakParticle {
public:
    CVector position;
    CVector velocity;
    CVector acceleration;
    unsigned char moving = 1;  // 0: at rest; process clears the motion only
    int collisionMode = 0;
    float life = 0.0f;         // seconds left; dead at 0
    int hitRoom = -1;          // of the last predicted impact
    int hitRoomPart = -1;
    int hitGroundType = 0;
    CVector prevPosition;      // at the start of the frame
    float floorHeight = kParticleNoFloor;    // mode 1
    float timeToImpact = kParticleNoImpact;  // mode 0, seconds
    CVector impactNormal;                    // mode 0

    CVorakParticle() = default;
    virtual ~CVorakParticle() = default;

    // Launches from *position with *velocity, or, when velocity is null, at
    // speed 10 in a random heading 45 to 90 degrees up (elevation drawn
    // first, then heading); gravity -32 and the collision prediction of the
    // mode. Cannot fail: a path that meets nothing flies until life ends.
    virtual void create(CVector* position, CVector* velocity, float life);
    // One frame (runtime/base/frametime.h): ageing, motion, the impact of
    // the frame. Nothing but clearing the motion while not moving.
    virtual void process();
    // The base class is never drawn: fatal "Base class shouldn't render".
    virtual void render();
    // The impact with the surface normal; 1 stops the particle (the base),
    // 0 bounces it.
    virtual int hit(CVector* normal);

    // Makes a playing sound follow the particle: the sound engine reads
    // position and velocity in place while it plays (pool storage never
    // moves). Nothing for handle 0 or a sound that has ended.
    void attachSound(int sfxHandle);
    // Dead, no impact recorded. Owners call it on every slot they empty.
    void reset();

private:
    // Mode 0's particle query from position over span seconds; false (and
    // timeToImpact 999.9) when the path meets nothing.
    bool predictImpact(float span);
};
