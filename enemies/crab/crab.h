// CCrab: the low, wide crab. It guards a post or walks a patrol with pauses,
// looks about while busy, bites with one of three blows chosen by distance
// and height (a close bite, a plain one and a leap at a hero above it),
// backs off after each attack, backs away for ten seconds once it catches
// fire, staggers and dies under the sonic cannon and dies in one of three
// ways, leaving a blood pool and a kill bonus. It follows the creature frame
// (enemies/frame/creature.h) and steers itself in buildAIControls.
//
// Its motion states are the state list of "enemy_crab.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum ECrabState : int {
    kCrabStand = 0,
    kCrabBite = 1,       // button 0; hit window at zone positions 1-2
    kCrabLeapBite = 2,   // button 10; the same window
    kCrabWalk = 3,       // walking or turning
    kCrabCloseBite = 4,  // button 8; the same window
    kCrabHurt = 5,
    kCrabSonic = 6,      // the stagger; death when sonicTimer runs out
    kCrabDyingA = 7,
    kCrabDeadA = 8,
    kCrabDyingB = 9,
    kCrabDeadB = 10,
    kCrabDyingC = 11,
    kCrabDeadC = 12,
};

class CCrab : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float homeHeading = 0;                      // the heading at set-up; a relaxed crab at its post turns back to it
    float knockSpeed = 0;                       // units per second, falling by 60 a second
    CVector knockDirection = CVector(0, 0, 0);  // in the crab's axes
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death

    static int Head_20Bone, R_Leg_Mid_FootBone, L_Leg_Mid_FootBone, R_Leg_Hind_FootBone, L_Leg_Hind_FootBone,
        Head_1Bone, Head_5Bone, Head_8Bone, Shoulder_MidBone, Tail_1Bone;
    static CMaterial burntMaterial;  // "inferno.tif", drawn over a burning crab

    // 100 hit points, "enemy_crab.dfm", radius 2.75, height 3.25, blood type
    // 2, personality values each in 0.5 .. 1.
    CCrab();
    ~CCrab() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of the crab's bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The burnt overlay while on fire (opacity burnTime / 10); returns false.
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    // The crab offers no aim point: false, nothing written.
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or resting dead (the aftermath done once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    // 2 in every state: the crab always takes the capsule step.
    int getHowImPositioned() override { return 2; }
    // 5 and 22 are its own attack cries; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 12.5f; }

    // --- the frame's steps, by the crab -----------------------------------------------
    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    void buildAIControls(float dt);
    bool tryToAttack();
    bool tryToEvade();
    bool checkForDamage(int motionState, int which);
    void processControls(int motionState, float dt);

    int motionState() const;

private:
    void setState(int state);
    void startDying(int damageType);
};
