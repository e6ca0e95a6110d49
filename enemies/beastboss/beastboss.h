// CBeastBoss: the beast species' boss. It does not walk after the hero: it
// turns in place to face it, swipes with its tail and butts with its head up
// close, leaps toward the arena's ceiling (ceilingYPos) to strike at a hero
// in the air, and fires volleys of three glowing projectiles from its chest
// or, in mid-air, from its tail. Its tail leaves a blur strip while it
// swipes, it flashes white when hurt, and its heavy blows shake the views.
// It follows the creature frame (enemies/frame/creature.h) without a
// species' walk, knock-back or hurt states.
//
// Its motion states are the state list of "BOSS_BEAST_MUTANT.dfm", in this
// order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"

enum EBeastBossState : int {
    kBossStand = 0,
    kBossChestVolley = 1,  // button 8; the volley at event 900
    kBossAirborne = 2,
    kBossAirTail = 3,
    kBossTransition4 = 4,  // the model's transition; the tail trail
    kBossTransition5 = 5,
    kBossHeadButt = 6,     // button 7
    kBossHeadBlow = 7,     // button 6
    kBossTailSwipe = 8,    // button 1; the tail trail
    kBossAirHeadButt = 9,  // button 0
    kBossAirVolley = 10,   // button 14; the volley from the tail at event 900
    kBossDying = 11,
    kBossDead = 12,
};

// One projectile of a volley.
struct SProjectile {
    CVector position;
    CVector spin;  // advanced by (2 pi, 4 pi, 0) a second; nothing reads it
    CVector velocity;
    float life;    // seconds left; 1 at launch
    u8 active;
    uint32_t effect;
    SProjectile() {}
};

class CBeastBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kProjectiles = 3;
    float ceilingYPos = 0;     // the height a leap cannot pass ("ceilingYPos")
    float hurtFlashTime = 0;   // seconds of the hurt flash left; 0.4 after a hurt
    float chargeDelay = 0;     // seconds before the charge effect may start
    float launchDelay = 0;     // seconds before a leap starts moving
    uint32_t chargeEffect = 0;
    int volleySfx = 0;
    u8 volleyActive = 0;
    SProjectile projectiles[kProjectiles];
    CMotionBlurStrip blurStrip;

    static int Head_3Bone, Tail_2Bone, R_Arm_Hind_HandBone, L_Arm_Hind_HandBone, Hip_ForeBone, Hip_Mid;
    static SVertexBone tailTip;     // the tip of the tail, on "Tail_2"
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated
    static const char* const kFiringFxFilename;  // "beastBossProjectile.fx"
    // The two handles the attack cries take in turn, and the one used last.
    static int hAttackSfx[2];
    static int ptr;

    // 1200 hit points, "BOSS_BEAST_MUTANT.dfm", blood type 2; the volley and
    // the strip cleared.
    CBeastBoss();
    ~CBeastBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    // A ceilingYPos below the boss (a block of version 1 has none) becomes the
    // boss's own height, with a warning: its leaps stay where it stands.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, "modelName", and from version 2 "motion state"
    // and "ceilingYPos".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The hurt flash while hurtFlashTime runs (opacity 0.5 x hurtFlashTime).
    bool renderTransparent() override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    // 3 in states 2, 3, 5, 9 and 10; 2 otherwise.
    int getHowImPositioned() override;
    void say(int voice) override;
    float getAttackRange() override { return 25.0f; }

    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void handleAttacks(int motionState);
    void getDesiredGoal(float dt);
    bool tryToAttack();
    // which: 0 a body blow, 99 / 88 / 77 the hits of projectiles 0 / 1 / 2.
    bool checkForDamage(int motionState, int which);
    void fireProjectile();
    void handleProjectile(float dt);
    void createSpecialEffects();
    void processBlurStrips(float dt);

    int motionState() const;

private:
    void setState(int state);
    // The button table: the first held button picks the state.
    void applyButtons();
};
