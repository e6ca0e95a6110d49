// CCrabBoss: the crab species' armoured boss with three pairs of clawed arms
// (fore, mid and hind). It never walks: it turns in place to keep the hero
// in front and strikes with one claw at a time or both fore claws at once.
// Once it has lost a quarter of its health it also spits a glob of acid on
// a falling arc that leaves a burning pool where it lands. Its armour turns
// every hit that misses a small weak spot near its hind spine; a hit there
// that takes its health across a stage mark (every 75 hit points), or any
// sonic hit there, stuns it. Its claws leave trails, its claw impacts shake
// every view and it flashes white when hurt. It follows the creature frame
// (enemies/frame/creature.h) without a walk, knock-back or fire.
//
// Its motion states are the state list of "boss_queen.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"

enum ECrabBossState : int {
    kQueenStand = 0,
    kQueenHindLeft = 1,   // button 8; blows 1-5 hit at zone positions 1-2
    kQueenHindRight = 2,  // button 10
    kQueenMidLeft = 3,    // button 12
    kQueenMidRight = 4,   // button 11
    kQueenForeBoth = 5,   // button 1
    kQueenStun = 6,       // 6 to 9: the stun, in which every hit is ignored
    kQueenStunA = 7,
    kQueenStunHold = 8,
    kQueenStunEnd = 9,
    kQueenRecover = 10,
    kQueenHeld = 11,      // held while no blow is chosen; hits ignored
    kQueenState12 = 12,   // hits ignored
    kQueenDying = 13,
    kQueenDead = 14,
    kQueenSpit = 15,      // button 6; the glob leaves at zone positions 1-2
};

class CCrabBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float stunTimer = 0;       // 2.5 when a stun starts and at every hit taken during one
    float spitHitDelay = 0;    // before the spit may test the glob's path (2.0 chosen, 0.25 after a test)
    float spitFlightTime = 0;  // until the glob lands
    float acidPoolTime = 0;    // of the acid pool left (1.5 at the landing)
    float hurtFlashTime = 0;   // 0.4 after every accepted hurt
    float deathCryDelay = 0;   // until the second death cry (1.5 at the death)
    CVector weakSpotPoint = CVector(0, 0, 0);  // body frame: "Spine_Hind" plus 8 along z
    int damageStage = 0;                       // 0 to 9, one per 75 hit points lost
    u8 deathCryPending = 0;
    uint32_t spitEffect = 0;
    CVector spitLandingPoint = CVector(0, 0, 0);
    u8 spitInFlight = 0;
    u8 acidPoolActive = 0;
    int impactSfx = 0;         // the last claw or death impact, or the acid's sizzle
    SVertexBone mouthVertex = {};
    CMotionBlurStrip clawBlurRight, clawBlurLeft;
    SVertexBone blurVertexUpperRight1 = {}, blurVertexUpperRight2 = {}, blurVertexUpperLeft1 = {},
                blurVertexUpperLeft2 = {}, blurVertexLowerRight1 = {}, blurVertexLowerRight2 = {},
                blurVertexLowerLeft1 = {}, blurVertexLowerLeft2 = {}, blurVertexDualRight1 = {},
                blurVertexDualRight2 = {}, blurVertexDualLeft1 = {}, blurVertexDualLeft2 = {};

    static const char* const kSpitFxFilename;    // "SpitAcidQueen.fx"
    static const char* const kSplashFxFilename;  // "SpitAcidQueen_splash.fx"
    static CMaterial hurtMaterial;               // "white.tif", self-illuminated
    static int R_Arm_Fore_HandBone, L_Arm_Fore_HandBone, R_Arm_Mid_HandBone, L_Arm_Mid_HandBone,
        R_Arm_Hind_Hand_Finger1_LowerBone, L_Arm_Hind_Hand_Finger1_LowerBone, Head_2Bone, Spine_Bone,
        R_Arm_Mid_Forearm, L_Arm_Mid_Forearm, R_Arm_Hind_Hand, L_Arm_Hind_Hand, R_Arm_Fore_Lower, L_Arm_Fore_Lower;
    // The two handles the blows' cries take in turn, and the one used last.
    static int hAttackSfx[2];
    static int ptr;

    // 600 hit points, "boss_queen.dfm", radius 4, height 17, blood type 2;
    // both trails reset white.
    CCrabBoss();
    ~CCrabBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, "modelName", and from version 2 "motion state".
    void archive() override;
    void process(float dt) override;
    bool render() override;
    // The hurt flash while hurtFlashTime runs (opacity 0.5 x hurtFlashTime).
    bool renderTransparent() override;
    // The character's answer; a hit on the boss throws sparks (ground type 5).
    bool collideWithMe(CCollisionInfo& q) override;
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    void say(int voice) override;
    float getAttackRange() override { return 25.0f; }

    void handleRegularSim(float dt, int motionState);
    void advanceAnimation(float dt, int motionState);
    void processAI(int motionState, float dt);
    void processControls(int motionState, float dt);
    // The spit: its effect, cry and the glob's landing point.
    void createSpecialEffects();
    // which 99 tests the acid pool; any other the blow of the state.
    bool checkForDamage(int motionState, int which);
    void processBlurStrips(float dt);

    int motionState() const;

private:
    void setState(int state);
    void startDeath();
    CVector recordWorld(const SVertexBone& record);
};
