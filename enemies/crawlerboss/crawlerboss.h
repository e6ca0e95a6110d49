// CCrawlerBoss: the crawler species' boss. It does not walk: it turns in
// place, throws a charged rock that forms at its right fore hand, is held
// through a wind-up and flies straight at the hero, faster as the boss loses
// health, and every few seconds slams the floor toward one of four fixed
// points in turn, hurting what stands at its foot, shaking every view,
// raising dust at three placed rubble positions and dropping three rubble
// rocks from there. Its hind legs leave trails while it slams and its
// throwing arm while it winds up; it flashes white when hurt and takes full
// damage only around its hip. It follows the creature frame
// (enemies/frame/creature.h) and is drawn at twice its model's size.
//
// Its motion states are the state list of "BOSS_CRAWLER.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "characters/motionblur/motionblur.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

enum ECrawlerBossState : int {
    kCrawlerBossStand = 0,
    kCrawlerBossTurn = 1,
    kCrawlerBossWindUp = 2,  // button 0 or 8; the arm's trail
    kCrawlerBossSlam = 3,    // button 13; hit window at zone positions 1-2, the legs' trails
    kCrawlerBossThrowA = 4,  // 4, 5, 7, 8: the rock held until its release
    kCrawlerBossThrowB = 5,
    kCrawlerBossState6 = 6,
    kCrawlerBossThrowC = 7,
    kCrawlerBossThrowHold = 8,
    kCrawlerBossRelease = 9,  // asked for when the rock leaves the hand
    kCrawlerBossDying = 10,
    kCrawlerBossDead = 11,
};

// One rubble rock of the arena: placed at startPos, it drops at a slam.
struct SRock {
    CVector position = CVector(0, 0, 0);
    CVector angles = CVector(0, 0, 0);
    CVector velocity = CVector(0, 0, 0);
    float life = 0;                       // seconds left of the fall
    CVector startPos = CVector(0, 0, 0);  // "rockList[i].startPos"
    CVector spinRate = CVector(0, 0, 0);  // the angles grow by four times this a second
    u8 active = 0;                        // falling
    u8 placed = 0;                        // startPos was read: a rock never placed never drops
    CModelInstance model;
};

class CCrawlerBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    static constexpr int kRocks = 3;
    static constexpr int kSlamPoints = 4;
    float hurtFlashTime = 0;
    float slamTimer = 0;        // until the next slam is allowed (4 at set-up); may go below 0
    u8 slamReady = 0;
    CVector slamPoints[kSlamPoints];
    int slamPointIndex = 0;
    CVector hipPoint = CVector(0, 0, 0);  // "Hip_Hind" in the body frame: the weak spot
    float throwDelay = 0;       // until a wound-up rock is released (1.5)
    float chargeDelay = 0;      // before the throw states may start the charge again (0.5)
    uint32_t chargeEffect = 0;
    uint32_t projectileEffect = 0;
    int projectileSfx = 0;
    int impactSfx = 0;
    u8 projectileActive = 0;    // the rock flies
    u8 projectileCharging = 0;  // the rock is held at the hand
    CModelInstance projectileModel;
    CVector projectilePosition = CVector(0, 0, 0);
    CVector projectileAngles = CVector(0, 0, 0);
    CVector projectileVelocity = CVector(0, 0, 0);
    float projectileLife = 0;
    SRock rockList[kRocks];
    CMotionBlurStrip legBlurRight, legBlurLeft, armBlur;

    static const char* const kChargeFxFilename;  // "CrawlerBossProjectile.fx"
    static const char* const kDebrisFxFilename;  // "debrisCrawler.fx"
    static CMaterial hurtMaterial;
    static int R_Arm_Fore_Hand_Finger1_UpperBone, L_Arm_Fore_Hand_Finger1_UpperBone, R_Leg_Hind_FootBone,
        L_Leg_Hind_FootBone, Hip_HindBone, R_Arm_Fore_Forearm, R_Arm_Fore_Lower;
    static SVertexBone legBlurVertexRight1, legBlurVertexRight2, legBlurVertexLeft1, legBlurVertexLeft2,
        armBlurVertexRight1, armBlurVertexRight2;
    static int hAttackSfx[2];
    static int ptr;

    // 900 hit points, "BOSS_CRAWLER.dfm", radius 2, height 4.5, blood type 2;
    // the rock "RUBBLE_SMALL.SMF" and the rubble "rubble_beam.smf",
    // "rubble_a.smf", "rubble_b.smf".
    CCrawlerBoss();
    ~CCrawlerBoss() override;

    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, "modelName", and from version 2 the rocks'
    // "rockList[0].startPos" .. "[2]".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    bool renderTransparent() override;
    // The rock held or in flight and the falling rubble.
    bool renderPostHDR() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    int getHowImPositioned() override { return 2; }
    void say(int voice) override;
    // 5 while the hero's height is within 5 of the boss's, else 25.
    float getAttackRange() override;

    void handleRegularSim(float dt, int motionState);
    void advanceAnimation(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void handleOverheadAttack(int motionState);
    void createSpecialEffects(int motionState);
    // Throws the rock held at the hand; nothing without a victim or a rock
    // held (each wind-up throws once).
    void fireProjectile();
    // 1 the slam's dust, 2 its falling rocks.
    void createRocks(int phase);
    void getDesiredGoal(float dt);
    void buildAIControls(float dt);
    bool tryToAttack();
    // which 0 the slam, 99 the thrown rock, 66 / 77 / 88 rocks 0 / 1 / 2.
    bool checkForDamage(int motionState, int which);
    void processBlurStrips(float dt);
    // The thrown rock's speed factor by health: 1, 1.25, 1.5, 1.75.
    float healthFactor() const;

    int motionState() const;

private:
    void setState(int state);
    void applyButtons();
    void endFlight();
    CVector recordWorld(const SVertexBone& record);
};
