// The weapon base (see weapon.h).
#include "characters/weapon/weapon.h"

#include <cmath>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "runtime/base/console.h"
#include "runtime/files/message.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Implements what weapons share: ammunition limits, muzzle geometry, the tumble after a drop, and
// drawing. setup caches the model before anything else of its own, because the bounding box and
// simBox are measured from it. stopBeingCarried hands the weapon to physics by rebuilding simBox,
// setting the free state and starting simTimer; process then copies the box's motion into the
// actor until the timer runs out or the box's mode is 0. The carrier and weaponState also decide
// whether render pulses the light and what getPickupType answers.
ACTOR_TYPE_DEFINE_ABSTRACT(CWeapon, CVorakActor, 1);

namespace {

// The pulse of a free weapon: a triangle wave over 2^20 clock ticks.
constexpr unsigned kPulseMask = 0xFFFFF;
constexpr float kPulseHalf = 524288.0f;
constexpr float kDropSimSeconds = 5.0f;
constexpr float kStillFlyingSpeed = 0.5f;

bool isEnabled(const CVorakActor* a) { return a->enableWord == kActorEnabled; }

}  // namespace

float pulsedAmbient(float ambient, u32 time) {
    // Masking before the conversion keeps the value below 2^20, which a float holds exactly
    // however large the clock grows.
    float t = float(time & kPulseMask) / kPulseHalf;
    // Folds the second half of the period back down. With ambient 0.5, time 0x40000 gives t = 0.5
    // and a result of 0.6; time 0xC0000 gives 1.5, folded to 0.5, and the same 0.6.
    if (t > 1.0f) t = 2.0f - t;
    const float a = ambient + 0.8f * t - 0.3f;
    return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
}

CWeapon::CWeapon() { model.setModelName("MAC10.smf"); }

CWeapon::~CWeapon() = default;

bool CWeapon::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.cache();
    setBoundingBox(*model.getBoundingBox());
    setupSimBox();
    return true;
}

void CWeapon::archive() {
    CVorakActor::archive();
    archiveModelName(&model, "modelName");
    archiveActorPtr(&carriedByActor, "carriedByActor");
    // The rest of the class tests the carrier only against null, so a marker in place of a real
    // actor is turned into "not carried".
    if (isActorPtrMarker(carriedByActor)) carriedByActor = nullptr;
    archiveInt(&weaponState, "weaponState");
    archiveInt(&ammoCount, "ammoCount");
    archiveInt(&ammoType, "ammoType");
    archiveFloat(&simTimer, "simTimer");
    archiveFloat(&fireRate, "fireRate");
    archiveInt(&canAttachLight, "canAttachLight");
}

const char* CWeapon::getDescriptiveName() { return messageLookup("BaseClass Weapon"); }

// Falls back to the actor's own box while no model is loaded, so a tip can be computed either way.
CVector CWeapon::gunTip() {
    const CBoundingBox3D* box = model.getModelPtr() ? model.getBoundingBox() : &boundingBox;
    return CVector(0.0f, box->max.y, box->max.z);
}

CVector CWeapon::projectileDelta() { return dirMat.xformB2I(CVector(0.0f, 0.0f, range)); }

CVector CWeapon::bulletExitPos() {
    CVector tip = gunTip();
    tip.z -= boundingBox.max.z;
    return tip;
}

bool CWeapon::haveAmmoLoaded() {
    if (ammoCount > 0 || ammoCount == kUnlimitedAmmoCount) return true;
    // With nothing left, only a weapon carried by gHeroList[0] can be refused; one lying free or
    // held by another actor still counts as loaded.
    if (!carriedByActor || carriedByActor != gHeroList[0]) return true;
    return gGame->infiniteAmmo != 0;
}

float CWeapon::strength() { return damageStrength * (1.0f + 0.5f * level); }

float CWeapon::ammoCap() const { return float(maxAmmoCount) * (1.0f + 0.5f * level); }

// ammoCount is not rescaled here, so lowering the level can leave it above the new cap; addAmmo
// then refuses more.
bool CWeapon::setLevel(float newLevel) {
    if (newLevel > kMaxWeaponLevel) return false;
    level = newLevel < 0.0f ? 0.0f : newLevel;
    return true;
}

bool CWeapon::addAmmo(int n) {
    // Must precede the next test, which would turn the negative unlimited marker into 0.
    if (ammoCount == kUnlimitedAmmoCount) return true;
    if (ammoCount < 0) ammoCount = 0;
    const float cap = ammoCap();
    if (float(ammoCount) >= cap) return false;
    float v = float(ammoCount) + float(n);
    if (v < 0.0f) v = 0.0f;
    if (v > cap) v = cap;
    ammoCount = int(v);
    return true;
}

// With maxAmmoCount 25 and level 1 the cap is 37.5, so asking for 50 stores 37.
void CWeapon::setAmmoCount(int n) {
    float v = float(n);
    const float cap = ammoCap();
    if (v < 0.0f) v = 0.0f;
    if (v > cap) v = cap;
    ammoCount = int(v);
}

void CWeapon::setupSimBox() {
    if (!model.getModelPtr() || !isEnabled(this)) return;
    const CBoundingBox3D* box = model.getBoundingBox();
    const CVector c = (box->min + box->max) * 0.5f;
    CVector size = box->max - box->min;
    // The model's origin need not be the middle of its box, so the box centre is rotated into the
    // world and added to the actor's position.
    CVector centre = location.pos() + dirMat.xformB2I(c);
    CVector o = orient;
    simBox.setup(&centre, &o, &size, weight);
}

void CWeapon::stopBeingCarried(CVector* velocity) {
    carriedByActor = nullptr;
    setupSimBox();
    if (velocity) {
        simBox.velocity = *velocity;
        // The conversion uses simBox.matrix, so the box has to be set up for the current
        // orientation first.
        simBox.bodyVelocity = simBox.matrix.xformI2B(*velocity);
    }
    setWeaponState(kWeaponFree);
    simTimer = kDropSimSeconds;
}

// The box must follow the actor here; otherwise the next tumbling step in process would copy the
// box's old place back over the new one.
void CWeapon::setPos(const CVector* pos, const CVector* orientation) {
    CVorakActor::setPos(pos, orientation);
    simBox.position = location.pos();
    simBox.orient = orient;
    simBox.matrix = dirMat;
}

void CWeapon::process(float dt) {
    if (fireDelay > 0.0f) {
        fireDelay -= dt;
        if (fireDelay < 0.0f) fireDelay = 0.0f;
    }
    if (!carriedByActor && weaponState == kWeaponFree) {
        simTimer -= dt;
        if (simBox.mode != 0 && simTimer > 0.0f) {
            CCollisionInfo q;
            // Keeps the tumbling box from colliding with the weapon it belongs to.
            q.ignoreActor(this);
            simBox.process(dt, q);
            location.setPos(simBox.position);
            orient = simBox.orient;
        } else {
            // Mode 0 keeps later frames in this branch, so the weapon stays where it stopped until
            // the mode is set again.
            simBox.mode = 0;
            simTimer = 0.0f;
        }
    }
    computeDirMat();
}

bool CWeapon::render() {
    if (gRenderView && gRenderView->visionMode == 3 && !gSet->inMirrorView && gRenderView->character &&
        gRenderView->character == carriedByActor)
        return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    const bool normalPass = gSet->getShadowRenderMode() == 0;
    if (visible && model.getModelPtr()) {
        const float ambient = CMini3D::getAmbientLight();
        // An unlimited count is negative and so does not pulse. The ambient light is put back
        // after the draw, so the pulse does not spread to whatever is drawn next.
        if (normalPass && !carriedByActor && ammoCount > 0 && weaponState == kWeaponFree)
            CMini3D::setAmbientLight(pulsedAmbient(ambient, getTime()));
        model.render(nullptr);
        CMini3D::setAmbientLight(ambient);
    }
    instanceRestore();
    if (normalPass && visible) updateLastFrameNumberVisible();
    return visible;
}

// A weapon still tumbling faster than 0.5 is refused to everyone, the hero included. After that
// the hero gets 2 whatever the state, while others need one of the two states tested last.
int CWeapon::getPickupType(CVorakActor* who) {
    if (!carriedByActor && weaponState == kWeaponFree && simBox.mode != 0 &&
        simBox.bodyVelocity.length() > kStillFlyingSpeed)
        return 0;
    if (carriedByActor) return 0;
    if (who && who->isOfType("CMainCharacter")) return 2;
    return weaponState == kWeaponFree || weaponState == kWeaponPickable ? 3 : 0;
}
