// CBeast: the four-legged clawed creature. It walks the floor, leaps at a
// hero above it or at medium range, slashes with both hind claws up close,
// backs off after each attack, searches for a hero it has lost, burns,
// staggers under the sonic cannon and dies in one of three ways, leaving a
// blood pool and a kill bonus. It is the reference member of the creature
// frame (enemies/frame/creature.h): its process runs the character's
// housekeeping, then handleRegularSim hands the frame to a pad, a scripted
// order or its AI.
//
// Its motion states are the state list of "enemy_beast.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum EBeastState : int {
    kBeastStand = 0,
    kBeastWalk = 1,
    kBeastLeap = 2,      // airborne; hit windows at zone positions 1-2 and 2-3
    kBeastFree = 3,
    kBeastClaw = 4,      // the same two windows
    kBeastRecover = 5,   // back to standing at zone 1
    kBeastHurtWalking = 6,
    kBeastHurt = 7,
    kBeastSonic = 8,     // the stagger; death when sonicTimer runs out
    kBeastDyingA = 9,
    kBeastDeadA = 10,
    kBeastDyingB = 11,
    kBeastDeadB = 12,
    kBeastDyingC = 13,
    kBeastDeadC = 14,
};

// The AI timer that holds back a second flinch.
constexpr int kFlinchTimer = 4;

class CBeast : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float knockSpeed = 0;                       // units per second, falling by 60 a second
    CVector knockDirection = CVector(0, 0, 0);  // in the beast's axes
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death
    CVector deathSpot = CVector(0, 0, 0);       // what a dying beast turns to face

    // The bones the beast uses, looked up again at every set-up.
    static int TailBone, Spine_HindBone, Head_1Bone, R_Arm_Hind_Hand_Finger2_LowerBone,
        L_Arm_Hind_Hand_Finger2_LowerBone, R_Leg_Mid_LowerBone, R_Leg_Mid_FootBone, L_Leg_Mid_LowerBone,
        L_Leg_Mid_FootBone;
    static SVertexBone mouthVertex;   // on "Head_1"; nothing reads it
    static CMaterial burntMaterial;   // "inferno.tif", drawn over a burning beast

    // 150 hit points, "enemy_beast.dfm", radius 1.5, height 5.5, blood type 2,
    // personality values each in 0.5 .. 1.
    CBeast();
    ~CBeast() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of the beast's bones.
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
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or resting dead (the aftermath done once), 1 dying, 0 alive.
    int getDeadState() override;
    // 100 toward an AI-driven character, -100 otherwise.
    int getAlliance(CCharacter* other) override;
    // 3 in the leap, 0 walking or hurt while walking, 2 otherwise.
    int getHowImPositioned() override;
    // 5 and 22 are its own attack cries; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 12.0f; }

    // --- the frame's steps, by the beast ----------------------------------------------
    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    bool tryToAttack();
    bool tryToEvade();
    bool checkForDamage(int motionState, int which);
    void processControls(int motionState, float dt);
    void dieNow(SDamageInfo& damage);
    void setupDying(SDamageInfo& damage) { dieNow(damage); }
    void handleSonicDamage();

    // The current motion state (0 without a model).
    int motionState() const;

private:
    void setState(int state);
    void faceVictimOfCopy();
    void startAreaSearch();
};
