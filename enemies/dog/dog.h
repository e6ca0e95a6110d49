// CDog: the four-legged regular creature. It stands where it is placed until
// the hero comes within its guard distance, then chases him, bites him up
// close, leaps at a hero on higher ground and spits a glowing projectile
// from middle range; after each attack or landed hit it backs off for a
// while, and when it loses the hero it relaxes again. It flinches and is
// knocked back when hurt, staggers under the sonic cannon and dies three
// seconds later, burns to death after three and a half seconds, and leaves
// a blood pool and a kill bonus. It follows the creature frame
// (enemies/frame/creature.h).
//
// Its motion states are the state list of "enemy_dog.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

enum EDogState : int {
    kDogStand = 0,
    kDogRun = 1,
    kDogSpit = 2,     // motion signal 5000 launches the spit
    kDogBite = 3,     // hit window at zone positions above 1 up to 2
    kDogBiteB = 4,    // the bite button's bite; the same window
    kDogLeap = 5,     // flight and a hit test every frame
    kDogFlinch = 6,
    kDogSonic = 7,    // the stagger; death when sonicTimer runs out
    kDogDyingA = 8,
    kDogDeadA = 9,
    kDogDyingB = 10,
    kDogDeadB = 11,
    kDogDyingC = 12,
    kDogDeadC = 13,
};

class CDog : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    float leapTimer = 0;                        // leap cooldown; 3 after a leap
    u8 spitActive = 0;                          // a spit is in flight
    float spitTimer = 0;                        // spit cooldown, seconds
    CModelInstance spitModel;                   // "dog_bullet.smf"
    CVector spitPosition = CVector(0, 0, 0);
    CVector spitVelocity = CVector(0, 0, 0);    // units per second
    float spitLife = 0;                         // seconds of flight left
    uint32_t spitEffect = 0;                    // its "dogBullet.fx"
    float knockSpeed = 0;                       // units per second, falling by 60 a second
    CVector knockDirection = CVector(0, 0, 0);  // in the dog's axes
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death

    // The bones the dog uses, looked up again at every set-up.
    static int Shoulder_ForeBone, Shoulder_HindBone, Hip_MidBone, Thorax_MidBone, R_Arm_Mid_ForearmBone,
        L_Arm_Mid_ForearmBone, R_Arm_Fore_FootBone, L_Arm_Fore_FootBone, Head_1Bone, Head_6Bone;
    static SVertexBone stingerVertex;  // on "Thorax_Mid": where the spit leaves
    static CMaterial burntMaterial;    // "inferno.tif", drawn over a burning dog

    // 150 hit points, "enemy_dog.dfm", radius 2.75, height 2, blood type 2,
    // personality values each in 0.5 .. 1.
    CDog();
    ~CDog() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks one of the dog's bones.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // True when the body was drawn or a spit is in flight.
    bool render() override;
    // The burnt overlay while on fire (opacity burnTime / 10); returns false.
    bool renderTransparent() override;
    // The spit's model while it flies; true then.
    bool renderPostHDR() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    // 2 disabled or resting dead (the aftermath done once), 1 dying, 0 alive.
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    // 3 in the leap, 2 otherwise.
    int getHowImPositioned() override;
    // 5, 22 and 6 are its own attack cries; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 5.0f; }

    // --- the frame's steps, by the dog ----------------------------------------------
    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    void getDesiredDestination(float dt);
    void buildAIControls(float dt);
    bool tryToAttack();
    bool tryToEvade();
    // which 99 tests the spit; otherwise the bite or leap of the state.
    bool checkForDamage(int motionState, int which);
    void processControls(int motionState, float dt);
    // Launches the spit at the victim (motion signal 5000).
    void fireProjectile();
    // The damage filter of the dog's hits (context: the dog): a hero behind
    // his bounce shield turns a spit flying at him back and takes nothing.
    static bool handleProjectileDamage(const CCollisionInfo& hit, SDamageInfo* damage, void* context);

    // The current motion state (0 without a model).
    int motionState() const;

private:
    void setState(int state);
    void startDying(int type);
    void faceVictimOfCopy();
    void endSpit();
};
