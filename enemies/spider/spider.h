// CSpider: the many-legged ground spider. It guards where it stands or
// walks a patrol, notices the hero within its guard distance, chases it,
// bites and strikes with both fore claws, backs away after every attack,
// flinches and slides back when hurt, is stunned (and killed three seconds
// later) by the sonic weapon, burns, and dies in one of three ways, leaving
// a pool of its blood and a score bonus. It runs the hunting creatures'
// frame (enemies/frame/huntframe.h).
//
// Its motion states are the state list of "enemy_spider.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum ESpiderState : int {
    kSpiderIdle = 0,     // "standdefault"
    kSpiderWalk = 1,     // walking forward, or turning
    kSpiderBack = 2,     // backing up
    kSpiderBite = 3,     // button 0; bite window at zone positions above 1 up to 2
    kSpiderClaw = 4,     // button 8; the right claw above 1 up to 2, the left above 3
    kSpiderFlinch = 5,
    kSpiderStunned = 6,  // the sonic stun; death when stunTimer runs out
    kSpiderDyingA = 7,
    kSpiderDeadA = 8,
    kSpiderDyingB = 9,
    kSpiderDeadB = 10,
    kSpiderDyingC = 11,
    kSpiderDeadC = 12,
};

// The spider's buttons of its control record.
constexpr int kSpiderBiteButton = 0;
constexpr int kSpiderClawButton = 8;

class CSpider : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float pushSpeed = 0;                  // the knock-back slide, units a second; falls by 60 a second
    CVector pushDir = CVector(0, 0, 0);   // in the spider's axes, kept at length pushSpeed
    float stunTimer = 0;                  // seconds of sonic stun left

    static int Shoulder_MidBone, Thorax_ForeBone, R_Leg_Fore_Foot_Toe1_UpperBone, L_Leg_Fore_Foot_Toe1_UpperBone,
        R_Arm_Mid_HandBone, L_Arm_Mid_HandBone, R_Arm_Fore_HandBone, L_Arm_Fore_HandBone, Head_1Bone, Head_3Bone;
    static SVertexBone mouthVertex;  // the bite point, on Head_3
    static CMaterial burntMaterial;  // "inferno.tif", drawn over a burning spider

    // 175 hit points, "enemy_spider.dfm", radius 2.25, height 4.6, blood
    // type 2, personality values each in 0.5 .. 1.
    CSpider();
    ~CSpider() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of the spider's ten bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    // A spawned spider never patrols.
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The char overlay while burning (opacity burnTime / 10); returns false.
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override { return CCharacter::collideWithMe(q); }
    // The spider offers no aim point: false, nothing written.
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or dead in a lying pose (pool and score once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    int getHowImPositioned() override { return 2; }
    // 5 and 22 are the bite's and the claw's cries; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 8.0f; }

    // --- the frame's steps, by the spider -------------------------------------------
    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    void buildAIControls(float dt);
    bool tryToAttack();
    bool tryToEvade();
    void processControls(int motionState, float dt);
    bool checkForDamage(int motionState, int which);

    int motionState() const;

private:
    void setState(int state);
    void startDying();
};
