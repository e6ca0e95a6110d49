// CParasiteBoss: the parasite species' boss. It stays where it is placed
// with the heading it was placed with, fires volleys of two glowing
// projectiles from its hind feet, spits acid that leaves a burning pool where
// it lands, and bites what is before its mouth when a pad or recorded input
// asks it to. At half health it collapses as if dead, lies still under a
// rising effect and gets up again with the health it kept; at zero health it
// dies for good and sets the persistent event of its name followed by
// "Dead". Its placed name ("ParasiteBoss0", "ParasiteBoss1" or
// "ParasiteBoss2") selects its dying and rising motions; under any other
// name it takes those of "ParasiteBoss0", with a warning. It follows the
// creature frame (enemies/frame/creature.h) without movement; the logical
// buttons of its control record choose its states, and it plays only its
// own voice files.
//
// Its motion states are the state list of "BOSS_PARASITE.dfm", in this
// order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

enum EParasiteBossState : int {
    kPBossStand = 0,
    kPBossVolley = 1,     // button 0; signal 1400 the charge, 700 the volley
    kPBossVolleyB = 2,    // handled as 1; never asked for
    kPBossRecover = 3,    // at the end of a volley
    kPBossRecoverB = 4,
    kPBossBite = 5,       // button 7; a damage test every frame
    kPBossSpit = 6,       // button 6; signal 1400 spits
    kPBossDyingA = 7,
    kPBossDeadA = 8,
    kPBossRiseA = 9,
    kPBossDyingB = 10,
    kPBossDeadB = 11,
    kPBossRiseB = 12,
    kPBossDyingC = 13,
    kPBossDeadC = 14,
};

class CParasiteBoss : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    // One projectile of the volley.
    struct SProjectile {
        CVector position;
        CVector orient;    // pitch, heading, bank
        CVector velocity;  // units per second
        float life;        // seconds
        SProjectile() {}
    };

    float hurtFlashTime = 0;   // 0.4 after every hurt
    float resurrectTimer = 0;  // from the first dead pose to rising; 1.0
    float spitFlightTime = 0;  // until the spat acid lands
    float acidPoolTime = 0;    // of the acid pool's damage left; 1.5
    float volleyTimer = 0;     // of the volley state left; 1.3
    float chargeDelay = 0;     // before the charge glow may start; 0.1
    uint32_t chargeEffect = 0;
    uint32_t volleyEffect = 0;     // follows the first projectile
    uint32_t resurrectEffect = 0;  // over the collapsed boss
    uint32_t spitEffect = 0;
    uint32_t acidPoolEffect = 0;
    int volleySfx = 0;
    int sizzleSfx = 0;
    CVector spitLandingPoint = CVector(0, 0, 0);
    u8 spitInFlight = 0;
    u8 acidPoolActive = 0;
    u8 volleyActive = 0;
    CModelInstance projectileModel;  // "roach_bullet.smf"
    SProjectile projectiles[2];
    int deathCount = 0;  // 0 alive; 1 lying after the collapse; 2 risen; 3 dead for good
    u8 halfDeathActive = 0;
    u8 halfDeathDone = 0;

    static int Head_6Bone, R_Head_MouthBone, L_Head_JawBone, R_Leg_Fore_FootBone, L_Leg_Fore_FootBone,
        R_Leg_Hind_Foot_Toe1_LowerBone, L_Leg_Hind_Foot_Toe1_LowerBone;
    static CMaterial hurtMaterial;  // "white.tif", self-illuminated
    static const char* const kChargeFxFilename;     // "lightningSphereGreen.fx"
    static const char* const kReleaseFxFilename;    // "lightningSphereGreen.fx", cached only
    static const char* const kRessurectFxFilename;  // "ressurect.fx"
    static const char* const kSpitFxFilename;       // "SpitAcidParasite.fx"
    static const char* const kSplashFxFilename;     // "SpitAcidParasite_splash.fx"

    // 675 hit points, "BOSS_PARASITE.dfm", radius 2, height 5.5, blood type
    // 2; every member cleared.
    CParasiteBoss();
    ~CParasiteBoss() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    // The hurt flash while hurtFlashTime runs (opacity 0.5 x hurtFlashTime).
    bool renderTransparent() override;
    // The volley's two projectiles; true while it flies.
    bool renderPostHDR() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or in a dead pose (its aftermath once per pose); 0 alive
    // and not collapsing; 1 dying.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    int getHowImPositioned() override { return 2; }
    // Its own voice files only: 1, 5, 6, 9, 11, 13, 22.
    void say(int voice) override;
    float getAttackRange() override { return 40.0f; }

    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void fireProjectile();
    void createSpecialEffects(int motionState);
    // which 99 the volley's first projectile, 88 the acid pool; motion
    // state 5 the bite.
    bool checkForDamage(int motionState, int which);
    int getBodyState(float dt);

    // The row of the dying and rising table for the placed name: 0, 1 or 2;
    // any other name takes row 0, with a warning once.
    int nameRow();
    int dyingState();
    int risingState();

    int motionState() const;
    // The button table of a pad, a recorded input or the AI: the first held
    // of 0 (the volley), 6 (the spit) and 7 (the bite) is taken, the later
    // ones stay held; none held, it stands.
    void applyButtons();

private:
    void setState(int state);
    void startDying();
    int row = -1;  // the name's row, found at the first need
};
