// The pendulum: a model that rocks about its own z axis with the period of
// a pendulum as long as the model is tall (under 32 units a second squared),
// each step's advance varied a little at random so that two pendulums drift
// apart. It creaks as its phase passes 0 and 0.5 and swooshes at the bob near
// the ends of the swing. A decay fades the swing while it swings; events stop
// and restart it (a restart swings at full amplitude again). While the swing
// is above a tenth of its amplitude nothing collides with it; below, it is
// solid and silent.
//
// A model without height has no period: such a pendulum does not swing, stays
// solid, and set-up says so on the debug output.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

constexpr int kPendulumEventSize = 100;
constexpr int kPendulumSoundSize = 32;

class CPendulum : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;  // "question.smf" until the archive names one
    char startEvent[kPendulumEventSize];  // "true"
    char stopEvent[kPendulumEventSize];   // "none"
    int moving;
    float param;   // phase in the cycle, 0..1
    float period;  // seconds a cycle; 0 for a model without height
    float maxAngle;
    char swooshSound[kPendulumSoundSize];
    float swooshPhaseBias;
    char creak1Sound[kPendulumSoundSize];
    char creak2Sound[kPendulumSoundSize];
    CVector bobOffset;  // bottom centre of the box, own frame
    CVector bobPos;     // the same in the world, each step
    int killHero;       // archived only
    int killEnemy;      // archived only
    float decay;        // per second
    float decayTimer;   // seconds swinging since the last start
    int groundType;     // 0 for records before it was kept
    int oneShot;
    int solid;
    float amplitude;  // the last step's factor exp(-decay x decayTimer)

    CPendulum();

    // Starts on startEvent when still (else stays frozen), stops on
    // stopEvent when swinging, steps the swing and decides solidity.
    void process(float dt) override;
    // Not drawn in the shadow pass; whether the box was seen.
    bool render() override;
    // Only when solid: the box, reporting groundType.
    bool collideWithMe(CCollisionInfo& q) override;
    void archive() override;
    // Caches the model (false with its message), takes its box, derives the
    // period and the bob, and draws a random phase.
    bool setup(char* errorText, CStrList& cacheList) override;

    // Advances the phase (random factor 0.85..1/0.85), the decay, the bank
    // and the bob; starts the sounds of the phase points crossed.
    void updatePosition(float dt);
};

// Whether the phase point p lies in the step from phase a to phase b (both
// 0..1, the step forward and under one cycle).
bool pendulumPhaseCrossed(float a, float b, float p);
