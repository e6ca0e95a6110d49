// CVorakParticle: the base of the physical particles (debris, chunks, glass
// shards): a point with a velocity and an acceleration, a life in seconds and
// a collision mode (0 predicted collision with the world, 1 a fall to a fixed
// height, 2 none).
#pragma once
#include "runtime/math/vector.h"

class CVorakParticle {
public:
    static constexpr float kNoFloor = -999.9f;
    static constexpr float kBounce = -0.37f;

    CVector position = CVector(0, 0, 0);
    CVector velocity = CVector(0, 0, 0);
    CVector acceleration = CVector(0, 0, 0);
    bool alive = false;
    float life = 0.0f;
    int collisionMode = 0;
    float fallHeight = 0.0f;  // mode 1: the height the particle falls to

    virtual ~CVorakParticle() = default;
    // Cleared for reuse.
    void reset();
    // Placed at position with the acceleration (0, -32, 0), the velocity
    // (null: 10 a second in a random direction 45 to 90 degrees above the
    // horizontal) and the life; in mode 1 a ray 10 down gives the fall
    // height (-999.9 when it meets nothing).
    virtual void create(CVector* position, CVector* velocity, float life);
    // One frame (the frame clock): the life counts down (nothing once it is
    // spent) and the particle moves; in mode 1, below its height, it is
    // clamped there and hit with the normal (0, 1, 0): true ends its life,
    // false bounces it with its vertical speed times -0.37.
    virtual void process();
    virtual void render() {}
    virtual bool hit(CVector*) { return false; }
};
