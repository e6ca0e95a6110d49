// CRoach: the low six-legged crawler. It wanders to pickup items lying
// within 25 units and feeds on them, notices the hero within 64, closes in,
// bites at close range or breathes fire from its mouth at medium range,
// backs off ten units after each attack and attacks again. It burns (and
// dies of 3.5 s of fire), flinches and is thrown back by hits, convulses
// for three seconds under the sonic weapon and then dies, and leaves a
// blood pool and the score's medium-enemy bonus. It follows the creature
// frame (enemies/frame/creature.h).
//
// Its motion states are the state list of "ENEMY_ROACH.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum ERoachState : int {
    kRoachStand = 0,   // "standdefault"; the turn rate halved
    kRoachMove = 1,
    kRoachFeed = 2,    // feed button
    kRoachBite = 3,    // bite button; hurts in the zone window 1 to 2
    kRoachFire = 4,    // fire button; flame from zone 1 to 2, hurting to 3
    kRoachTurn = 5,
    kRoachFlinch = 6,
    kRoachSonic = 7,   // the convulsion; death when sonicDeathTimer runs out
    kRoachDyingA = 8,
    kRoachDyingB = 9,
    kRoachDyingC = 10,
    kRoachDeadA = 11,
    kRoachDeadB = 12,
    kRoachDeadC = 13,
};

// The roach's buttons of its control record.
constexpr int kRoachFeedButton = 2;
constexpr int kRoachSlowWalkButton = 3;
constexpr int kRoachBiteButton = 7;
constexpr int kRoachFireButton = 9;

class CRoach : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static const char* const kFireBreathFxFilename;  // "fireBreath.fx"

    CVorakActor* feedTarget = nullptr;  // the item it feeds on; once chosen, kept
    float fireDamageTimer = 0;          // until the breath's next damage test may run
    bool fireBreathArmed = false;       // a breath under way that has not hit yet
    bool evadeAfterAttack = false;      // the next attack decision is an evasion
    float knockBackSpeed = 0;           // units a second; falls by 60 a second
    CVector knockBackVelocity = CVector(0, 0, 0);  // in the roach's axes
    float sonicDeathTimer = 0;          // seconds of convulsion left
    uint32_t fireBreathEffect = 0;      // the breath's effect; 0 none (or it could not start)

    static SVertexBone fireBreathVertex;  // the mouth, between Head_1 and Head_2
    static CMaterial burntMaterial;       // "inferno.tif", laid over a burning roach
    static int Head_1Bone, Head_2Bone, Head_4Bone, R_Leg_Hind_Foot_Toe1_UpperBone, L_Leg_Hind_Foot_Toe1_UpperBone,
        R_Leg_Mid_Foot_Toe1_UpperBone, L_Leg_Mid_Foot_Toe1_UpperBone, Head_5Bone, HeadBone, Thorax_ForeBone,
        Spine_MidBone, Tail_2Bone;

    // 75 hit points, "ENEMY_ROACH.dfm", radius 1.6, height 3.3, green blood,
    // personality values each in 0.5 .. 1.
    CRoach();
    ~CRoach() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of the twelve bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    // A spawned roach never patrols; the caller's flag is not passed on.
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The char overlay while burning (opacity burnTime / 10); returns false.
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override { return CCharacter::collideWithMe(q); }
    // The roach offers no aim point: false, nothing written.
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or dead (pool and score once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    void say(int voice) override;
    float getAttackRange() override { return 12.0f; }

    // --- the frame's steps ----------------------------------------------------------
    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    bool shouldProcessAI(int motionState, float dt);
    void processAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    bool tryToAttack();
    bool tryToEvade();
    void buildAIControls(float dt);
    void processControls(int motionState, float dt);
    bool checkForDamage(int motionState, int flag);
    void findThingToFeedOn();
    void handleFireAttack(int motionState);
    void createSpecialEffects();

    int motionState() const;

private:
    void setState(int state);
    void killFireBreath();
    void startDying();
    bool fireBreathLive() const;
};
