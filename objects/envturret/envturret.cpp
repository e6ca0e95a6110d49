// The built-in turret: archive, set-up by type, the burst and pause, the
// shots, the laser beams and their damage, destruction, drawing.
#include "objects/envturret/envturret.h"

#include <cmath>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "objects/envturret/beam.h"
#include "objects/imports/objectsimports.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

// Runs a turret as a two-state cycle: process counts the pause in offTimer, switches to firing
// once the first hero is near enough, and counts the burst in onTimer. During a burst fireTimer
// spaces the shots; fire sends out the bullets of the gun types, while process casts the damage
// rays of the laser type. flashOn carries a shot over to render, which draws flashes or beams and
// does no damage. setup has to run first, as it picks the models and part indices that render and
// getHurt use.
ACTOR_TYPE_DEFINE(CEnvTurret, CVorakActor, 4);

const CVector CEnvTurret::exitPosGunA(0, 0, 2.0f);
// Entry b pairs with entry b of exitPosGunB to make one beam, in the order +z, -x, -z, +x. Each
// exit is its start moved 20 outward and 20 down, so a beam is about 28.3 long.
const CVector CEnvTurret::startPosGunB[4] = {
    CVector(0.05f, -0.7f, 2.15f), CVector(-2.15f, -0.7f, 0.05f), CVector(0.05f, -0.7f, -2.15f),
    CVector(2.15f, -0.7f, 0.05f)};
const CVector CEnvTurret::exitPosGunB[4] = {
    CVector(0.05f, -20.7f, 22.15f), CVector(-22.15f, -20.7f, 0.05f), CVector(0.05f, -20.7f, -22.15f),
    CVector(22.15f, -20.7f, 0.05f)};
const CVector CEnvTurret::exitPosGunC_T(0, 0.5f, 0.91f);
const CVector CEnvTurret::exitPosGunC_B(0, -0.45f, 0.91f);
const char* const CEnvTurret::kTurretDeathFxFilename = "turretexplosion.fx";
const char* const CEnvTurret::kLaserSparkFxFilename = "laserHit.fx";

namespace {

constexpr float kLaserSpin = 3.14159265f / 36.0f;  // 5 degrees a processed frame
constexpr float kMaxFlashBank = 0.2617994f;
constexpr float kMuzzleGlowSize = 10.0f;
constexpr unsigned kYellowHead = 0x3FF9DF00u, kYellowTail = 0x00F9DF00u;
constexpr unsigned kBlueHead = 0x3F1A33CDu, kBlueTail = 0x001A33CDu;
constexpr unsigned kYellowGlow = 0xFFFF8040u, kBlueGlow = 0xFF1A33CDu;
constexpr unsigned kBeamColour = 0xFF999999u;
constexpr int kWeaponGun = 11;
constexpr int kWeaponLaser = 8;
constexpr int kWeaponIgnored = 12;
constexpr float kLaserHitZ = 1.0f;

textureStruct laserTex = {0, 0, "laserbeam.tif", 0};

struct STypeInfo {
    const char* model;
    const char* intact;
    const char* broken;
    const char* flash;  // null: none
};
// Indexed by the turret's type, so the rows must keep the order of the enum.
constexpr STypeInfo kTypes[3] = {
    {"gun_turret.smf", "turret", "turret_broken", "newflash.smf"},
    {"gun_turret1.smf", "turret", "broken_turret", nullptr},
    {"gun_turret2.smf", "intact", "broken_turret", "muzzleflashblue.smf"},
};

CVector unit(const CVector& v) {
    const float len = v.length();
    return len > 0.0f ? v * (1.0f / len) : CVector(0, 0, 0);
}

}  // namespace

CEnvTurret::CEnvTurret()
    : state(kIdle),
      type(kSingleGun),
      hitPoints(100.0f),
      alertDistance(30.0f),
      fireRate(0.0f),
      fireTimer(0.0f),
      fireOnTime(0.0f),
      fireOffTime(0.0f),
      onTimer(0.0f),
      offTimer(0.0f),
      flashOn(false),
      damageStrength(100.0f),
      intactPart(-1),
      brokenPart(-1),
      deathEffect(0),
      sparkEffect{0, 0, 0, 0},
      laserStartSfx(0),
      laserLoopSfx(0) {
    model.setModelName("gun_turret.smf");
    flashModel.setModelName("newflash.smf");
}

CEnvTurret::~CEnvTurret() { stopLaserLoop(); }

// Older records leave out the later fields, which then keep the constructor's values: hit points
// 100, single gun, damage 100. A new field needs its own gate after the last one and a higher
// version in ACTOR_TYPE_DEFINE.
void CEnvTurret::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveModelName(&model, "Model Name");
    archiveFloat(&alertDistance, "Alert Distance");
    archiveFloat(&fireRate, "Fire Rate");
    archiveFloat(&fireOnTime, "Fire On Time");
    archiveFloat(&fireOffTime, "Fire Off Time");
    if (v >= 2) archiveFloat(&hitPoints, "Hit Points");
    if (v >= 3) archiveInt(&type, "type");
    if (v >= 4) archiveFloat(&damageStrength, "Damage Strength");
}

// For types 0 to 2 the model name from the record gives way to the one in kTypes, and a model that
// cannot be cached fails the set-up. A type out of range skips the models and still succeeds.
bool CEnvTurret::setup(char* errorText, CStrList& cacheList) {
    if (type >= 0 && type <= 2) {
        const STypeInfo& info = kTypes[type];
        model.setModelName(info.model);
        if (info.flash) flashModel.setModelName(info.flash);
        if (!model.cache(errorText, cacheList)) return false;
        setBoundingBox(*model.getBoundingBox());
        computeDirMat();
        computeBoundsCenter();
        if (info.flash && !flashModel.cache(errorText, cacheList)) return false;
        intactPart = model.findPartByName(info.intact, 0);
        brokenPart = model.findPartByName(info.broken, 0);
        // Both parts belong to one model, so the broken one is switched off until getHurt swaps
        // them. A negative index means the part was not found.
        if (brokenPart >= 0) model.setPartStatus(brokenPart, false);
        if (type == kLaser) CMini3D::texture(&laserTex, 0);
    }
    deathEffect = 0;
    objectsImports().cacheEffect(kTurretDeathFxFilename);
    for (uint32_t& s : sparkEffect) s = 0;
    objectsImports().cacheEffect(kLaserSparkFxFilename);
    return true;
}

CVector CEnvTurret::worldPoint(const CVector& body) const { return location.pos() + dirMat.xformB2I(body); }

// Clearing the handle makes a repeated call do nothing; process calls this on each idle frame.
void CEnvTurret::stopLaserLoop() {
    if (laserLoopSfx) worldImports().killSfx(laserLoopSfx);
    laserLoopSfx = 0;
}

void CEnvTurret::process(float seconds) {
    if (gGame->aiDisabled || hitPoints <= 0.0f) return;
    if (state == kFiring) {
        // The timer restarts from 0 after a shot and drops the excess, so the spacing rounds up to
        // whole frames. At a rate of 10 with frames of 0.04 s, the sum passes 0.1 on the third
        // frame: a shot every 0.12 s.
        fireTimer += seconds;
        // A rate of 0 or less never shoots.
        if (fireRate > 0.0f && fireTimer > 1.0f / fireRate) {
            fire();
            if (type == kLaser) {
                if (laserStartSfx) worldImports().killSfx(laserStartSfx);
                if (!worldImports().isSfxActive(laserLoopSfx))
                    laserLoopSfx = worldImports().startSfxAt(this, "weapSfxLaser-loop.wav", location.pos());
                for (int b = 0; b < 4; ++b) checkForDamage(worldPoint(startPosGunB[b]), worldPoint(exitPosGunB[b]));
            }
            fireTimer = 0.0f;
        } else {
            flashOn = false;
        }
        onTimer += seconds;
        // The end of the burst shows on the next processed frame, when the idle path below
        // silences the loop and clears flashOn.
        if (onTimer > fireOnTime) {
            state = kIdle;
            onTimer = 0.0f;
        }
        if (type == kLaser) {
            // The step does not depend on seconds: 72 processed frames make a full turn at any
            // frame rate.
            CVector turn = orient;
            turn.y += kLaserSpin;
            setPos(nullptr, &turn);
        }
        return;
    }
    stopLaserLoop();
    offTimer += seconds;
    // The start sound belongs to the pause and is restarted when it runs out, but only until 1
    // second past it. With a pause of 3 s and no hero near, it is not started again after 4 s.
    if (type == kLaser && offTimer <= fireOffTime + 1.0f && !worldImports().isSfxActive(laserStartSfx))
        laserStartSfx = worldImports().startSfxAt(this, "weapSfxLaser-start.wav", location.pos());
    // offTimer keeps growing while no hero is near, so one who arrives after the pause has passed
    // starts a burst at once. The distance is compared squared, which saves the root.
    if (offTimer > fireOffTime && gHeroList[0]) {
        const CVector d = gHeroList[0]->location.pos() - location.pos();
        if (d.x * d.x + d.y * d.y + d.z * d.z <= alertDistance * alertDistance) {
            state = kFiring;
            offTimer = 0.0f;
        }
    }
    flashOn = false;
}

void CEnvTurret::stopProcessing(EStopProcessingReason reason) {
    stopLaserLoop();
    CVorakActor::stopProcessing(reason);
}

// Bullets fly along the body's +z axis whichever muzzle they leave from. Naming the turret as
// attacker lets getHurt drop its own hits. The amount is random from 1 to 2; damageStrength feeds
// the laser rays alone.
void CEnvTurret::shootBullet(const CVector& muzzleBody, unsigned head, unsigned tail) {
    CVector muzzle = worldPoint(muzzleBody);
    CVector direction = unit(dirMat.xformB2I(CVector(0, 0, 1)));
    SDamageInfo hit;
    hit.damageType = kDamageBullet;
    hit.attackId = SDamageInfo::getNextAttackId();
    hit.amount = fRand(1.0f, 2.0f);
    hit.weaponType = kWeaponGun;
    hit.origin = muzzle;
    hit.inflictor = this;
    hit.attacker = this;
    hit.bloodSpray = 0.4f;
    hit.push = CVector(0, 0, 0);
    hit.weaponValue = 0.0f;
    hit.stopped = true;
    objectsImports().createBullet(&muzzle, &direction, &hit, head, tail, 0.3f);
}

// A laser turret matches neither branch and just gets flashOn set. The twin gun fires two bullets
// but adds one glow, at the lower muzzle.
void CEnvTurret::fire() {
    if (type == kSingleGun) {
        shootBullet(exitPosGunA, kYellowHead, kYellowTail);
        CVector at = worldPoint(exitPosGunA);
        objectsImports().addGlow(&at, kMuzzleGlowSize, kYellowGlow);
    } else if (type == kTwinGun) {
        shootBullet(exitPosGunC_T, kBlueHead, kBlueTail);
        shootBullet(exitPosGunC_B, kBlueHead, kBlueTail);
        CVector at = worldPoint(exitPosGunC_B);
        objectsImports().addGlow(&at, kMuzzleGlowSize, kBlueGlow);
    }
    flashOn = true;
}

void CEnvTurret::checkForDamage(const CVector& start, const CVector& end) {
    SDamageInfo hit;
    hit.damageType = kDamageFire;
    hit.attackId = SDamageInfo::getNextAttackId();
    hit.amount = damageStrength;
    hit.weaponType = kWeaponLaser;
    hit.origin = start;
    hit.inflictor = this;
    hit.attacker = this;
    hit.bloodSpray = 0.4f;
    // The push follows the beam and grows with its length: 20 out and 20 down become 400 each way.
    hit.push = (end - start) * 20.0f;
    hit.weaponValue = 0.0f;
    hit.stopped = true;
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.setupRay(start, end);
    q.ignoreActor(this);
    objectsImports().damageWorld(q, hit);
}

// The first test also makes destruction happen once: when the points have reached 0 or below,
// later hits return before the effect could start again.
void CEnvTurret::getHurt(SDamageInfo& hit) {
    if (hitPoints <= 0.0f || hit.damageType == kDamageRefused || hit.weaponType == kWeaponIgnored ||
        hit.attacker == this)
        return;
    hitPoints -= hit.amount;
    if (hitPoints > 0.0f) return;
    if (intactPart >= 0) model.setPartStatus(intactPart, false);
    if (brokenPart >= 0) model.setPartStatus(brokenPart, true);
    const CVector at = location.pos() - CVector(0, 0, 1.0f);
    deathEffect = objectsImports().startEffect(kTurretDeathFxFilename, at, CVector(0, 0, 0), 0.01f);
    flashOn = false;
    // A destroyed laser turret falls silent.
    stopLaserLoop();
}

bool CEnvTurret::amIVisible() { return state == kFiring || CVorakActor::amIVisible(); }

bool CEnvTurret::collideWithMe(CCollisionInfo& q) { return collideWithMyBoundingBox(q); }

void CEnvTurret::renderFlash(const CVector& muzzleBody) {
    CMini3D::setCullMode(2);
    CMini3D::enableBlend();
    CMini3D::setPolyType(64);
    CMini3D::setDestBlend(1);
    CMini3D::setOrigin(worldPoint(muzzleBody));
    // The two transforms nest: the body's direction first, then a random turn of up to 15 degrees
    // that varies the flash. Each needs its own restore below.
    CMini3D::instance(dirMat, CVector(0, 0, 0));
    CMini3D::instance(CVector(0, 0, fRand(0.0f, kMaxFlashBank)), CVector(0, 0, 0));
    if (flashModel.getModelPtr()) flashModel.render(nullptr);
    CMini3D::instanceRestore();
    CMini3D::instanceRestore();
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
    CMini3D::setCullMode(0);
}

void CEnvTurret::renderLaser(const CVector& start, const CVector& end, int beam) {
    CCollisionInfo q;
    q.stopAtFirstHit = true;
    q.setupRay(start, end);
    // Actors do not shorten the drawn beam; hits on them are left to checkForDamage, which casts
    // its own ray.
    q.ignoreAllActors();
    CVector stop = end;
    if (objectsImports().collisionDetection(q)) {
        // A hit at z 1.0 or less draws nothing this frame.
        if (q.hitPoint.z <= kLaserHitZ) return;
        stop = q.hitPoint;
        // beam counts from 1, so beam 4 uses slot 3. A ray that hits nothing starts no spark and
        // is drawn at full length.
        if (beam >= 1 && beam <= 4)
            sparkEffect[beam - 1] =
                objectsImports().startEffect(kLaserSparkFxFilename, stop, CVector(0, 0, 0), 0.1f);
    }
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::setCullMode(0);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::enableClipping();
    CMini3D::setPolyType(64);
    CMini3D::enableBlend();
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(1);
    CMini3D::texture(&laserTex, 0);
    drawBeamRibbon(start, stop, 0.5f, kBeamColour);
    CMini3D::setDestBlend(0);
    CMini3D::setSrcBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(192);
    CMini3D::disableClipping();
}

bool CEnvTurret::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible) {
        updateLastFrameNumberVisible();
        if (model.getModelPtr()) model.render(nullptr);
    }
    instanceRestore();
    // Drawn even when the box is out of view, because the beams reach far outside it. The return
    // value speaks for the box alone.
    if (flashOn) {
        if (type == kSingleGun) {
            renderFlash(exitPosGunA);
        } else if (type == kLaser) {
            for (int b = 0; b < 4; ++b) renderLaser(worldPoint(startPosGunB[b]), worldPoint(exitPosGunB[b]), b + 1);
        } else if (type == kTwinGun) {
            renderFlash(exitPosGunC_T);
            renderFlash(exitPosGunC_B);
        }
    }
    CMini3D::setOrigin(CVector(0, 0, 0));
    return visible;
}
