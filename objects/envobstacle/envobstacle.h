// The hazard drone: a hostile security drone of the level that cannot be
// destroyed. Four kinds share the class: a lightning drone patrolling a
// loop of path points and striking the hero with lightning, a laser drone
// sweeping a beam toward a fixed point and burning a scorch mark there, a
// blade drone patrolling while it spins and cuts what it touches, and a
// flamer drone spinning with two jets of flame. Hit points run out: stunned
// for five seconds, then it resumes at full hit points.
//
// At most 10 path points are kept (a record naming more keeps the first 10
// and reads the rest without storing them, with a warning); without points
// a drone neither patrols nor starts at a random point. A laser drone of
// speed 0 does not sweep.
#pragma once
#include <cstdint>

#include "render/model/material.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CEnvObstacle : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    enum { kLightning = 0, kLaser = 1, kBlade = 2, kFlamer = 3 };
    enum { kModeIdle = 0, kModeAttack = 1, kModeHold = 2 };
    static constexpr int kMaxPathPoints = 10;
    static const CVector frontPipePos;  // (0, 0, 0.5)
    static const CVector rearPipePos;   // (0, 0, -0.5)
    // The kinds' shared materials, reset at every set-up to defaults with
    // their first textures "bluespecgrad.tif", "redspecgrad.tif",
    // "yellowspecgrad.tif", "silverspecgrad.tif" and "greenspecgrad.tif".
    static CMaterial lightningMaterial, firingMaterial, laserMaterial, bladeMaterial, flamerMaterial;

    CModelInstance model;
    int ObstacleType;
    int mode;
    int pathIndex;
    int numPoints;
    bool randomStart;
    CVorakActor* pathPoint[kMaxPathPoints];
    uint32_t mainEffect, frontFlameEffect, rearFlameEffect, stunEffect, smokeEffect;
    float speed;
    CVector velocity;
    float travelTime, fullTravelTime;
    float maxHitPoints;
    float hitpoints;
    float stunTimer;
    CVector endPoint;
    float alertDistance;
    float cooldown;
    float actionTimer;
    float laserOnTime, laserOffTime;
    float damageStrength;  // negative: the kind's default at set-up
    float beamGlow, beamGlowRate;
    int weaponStartSfx, weaponLoopSfx, weaponTailSfx, motionLoopSfx, waypointSfx, hurtSfx;
    CVorakActor* targetActor;
    CVector hitPoint, hitNormal;
    float charge;  // 0..1, the scorch mark's heat

    CEnvObstacle();

    void process(float seconds) override;
    // Kills the five effects.
    void stopProcessing(EStopProcessingReason reason) override;
    // Always while attacking or for a laser drone; else the base test.
    bool amIVisible() override;
    bool render() override;
    // Blasts (2), bullets (5) and purpose 7, by the box.
    bool collideWithMe(CCollisionInfo& q) override;
    // Hits from drones are ignored, and while stunned all but sonic ones;
    // hit points out: stunned for 5 s at full hit points again.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;

    // The kind's damage query; true when an actor was damaged.
    bool checkForDamage();
    void processMotionSnd(int reachedWaypoint, float volume);
    void processWeaponSnd(int firing, int stopAll);
    void renderLaser();
    void renderLightning();
    void renderScorchMark();

    // The shared material of the drone's kind and mode: a lightning drone's
    // firing one while it strikes (modes 1 and 2), else its own; a laser
    // drone's own below 4.0 damage, else the firing one; the blade's and the
    // flamer's own; null for an inert kind. The model is drawn with its own
    // materials, not with this one.
    CMaterial* kindMaterial() const;
    // The beam's colour (0x00RRGGBB): red above 4.0 damage, else amber.
    unsigned beamColour() const;
    // The scorch mark's colour (0xAARRGGBB) at the current charge.
    unsigned scorchColour() const;

private:
    void prepareLaser();
    void killEffects();
    // Advances to the next path point when the current one is within 2 on
    // each axis; whether it did.
    bool patrolStep();
    CVector velocityToward(const CVector& p) const;
    void glow(const CVector& at, float size, unsigned rgb);
    void moveBy(float seconds);
    void placeFlames();
};
