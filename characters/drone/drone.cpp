// The drones and the hero's record of them (see drone.h).
#include "characters/drone/drone.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/model.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/message.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

ACTOR_TYPE_DEFINE(CDrone, CVorakActor, 1);

namespace {

constexpr float kTwoPi = 6.2831853f;
// Tested on each axis separately by arrived.
constexpr float kArrival = 1.5f;
// A squared distance: characters nearer than about 5.5 units are not chosen as targets.
constexpr float kTooCloseSq = 30.0f;
constexpr int kSoundRing = 5;
constexpr int kOverlayMax = 256;
// Indexed by the drone's slot in the hero's list, so drones orbiting together stay at different
// heights.
constexpr float kOrbitHeights[kMaxHeroDrones] = {2.0f, 3.0f, 5.0f};
constexpr float kOrbitRadius = 2.0f;
constexpr float kVantageDistance = 8.0f;
const CVector kZero(0, 0, 0);
const char* const kHoverSound = "drone_ambient_hover.wav @0.5";
const char* const kOrbitSound = "drone_ambinet_orbit.wav @0.5";

// One row of the drone types.
struct SDroneRow {
    const char* name;
    float value;
    int shots, maxShots;
    float range, damage, reloadTime, firstReload;
    const char* fx;
    const char* soundKey;
};
// droneType is the row index, so the order must match the type constants. A plasma drone starts
// with 10 of its 50 shots, so a refill can give it more than it began with.
const SDroneRow kRows[3] = {
    {"Laser Drone", 70, 10, 10, 25, 5, 3.0f, 2.5f, kLaserDroneFxFilename, "weapSfxLaser"},
    {"Lightning Drone", 90, 8, 8, 25, 10, 3.5f, 3.5f, kLightningDroneFxFilename, "weapSfxLightning"},
    {"Plasma Drone", 80, 10, 50, 25, 1, 3.0f, 3.0f, kPlasmaDroneFxFilename, "weapSfxPlasma"},
};

// Shared by all drones. Each render writes its own scroll value just before drawing, so one
// drone's scroll does not carry over to another.
CMaterial laserMaterial, lightningMaterial, plasmaMaterial, firingMaterial;
textureStruct laserTex = {0, 0, "laserbeam.tif", 0};
textureStruct lightningTex = {0, 0, "lightning.tif", 0};

// Where each joining drone attacks from, by the count of drones after it
// joined (entry 0 is never used).
const CVector vantagePointList[4] = {CVector(0, 1, 0), CVector(0, 0.7071f, -0.7071f), CVector(0, 1, 0),
                                     CVector(-0.57735f, 0.57735f, 0.57735f)};

// Scratch space, filled and used up within one selectTarget call.
CVorakActor* victimProspectList[kDroneSearchMax];
float victimDistList[kDroneSearchMax];

// The weapon sound ring of every drone.
int soundList[kSoundRing] = {};
int soundPtr = 0;

CMesh* meshList[kOverlayMax];
CMaterial* materialList[kOverlayMax];

// Clears the caller's handle as well, so a later call cannot stop a newer sound through a stale
// number.
void killHandle(int& h) {
    if (h && isSfxActive(h)) killSfx(h);
    h = 0;
}

// A zero vector comes back as zero instead of dividing by its length.
CVector unitOrZero(const CVector& v) {
    const float l = v.length();
    return l > 0.0f ? v / l : kZero;
}

bool arrived(const CVector& at, const CVector& dest) {
    return std::fabs(at.x - dest.x) <= kArrival && std::fabs(at.y - dest.y) <= kArrival &&
           std::fabs(at.z - dest.z) <= kArrival;
}

// The overlay's gradient scrolls along u: its material carries the scroll,
// since the mesh renderer selects the material before each draw and a
// material selects its own texture transform (none, without animation).
void prepareMaterial(CMaterial& m, const char* texture) {
    m.setDefaults();
    snprintf(m.diffuseTexture.name, sizeof m.diffuseTexture.name, "%s", texture);
    m.flags |= CMaterial::kScroll;
    // Both channels are cleared so that render need only set the base of the u channel to get a
    // plain shift.
    m.scrollUChannel.reset();
    m.scrollVChannel.reset();
    m.cache();
}

CMainCharacter* theHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

}  // namespace

CDrone::CDrone() { model.setModelName("drone.SMF"); }

CDrone::~CDrone() {
    // Whatever the cinematic word: a tracked sound must not outlive the drone.
    killHandle(fireLoopSfx);
    killHandle(fireStartSfx);
    killHandle(ambientSfx);
}

void CDrone::archive() {
    CVorakActor::archive();
    // Beyond the base class only the type is stored here; the weapon values are looked up again
    // from it in setupParams.
    archiveInt(&droneType, "droneType");
}

bool CDrone::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.setModelName("drone.SMF");
    if (!model.cache(errorText, cacheList)) return false;
    // The box is read from the loaded model, so this must follow a successful cache.
    setBoundingBox(model.modelPtr->boundingBox);
    orbitAngle = 0.0f;
    orbitCentre = kZero;
    ambientSfx = 0;
    firing = false;
    target = nullptr;
    prepareMaterial(laserMaterial, "orangespecgrad.tif");
    prepareMaterial(lightningMaterial, "bluespecgrad.tif");
    prepareMaterial(plasmaMaterial, "greenspecgrad.tif");
    prepareMaterial(firingMaterial, "redspecgrad.tif");
    scrollTimer = 0.0f;
    // The random factor gives each drone its own spin, so a group does not turn in step.
    spinRate = CVector(1.5707963f, 3.1415927f * fRand(0.8f, 1.2f), 0.0f);
    CMini3D::texture(&laserTex, 0);
    CMini3D::texture(&lightningTex, 0);
    setupParams();
    flyVelocity = attackPoint = attackOffset = beamPoint = returnPoint = kZero;
    return true;
}

// Looks up the weapon values by type. A type outside the table keeps whatever values the drone
// already has, while the shared damage settings below are set either way.
void CDrone::setupParams() {
    if (droneType >= 0 && droneType < 3) {
        const SDroneRow& r = kRows[droneType];
        droneValue = r.value;
        shots = r.shots;
        maxShots = r.maxShots;
        range = r.range;
        damage = r.damage;
        reloadTime = r.reloadTime;
        // The first wait can differ from later ones: a laser drone waits 2.5 seconds before its
        // first shot and 3 after each shot.
        reloadTimer = r.firstReload;
        cacheEffect(r.fx);
    }
    damageType = kDamageBullet;
    damageSubKind = 11;
    damageParam = 0.1f;
    firingFx = deathFx = uint32_t(-1);
    cacheEffect(kDeathFxFilename);
}

const char* CDrone::typeName() const { return droneType >= 0 && droneType < 3 ? kRows[droneType].name : ""; }

// process no longer moves these effects once it stops running, so they are ended here.
void CDrone::stopProcessing(EStopProcessingReason) {
    killEffect(deathFx);
    killEffect(firingFx);
}

// The velocity is set once for a straight flight; if the drone is already at the point it is zero.
void CDrone::flyToward(const CVector& point) { flyVelocity = unitOrZero(point - location.pos()) * kDroneFlySpeed; }

// Runs the states. A picked-up drone orbits until tryToFire sets firing, flies to its attack
// point, attacks, flies back and orbits again; die leads through dying to gone. In orbit this only
// handles timers, targets and sounds, while CDroneManager::process sets the position.
void CDrone::process(float dt) {
    if (droneState != kDroneGone) {
        // A dying drone spins twice as fast; a gone one is left still.
        orient = orient + spinRate * (droneState == kDroneDying ? 2.0f * dt : dt);
        computeDirMat();
        scrollTimer += dt;
        if (scrollTimer >= 2.0f) scrollTimer = 0.0f;
    }
    const CVector here = location.pos();
    switch (droneState) {
        case kDroneDying:
            // The dying state lasts as long as the death effect does. Only then is the drone gone,
            // which lets the manager drop it from its list.
            if (isEffectActive(deathFx)) setEffectPosition(deathFx, here);
            else droneState = kDroneGone;
            break;
        case kDroneFlyingOut: {
            location.setPos(here + flyVelocity * dt);
            // The flying and attacking cases return early, which skips the ambient sound upkeep at
            // the end, so the hover sound begun at departure is not restarted in flight.
            if (!arrived(location.pos(), attackPoint)) return;
            droneState = kDroneAttacking;
            if (!target) return;
            const CVector pos = location.pos();
            switch (droneType) {
                case kDroneLaser:
                    attackTimer = 1.0f;
                    // The laser starts 5 units to the +x side of the target and is swept across it
                    // while attacking.
                    beamPoint = target->location.pos() + CVector(5, 0, 0);
                    firingFx = startEffect(kLaserDroneFxFilename, beamPoint, kZero, kZero, kZero, 0.0f);
                    break;
                case kDroneLightning: {
                    // The centre must be brought up to date first, since the beam point is taken
                    // from it.
                    target->computeBoundsCenter();
                    beamPoint = target->boundsCentre - CVector(0, 1, 0);
                    attackTimer = 0.25f;
                    // The effect is placed 3.5 units from the beam point toward the viewer, which
                    // puts it in front of the target on screen.
                    const CVector toView = CMini3D::getViewPosition() - beamPoint;
                    const CVector at = beamPoint + unitOrZero(toView) * 3.5f;
                    firingFx = startEffect(kLightningDroneFxFilename, at, kZero, kZero, kZero, 0.0f);
                    break;
                }
                case kDronePlasma:
                    // Takes the target's x and z but the drone's own height, so the plasma is
                    // fired level.
                    beamPoint = CVector(target->location.pos().x, pos.y, target->location.pos().z);
                    attackTimer = 1.0f;
                    firingFx =
                        startEffect(kPlasmaDroneFxFilename, pos, unitOrZero(beamPoint - pos), kZero, kZero, 0.0f);
                    break;
                default:
                    break;
            }
            return;
        }
        case kDroneAttacking:
            attackTimer -= dt;
            if (droneType == kDroneLaser) {
                // A sweep of sin(pi t) a frame, not scaled by the frame time.
                beamPoint.x -= std::sin(3.1415927f * attackTimer);
                if (target) beamPoint.y = target->location.pos().y;
                setEffectPosition(firingFx, beamPoint);
            } else if (droneType == kDronePlasma) {
                damageTimer = std::max(0.0f, damageTimer - dt);
                if (damageTimer <= 0.0f) {
                    checkForDamage();
                    // The 1.5 seconds outlast the 1 second attack, so a plasma attack lands at
                    // most one hit.
                    damageTimer = 1.5f;
                }
            }
            if (attackTimer < 0.0f) {
                firing = false;
                target = nullptr;
                droneState = kDroneReturning;
                flyToward(returnPoint);
                // selectTarget replaced the offset with a world position; this puts the offset
                // back, ready for the next target.
                attackPoint = attackOffset;
                killEffect(firingFx);
                killHandle(fireLoopSfx);
            }
            return;
        case kDroneReturning:
            location.setPos(here + flyVelocity * dt);
            if (!arrived(location.pos(), returnPoint)) return;
            // Ends the hover sound; the following call finds no active sound while orbiting and
            // starts the orbit one.
            killHandle(ambientSfx);
            droneState = kDroneOrbiting;
            return;
        case kDroneOrbiting:
            // Held at 0 so that the tests for a finished timer stay true however long the drone
            // circles.
            for (float* t : {&reloadTimer, &attackTimer, &retargetTimer, &damageTimer}) *t = std::max(0.0f, *t - dt);
            if (target) {
                tryToFire();
                // If tryToFire ran out of shots it called die, which clears firing, so the drone
                // does not fly off while dying.
                if (firing) {
                    // Remembers where the drone left its orbit; the return flight ends at this
                    // spot.
                    returnPoint = location.pos();
                    droneState = kDroneFlyingOut;
                    killHandle(ambientSfx);
                    ambientSfx = startSfxTracked(kHoverSound);
                    flyToward(attackPoint);
                }
            } else {
                selectTarget(dt);
            }
            break;
        default:
            break;
    }
    // Restarts the hum whenever the last sound has ended. The pickup sound also sits in
    // ambientSfx, so the orbit hum waits until that one has finished.
    if (droneState == kDroneWaiting && !isSfxActive(ambientSfx)) ambientSfx = startSfx(kHoverSound);
    else if (droneState == kDroneOrbiting && !isSfxActive(ambientSfx)) ambientSfx = startSfxTracked(kOrbitSound);
}

void CDrone::selectTarget(float dt) {
    retargetTimer -= dt;
    if (retargetTimer > 0.0f) return;
    // The random pause spreads the searches of several drones over different frames.
    retargetTimer = fRand(0.5f, 1.5f);
    const CVector here = location.pos();
    const int found = gSet->findActorsInVicinity(here, range, victimProspectList, kDroneSearchMax, "CCharacter");
    int kept = 0;
    for (int i = 0; i < found; ++i) {
        auto* c = static_cast<CCharacter*>(actorCast(victimProspectList[i], CCharacter::registryEntry.nameHash));
        // Skips the dead or dying, the hidden and the hero.
        if (!c || c->getDeadState() != 0 || c->amIHidden() || c == gHeroList[0]) continue;
        const CVector d = c->location.pos() - here;
        const float distSq = d * d;
        // Both limits are compared squared: with a range of 25, distSq must lie from 30 to 625.
        if (distSq > range * range || distSq < kTooCloseSq) continue;
        // Compacts the list in place. kept is never ahead of i, so no unread entry is overwritten.
        victimProspectList[kept] = c;
        victimDistList[kept] = distSq;
        ++kept;
    }
    // Nearest first (a stable insertion sort keeps the world's order among ties).
    for (int i = 1; i < kept; ++i)
        for (int j = i; j > 0 && victimDistList[j] < victimDistList[j - 1]; --j) {
            std::swap(victimDistList[j], victimDistList[j - 1]);
            std::swap(victimProspectList[j], victimProspectList[j - 1]);
        }
    // Sorting comes before the sight test, so the rays stop at the nearest character in clear
    // view.
    for (int i = 0; i < kept; ++i) {
        auto* c = static_cast<CCharacter*>(victimProspectList[i]);
        if (!canTargetCharacter(c)) continue;
        target = c;
        // Until now attackPoint held an offset; it is saved and replaced by a world position. An
        // offset of (0, 5.66, -5.66) and a target at (10, 0, 20) give (10, 5.66, 14.34). The point
        // is fixed here and does not follow the target.
        attackOffset = attackPoint;
        attackPoint = attackOffset + c->location.pos();
        return;
    }
}

// Casts a ray to the nearest point of the character's box, found in its own axes because the box
// turns with it. Drone and target are both ignored and characters refuse purpose 1, so a hit means
// something else is in the way.
bool CDrone::canTargetCharacter(CCharacter* c) {
    if (!c) return false;
    const CVector here = location.pos();
    const CVector local = c->dirMat.xformI2B(here - c->location.pos());
    const CVector nearest = c->location.pos() + c->dirMat.xformB2I(c->boundingBox.closestPointTo(local));
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.purpose = 1;
    q.setupRay(here, nearest);
    q.ignoreActor(this);
    q.ignoreActor(c);
    return !gSet->collisionDetection(q);
}

void CDrone::tryToFire() {
    // Must come before the early returns below, so that firing does not stay set after the attack
    // time has run out.
    if (attackTimer <= 0.0f) firing = false;
    const CCharacter* hero = gHeroList[0];
    if (reloadTimer > 0.0f || !target) return;
    if (hero) {
        const float mine = location.pos().x - hero->location.pos().x;
        const float theirs = target->location.pos().x - hero->location.pos().x;
        // The drone fires only while it and the target are on the same side of the hero along
        // world x. With the hero at 10 and the drone at 12, a target at 15 passes and one at 8
        // must wait until the orbit carries the drone across. A difference of exactly 0 fails.
        if (!((mine > 0.0f && theirs > 0.0f) || (mine < 0.0f && theirs < 0.0f))) return;
    }
    // The check precedes the shot, so a drone with 10 shots makes ten attacks and dies on the
    // eleventh attempt.
    if (shots <= 0) {
        die();
        return;
    }
    --shots;
    if (!firing) {
        if (!gGame->letterboxMode) startWeaponSounds();
        firing = true;
    }
    // Only orbiting counts this down, so the time spent flying and attacking is not part of the
    // reload.
    reloadTimer = reloadTime;
    // Keeps firing from being cleared at once; the real attack length is set on arrival.
    attackTimer = 1.0f;
}

void CDrone::startWeaponSounds() {
    if (droneType < 0 || droneType >= 3) return;
    const char* base = messageLookup(kRows[droneType].soundKey);
    auto through = [this](const char* name, int& handle) {
        // A sound still playing for this drone is left to run instead of being started again.
        if (isSfxActive(handle)) return;
        // Moves past a used slot, then stops whatever the next slot holds. With five slots shared
        // by all drones, the sixth sound replaces the first.
        if (soundList[soundPtr]) soundPtr = (soundPtr + 1) % kSoundRing;
        killHandle(soundList[soundPtr]);
        soundList[soundPtr] = handle = startSfxTracked(name);
    };
    char name[96];
    snprintf(name, sizeof name, "%s%s", base, messageLookup("-start.wav"));
    through(name, fireStartSfx);
    snprintf(name, sizeof name, "%s%s", base, messageLookup("-loop.wav"));
    through(name, fireLoopSfx);
}

// Begins the death but does not remove the drone. process waits for the death effect to end, and
// the manager then frees the slot.
void CDrone::die() {
    if (isEffectActive(firingFx)) killEffect(firingFx);
    droneState = kDroneDying;
    deathFx = startEffect(kDeathFxFilename, location.pos(), CVector(0, 0, -1), kZero, kZero, fRand(1.2f, 1.5f));
    killHandle(ambientSfx);
    ambientSfx = startSfx("droneDie.wav@3");
    // The weapon loop stops with the drone, cinematic or not.
    killHandle(fireLoopSfx);
    firing = false;
    target = nullptr;
}

void CDrone::checkForDamage() {
    if (!target) return;
    const CVector here = location.pos();
    SDamageInfo info;
    info.damageType = damageType;
    info.weaponType = damageSubKind;
    info.amount = damage;
    info.origin = here - CVector(0, 0, 1);
    info.inflictor = info.attacker = this;
    // A fresh id for each hit, since getHurt refuses an id equal to the last one it accepted.
    info.attackId = SDamageInfo::getNextAttackId();
    info.bloodSpray = 0.4f;
    // Aims at a point 2 units above the target's position and gives the push a length of 20,
    // whatever the distance.
    info.push = unitOrZero(target->location.pos() + CVector(0, 2, 0) - here) * 20.0f;
    info.breakForce = damageParam;
    info.stopped = true;
    target->getHurt(info);
}

// The pickup rides on collision queries: whatever the query is, a waiting drone checks how near
// the hero is. It returns false on every path, so a drone does not block anything.
bool CDrone::collideWithMe(CCollisionInfo&) {
    if (droneState != kDroneWaiting || !heroIsWithinDistance(location.pos(), kDronePickupDistance)) return false;
    killHandle(ambientSfx);
    ambientSfx = startSfx("drone-pickup.wav");
    // Changed before anything else is decided, so the next query no longer finds the drone waiting
    // and cannot pick it up twice.
    droneState = kDroneOrbiting;
    CMainCharacter* hero = theHero();
    if (!hero) return false;
    CDroneManager& m = hero->drones;
    int free = -1;
    for (int i = 0; i < kMaxHeroDrones && free < 0; ++i)
        if (!m.droneList[i]) free = i;
    if (free >= 0) {
        m.droneList[free] = this;
        orbitAngle = fRand(0.0f, kTwoPi);
        m.numDrones = std::min(m.numDrones + 1, kMaxHeroDrones);
        // The count after joining chooses the direction: the first drone takes entry 1 and gets
        // (0, 5.66, -5.66), the second gets (0, 8, 0).
        attackPoint = unitOrZero(vantagePointList[m.numDrones]) * kVantageDistance;
    } else {
        // No slot is free in this branch, so every entry can be followed without a null test.
        CDrone* same = nullptr;
        for (CDrone* d : m.droneList)
            if (!same && d->droneType == droneType) same = d;
        // Finds the cheapest held drone worth less than the new one; on a tie the lower slot wins.
        int lowest = -1;
        for (int i = 0; i < kMaxHeroDrones; ++i)
            if (m.droneList[i]->droneValue < droneValue &&
                (lowest < 0 || m.droneList[i]->droneValue < m.droneList[lowest]->droneValue))
                lowest = i;
        // Refilling a drone of the same type comes first, then replacing a cheaper one. The
        // newcomer is used up by a refill and goes straight to gone.
        if (same) {
            same->shots = same->maxShots;
            droneState = kDroneGone;
        } else if (lowest >= 0) {
            CDrone* replaced = m.droneList[lowest];
            // Its slot goes to the new drone at once, so the manager does not meet the old one
            // again and numDrones stays right.
            replaced->droneState = kDroneGone;
            // A replaced drone leaves silent: its orbit hum and weapon loop stop.
            killHandle(replaced->ambientSfx);
            killHandle(replaced->fireLoopSfx);
            m.droneList[lowest] = this;
            droneState = kDroneOrbiting;
            orbitAngle = fRand(0.0f, kTwoPi);
        } else {
            // Reached when no held drone shares the type or is worth less, such as a laser drone
            // (70) meeting only lightning (90) and plasma (80).
            CDrone* lucky = m.droneList[iRand(0, 2)];
            lucky->shots = lucky->maxShots;
            droneState = kDroneGone;
        }
    }
    gGame->displayMessage(typeName(), -1.0f, 0.9f, 0);
    return false;
}

bool CDrone::render() {
    // Beams are drawn before the body's visibility test, so they still show when the drone itself
    // is out of view.
    if (droneState == kDroneAttacking) {
        if (droneType == kDroneLaser) renderLaser();
        else if (droneType == kDroneLightning) renderLightning();
    }
    if (droneState == kDroneGone) return false;
    updateLastFrameNumberVisible();
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.modelPtr) {
        // The firing look takes precedence over the colour of the type.
        CMaterial* overlay = firing                           ? &firingMaterial
                             : droneType == kDroneLightning ? &lightningMaterial
                             : droneType == kDronePlasma    ? &plasmaMaterial
                                                            : &laserMaterial;
        const CModel* m = model.modelPtr;
        int n = 0;
        for (int i = 0; i < m->partCount; ++i) {
            if (!model.getPartStatus(i)) continue;
            // Stops at the size of the shared arrays; parts beyond it go without the overlay but
            // are still drawn by the base pass.
            if (n == kOverlayMax) {
                debugPrintf("WARNING: Drone actor '%s' has too many pieces!\n", name);
                break;
            }
            meshList[n] = m->parts[i];
            materialList[n] = overlay;
            ++n;
        }
        gSet->renderMesh(m);
        // Blending is switched off afterwards only if it was off before, so the caller's setting
        // survives.
        const int blendWas = CMini3D::blendFlag;
        CMini3D::setTextureClamp(0, 0);
        CMini3D::enableBlend();
        CMini3D::setDestBlend(1);
        CMini3D::setMultiTextureBlend(21);
        // Rows (1, 0, 0, scrollTimer) and (0, 1, 0, 0): a constant scroll
        // of the drone's own timer, built by the material's select.
        overlay->scrollUChannel.base = scrollTimer;
        if (n > 0) gSet->renderMesh(meshList, materialList, n, nullptr);
        CMini3D::setTextureTransform(nullptr);
        CMini3D::setMultiTextureBlend(0);
        CMini3D::setDestBlend(0);
        if (!blendWas) CMini3D::disableBlend();
    }
    instanceRestore();
    return visible;
}

namespace {

// The beam from the drone to its beam point, facing the view.
void drawBeam(const CVector& from, const CVector& to, float halfWidth, unsigned colour, textureStruct* tex,
              int srcBlend, int destBlend, bool clampOff) {
    SD3DLVertex v[4];
    createBillboard(to, from, 0.0f, 1.0f, halfWidth, colour, v, true);
    // Two triangles that share the edge between corners 3 and 1 make up the quad.
    unsigned short tris[6] = {3, 2, 1, 3, 1, 0};
    CMini3D::setOrigin(kZero);
    CMini3D::setCullMode(0);
    CMini3D::enableClipping();
    CMini3D::setPolyType(64);
    CMini3D::enableBlend();
    CMini3D::setSrcBlend(srcBlend);
    CMini3D::setDestBlend(destBlend);
    if (clampOff) CMini3D::setTextureClamp(0, 0);
    CMini3D::texture(tex, 0);
    CMini3D::polyList(v, 4, tris, 2);
    // The states changed for the beam are set back here so that they do not leak into later
    // drawing.
    CMini3D::disableBlend();
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::setPolyType(192);
    CMini3D::disableClipping();
}

}  // namespace

void CDrone::renderLaser() { drawBeam(location.pos(), beamPoint, 0.5f, 0xFF999999u, &laserTex, 0, 1, true); }

void CDrone::renderLightning() {
    drawBeam(location.pos(), beamPoint, 1.0f, 0x80FFFFFFu, &lightningTex, 1, 1, false);
}

// --- the hero's drones ---------------------------------------------------------------------

void CDroneManager::reset() {
    numDrones = 0;
    for (CDrone*& d : droneList) d = nullptr;
}

// Places the orbiting drones around the hero and clears the slots of those that are gone.
void CDroneManager::process(float dt) {
    const CCharacter* hero = gHeroList[0];
    for (int i = 0; i < kMaxHeroDrones; ++i) {
        CDrone* d = droneList[i];
        if (!d) continue;
        CVector centre;
        float radius;
        if (d->droneState == kDroneOrbiting) {
            // Without a hero there is nothing to circle, so the drone stays where it is.
            if (!hero) continue;
            centre = hero->location.pos() + CVector(0, kOrbitHeights[i], 0);
            // About one turn a second, with the speed drawn anew on every call, which makes the
            // motion slightly uneven.
            d->orbitAngle = wrap2Pi(d->orbitAngle + kTwoPi * dt * fRand(0.8f, 1.3f));
            radius = kOrbitRadius;
        } else if (d->droneState == kDroneDying) {
            centre = d->location.pos();
            // With a radius of 0 the offset vanishes, so a dying drone keeps its place.
            radius = 0.0f;
        } else if (d->droneState == kDroneGone) {
            droneList[i] = nullptr;
            numDrones = std::max(0, numDrones - 1);
            continue;
        } else {
            continue;  // flying to, at or back from an attack: it moves itself
        }
        d->orbitCentre = centre;
        // The drone in slot 1 circles the opposite way to the others.
        const float a = i == 1 ? -d->orbitAngle : d->orbitAngle;
        const float tilt = 0.2f * std::sin(a);
        // (0, 0, r) about y by a, then about x by the tilt.
        const CVector turned(radius * std::sin(a), 0.0f, radius * std::cos(a));
        // Worked through for radius 2 and a = 45 degrees: turned is (1.41, 0, 1.41), the tilt is
        // 0.14, and the offset comes to (1.41, -0.20, 1.40).
        const CVector offset(turned.x, -turned.z * std::sin(tilt), turned.z * std::cos(tilt));
        const CVector at = centre + offset;
        // The present orientation is passed back with the new position, so the spin added in
        // CDrone::process is kept.
        const CVector keep = d->orient;
        d->setPos(&at, &keep);
    }
}

// The list is not emptied here; process clears each slot once that drone's death has played out.
void CDroneManager::killAllDrones() {
    for (CDrone* d : droneList)
        if (d) d->die();
}
