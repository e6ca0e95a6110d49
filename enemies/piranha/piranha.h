// CPiranha: the small, quick-turning clawed biter with 10 hit points. It
// rushes a hero it has found, bites with its mouth, runs off to a point 7
// to 12 units away after every bite and comes back to bite again, and heads
// back to its spawn point when it bumps into a door. It burns, staggers and
// dies under the sonic cannon and dies in one of three ways. It follows the
// creature frame (enemies/frame/creature.h) and never patrols, searches or
// falls back on its own: its goals are Relaxed, Chase, Attack and Evading.
//
// Its motion states are the state list of "enemy_piranha.dfm", in this order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"

enum EPiranhaState : int {
    kPiranhaStand = 0,
    kPiranhaWalk = 1,
    kPiranhaBite = 2,    // the AI's bite (button 7): hit window at zone positions above 1 up to 2
    kPiranhaBiteB = 3,   // the pad's bite (button 2): a hit test every frame
    kPiranhaHurt = 4,
    kPiranhaSonic = 5,   // the stagger; death when sonicTimer runs out
    kPiranhaDyingA = 6,
    kPiranhaDeadA = 7,
    kPiranhaDyingB = 8,
    kPiranhaDeadB = 9,
    kPiranhaDyingC = 10,
    kPiranhaDeadC = 11,
};

class CPiranha : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    u8 evadePending = 0;                        // a bite was chosen: the next goal choice runs off
    float knockSpeed = 0;                       // units per second, falling by 60 a second
    CVector knockDirection = CVector(0, 0, 0);  // in the piranha's axes
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death

    static int Hip_MidBone, Head_3Bone, Head_2Bone, R_Leg_Fore_LowerBone, L_Leg_Fore_LowerBone, R_Leg_Mid_LowerBone,
        L_Leg_Mid_LowerBone;
    static SVertexBone mouthVertex;  // on "Head_2": the centre of the bite
    static CMaterial burntMaterial;  // "inferno.tif"

    // 10 hit points, "enemy_piranha.dfm", radius 1.25, height 2.6, blood type 2.
    CPiranha();
    ~CPiranha() override;

    // False when the character's set-up fails; fatal when a bone is missing.
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    // The spawn point becomes lastDestination, where a door bump sends it.
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    bool render() override;
    bool renderTransparent() override;
    void getFootstepWavName(char* out) override;
    bool collideWithMe(CCollisionInfo& q) override;
    int getAimPoint(CVector*) override { return 0; }
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    void say(int voice) override;
    float getAttackRange() override { return 15.0f; }

    int getBodyState(float dt);
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    bool tryToAttack();
    bool tryToEvade();
    bool checkForDamage(int motionState, int which);
    // The control step: the walk inputs, then the bite buttons or walking.
    void processControls();

    int motionState() const;

private:
    void setState(int state);
    void startDying(const SDamageInfo& damage);
    void faceVictimOfCopy();
};
