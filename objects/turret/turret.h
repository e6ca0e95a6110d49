// The gun emplacement: a skinned model with a swivelling body ("swivel")
// and a pitching barrel ("barrel01"), firing from its "tip". It picks the
// nearest visible character its targeting rule allows within its range,
// turns toward the target's aim point at 90 degrees a second and fires once
// heading and pitch are both within 5 degrees: a sentry gun (tracers and
// shells), a flame thrower (a flame effect and a sweeping damage volume) or
// a rocket launcher. It has a magazine and reloads, plays its activation,
// motor, firing, tail and reload sounds through a ring of five shared by all
// turrets, and blows apart into pieces when destroyed.
//
// Targeting rule (turretTargettingParam): 0 nobody, 1 any character but a
// hero, 2 only a hero, 3 only "CBug" characters (none exist: nobody), 4 and
// above any character. A fire rate of 0 or less never fires.
#pragma once
#include <cstdint>

#include "anim/model/instance.h"
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CCharacter;

class CTurret : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    enum { kSentry = 1, kFlameThrower = 2, kRocketLauncher = 3 };
    enum { kPartBase, kPartBarrel, kPartBody, kPartCanister, kPartPitch, kPartBox, kPartCount };
    enum { kSfxStart, kSfxLoop, kSfxTail, kSfxReload, kSfxHeading, kSfxPitch, kSfxCount };
    static constexpr int kMaxCandidates = 512;
    static constexpr int kSoundRingSize = 5;

    static int turretSwivelBone, turretTipBone, turretPitchBone;
    static const char* const kFireFxFilename;  // "flameThrower.fx"
    // The weapon sounds of every turret: at most five at once.
    static int soundRing[kSoundRingSize];
    static int soundRingSlot;

    int part[kPartCount];
    CVector aimPos;
    CCharacter* target;
    int sfx[kSfxCount];
    CDeformableModelInstance model;  // "turret.dfm"
    float fireRate;
    int ammoCount;
    int maxAmmoCount;
    float range;
    float damage;
    int turretClass;
    int weaponCode;
    int damageType;
    float hitValue;
    float fireCooldown;
    float reloadTime;
    float reloadTimer;
    float retargetTimer;
    float hitPoints;
    float desiredHeading, desiredPitch;
    float currentHeading, currentPitch;
    int turretTargettingParam;
    float maxPitch, minPitch, maxHeading, minHeading;  // archived only
    uint32_t flameEffect;
    float flameTimer;
    int flameAttackId;
    int active;
    bool firing;
    CModelInstance shellModel;  // "bullet.smf", the sentry's casings

    CTurret();
    ~CTurret() override;

    void process(float dt) override;
    bool render() override;
    // Blasts and flames (purpose 2) and projectiles (5) while intact.
    bool collideWithMe(CCollisionInfo& q) override;
    // Ignored when destroyed, for types 121 and 124 and its own hits.
    void getHurt(SDamageInfo& hit) override;
    void archive() override;
    // The model, its bones and parts, the class's weapon. False when the
    // base set-up declines.
    bool setup(char* errorText, CStrList& cacheList) override;

    // The explosion, the flying pieces, every sound stopped.
    void dieNow();
    bool destroyed() const { return hitPoints <= 0.0f; }
    // Whether the character can be seen from the tip; a current target out
    // of range is dropped first (and the answer is no).
    bool canTargetCharacter(CCharacter* c);
    // Whether the rule lets the turret target the character at all.
    bool allowedByRule(CCharacter* c) const;
    void selectTarget(float dt);
    void positionTurret(float dt);
    void rotateTurret(float dt);
    void pitchTurret(float dt);
    void fire();
    void handleFlameThrower();
    // The world position of a bone (the turret's own position for a bone
    // the model lacks), and the tip's world z axis.
    CVector boneWorldPos(int bone);
    CVector tipDirection();
    // The weapon sound "prefix + suffix" of the class.
    void weaponSoundName(const char* suffix, char* out, int size) const;
    // Starts a weapon sound through the shared ring into sfx[which].
    void startRingSfx(const char* name, int which);

private:
    void killSfx(int which);
    void turn(float desired, float* current, float dt, int motor);
    void playAt(const char* name);
};
