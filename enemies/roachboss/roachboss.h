// CRoachBoss: the giant roach. It never turns: it paces forward and back
// along its own axis between four points in front of where it was placed,
// charges a purple lightning sphere in its belly and fires it at the hero,
// and answers a wound by raising a shield that soaks further hits into the
// power of a green hurt shot from its tail. Its shots fly faster as other
// roach bosses near it die. It dies with a fall, a landing thud and a pool
// of its blood. It follows the creature frame (enemies/frame/creature.h)
// and the bosses' damage rule (enemies/frame/bossrule.h).
//
// Its motion states are the state list of "BOSS_ROACH.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

enum ERoachBossState : int {
    kRoachBossStand = 0,
    kRoachBossWalk = 1,       // moving forward
    kRoachBossBack = 2,       // moving backward, or holding
    kRoachBossState3 = 3,     // no role of its own; the charge handling runs
    kRoachBossState4 = 4,     // no role of its own
    kRoachBossRaise = 5,      // button 13: the shield goes up
    kRoachBossShielded = 6,   // charging the tail; the hurt shot once the flinch cool-down is out
    kRoachBossHurtShot = 7,   // fires from the tail (signal 700)
    kRoachBossBellyStart = 8, // button 0
    kRoachBossBellyCharge = 9,  // the belly shot once chargeTimer is out
    kRoachBossBellyShot = 10,   // fires from the belly (signal 1400)
    kRoachBossDying = 11,
    kRoachBossFalling = 12,
    kRoachBossDead = 13,
};

// The boss's buttons of its control record.
constexpr int kRoachBossBellyButton = 0;
constexpr int kRoachBossShieldButton = 13;

class CRoachBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static const char* const kPurpleChargeFxFilename;     // "lightningSphere.fx"
    static const char* const kHurtBulletFxFilename;       // "hurtProjectile.fx"
    static const char* const kRoachBounceHitFxFilename;   // "absorb.fx"
    static const char* const kRoachShieldFxFilename;      // "shield.fx"
    static const char* const kRoachHurtCharge1FxFilename; // "lightningSphereGreen.fx"

    float hurtFlashTimer = 0;      // 0.3 on every hit; the white flash
    int attackVoiceSfx[2] = {0, 0};
    int attackVoiceIndex = 0;
    int footstepSfx = 0;
    int projectileSfx = 0;
    int impactSfx = 0;             // the landing thud's own handle
    CVector waypoints[4];
    int waypointIndex = 0;
    bool moveRequested = false;
    float moveTimer = 0;
    float chargeTimer = 0;
    float chargeEffectDelay = 0;
    float projectileBonus = 1.0f;  // added to both ends of the shot's damage
    uint32_t shieldEffect = 0;     // each effect handle 0 for none (or one that could not start)
    uint32_t chargeEffect = 0;
    uint32_t tailChargeEffect = 0;
    uint32_t projectileEffect = 0;
    uint32_t hurtProjectileEffect = 0;
    bool projectileLive = false;
    CModelInstance projectileModel;  // "roach_bullet.smf"
    CVector projectilePos = CVector(0, 0, 0);
    CVector projectileOrient = CVector(0, 0, 0);
    CVector projectileVelocity = CVector(0, 0, 0);
    float projectileLife = 0;
    CCharacter* buddies[2] = {nullptr, nullptr};
    float projectileSpeedFactor = 1.0f;

    static CMaterial hurtMaterial;
    static SVertexBone tailVertex, stomachVertex;
    static int Tail_1Bone, Head_1Bone, Hip_ForeBone, Thorax_ForeBone, R_Leg_Fore_FootBone, L_Leg_Fore_FootBone;

    // 600 hit points, "BOSS_ROACH.dfm", radius 2, height 6, green blood,
    // personality values each in 0.5 .. 1.
    CRoachBoss();
    ~CRoachBoss() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of its six bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The white flash while hurtFlashTimer runs; returns false.
    bool renderTransparent() override;
    // The projectile in flight; true when it drew.
    bool renderPostHDR() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override { return CCharacter::collideWithMe(q); }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // "NAME-mt-?.wav @ VOLUME" at the bone; the surface is always metal.
    void playFootstep(int bone, float volume, char* name) override;
    // 2 disabled or on the ground dead (pool once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    // 2 while it falls and lies (12, 13), else 3: it rests on no actor.
    int getHowImPositioned() override;
    void say(int voice) override;
    float getAttackRange() override { return 30.0f; }

    // --- the frame's steps ----------------------------------------------------------
    void handleRegularSim(float dt, int motionState);
    bool shouldProcessAI(int motionState, float dt);
    void processAI(int motionState, float dt);
    void processControls(int motionState, float dt);
    void handleChargeUp(int motionState);
    void createSpecialEffects(int motionState);
    // Nothing without a victim.
    void fireProjectile();
    // kind 99, the projectile: true when it hurt the hero.
    bool checkForDamage(int motionState, int kind);
    void setupBuddyList();

    int motionState() const;

private:
    void setState(int state);
    void endProjectile();
};
