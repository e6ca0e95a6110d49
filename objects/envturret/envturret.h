// The built-in turret: a fixed hostile weapon of the level that does not
// aim. While the first hero stays within its alert distance it alternates
// a pause and a burst, shooting along fixed directions of its own body: a
// single gun (yellow tracers ahead), a laser turret (four beams slanting
// down at 45 degrees, spinning 5 degrees a processed frame while it fires)
// or a twin gun (blue tracers). Shot to 0 hit points it shows its broken
// part, plays its death effect and stays dead.
//
// A fire rate of 0 or less never shoots (the bursts still come and go), and
// a type outside 0 to 2 prepares nothing and never shoots. The laser's loop
// sound stops when the turret is destroyed, leaves processing or goes.
#pragma once
#include <cstdint>

#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CEnvTurret : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    enum { kIdle = 0, kFiring = 1 };
    enum { kSingleGun = 0, kLaser = 1, kTwinGun = 2 };

    // Offsets in the body frame (y up, z forward).
    static const CVector exitPosGunA;
    static const CVector startPosGunB[4];
    static const CVector exitPosGunB[4];
    static const CVector exitPosGunC_T;
    static const CVector exitPosGunC_B;
    static const char* const kTurretDeathFxFilename;  // "turretexplosion.fx"
    static const char* const kLaserSparkFxFilename;   // "laserHit.fx"

    int state;
    CModelInstance model;  // "gun_turret.smf"
    int type;
    float hitPoints;
    float alertDistance;
    float fireRate;  // shots a second during a burst
    float fireTimer;
    float fireOnTime;
    float fireOffTime;
    float onTimer;
    float offTimer;
    bool flashOn;  // a shot was fired this frame
    float damageStrength;  // per laser beam and shot
    CModelInstance flashModel;  // "newflash.smf"
    int intactPart, brokenPart;
    uint32_t deathEffect;
    uint32_t sparkEffect[4];
    int laserStartSfx, laserLoopSfx;

    CEnvTurret();
    // Stops the laser's loop.
    ~CEnvTurret() override;

    // The burst and pause, the shots, the laser's spin and sounds; nothing
    // while hostile actors are frozen or the turret is destroyed.
    void process(float seconds) override;
    // Dropped from processing: the laser's loop stops, then the base.
    void stopProcessing(EStopProcessingReason reason) override;
    // Always while firing; otherwise the base test.
    bool amIVisible() override;
    bool render() override;
    // Every purpose, by the box.
    bool collideWithMe(CCollisionInfo& q) override;
    // Ignored when destroyed, for type 127, weapon code 12 and its own
    // shots; otherwise the hit points drop, to destruction at 0.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // Without the base set-up: the type's models and parts, the effects.
    bool setup(char* errorText, CStrList& cacheList) override;

    // One shot of the type; sets flashOn.
    void fire();
    // The damage ray of one laser beam between two world points.
    void checkForDamage(const CVector& start, const CVector& end);
    // Draws laser beam `beam` (1 to 4) and starts its spark.
    void renderLaser(const CVector& start, const CVector& end, int beam);
    // A body point in the world.
    CVector worldPoint(const CVector& body) const;

private:
    void shootBullet(const CVector& muzzleBody, unsigned head, unsigned tail);
    void renderFlash(const CVector& muzzleBody);
    void stopLaserLoop();
};
