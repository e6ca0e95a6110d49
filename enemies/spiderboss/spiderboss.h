// CSpiderBoss: the giant spider fought as a boss. It never walks: it stays
// where it is placed, turns to face the hero and attacks from up to 35
// units away, either spitting two streams of web from its head that hurt
// whatever they sweep (one stream tested at a time, alternately) or firing
// a glowing projectile from its tail. It takes hits also unseen, flashes
// white when hurt, takes the bosses' fixed amounts from the heavy weapons,
// cannot be killed while the hero is dead, and dies in one death motion
// leaving a pool of its blood. It reports no score.
//
// Its motion states are the state list of "BOSS_SPIDER.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum ESpiderBossState : int {
    kSpiderBossIdle = 0,       // "standdefault"
    kSpiderBossTurn = 1,       // turning in place
    kSpiderBossSpit = 2,       // the web spit: no turning; damage between zone marks 1 and 2
    kSpiderBossShoot = 3,      // the projectile attack's wind-up
    kSpiderBossShootGlow = 4,  // the tail glowing; signal 700 fires
    kSpiderBossDying = 5,
    kSpiderBossDead = 6,
};

// The boss's buttons of its control record.
constexpr int kSpiderBossSpitButton = 0;
constexpr int kSpiderBossShootButton = 8;

class CSpiderBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static const char* const kSpitFxFilename;    // "fx_web.fx", each web stream
    static const char* const kBulletFxFilename;  // "SpiderBossProjectile.fx", the projectile and the tail's glow

    float hurtFlash = 0;              // seconds of white flash left (0.4 on each hit)
    int attackSounds[2] = {0, 0};     // the last two attack cries
    int attackSoundSlot = 0;          // the slot the next cry uses
    float spitTick = 0;               // seconds until the web streams may hurt again
    float spitEffectDelay = 0;        // seconds before the web effects may start
    uint32_t webEffects[2] = {0, 0};  // from Head_5 and from Head_1
    uint32_t projectileEffect = 0;
    uint32_t tailEffect = 0;
    int projectileSound = 0;          // follows projectilePos while it plays
    u8 projectileActive = 0;
    CVector projectilePos = CVector(0, 0, 0);
    CVector projectileVelocity = CVector(0, 0, 0);  // units per second
    float projectileTime = 0;                       // seconds of flight left
    CVector webDirections[2] = {CVector(0, 0, 0), CVector(0, 0, 0)};  // unit, world
    u8 streamToggle = 0;  // which stream the next damage test uses

    static int R_Arm_Mid_Hand_Finger2_UpperBone, L_Arm_Mid_Hand_Finger2_UpperBone, R_Arm_Hind_LowerBone,
        R_Leg_Fore_LowerBone, R_Leg_Mid_LowerBone, L_Arm_Hind_LowerBone, L_Leg_Fore_LowerBone, L_Leg_Mid_LowerBone,
        Head_1Bone, Head_5Bone, Tail_2Bone, Head_Upper_Bone, Head_Lower_Bone;
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated

    // 600 hit points, "BOSS_SPIDER.dfm", radius 2.5, height 2.51, blood type
    // 2, personality values each in 0.5 .. 1.
    CSpiderBoss();
    // Stops its effects and the projectile's sound, which follows a position
    // inside the boss.
    ~CSpiderBoss() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of its thirteen bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // Out of range or disabled, the projectile ends with its sound.
    void stopProcessing(EStopProcessingReason reason) override;
    bool render() override;
    // The hurt flash (opacity 0.5 x hurtFlash) in a frame the boss was drawn; returns false.
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override { return CCharacter::collideWithMe(q); }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or lying dead (its pool once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    int getHowImPositioned() override { return 2; }
    void say(int voice) override;
    float getAttackRange() override { return 35.0f; }

    // Fires the projectile from the tail at the victim; nothing without one.
    void fireProjectile();
    // The web streams (state 2) or the tail's glow (state 4); nothing without a victim.
    void createSpecialEffects();
    void handleSpitAttack(int motionState);
    void advanceAnimation(float dt, int motionState);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    // 99 the projectile; otherwise, in the spit, the stream whose turn it is.
    // True when the hero was hurt.
    bool checkForDamage(int motionState, int which);

    int motionState() const;

private:
    void setState(int state);
    void selectState();
    void endProjectile();
    void followWebs();
    CVector webDirection(int headBone, float length);
};
