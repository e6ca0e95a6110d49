// Pipes and fixtures: breakable props that spray when broken open (water,
// steam and gas pipes, a toilet, urinal or sink, a sprinkler, a volcano
// vent and a bursting pipe). Shown damaged or broken, or burst by its break
// condition, a pipe jets its effect from a nozzle for a few seconds with a
// looping sound, and what stands in the jet takes very heavy damage of the
// pipe's kind (fire for the volcano); a bursting pipe and a fixture hurt
// nothing. A sprinkler also opens by itself when a burning character comes
// near, and while it sprays it puts such fires out. A pipe whose jet has run
// out is spent: it ignores damage but still blocks and draws.
//
// Its hit points, part choice and damage filter are the breakable's; the
// part query (from every hit and every draw) starts the jet at the damaged
// look and bursts the pipe at the broken look.
#pragma once
#include "objects/breakable/breakable.h"

// pipeState.
enum EPipeState : int {
    kPipeIntact = 0,
    kPipeSpraying = 1,
    kPipeSpent = 2,
};

class CPipe : public CBreakable {
    ACTOR_TYPE_DECLARE()
public:
    int pipeType = 7;
    int pipeState = kPipeIntact;
    CVector emitterPos = CVector(0, 0, 0);          // the nozzle in the world
    CVector particleEmitterDir = CVector(0, 0, 0);  // the jet's world direction
    CVector emitterOffset = CVector(0, 0, 0);       // the nozzle in body axes
    CVector aimCentre = CVector(0, 0, 0);           // body axes
    unsigned sprayEffect = 0;
    int spraySfx = 0;
    float sprayTimer = 0.0f;  // seconds of jet left
    CVector editParticleEmitterPos = CVector(0, 0, 0);  // stored only

    CPipe();

    // The jet's count-down, the break condition, the sprinkler's fire check
    // and, while spraying, the jet's damage and loop sound; spent once the
    // effect ends. Replaces the breakable's step.
    void process(float dt) override;
    bool amIVisible() override;
    // The breakable's drawing; always true.
    bool render() override;
    bool renderPostHDR() override { return true; }
    // The bounding box, in every state.
    bool collideWithMe(CCollisionInfo& q) override;
    // The box's centre as the one aim point.
    int getAimPoint(CVector* points) override;
    // Ignored once spent; otherwise the breakable's damage filter.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // The type's model (5 and 7), the breakable's set-up (false when it
    // fails), the nozzle and jet, and the type's effect cached.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The breakable's rule; the damaged look starts the jet (silently), the
    // broken look bursts the pipe.
    int getPartIndex() override;

    // The nozzle, jet direction and aim point of the type.
    void setupPipeType();
    // From intact only: the jet starts with its damage and burst sound.
    void blowupPipe();
    // The jet's damage to what it reaches (nothing for types 4 and 7).
    void checkForDamage();
    // The point the jet's damage is centred on.
    void getDamagePosition(CVector& out);
    // Sprinklers: a burning character within 15 opens an intact one; a
    // spraying one puts the fire out (not in its first 3 s).
    void checkForFireInVicinity();

    // The jet's effect file of the pipe (null for none).
    const char* effectName() const;
    // The jet's length in seconds (a random draw for types 1 and 4).
    float jetSeconds() const;

private:
    void startJet();
};
