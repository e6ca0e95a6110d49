// CSwarm: eight flying insects that act as one creature. One skinned
// insect is drawn once for each member of the flock, every member circling
// its own closed loop inside the swarm's box. The swarm hovers dormant
// until it has a victim, then chases it, bites close or lunges. Every
// ordinary hit shoots one member down, to fall as a particle trailing
// blood; an explosion or the end of a sonic stun brings all of them down.
// With no member left the swarm dies. It runs the hunting creatures'
// frame (enemies/frame/huntframe.h) with its own goal and attack steps.
//
// Its motion states are the state list of "enemy_swarm.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "effects/fire/particle.h"
#include "render/model/material.h"

enum ESwarmState : int {
    kSwarmIdle = 0,     // "standdefault"
    kSwarmMove = 1,
    kSwarmDormant = 2,  // no gravity, half perception; left once it has a victim
    kSwarmAttack = 3,   // reached only through the motion data; the close attack's window
    kSwarmOther = 4,
    kSwarmLunge = 5,    // button 10; a leap with a bite window at zone positions 1 to 2
    kSwarmClose = 6,    // button 0; the bite window at zone positions 1 to 2
    kSwarmStunned = 7,  // the sonic stun; every member falls when stunTimer runs out
};

constexpr int kSwarmCloseButton = 0;
constexpr int kSwarmLungeButton = 10;
constexpr int kSwarmMembers = 8;

// One member of the flock.
struct SFlock {
    float loopPos = 0;                   // 0 <= value < 4; a spline segment a unit
    CVector offset = CVector(0, 0, 0);   // from the swarm's position
    CVector points[4];                   // the loop's control points, relative to the swarm
    int state = 0;                       // 0 flying, 1 shot down (falling), 2 spent
    CVorakParticle body;                 // the falling member
    CVector tumble = CVector(0, 0, 0);   // pitch, heading, bank while falling
    CVector tumbleRate = CVector(0, 0, 0);

    SFlock();
    ~SFlock();
};

class CSwarm : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float pushSpeed = 0;                 // knock-back slide, falls by 60 a second
    CVector pushDir = CVector(0, 0, 0);  // in the swarm's axes, at length pushSpeed
    float dyingDelay = 0;                // seconds from the last member's loss to lying dead
    float lungeCooldown = 0;             // seconds before the next lunge may start
    float stunTimer = 0;                 // seconds of sonic stun left
    SFlock flock[kSwarmMembers];

    static int R_Leg_Fore_LowerBone, R_Leg_Mid_FootBone, L_Leg_Mid_FootBone;
    static CMaterial burntMaterial;  // "inferno.tif", over a burning swarm

    // 5 hit points (its health is its member count), "enemy_swarm.dfm",
    // radius 0.8, height 1, the flock placed on its loops.
    CSwarm();
    // The members' particles, then the character.
    ~CSwarm() override;

    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, "modelName", and from version 2 on the "motion
    // state" (motion and frame); a version-1 record keeps the default motion.
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    // One box per member (in member order, whatever its state), around the
    // member where it is drawn; nothing for a rag-doll query or while moving
    // a character that may not touch it.
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    bool amIAttacking() override { return false; }
    // 3 while lunging, else 2.
    int getHowImPositioned() override;
    // 11 is its own die buzz; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 4.0f; }

    // --- the swarm's steps ----------------------------------------------------------
    void processFlock(float dt);
    // Shoots members down: the first still flying, or every one for an
    // explosion or a sonic death; the last one down starts the death.
    void snipeMe(SDamageInfo& damage);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    bool tryToAttack();
    bool tryToEvade();
    void processControls(int motionState, float dt);
    bool checkForDamage(int motionState, int which);

    int motionState() const;
    int flyingMembers() const;

private:
    void setState(int state);
    void startDying();
    void placeBox();
};
