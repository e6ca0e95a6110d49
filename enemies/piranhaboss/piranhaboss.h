// CPiranhaBoss: the giant piranha. It stays where it is placed, turns to
// face the hero and attacks with one of two moves chosen at random: a claw
// swipe that trails glowing light behind three legs, or a spit that hurls
// a burning spiked ball trailing a fire worm; both throw the ball. Its hide
// is armoured: a hit counts only inside the windows its motions open, and
// any other bounces off as one spark. Up to two other piranha bosses within
// 100 units slow its rhythm while they live. It dies in one death motion
// and leaves a pool of its blood; it reports no score.
//
// Its motion states are the state list of "BOSS_PIRANHA.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

enum EPiranhaBossState : int {
    kPiranhaBossStand = 0,   // "standdefault": spawn, idling under the ignore-hero switch
    kPiranhaBossReady = 1,   // the AI's resting state
    kPiranhaBossClaw = 3,    // the claw swipe: leg trails
    kPiranhaBossWindUp = 4,  // the spit
    kPiranhaBossHold = 5,    // until spitTimer runs out
    kPiranhaBossFinish = 6,
    kPiranhaBossDying = 7,
    kPiranhaBossDead = 8,
};

// The boss's buttons of its control record.
constexpr int kPiranhaBossSpitButton = 6;
constexpr int kPiranhaBossClawButton = 14;

class CPiranhaBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kStrips = 3;  // the middle, right and left legs
    static const char* const kChargeFxFilename;  // "fireWorm.fx"

    float hurtFlashTimer = 0;       // 0.4 after every hit taken
    int attackVoiceSfx[2] = {0, 0};
    int attackVoiceIndex = 0;
    bool vulnerable = false;        // opened by signal 900, closed by 950
    float spitTimer = 0;            // before the spit's hold moves on (1.5 at each attack)
    float chargeEffectDelay = 0;    // before the mouth effect may start (0.2 at each attack)
    uint32_t mouthEffect = 0;
    uint32_t projectileEffect = 0;
    int projectileSfx = 0;          // the launch sound
    bool projectileLive = false;
    CModelInstance projectileModel;  // "SPIKED_BALL.SMF"
    CVector projectilePos = CVector(0, 0, 0);
    CVector projectileOrient = CVector(0, 0, 0);  // pitch, heading, bank: it tumbles
    CVector projectileVelocity = CVector(0, 0, 0);
    float projectileLife = 0;       // flight time left
    bool mouthEffectStarted = false;
    CCharacter* buddies[2] = {nullptr, nullptr};  // other piranha bosses within 100 units
    float projectileSpeedFactor = 0;              // the tempo, from the buddies each frame
    CMotionBlurStrip blurStrips[kStrips];

    static SVertexBone mouthVertex, toothVertex, blurLegVertexMiddle1, blurLegVertexMiddle2, blurLegVertexRight1,
        blurLegVertexRight2, blurLegVertexLeft1, blurLegVertexLeft2;
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated

    // 200 hit points, "BOSS_PIRANHA.dfm", radius 2, height 4.5, blood type 2.
    CPiranhaBoss();
    // Destroys the projectile's model; no other boss keeps it as a buddy.
    ~CPiranhaBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // The model when visible, then the three strips; true when visible.
    bool render() override;
    bool renderTransparent() override;
    // The spiked ball while it flies; true when it drew.
    bool renderPostHDR() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override { return CCharacter::collideWithMe(q); }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    void say(int voice) override;
    float getAttackRange() override { return 35.0f; }

    void handleRegularSim(float dt, int motionState);
    bool shouldProcessAI(int motionState, float dt);
    void processAI(int motionState, float dt);
    void handleSpitAttack(int motionState);
    void createSpecialEffects(int motionState);
    void fireProjectile(int motionState);
    // Only 99, the ball: true when it hurt the hero (and ended).
    bool checkForDamage(int motionState, int which);
    // One spark where a hit outside the window landed.
    void ricochetBullet(SDamageInfo& damage);
    void processBlurStrips(float dt);
    // Up to two other piranha bosses within 100 units, in search order.
    void setupBuddyList();

    int motionState() const;

private:
    void setState(int state);
    void chooseState();
    void endProjectile();
    CPiranhaBoss* nextLive = nullptr;  // every live piranha boss, for the buddies' sake
    CPiranhaBoss* prevLive = nullptr;
    static CPiranhaBoss* firstLive;
};
