// The drones: small flying companions a mission places as "CDrone" actors.
// A drone hovers where it was placed until the hero comes within 6 units,
// then joins him (up to three at once, each on its own orbit). A following
// drone picks the nearest suitable character in range, flies to an attack
// point beside it, attacks briefly (a sweeping laser, a lightning bolt or a
// plasma shot, by type), flies back and reloads. Every attack uses a shot;
// a drone with none left when it next tries dies in a small explosion. A
// fourth drone picked up refills or replaces one of the three.
//
// CDrone is the actor and runs its own state machine; CDroneManager, inside
// the hero, holds the collected drones (it does not own them: they are the
// mission's actors) and places them on their orbits every hero frame. The
// hero kills them all when it dies and when boss mode starts.
//
// Of the attacks only the plasma drone's hurts; the laser and lightning
// drones carry damage values that no step applies.
//
// Sounds: the weapon start and loop sounds go through one ring of five
// handles shared by every drone; a new one cuts the ring's oldest. While the
// game's cinematic letterbox is on no weapon sound starts (attacks go on),
// but a running loop is still stopped when the attack ends, when the drone
// dies and when it is destroyed: no sound outlives or follows a gone drone.
#pragma once
#include "render/model/modelinstance.h"
#include "world/actor/actor.h"

class CCharacter;

constexpr int kMaxHeroDrones = 3;
constexpr float kDronePickupDistance = 6.0f;
constexpr float kDroneFlySpeed = 35.0f;
constexpr int kDroneSearchMax = 512;

// droneState.
enum EDroneState : int {
    kDroneWaiting = 0,    // where placed, hover sound
    kDroneOrbiting = 1,   // around the hero: searching, reloading
    kDroneDying = 2,      // the death effect plays and follows it
    kDroneFlyingOut = 3,  // to its attack point
    kDroneAttacking = 4,
    kDroneReturning = 5,  // back to where it left the orbit
    kDroneGone = 6,       // not drawn, not spun, dropped by the manager
};

// droneType.
enum EDroneType : int { kDroneLaser = 0, kDroneLightning = 1, kDronePlasma = 2 };

constexpr const char* kLaserDroneFxFilename = "laserHit.fx";
constexpr const char* kLightningDroneFxFilename = "lightningHit.fx";
constexpr const char* kPlasmaDroneFxFilename = "plasma.fx";
constexpr const char* kDeathFxFilename = "dronekaput.fx";

class CDrone : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CModelInstance model;
    int droneType = kDroneLaser;
    int droneState = kDroneWaiting;
    float droneValue = 0;
    CVector spinRate = CVector(1.5707963f, 3.1415927f, 0.0f);
    CVector flyVelocity = CVector(0, 0, 0);
    float orbitAngle = 0;
    CVector orbitCentre = CVector(0, 0, 0);
    float scrollTimer = 0;
    uint32_t deathFx = 0;
    uint32_t firingFx = 0;
    int shots = 0;
    int maxShots = 0;
    float range = 0;
    float damage = 0;
    int damageSubKind = 11;
    int damageType = 100;
    float damageParam = 0;
    float reloadTimer = 0;
    float reloadTime = 0;
    float attackTimer = 0;
    float retargetTimer = 0;
    float damageTimer = 0;
    bool firing = false;
    CVector attackPoint = CVector(0, 0, 0);  // the offset, or with a target the point flown to
    CVector attackOffset = CVector(0, 0, 0);
    CVector beamPoint = CVector(0, 0, 0);
    CVector returnPoint = CVector(0, 0, 0);
    CCharacter* target = nullptr;
    int ambientSfx = 0;
    int fireStartSfx = 0;
    int fireLoopSfx = 0;

    // The model "drone.SMF".
    CDrone();
    // Stops the weapon loop, the start and the ambient sound, cinematic or
    // not: none may follow a gone drone.
    ~CDrone() override;

    // --- the actor's operations ---------------------------------------------------------
    // The state machine (see the states above). Cannot fail.
    void process(float dt) override;
    // Stops the death and attack effects.
    void stopProcessing(EStopProcessingReason reason) override;
    // The beam or bolt while attacking, then the model and its gradient
    // overlay; false when gone or not in view.
    bool render() override;
    // Never blocks anything (false); a waiting drone asked while a hero is
    // strictly within 6 units is picked up.
    bool collideWithMe(CCollisionInfo& q) override;
    // The base's keys and "droneType".
    void archive() override;
    // Model, materials, textures and the type's parameters; false only when
    // the actor's own set-up fails.
    bool setup(char* errorText, CStrList& cacheList) override;

    // --- the drone's own -----------------------------------------------------------------
    // The type's row (a type outside 0..2 keeps the zero values) and the
    // values all types share.
    void setupParams();
    // Without a target, each orbiting frame: the search (every 0.5 to 1.5 s)
    // for the nearest live character in range, not the hero, not nearer than
    // about 5.48 units (squared 30), in clear sight.
    void selectTarget(float dt);
    // A clear ray from the drone to the nearest point of the character's box.
    bool canTargetCharacter(CCharacter* c);
    // With a target, each orbiting frame: an attack when reloaded and on the
    // target's side of the hero along x; out of shots, the drone dies.
    void tryToFire();
    // The plasma hit on the target.
    void checkForDamage();
    // The death sequence: effects, sounds, state.
    void die();
    void renderLaser();
    void renderLightning();
    // The type's shown name ("Laser Drone" ...); "" for no type.
    const char* typeName() const;

private:
    void startWeaponSounds();
    void flyToward(const CVector& point);
};

// The hero's drones: up to three entries, orbiting at 2, 3 and 5 units above
// him (the second the other way round).
class CDroneManager {
public:
    int numDrones = 0;
    CDrone* droneList[kMaxHeroDrones] = {};

    // Forgets every drone (they are the mission's). Cannot fail.
    void reset();
    // Places the orbiting and dying drones, drops the gone ones. Cannot fail.
    void process(float dt);
    // Every drone held goes through its death sequence; the entries empty
    // when the drones are gone. Cannot fail.
    void killAllDrones();
};
