// CParasite: the flying creature. It hovers with a slow vertical bob, flies
// the air routes of the path graph, shoots a needle at the hero from up to
// 18 units away (launched by its motion's signal 5000) and after every
// attack flies to the far side of the hero before it attacks again. A hero
// whose bounce shield runs turns the needle back, and it can then strike
// any other creature. It dies as a rag doll through the character's
// soft-body states ("parasite.sbs"): the corpse falls, takes further hits
// and settles. It follows the creature frame (enemies/frame/creature.h)
// without gravity, capsule collision or a controls-to-motion step: its own
// air step moves it.
//
// Its motion states are the state list of "ENEMY_PARASITE.dfm", in this
// order.
#pragma once
#include "characters/character/character.h"
#include "render/model/material.h"
#include "render/model/modelinstance.h"

class CHUDTimer;

enum EParasiteState : int {
    kParasiteHover = 0,     // the only state in which it flies toward its destination
    kParasiteNeedle = 1,    // signal 5000 launches the needle
    kParasiteTailStab = 2,  // hit window at zone positions 1-2; never asked for by the class
    kParasiteHurt = 3,
    kParasiteSonic = 4,     // the stagger; death when sonicTimer runs out
};

class CParasite : public CCharacter {
    ACTOR_TYPE_DECLARE()
public:
    CVector needleVelocity = CVector(0, 0, 0);  // units per second
    u8 needleReflected = 0;                     // turned back by the hero's bounce shield
    float needleCooldown = 0;                   // seconds before the next needle attack may start
    CHUDTimer* hoverTimer = nullptr;            // the bob's phase, 0 .. 2 pi at 2 a second; owned
    float sonicTimer = 0;                       // seconds of stagger left before the sonic death
    float bobOffset = 0;                        // the bob's height applied in the last frame
    u8 restCheckPending = 1;                    // the settled corpse is still to be tested against the ground
    CVector lastAirDest = CVector(0, 0, 0);     // the path point the last full approach aimed from
    u8 evadePending = 0;                        // an attack was made: the next goal choice sends it away
    float knockSpeed = 0;                       // units per second, falling by 60 a second
    CVector knockDirection = CVector(0, 0, 0);  // the knock-back velocity in the parasite's axes
    float airSpeedFactor = 1;                   // this one's flying speed, 0.9 .. 1.7
    int needleSfx = 0;
    uint32_t needleEffect = 0;
    u8 needleActive = 0;
    CModelInstance needleModel;                 // "parasite_bullet.smf"
    CVector needlePosition = CVector(0, 0, 0);
    CVector needleOrient = CVector(0, 0, 0);    // pitch, heading, bank
    float needleLife = 0;                       // seconds of flight left
    // The kill bonus is given once, however often the death start runs.
    u8 killBonusGiven = 0;

    static int Tail_2Bone, Head_1Bone;
    static CMaterial burntMaterial;              // "inferno.tif", drawn over a burning parasite
    static const char* const kBulletFxFilename;  // "roachshot.fx"

    // 20 hit points, "ENEMY_PARASITE.dfm", radius 0.75, height 2.5, blood
    // type 2, personality values each in 0.5 .. 1, its speed factor; its
    // rag doll.
    CParasite();
    ~CParasite() override;

    // False when the character's set-up fails; fatal "Can't find bone %s in
    // skeleton %s!" when the model lacks "Tail_2" or "Head_1".
    bool setup(char* errorText, CStrList& cacheList) override;
    // The character's keys, then "modelName".
    void archive() override;
    void spawn(const CLocation& at, const CVector& orient, int flags) override;
    void process(float dt) override;
    // Kills the needle's effect.
    void stopProcessing(EStopProcessingReason reason) override;
    // True when the body was visible or a needle is in flight. While the
    // motion debug flag is on (not in the shadow pass) the rag doll's
    // spheres are drawn with the motion's debug text.
    bool render() override;
    // The burnt overlay while on fire (opacity burnTime / 10); returns false.
    bool renderTransparent() override;
    // The needle in flight; true while one is.
    bool renderPostHDR() override;
    bool collideWithMe(CCollisionInfo& q) override;
    void getHurt(SDamageInfo& damage) override;
    bool shouldTurnoffCollision(int) override { return false; }
    const char* getSoftBodySimFileName() override { return "parasite.sbs"; }
    void setupSoftBodyHurt(ESoftBodyState state, SDamageInfo& damage) override;
    void setAnimationForSoftBodySimStart(ESoftBodyState state) override;
    void setAnimationForSoftBodySimEnd(ESoftBodyState state) override;
    // A rag doll's position lies at its lowest point, on the floor it fell on.
    bool positionFollowsSoftBodyBottom() const override { return true; }
    // 2 disabled or at rest; 0 alive, and while its rag doll is not yet dead;
    // 1 while the rag doll falls (and once more after the ground check).
    int getDeadState() override;
    int getAlliance(CCharacter* other) override;
    int getHowImPositioned() override { return 2; }
    // 22 is its needle cry; the rest go to its voice lines.
    void say(int voice) override;
    float getAttackRange() override { return 18.0f; }

    // --- the frame's steps, by the parasite --------------------------------------------
    void handleRegularSim(float dt, int motionState);
    void processAI(int motionState, float dt);
    bool shouldProcessAI(int motionState, float dt);
    void getDesiredGoal(float dt);
    bool tryToAttack();
    bool tryToEvade();
    // which 99 tests the needle; motion state 2 the tail stab.
    bool checkForDamage(int motionState, int which);
    // The damage filter of the needle's test: a hero under the bounce shield
    // turns the needle back and takes nothing.
    bool handleProjectileDamage(const CCollisionInfo& hit, SDamageInfo* damage, void* context);
    void fireProjectile();
    void applyAirMovement(float dt);
    int getBodyState(float dt);
    void handleSonicDamage();

    int motionState() const;

private:
    void setState(int state);
    // The needle button: button 0 held starts the attack, else hovering.
    void needleButton();
    // The death start with a damage record.
    void startDeath(SDamageInfo& damage);
    void stopNeedle();
};

// A straight flight with clearance radius from `from` to `to`, meeting
// nothing but level geometry and doors: true when clear; false for a point
// that is not finite (hitPoint untouched) or when blocked (hitPoint the hit).
bool okToFlyHere(CCharacter* who, const CVector& from, const CVector& to, float radius, CVector& hitPoint);
// True when the same sweep meets level geometry or a door; false for a
// point that is not finite.
bool doorInMyWay(CCharacter* who, const CVector& from, const CVector& to, float radius);
