// The hazard drone: archive, set-up by kind, the patrol and the four kinds'
// attacks, the stun, the damage queries, the sounds, the beams and the
// scorch mark.
#include "objects/envobstacle/envobstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "objects/envturret/beam.h"
#include "objects/imports/objectsimports.h"
#include "objects/quadbuilder/quadbuilder.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs a drone as a small state machine. Set-up moves it to its starting waypoint, readies the
// model and, for the laser, works out the sweep in advance. From then on process takes mode from
// idle to attack and back by timers and the hero's distance, with a hold phase for the laser; the
// blade ignores mode and hurts all the time. checkForDamage and the beam drawing both read
// endPoint, so it has to be set before either runs. getHurt breaks in with a stun that suspends
// movement and attacks until stunTimer runs out.
ACTOR_TYPE_DEFINE(CEnvObstacle, CVorakActor, 7);

const CVector CEnvObstacle::frontPipePos(0, 0, 0.5f);
const CVector CEnvObstacle::rearPipePos(0, 0, -0.5f);
CMaterial CEnvObstacle::lightningMaterial;
CMaterial CEnvObstacle::firingMaterial;
CMaterial CEnvObstacle::laserMaterial;
CMaterial CEnvObstacle::bladeMaterial;
CMaterial CEnvObstacle::flamerMaterial;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kStunSeconds = 5.0f;
// Compared with the offset on each axis separately, so a waypoint is reached inside a box of 2
// units either way, not inside a sphere.
constexpr float kWaypointReach = 2.0f;
constexpr float kStrikeSeconds = 0.25f;
constexpr float kStrikeCooldown = 2.0f;
constexpr float kFlameSeconds = 3.0f;
constexpr float kFlameCooldown = 1.0f;
// Charge per second: at these rates the scorch mark needs 0.2 s of holding to light up fully and
// 0.4 s to fade back.
constexpr float kChargeLoss = 2.5f;
constexpr float kChargeGain = 5.0f;
constexpr float kMaxBeamGlow = 10.0f;
constexpr float kRedAbove = 4.0f;
constexpr float kSoundRange = 60.0f;
constexpr float kBladeReach = 1.5f;
constexpr float kFlameReach = 10.0f;
constexpr int kPurposeBlast = 2, kPurposeBullet = 5, kPurposeSeven = 7;
constexpr unsigned kLightningGlow = 0x19E5E3u, kBladeGlow = 0xD0D0D0u;
constexpr unsigned kFlamerGlow = 0x3FD228u, kFlamingGlow = 0xFF8040u;
constexpr unsigned kAmberBeam = 0xE7AA1Eu, kRedBeam = 0xE71B22u;
constexpr unsigned kOrangeMark = 0xFFA800u;
const CVector kZero(0, 0, 0);

textureStruct lightningTex = {0, 0, "lightning.tif", 0};
textureStruct laserTex = {0, 0, "laserbeam3.tif", 0};
textureStruct laserTexRed = {0, 0, "laserbeam.tif", 0};
textureStruct scorchMarkTex = {0, 0, "laserburn.tif", 0};

// The samples the drones play, kept loaded from set-up on: the names as
// they are played.
const char* const kPreloads[] = {
    "ene_drone_blade_waypoint.wav",    "ene_drone_lightning_waypoint.wav", "ene_lightning_wpn_start.wav",
    "ene_drone_lightning_wpn_start.wav", "ene_drone_scanner_wpn_start.wav", "ene_drone_flamer_wpn_start.wav",
    "ene_drone_flamer_wpn_tail.wav",
};

// A zero vector comes back as zero instead of dividing by zero, so a drone already at its target
// gets no velocity.
CVector unit(const CVector& v) {
    const float len = v.length();
    return len > 0.0f ? v * (1.0f / len) : CVector(0, 0, 0);
}

CVorakActor* firstHero() { return gHeroList[0]; }

// With no hero the distance is huge, which keeps the drone from being alerted and puts it beyond
// the sound range without further null checks.
float heroDistance(const CVector& from) {
    CVorakActor* h = firstHero();
    return h ? (h->location.pos() - from).length() : 1e30f;
}

struct SWeaponSounds {
    const char* start;
    const char* loop;  // null: none
    const char* tail;  // null: none
    float volume;
};
// Indexed by ObstacleType, so the rows must stay in the order of the kind values. A null start, as
// in the blade's row, means that the kind has no weapon sound at all.
const SWeaponSounds kWeaponSounds[4] = {
    {"ene_drone_lightning_wpn_start.wav", nullptr, nullptr, 1.0f},
    {"ene_drone_scanner_wpn_start.wav", "ene_drone_scanner_wpn_loop.wav", "", 2.5f},
    {nullptr, nullptr, nullptr, 1.0f},
    {"ene_drone_flamer_wpn_start.wav", "ene_drone_flamer_wpn_loop.wav", "ene_drone_flamer_wpn_tail.wav", 1.0f},
};

// The volume travels inside the sound name, as in "ene_drone_scanner_wpn_loop.wav @ 2.500000".
// Longer text is cut to the buffer size.
void composeSound(char* out, int size, const char* name, float volume) {
    snprintf(out, size_t(size), "%s @ %f", name, double(volume));
}

}  // namespace

// Some starting values are signals: damageStrength -1 asks setup for the kind's default,
// smokeEffect -1 means that no smoke was ever started, and a hitPoint of zero means that no
// surface was found, so no scorch mark is drawn.
CEnvObstacle::CEnvObstacle()
    : ObstacleType(kLightning),
      mode(kModeIdle),
      pathIndex(0),
      numPoints(0),
      randomStart(false),
      pathPoint{},
      mainEffect(0),
      frontFlameEffect(0),
      rearFlameEffect(0),
      stunEffect(0),
      smokeEffect(uint32_t(-1)),
      speed(5.0f),
      velocity(0, 0, 0),
      travelTime(0.0f),
      fullTravelTime(0.0f),
      maxHitPoints(5.0f),
      hitpoints(5.0f),
      stunTimer(0.0f),
      endPoint(0, 0, 0),
      alertDistance(10.0f),
      cooldown(0.0f),
      actionTimer(0.0f),
      laserOnTime(0.0f),
      laserOffTime(0.0f),
      damageStrength(-1.0f),
      beamGlow(0.0f),
      beamGlowRate(0.0f),
      weaponStartSfx(0),
      weaponLoopSfx(0),
      weaponTailSfx(0),
      motionLoopSfx(0),
      waypointSfx(0),
      hurtSfx(0),
      targetActor(nullptr),
      hitPoint(0, 0, 0),
      hitNormal(0, 0, 0),
      charge(0.0f) {}

// The order of the calls is the record's layout, and the version tests let older records stop
// early. A new field belongs at the end behind a higher version, or existing records would be read
// out of step.
void CEnvObstacle::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "modelName");
    archiveInt(&ObstacleType, "ObstacleType");
    archiveInt(&numPoints, "numPoints");
    // A negative count archives no points; it is put back to 0 after the loop.
    const int listed = numPoints < 0 ? 0 : numPoints;
    if (archiveMode == 1 && listed > kMaxPathPoints)
        debugPrintf("CEnvObstacle %s: %d path points, only the first %d are kept\n", name, listed, kMaxPathPoints);
    for (int i = 0; i < listed; ++i) {
        CVorakActor* unkept = nullptr;
        // Points beyond the array still pass through a throwaway pointer. Skipping them would
        // leave their entries in the stream and shift the fields that follow.
        archiveActorPtr(i < kMaxPathPoints ? &pathPoint[i] : &unkept, "pathPoint");
    }
    if (numPoints < 0) numPoints = 0;
    if (numPoints > kMaxPathPoints) numPoints = kMaxPathPoints;
    if (v >= 2) {
        archiveFloat(&speed, "speed");
        archiveBool(&randomStart, "randomStart");
    }
    if (v >= 4) {
        archiveFloat(&laserOnTime, "laserOnTime");
        archiveFloat(&laserOffTime, "laserOffTime");
        archiveFloat(&alertDistance, "alertDistance");
    }
    if (v >= 5) archiveFloat(&hitpoints, "hitpoints");
    if (v >= 6) archiveActorPtr(&targetActor, "targetActor");
    if (v >= 7) archiveFloat(&damageStrength, "damageStrength");
}

// Fixes the sweep once, from the drone's place at set-up: velocity, fullTravelTime, and the point
// and normal where the scorch mark and hit effects go. It must run after setup has moved the drone
// to its waypoint. Actors are ignored, so the marked surface belongs to the level and not to
// someone standing in the way.
void CEnvObstacle::prepareLaser() {
    travelTime = fullTravelTime = 0.0f;
    const CVector from = location.pos();
    // Without a target the beam end drops straight down from the drone at speed.
    if (!targetActor) {
        velocity = CVector(0, -speed, 0);
        if (!(speed > 0.0f)) return;  // no sweep without speed
        CCollisionInfo q;
        q.setupParticle(from, velocity, kZero, 999.0f);
        q.ignoreAllActors();
        if (objectsImports().collisionDetection(q)) {
            // The query moves a particle at the sweep's own velocity, so intersectT is a time.
            // With speed 5 and a floor 20 units below it is 4 s, and the sweep lasts 4.01 s,
            // ending just past the surface.
            travelTime = fullTravelTime = q.intersectT + 0.01f;
            hitPoint = q.hitPoint;
            hitNormal = q.hitNormal;
        }
        return;
    }
    CVector d = targetActor->location.pos() - from;
    const float distance = d.length();
    d = unit(d);
    endPoint = from;
    CCollisionInfo q;
    q.purpose = kPurposeBullet;
    // The ray runs on past the target to find the surface behind it, while the sweep time covers
    // only the way to the target: 30 units at speed 5 take 6 s.
    q.setupRay(from, from + d * 999.0f);
    q.ignoreAllActors();
    if (objectsImports().collisionDetection(q)) {
        hitPoint = q.hitPoint;
        hitNormal = q.hitNormal;
    }
    if (speed > 0.0f) {
        fullTravelTime = travelTime = distance / speed;
        velocity = d * speed;
    } else {
        velocity = kZero;  // the end point stays at the drone
    }
}

// Order matters here: the start position comes before prepareLaser, the kind's model name before
// the model is cached, and caching before its bounding box is read. False means that the base
// set-up or the model cache failed.
bool CEnvObstacle::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    // A record's marker is never an actor.
    for (CVorakActor*& p : pathPoint)
        if (isActorPtrMarker(p)) p = nullptr;
    if (isActorPtrMarker(targetActor)) targetActor = nullptr;
    CVorakActor* start = nullptr;
    if (randomStart) {
        if (numPoints > 0) {
            // The remainder keeps the index in range if the random number is exactly 1: with 4
            // points, int(1.0 * 4) % 4 gives 0 instead of 4.
            const int i = int(fRand0To1() * float(numPoints)) % numPoints;
            if (pathPoint[i]) {
                start = pathPoint[i];
                // The patrol goes on from the point drawn here. If that entry is null, the drone
                // stays where the level placed it and pathIndex stays as it was.
                pathIndex = i;
            }
        }
    } else if (numPoints > 0) {
        start = pathPoint[0];
    }
    if (start) {
        location.setPos(start->location.pos());
        location.index = start->location.index;
    }
    switch (ObstacleType) {
        case kLightning:
            objectsImports().cacheEffect("lightninghit.fx");
            model.setModelName("drone.smf");
            CMini3D::texture(&lightningTex, 0);
            break;
        case kLaser:
            prepareLaser();
            objectsImports().cacheEffect("laserHitYellow.fx");
            objectsImports().cacheEffect("laserHit.fx");
            objectsImports().cacheEffect("blackSmokeGC.fx");
            for (textureStruct* t : {&laserTex, &laserTexRed, &scorchMarkTex}) CMini3D::texture(t, 0);
            break;
        case kBlade: model.setModelName("drone_blades.smf"); break;
        case kFlamer:
            model.setModelName("drone_flamer.smf");
            objectsImports().cacheEffect("flameThrower.fx");
            break;
        default: break;
    }
    mainEffect = frontFlameEffect = rearFlameEffect = 0;
    const std::pair<CMaterial*, const char*> materials[] = {{&lightningMaterial, "bluespecgrad.tif"},
                                                            {&firingMaterial, "redspecgrad.tif"},
                                                            {&laserMaterial, "yellowspecgrad.tif"},
                                                            {&bladeMaterial, "silverspecgrad.tif"},
                                                            {&flamerMaterial, "greenspecgrad.tif"}};
    // The materials are static and shared by all drones, so each set-up writes the same values
    // into them again.
    for (const auto& [material, texture] : materials) {
        material->setDefaults();
        snprintf(material->diffuseTexture.name, sizeof material->diffuseTexture.name, "%s", texture);
    }
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    // Replaces whatever hit points the archive gave; a drone starts at full strength.
    hitpoints = maxHitPoints;
    objectsImports().cacheEffect("stunned.fx");
    // A negative strength stands for the default, 5 for the flamer and 30 for the other kinds.
    // Zero is kept as a real value.
    if (damageStrength < 0.0f) damageStrength = ObstacleType == kFlamer ? 5.0f : 30.0f;
    for (const char* sample : kPreloads) objectsImports().touchSample(sample);
    return true;
}

CVector CEnvObstacle::velocityToward(const CVector& p) const { return unit(p - location.pos()) * speed; }

// Returns true on a tick that finds the drone at its current waypoint, after turning velocity
// towards the next one and wrapping from the last to the first. Otherwise velocity is left alone,
// so the drone keeps its course. As setup places the drone on a waypoint, the first call normally
// sets it moving.
bool CEnvObstacle::patrolStep() {
    if (numPoints <= 0) return false;
    if (pathIndex < 0 || pathIndex >= numPoints) pathIndex = 0;
    CVorakActor* here = pathPoint[pathIndex];
    if (!here) return false;
    const CVector d = here->location.pos() - location.pos();
    if (std::fabs(d.x) >= kWaypointReach || std::fabs(d.y) >= kWaypointReach || std::fabs(d.z) >= kWaypointReach)
        return false;
    pathIndex = (pathIndex + 1) % numPoints;
    // A null next point stops the drone there, since later calls also return early on it.
    velocity = pathPoint[pathIndex] ? velocityToward(pathPoint[pathIndex]->location.pos()) : kZero;
    return true;
}

void CEnvObstacle::glow(const CVector& at, float size, unsigned rgb) {
    CVector p = at;
    objectsImports().addGlow(&p, size, 0xFF000000u | rgb);
}

void CEnvObstacle::moveBy(float seconds) {
    const CVector to = location.pos() + velocity * seconds;
    setPos(&to, nullptr);
}

// The lightning drone turns red while it strikes; the laser's colour depends on its strength
// instead. An unknown kind gets null, which a caller has to allow for.
CMaterial* CEnvObstacle::kindMaterial() const {
    switch (ObstacleType) {
        case kLightning: return mode == kModeAttack || mode == kModeHold ? &firingMaterial : &lightningMaterial;
        case kLaser: return damageStrength < kRedAbove ? &laserMaterial : &firingMaterial;
        case kBlade: return &bladeMaterial;
        case kFlamer: return &flamerMaterial;
        default: return nullptr;
    }
}

unsigned CEnvObstacle::beamColour() const { return damageStrength > kRedAbove ? kRedBeam : kAmberBeam; }

unsigned CEnvObstacle::scorchColour() const {
    const unsigned base = damageStrength > kRedAbove ? kRedBeam : kOrangeMark;
    auto channel = [this](unsigned c) { return unsigned(std::lround(51.0f + charge * (float(c) - 51.0f))); };
    const unsigned r = channel((base >> 16) & 0xFF), g = channel((base >> 8) & 0xFF), b = channel(base & 0xFF);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The pipes are offsets in the drone's own frame, so both flames are placed and aimed again from
// dirMat on each burning tick; otherwise they would stay behind as the drone spins.
void CEnvObstacle::placeFlames() {
    const CVector front = dirMat.xformB2I(frontPipePos), rear = dirMat.xformB2I(rearPipePos);
    objectsImports().setEffectPosition(frontFlameEffect, location.pos() + front);
    objectsImports().setEffectDirection(frontFlameEffect, unit(front));
    objectsImports().setEffectPosition(rearFlameEffect, location.pos() + rear);
    objectsImports().setEffectDirection(rearFlameEffect, unit(rear));
}

void CEnvObstacle::process(float seconds) {
    if (gGame->aiDisabled) return;
    stunTimer -= seconds;
    if (stunTimer < 0.0f) stunTimer = 0.0f;
    const SObjectsImports& fx = objectsImports();
    // A stunned tick ends in this block: no movement, no cooldown, no damage. Its effects are cut,
    // the blade's loop is silenced, and the laser's scorch mark keeps cooling. As getHurt has set
    // mode to idle, the drone resumes from there.
    if (stunTimer > 0.0f) {
        if (!worldImports().isSfxActive(hurtSfx)) hurtSfx = startSfx("envobtcl-hurt.wav");
        for (uint32_t* e : {&mainEffect, &frontFlameEffect, &rearFlameEffect})
            if (*e && fx.isEffectActive(*e)) fx.killEffect(*e);
        processMotionSnd(0, 0.0f);
        if (ObstacleType == kLaser) charge = std::max(0.0f, charge - kChargeLoss * seconds);
        return;
    }
    if (hurtSfx) worldImports().killSfx(hurtSfx);
    hurtSfx = 0;
    int reachedWaypoint = 0;
    int firing = 0;
    CVorakActor* hero = firstHero();
    // Strictly nearer than alertDistance. The blade doesn't use this, and a flamer or laser that
    // has begun its attack finishes it even if the hero leaves.
    const bool heroNear = hero && heroDistance(location.pos()) < alertDistance;

    switch (ObstacleType) {
        case kLightning:
            if (mode == kModeIdle) {
                glow(location.pos(), 10.0f, kLightningGlow);
                if (patrolStep()) reachedWaypoint = 1;
                // The cooldown runs only in idle ticks, so the 2 s between strikes start counting
                // once the strike is over.
                cooldown -= seconds;
                if (heroNear && cooldown <= 0.0f) {
                    mode = kModeAttack;
                    actionTimer = kStrikeSeconds;
                    cooldown = kStrikeCooldown;
                    // The bolt aims 3 units above the hero's position. The hit effect is then
                    // pulled 3.5 units towards the camera so that it shows in front of the hero.
                    endPoint = hero->location.pos() + CVector(0, 3.0f, 0);
                    const CVector at = endPoint + unit(CMini3D::getViewPosition() - endPoint) * 3.5f;
                    if (mainEffect) fx.killEffect(mainEffect);
                    mainEffect = fx.startEffect("lightninghit.fx", at, kZero, 0.01f);
                    // Called only on the tick that starts the strike, and only after mode and
                    // endPoint are set: the query runs to endPoint and is refused unless mode is
                    // attack. The later ticks of the strike are for show.
                    checkForDamage();
                }
                moveBy(seconds);
            } else {
                glow(location.pos(), 25.0f, kLightningGlow);
                actionTimer -= seconds;
                velocity = kZero;
                if (!heroNear || actionTimer < 0.0f) {
                    mode = kModeIdle;
                    // The strike zeroed velocity, and patrolStep sets it only on arrival, so
                    // without this the drone would hang between two waypoints.
                    if (numPoints > 0 && pathIndex >= 0 && pathIndex < numPoints && pathPoint[pathIndex])
                        velocity = velocityToward(pathPoint[pathIndex]->location.pos());
                    // Not a real arrival: the flag makes the waypoint sound play as the drone
                    // moves off again.
                    reachedWaypoint = 1;
                }
                if (!worldImports().isSfxActive(weaponStartSfx))
                    weaponStartSfx = startSfx("ene_lightning_wpn_start.wav");
                firing = 1;
                moveBy(seconds);
            }
            break;
        case kLaser:
            if (mode == kModeIdle) {
                cooldown -= seconds;
                if (heroNear && cooldown <= 0.0f) {
                    mode = kModeAttack;
                    endPoint = location.pos();
                    // Spent only in idle ticks, so laserOffTime is the pause from the end of one
                    // hold to the next sweep.
                    cooldown = laserOffTime;
                    travelTime = fullTravelTime;
                    beamGlowRate = 10.0f;
                }
                charge = std::max(0.0f, charge - kChargeLoss * seconds);
            } else if (mode == kModeAttack) {
                glow(endPoint, 10.0f, beamColour());
                // endPoint starts at the drone and is carried along the path found by prepareLaser
                // until travelTime runs out. If no surface was found, that time is 0 and the hold
                // begins on the next tick that has a positive length.
                endPoint += velocity * seconds;
                travelTime -= seconds;
                if (travelTime < 0.0f) {
                    mode = kModeHold;
                    CVector n(0, 1, 0);
                    if (targetActor) {
                        const CVector v = unit(velocity);
                        const CVector r = v - hitNormal * (2.0f * (v * hitNormal));
                        n = unit(r) * -1.0f;
                    }
                    if (mainEffect) fx.killEffect(mainEffect);
                    mainEffect = fx.startEffect(damageStrength > kRedAbove ? "laserHit.fx" : "laserHitYellow.fx",
                                                hitPoint, n, 0.0f);
                    // Smoke from an earlier sweep is left running if it is still active, so
                    // repeated sweeps don't pile up smoke on the same spot.
                    if (smokeEffect == uint32_t(-1) || !fx.isEffectActive(smokeEffect))
                        smokeEffect = fx.startEffect("blackSmokeGC.fx", hitPoint, kZero, 0.0f);
                    actionTimer = laserOnTime;
                }
                checkForDamage();
                firing = 1;
            } else {
                actionTimer -= seconds;
                if (actionTimer < 0.0f) {
                    mode = kModeIdle;
                    fx.killEffect(mainEffect);
                    mainEffect = 0;
                    // The glow at the beam's end fades at the rate it grew, 10 a second up to 10,
                    // so it lingers for up to a second after the beam is gone.
                    beamGlowRate = -10.0f;
                }
                charge = std::min(1.0f, charge + kChargeGain * seconds);
                checkForDamage();
                firing = 1;
            }
            beamGlow = std::clamp(beamGlow + beamGlowRate * seconds, 0.0f, kMaxBeamGlow);
            if (beamGlow > 0.0f) glow(endPoint, beamGlow, beamColour());
            break;
        case kBlade: {
            glow(location.pos(), 10.0f, kBladeGlow);
            if (patrolStep()) reachedWaypoint = 1;
            checkForDamage();
            const CVector to = location.pos() + velocity * seconds;
            CVector turn = orient;
            // 5 pi a second is two and a half turns: 15 degrees in a frame of 1/60 s. The angle is
            // wrapped so that it doesn't grow without limit.
            turn.z = wrap2Pi(turn.z + 5.0f * kPi * seconds);
            setPos(&to, &turn);
            break;
        }
        // The flamer neither patrols nor moves. Its attack lasts 3 s at one turn a second, then it
        // waits at least 1 s.
        case kFlamer:
            if (mode == kModeIdle) {
                glow(location.pos(), 10.0f, kFlamerGlow);
                cooldown -= seconds;
                if (heroNear && cooldown <= 0.0f) {
                    mode = kModeAttack;
                    actionTimer = kFlameSeconds;
                    cooldown = kFlameCooldown;
                    for (uint32_t* e : {&frontFlameEffect, &rearFlameEffect})
                        if (*e) fx.killEffect(*e);
                    const CVector front = dirMat.xformB2I(frontPipePos), rear = dirMat.xformB2I(rearPipePos);
                    frontFlameEffect = fx.startEffect("flameThrower.fx", location.pos() + front, unit(front), 0.0f);
                    rearFlameEffect = fx.startEffect("flameThrower.fx", location.pos() + rear, unit(rear), 0.0f);
                }
            } else {
                glow(location.pos(), 10.0f, kFlamingGlow);
                CVector turn = orient;
                turn.y = wrap2Pi(turn.y + 2.0f * kPi * seconds);
                setPos(nullptr, &turn);
                placeFlames();
                actionTimer -= seconds;
                if (actionTimer < 0.0f) {
                    mode = kModeIdle;
                    fx.killEffect(frontFlameEffect);
                    fx.killEffect(rearFlameEffect);
                    frontFlameEffect = rearFlameEffect = 0;
                }
                checkForDamage();
                firing = 1;
            }
            break;
        default: break;
    }

    // The volume falls in a straight line from 1 at the hero to 0 at 60 units, so 30 units give
    // 0.5. Beyond that, waypoint sounds are dropped as well.
    const float d = heroDistance(location.pos());
    if (d < kSoundRange)
        processMotionSnd(reachedWaypoint, 1.0f - d / kSoundRange);
    else
        processMotionSnd(0, 0.0f);
    // Called whether or not the drone fires, because a tick with firing at 0 is what ends the loop
    // and plays the tail.
    processWeaponSnd(firing, 0);
}

// Builds a ray or sphere for the kind and hands it to damageActors; true when something was hurt.
// The drone itself is left out, or its own query could strike it. The push points from the drone
// to the hero, with a length equal to their distance, whoever is struck.
bool CEnvObstacle::checkForDamage() {
    CCollisionInfo q;
    q.ignoreActor(this);
    SDamageInfo hit;
    hit.damageType = kDamageGeneric;
    hit.inflictor = this;
    hit.attacker = this;
    hit.attackId = SDamageInfo::getNextAttackId();
    hit.bloodSpray = 0.4f;
    const CVector toHero = firstHero() ? firstHero()->location.pos() - location.pos() : kZero;
    hit.push = hit.attackVectorA = hit.attackVectorB = toHero;
    switch (ObstacleType) {
        case kLightning:
            if (mode != kModeAttack) return false;
            q.setupRay(location.pos(), endPoint);
            hit.amount = 4.0f * damageStrength * frameSeconds;
            break;
        case kLaser:
            q.setupRay(location.pos(), endPoint);
            // A full helping on each tick the beam touches, unlike the blade and flamer, whose
            // strength is a rate per second: a blade of 30 deals 0.5 in a frame of 1/60 s.
            hit.amount = damageStrength;
            break;
        case kBlade:
            q.setupSphere(location.pos(), kBladeReach);
            hit.amount = damageStrength * frameSeconds;
            break;
        case kFlamer:
            q.setupSphere(location.pos(), kFlameReach);
            hit.amount = damageStrength * frameSeconds;
            break;
        default: return false;
    }
    return objectsImports().damageActors(q, hit) > 0;
}

// Hit points only decide when the drone is stunned; this method never destroys it. With 5 points,
// two hits of 3 bring it to -1, which starts a 5 s stun and restores all 5.
void CEnvObstacle::getHurt(SDamageInfo& hit) {
    // Damage dealt by another drone, or by this one, doesn't count, so drones that patrol close
    // together can't stun each other.
    if (hit.attacker && actorCast(hit.attacker, registryEntry.nameHash)) return;
    // During a stun only sonic damage still counts, and enough of it starts the 5 s again.
    if (stunTimer > 0.0f && hit.damageType != kDamageSonic) return;
    hitpoints -= hit.amount;
    if (hitpoints > 0.0f) return;
    stunTimer = kStunSeconds;
    hitpoints = maxHitPoints;
    hurtSfx = startSfx("envobtcl-hurt.wav");
    stunEffect = objectsImports().startEffect("stunned.fx", boundsCentre, kZero, 3.25f);
    mode = kModeIdle;
}

// The volume steers only the blade's loop; the waypoint sound plays at a fixed level and isn't
// restarted while it is still playing.
void CEnvObstacle::processMotionSnd(int reachedWaypoint, float volume) {
    const char* waypoint = ObstacleType == kLightning ? "ene_drone_lightning_waypoint.wav"
                           : ObstacleType == kBlade   ? "ene_drone_blade_waypoint.wav"
                                                      : nullptr;
    if (waypoint && reachedWaypoint && !worldImports().isSfxActive(waypointSfx)) {
        char sfx[96];
        composeSound(sfx, sizeof sfx, waypoint, ObstacleType == kBlade ? 2.0f : 1.0f);
        waypointSfx = startSfx(sfx);
    }
    if (ObstacleType != kBlade) return;
    if (volume <= 0.0f) {
        if (motionLoopSfx) worldImports().killSfx(motionLoopSfx);
        motionLoopSfx = 0;
    } else if (!worldImports().isSfxActive(motionLoopSfx)) {
        char sfx[96];
        composeSound(sfx, sizeof sfx, "ene_drone_blade_loop.wav", 1.5f * volume);
        // The loop follows boundsCentre by address, so it moves with the drone. Later calls only
        // adjust its volume.
        motionLoopSfx = worldImports().startSfxFollowing(this, sfx, &boundsCentre);
    } else {
        setSfxVol(motionLoopSfx, 1.5f * volume);
    }
}

// For kinds with a loop, the loop's handle decides everything: start and loop begin together when
// it is silent, and the tail plays only if a loop was really running, so idle ticks don't repeat
// it.
void CEnvObstacle::processWeaponSnd(int firing, int stopAll) {
    if (stopAll) {
        for (int* h : {&weaponStartSfx, &weaponLoopSfx, &weaponTailSfx}) {
            if (*h) worldImports().killSfx(*h);
            *h = 0;
        }
        return;
    }
    if (ObstacleType < 0 || ObstacleType > 3) return;
    const SWeaponSounds& s = kWeaponSounds[ObstacleType];
    if (!s.start) return;
    char sfx[96];
    if (!s.loop) {
        if (firing && !worldImports().isSfxActive(weaponStartSfx)) {
            composeSound(sfx, sizeof sfx, s.start, s.volume);
            weaponStartSfx = startSfx(sfx);
        }
        return;
    }
    if (firing) {
        if (!worldImports().isSfxActive(weaponLoopSfx)) {
            composeSound(sfx, sizeof sfx, s.start, s.volume);
            weaponStartSfx = worldImports().startSfxAt(this, sfx, location.pos());
            composeSound(sfx, sizeof sfx, s.loop, s.volume);
            weaponLoopSfx = worldImports().startSfxAt(this, sfx, location.pos());
            if (worldImports().isSfxActive(weaponTailSfx)) worldImports().killSfx(weaponTailSfx);
        }
        return;
    }
    if (worldImports().isSfxActive(weaponStartSfx)) worldImports().killSfx(weaponStartSfx);
    if (worldImports().isSfxActive(weaponLoopSfx)) {
        worldImports().killSfx(weaponLoopSfx);
        weaponLoopSfx = 0;
        if (s.tail && s.tail[0]) {
            composeSound(sfx, sizeof sfx, s.tail, s.volume);
            weaponTailSfx = startSfx(sfx);
        }
    }
}

void CEnvObstacle::killEffects() {
    const SObjectsImports& fx = objectsImports();
    for (uint32_t* e : {&mainEffect, &frontFlameEffect, &rearFlameEffect, &stunEffect, &smokeEffect}) {
        if (*e && *e != uint32_t(-1)) fx.killEffect(*e);
        *e = 0;
    }
    // The loop above leaves 0 in every handle, but smoke uses -1 for none, and process tests for
    // that value.
    smokeEffect = uint32_t(-1);
}

void CEnvObstacle::stopProcessing(EStopProcessingReason reason) {
    killEffects();
    CVorakActor::stopProcessing(reason);
}

// A beam can cross the view while the drone's own box is outside it, so attacking drones and
// lasers count as visible whatever the base class says.
bool CEnvObstacle::amIVisible() {
    return mode == kModeAttack || mode == kModeHold || ObstacleType == kLaser || CVorakActor::amIVisible();
}

bool CEnvObstacle::collideWithMe(CCollisionInfo& q) {
    // Other kinds of query pass through the drone; those let in are tested against the bounding
    // box, not the mesh.
    if (q.purpose != kPurposeBlast && q.purpose != kPurposeBullet && q.purpose != kPurposeSeven) return false;
    return collideWithMyBoundingBox(q);
}

namespace {

// Beam and ribbon points are world positions, hence the zero origin. Each call needs a matching
// beamStateRestore, or the blending would carry over to what is drawn next.
void beamState(int src, int dst) {
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setCullMode(0);
    CMini3D::enableClipping();
    CMini3D::setPolyType(64);
    CMini3D::enableBlend();
    CMini3D::setSrcBlend(src);
    CMini3D::setDestBlend(dst);
}

void beamStateRestore() {
    CMini3D::setDestBlend(0);
    CMini3D::setSrcBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
    CMini3D::disableClipping();
}

}  // namespace

void CEnvObstacle::renderLightning() {
    beamState(1, 1);
    CMini3D::texture(&lightningTex, 0);
    drawBeamRibbon(location.pos(), endPoint, 1.0f, 0x80FFFFFFu);
    beamStateRestore();
}

void CEnvObstacle::renderLaser() {
    beamState(0, 1);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::texture(damageStrength >= kRedAbove ? &laserTexRed : &laserTex, 0);
    drawBeamRibbon(location.pos(), endPoint, 0.5f, 0xFF999999u);
    beamStateRestore();
}

// Drawn in all modes, so the mark stays as a dark grey patch between sweeps. It is a square with
// 2.5 units to a side, turned to face along the surface normal.
void CEnvObstacle::renderScorchMark() {
    if (hitPoint.x == 0.0f && hitPoint.y == 0.0f && hitPoint.z == 0.0f) return;
    CMatrix m;
    m.genMatrix(delta2Orient(hitNormal));
    const unsigned colour = scorchColour();
    auto corner = [&](float x, float y, float u, float v) {
        // The 0.05 lifts the square off the surface, so that the two don't flicker through each
        // other.
        const CVector p = hitPoint + m.xformB2I(CVector(x, y, 0.05f));
        SD3DLVertex out{};
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        out.color = colour;
        out.u = u;
        out.v = v;
        return out;
    };
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::texture(&scorchMarkTex, 0);
    CMini3D::enableBlend();
    CMini3D::setSrcBlend(0);
    CMini3D::setPolyType(0);
    CMini3D::setCullMode(1);
    {
        CQuadBuilder quads;
        quads.addQuad(corner(-1.25f, -1.25f, 0, 0), corner(1.25f, -1.25f, 1, 0), corner(1.25f, 1.25f, 1, 1),
                      corner(-1.25f, 1.25f, 0, 1));
        // The flush has to come before the state below is put back, or the square would be drawn
        // without blending.
        quads.flush();
    }
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
    CMini3D::setCullMode(0);
}

// The mesh needs the box in view, but the beams and the mark don't, as they may reach far beyond
// it. They are drawn after instanceRestore because their points are already in world space. The
// result speaks for the box alone.
bool CEnvObstacle::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible) {
        updateLastFrameNumberVisible();
        if (const CModel* m = model.getModelPtr()) gSet->renderMesh(m);
    }
    instanceRestore();
    const bool stunned = stunTimer > 0.0f;
    if (ObstacleType == kLightning && mode == kModeAttack && !stunned) renderLightning();
    if (ObstacleType == kLaser && !stunned && (mode == kModeAttack || mode == kModeHold)) renderLaser();
    if (ObstacleType == kLaser) renderScorchMark();
    return visible;
}
