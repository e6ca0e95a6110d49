// CDogBoss: the dog species' boss. It waits at its home position facing the
// arena and attacks in bouts: a charge straight ahead at the hero followed
// by a claw strike, a head bite or a tail swipe and a walk back home; a
// standing attack that throws glowing projectiles from its fore hands; or a
// lightning bolt from its tail's tip to a point beside the hero. It cannot
// be hurt while it waits at home, takes fixed damage from the heavy
// weapons, flashes when hurt and trails its claws; at its death the two
// actors named as its guardians step in. It never turns: it keeps the
// orientation the level gives it, and a phase machine picks its motion
// states in place of the creature frame's goals and controls.
//
// Its motion states are the state list of "BOSS_DOG.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"
#include "render/texture/texture.h"

enum EDogBossState : int {
    kDogBossStand = 0,
    kDogBossCharge = 1,
    kDogBossWalkBack = 2,   // backwards, home
    kDogBossThrowA = 4,     // the standing attacks: signals 23 and 69 throw
    kDogBossThrowB = 5,
    kDogBossClawRight = 6,  // the blow at the right fore hand from zone position 1
    kDogBossClawLeft = 7,
    kDogBossBolt = 9,       // signal 100 starts the tail bolt
    kDogBossTailSwipe = 10,
    kDogBossHeadBite = 11,
    kDogBossDyingA = 12,
    kDogBossDeadA = 13,
    kDogBossDyingB = 14,
    kDogBossDeadB = 15,
    kDogBossDyingC = 16,
    kDogBossDeadC = 17,
};

// The phases of the boss's bouts.
enum EDogBossPhase : int {
    kDogPhaseHome = 0,      // waiting at home; hits do nothing
    kDogPhaseCharge = 1,
    kDogPhaseWalkBack = 2,
    kDogPhaseClaw = 3,
    kDogPhaseBite = 4,
    kDogPhaseTail = 5,
    kDogPhaseStanding = 6,  // the standing throw
    kDogPhaseBolt = 7,
    kDogPhaseDead = 8,
};

class CDogBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kProjectiles = 5;
    static constexpr int kTrailVertices = kBlurStripVertices;

    // One thrown projectile.
    struct SDogBossProjectile {
        uint32_t effect = 0;  // its "dogBossProjectile.fx"
        CVector position = CVector(0, 0, 0);
        CVector velocity = CVector(0, 0, 0);  // units per second
        float life = 0;                        // seconds left
        u8 active = 0;
        int sfx = 0;  // its flight sound
    };

    float hurtFlashTime = 0;  // 0.4 after every accepted hit
    int attackSfx[2] = {0, 0};
    int attackSfxIndex = 0;
    int phase = kDogPhaseHome;
    CVector chargeVelocity = CVector(0, 0, 0);  // of the charge or the walk back
    CVector homePosition = CVector(0, 0, 0);    // the position at set-up
    u8 blowLanded = 0;                          // the current blow hit the hero
    SDogBossProjectile projectiles[kProjectiles];
    uint32_t boltEffect = 0;     // "dogBossStar.fx" at the tail's tip
    uint32_t boltHitEffect = 0;  // "dogBossHit.fx" at the bolt's end
    float boltScroll = 0;        // the beam's texture scroll, in [0, 1)
    CVector boltTarget = CVector(0, 0, 0);
    CVorakActor* guardian1 = nullptr;  // "guardian #1"
    CVorakActor* guardian2 = nullptr;  // "guardian #2"
    u8 clawTrails = 0;                 // the claw trails are fed this frame
    // The trails' last right hand, right forearm, left hand and left forearm points.
    CVector lastTrailPoints[4] = {CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0)};
    CMotionBlurStrip rightTrail, leftTrail;

    static int R_Arm_Fore_HandBone, L_Arm_Fore_HandBone, L_Leg_Fore_FootBone, R_Leg_Fore_FootBone, Tail_5Bone,
        Head_2Bone, R_Arm_Fore_Forearm, L_Arm_Fore_Forearm;
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated
    static textureStruct boltTex;   // "lightningScroll.tif"
    static const char* const kProjectileFxFilename;  // "dogBossProjectile.fx"

    // 500 hit points, "BOSS_DOG.dfm", radius 3, height 3.1, blood type 2.
    CDogBoss();
    ~CDogBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    // Home is where the boss stands at set-up.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, "modelName", from version 2 "guardian #1" and
    // from version 3 "guardian #2" (actor references).
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // The body, the bolt's beam while it runs, the claw trails.
    bool render() override;
    // The hurt flash while hurtFlashTime runs (opacity 0.5 x hurtFlashTime).
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    // Its bounding box.
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    int getDeadState() override;
    void say(int voice) override;

    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    void advanceAnimation(float time, int motionState);
    bool checkForDamage(int motionState, int which);
    // 0 the right fore hand, 1 the left; nothing when all five fly.
    void startProjectile(int hand);
    void processProjectiles(float dt);
    void startTailBolt();
    void processTailBolt(float dt);
    // Feeds both claw trails from the fore hands and forearms.
    void feedTrails();

    int motionState() const;

private:
    void setState(int state);
    void decide();
    void startWalkBack();
    // True once the boss is at desiredDestination or has passed it along chargeVelocity.
    bool arrived();
    void stopProjectile(SDogBossProjectile& p);
    void killBolt();
};
