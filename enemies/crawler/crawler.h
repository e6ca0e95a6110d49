// CCrawler: the clawed crawler. It walks the floor, swipes with a fore claw
// up close, breathes fire from its mouth at medium range once a swipe has
// landed (one landed swipe earns one breath), backs off after each attack,
// chases a hero it has lost for as long as he stays within its guard
// distance (it never searches), burns, staggers under the sonic cannon and
// dies in one of three ways. It follows the creature frame
// (enemies/frame/creature.h) and is drawn at 0.75 of its model's size; its
// capsule keeps its full size.
//
// Its motion states are the state list of "ENEMY_CRAWLER.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum ECrawlerState : int {
    kCrawlerStand = 0,
    kCrawlerWalk = 1,
    kCrawlerSwipeA = 2,      // button 8; hit window at zone positions 1-2
    kCrawlerSwipeB = 3,      // button 10; the same window
    kCrawlerHeadStrike = 4,  // the same window (never asked for by the crawler)
    kCrawlerBreath = 5,      // button 9; flames from zone 1, hurting to zone 3
    kCrawlerHurtWalking = 6,
    kCrawlerHurt = 7,
    kCrawlerSonic = 8,
    kCrawlerDyingA = 9,
    kCrawlerDeadA = 10,
    kCrawlerDyingB = 11,
    kCrawlerDeadB = 12,
    kCrawlerDyingC = 13,
    kCrawlerDeadC = 14,
};

class CCrawler : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float breathDamageDelay = 0;                // 0.4 when a breath starts: its first flames hurt nothing
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death
    u8 breathReady = 0;                         // a landed swipe earns one breath
    uint32_t breathEffect = 0;                  // the breath's effect while it plays
    float knockSpeed = 0;
    CVector knockDirection = CVector(0, 0, 0);  // in the crawler's axes
    CVector deathSpot = CVector(0, 0, 0);       // what a dying crawler turns to face, once

    static const char* const kFireBreathFxFilename;  // "fireBreath.fx"
    static CMaterial burntMaterial;                  // "inferno.tif"
    static SVertexBone mouthVertex;                  // on "Head_2"
    static int R_Arm_Fore_Hand_Finger2_LowerBone, L_Arm_Fore_Hand_Finger2_LowerBone, R_Leg_Fore_Foot_Toe1_UpperBone,
        L_Leg_Fore_Foot_Toe1_UpperBone, Hip_HindBone, Shoulder_ForeBone, R_Arm_Fore_LowerBone, L_Arm_Fore_LowerBone,
        Head_2Bone;

    // 200 hit points, "ENEMY_CRAWLER.dfm", radius 2.5, height 5.1, blood
    // type 2, personality values each in 0.5 .. 1.
    CCrawler();
    ~CCrawler() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    // 0 walking or hurt while walking, 2 otherwise.
    int getHowImPositioned() override;
    void say(int voice) override;
    float getAttackRange() override { return 8.0f; }

    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    bool tryToAttack();
    bool tryToEvade();
    bool checkForDamage(int motionState, int which);
    void processControls(int motionState, float dt);
    void dieNow(SDamageInfo& damage);
    void setupDying(SDamageInfo& damage) { dieNow(damage); }
    void handleSonicDamage();
    // Each frame of the breath: the flames from zone 1, the sweep's hits from
    // 0.4 s after they start to zone 3.
    void handleFireAttack(int motionState);
    // Starts the breath at the mouth (nothing while one still plays).
    void createSpecialEffects();

    int motionState() const;

private:
    void setState(int state);
};
