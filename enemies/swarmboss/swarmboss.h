// CSwarmBoss: the swarm's great host, standing on its hind limbs. It never
// walks or turns: it waits where it is placed, then attacks with one of
// five moves (both fore arms sweeping, the left or the right arm alone,
// the tail's strike, or a volley of five glowing projectiles from the
// tail), its arms trailing light and its steps and roars shaking the
// views. It can be hurt only while it attacks; between attacks every blow
// is ignored, not even flashing it. The lower its health, the shorter it
// waits. It is drawn one and a half times the size of its model, dies in
// one death motion and leaves a pool of its blood; it reports no score.
//
// Its motion states are the state list of "BOSS_SWARM.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"

enum ESwarmBossState : int {
    kSwarmBossIdle = 0,       // "standdefault"
    kSwarmBossSweep = 3,      // both fore arms: arm damage tests, all four trails
    kSwarmBossTail = 5,       // the tail's strike
    kSwarmBossVolley = 6,     // signal 23 fires the volley
    kSwarmBossSweepRight = 7,
    kSwarmBossSweepLeft = 8,
    kSwarmBossArms = 9,       // arm damage tests; the AI never asks for it
    kSwarmBossDying = 10,
    kSwarmBossDead = 11,
};

// What the boss is doing.
enum ESwarmBossMode : int {
    kSwarmModeWaiting = 0,
    kSwarmModeTail = 2,
    kSwarmModeVolley = 3,
    kSwarmModeSweep = 4,
    kSwarmModeSweepLeft = 5,
    kSwarmModeSweepRight = 7,
    kSwarmModeDead = 8,
};

class CSwarmBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kProjectiles = 5;
    static constexpr int kTrails = 4;  // right arm 1, right arm 2, left arm 1, left arm 2

    struct SSwarmBossProjectile {
        int effect = -1;
        CVector position = CVector(0, 0, 0);      // world
        CVector velocity = CVector(0, 0, 0);      // units per second
        CVector acceleration = CVector(0, 0, 0);  // always zero
        float timeLeft = 0;                       // seconds
        u8 active = 0;
    };

    static const char* const kTicklerFxFilename;  // "swarmTickle.fx", cached at set-up
    static const char* const kSwarmFxFilename;    // "swarmTickle.fx", with each projectile

    float hurtFlash = 0;
    int attackMode = kSwarmModeWaiting;
    u8 hitThisAttack = 0;  // the current arm or tail attack hurt the hero
    SSwarmBossProjectile projectiles[kProjectiles];
    CMotionBlurStrip trails[kTrails];

    static int L_Arm_Hind_Hand_Toe3_LowerBone, R_Arm_Hind_Hand_Toe3_LowerBone, L_Arm_Fore_HandBone,
        L_Arm_Fore_HandBone01, R_Arm_Fore_HandBone, R_Arm_Fore_HandBone01, R_Arm_Fore_Lower, R_Arm_Fore_Lower01,
        L_Arm_Fore_Lower, L_Arm_Fore_Lower01, Tail_3, Thorax_ForeBone, Spine_ForeBone;
    static SVertexBone ticklerRight1, ticklerRight2, ticklerLeft1, ticklerLeft2, tailVertex;
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated
    // The attack cries, shared by every swarm boss, and the slot used last.
    static int attackSounds[2];
    static int attackSoundSlot;

    // 1000 hit points, "BOSS_SWARM.dfm", radius 2, height 4.5, blood type 2.
    CSwarmBoss();
    ~CSwarmBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // The body, then the four trails (world coordinates), visible or not.
    bool render() override;
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    // Its bounding box alone.
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    void say(int voice) override;

    // Signal 23: five projectiles from the tail, aimed 3 above the hero at
    // z 2.0, at 0, +16, +8, -8 and -16 along x from the tail.
    void startTailWeapon();
    void processTailWeapon(float dt);
    bool checkForDamage(int motionState, int which);
    void advanceAnimation(float dt, int motionState);
    void processAI(int motionState, float dt);
    void handleRegularSim(float dt, int motionState);

    // The arm attack for the hero's heading from the boss (degrees, positive
    // toward its +x side): the right arms above 15, the left below -15, both
    // in between (15 and -15 included).
    static int armAttackFor(float headingDegrees);
    // Shakes every game view about the hero (radius, strength) as its steps and roars do.
    void shakeViews(float radius, float strength);

    int motionState() const;

private:
    void setState(int state);
    void chooseAttack();
    void feedTrail(int trail);
    void resetTrails();
    void endProjectile(SSwarmBossProjectile& p);
};
