// The hunting creatures' frame: the per-frame shape that the spider, the
// swarm and the creatures built on them share. Each frame such a creature
// opens (inactive or a corpse at rest ends it), counts its timers down and
// runs its regular step: the control owner (script, pad or AI), gravity,
// the knock-back slide, the collision step, the heading and the animation.
// Its AI chooses a goal (guard, patrol, chase, attack, fall back, evade), a
// destination for it, then steers there along the path query and faces its
// victim. The class keeps only what makes it that creature: when its AI
// runs in a state, its attacks, its hurt and its death.
//
// An invalid destination (x at kUnsetPosition or beyond) is never walked
// to: the patrol takes the next point or stays, and the steering fails to
// Relaxed without asking the path query.
#pragma once
#include "enemies/frame/creature.h"

// True when the destination is the invalid marker (x at kUnsetPosition or beyond).
bool huntIsUnset(const CVector& point);
// The invalid destination: what Chase and Attack leave for the fall back.
CVector huntUnset();

// --- the frame's opening ---------------------------------------------------------------

// The frame's opening: false when the creature is inactive this frame or
// its corpse lies at rest (dead, pooled, and with corpseRests no part still
// burning and on the ground): the burn time then grows by dt, to 10. True
// when the rest of the frame runs; the turn rate is then turnPerSecond * dt.
bool huntFrameOpen(CCharacter& c, float dt, float turnPerSecond, bool corpseRests);

// The options of the regular step.
struct SHuntSim {
    bool lookAt = false;      // the head looks at the victim, or at nothing while busy
    int floatingState = -1;   // no gravity in this motion state (-1: gravity in every state)
    bool directMove = false;  // the displacement goes straight to the capsule step (a leap)
};

// The regular step of the frame (in motion state `state`): the control
// owner (the controls by pad or script, the scripted walk, or the AI; a
// free creature idling under the ignore-hero switch asks for state 0),
// the look-at, gravity (factor 4), the knock-back slide (60 a second off
// pushSpeed), the no-character-collision flag, the collision step, the
// heading, and the animation with every signal handed to onSignal.
template <class Controls, class AI, class Signal>
void huntRegularSim(CCharacter& c, float dt, int state, float& pushSpeed, CVector& pushDir, const SHuntSim& o,
                    Controls controlStep, AI aiStep, Signal onSignal) {
    creatureControlOwner(c, dt, 0, controlStep, aiStep);
    if (o.lookAt) {
        if (c.aiThinking) c.findSomethingToLookAt(dt, kLookAtNothing, nullptr);
        else c.findSomethingToLookAt(dt, nullptr, c.victimInfo.victim);
    }
    if (state != o.floatingState) c.addGravity(dt, 4.0f);
    creatureKnockBack(c, pushSpeed, pushDir, dt);
    if (o.directMove) {
        c.collisionDetection(c.moveDelta);
    } else {
        c.collisionOff = 1;
        c.handleCollisionDetection(state, dt);
    }
    c.applyDeltaHeading();
    creatureAnimate(c, dt, onSignal);
}

// --- goals and destinations ------------------------------------------------------------

// The relaxed goal's step: unless the creature idles under the ignore-hero
// switch without a patrol or a script victim, it says its ambient line; a
// victim just lost restarts the patrol and is chased, a victim found is
// attacked.
void huntRelaxedGoal(CCharacter& c);
// The goal choice of the hunting shape: the hero sensed within
// guardDistance; a lost victim chased, a Search with a victim an Attack;
// then Relaxed as huntRelaxedGoal, Patrol and Return to Post relax, Search
// chases a found victim, Chase and Attack follow the frame's shared rule,
// FallBack and Evading relax once the evade timer runs out.
void huntDesiredGoal(CCharacter& c, float dt);
// The destination of the goal: its own position (Relaxed, Search), its
// post, the next patrol point once the last is reached or invalid, the
// victim's floor below it while out of attack range, and for FallBack an
// evade point through tryEvade (false halves the evade timer) before
// Evading; fallBackSays says the ambient line first. Evading relaxes on an
// invalid destination, or once the evade timer is out at the point.
template <class Evade>
void huntDesiredDestination(CCharacter& c, bool fallBackSays, Evade tryEvade);
void huntDestinationStep(CCharacter& c, bool fallBackSays, bool (*tryEvade)(void*), void* self);

template <class Evade>
void huntDesiredDestination(CCharacter& c, bool fallBackSays, Evade tryEvade) {
    huntDestinationStep(c, fallBackSays, [](void* e) { return (*static_cast<Evade*>(e))(); }, &tryEvade);
}

// --- steering ----------------------------------------------------------------------------

// The start of the AI's controls: the controls released and the victim
// copied for the attack; under the ignore-hero switch without a script
// victim the copy forgets its victim, and (keepPatrol) a hunting goal goes
// back to the patrol when there is one, otherwise (or always without
// keepPatrol) to Relaxed at its own position.
void huntControlsStart(CCharacter& c, bool keepPatrol);
// Turns toward the copied victim, if any; a turn below 0.05 either way is none.
void huntFaceVictim(CCharacter& c);
// The path step to the destination, sideways keeping the facing (walking
// backwards while falling back): an invalid destination or a path query
// that fails relaxes the creature; arrived and undisplaced, the path step
// is cleared. Then it faces the copied victim (outside Search Area, when
// not already turning) and, once undisplaced, faces it again.
void huntSteer(CCharacter& c, bool sideways);

// --- control step ---------------------------------------------------------------------

// The state the control step asks for when no attack is pressed: 1 while
// turning, 0 at the destination (horizontal the arrival distance, vertical
// `vertical`), else 1 moving forward and 2 backing up.
int huntMoveState(CCharacter& c, bool turning, float vertical);
// The evade point of the shape: a candidate 10 along x away from the hero
// at the floor height plus 0.1 (or at its own height with keepHeight), z
// on the play plane; the ray `lift` above both ends decides. Clear, the
// candidate becomes the destination (true); blocked, the own position (false).
bool huntEvade(CCharacter& c, bool keepHeight, float lift);
// The opening of a hunting creature's hurt: false (the hit ignored) while
// it was not seen this frame or the last for any damage but a stake, an
// explosion or the sonic weapon; otherwise the character's own hurt, then
// false for a refused hit, its own blow or once it is no longer alive.
bool huntHurtOpens(CCharacter& c, SDamageInfo& damage);
// The sonic weapon's stun: unless already in stunState or out of hit
// points, the creature is asked for stunState and timer is set to seconds.
void huntSonicStun(CCharacter& c, int stunState, float& timer, float seconds);
// The pass of a spoken attack: the evade timer in [low, high] x evasiveness
// and a new attack id.
void huntAttackTaken(CCharacter& c, float low, float high);

// The chase and attack goals' destination: without a victim its own
// position and Relaxed; the victim's floor below him while he is beyond
// attack range; its own position (standing to attack) within it.
void huntChaseDestination(CCharacter& c);
