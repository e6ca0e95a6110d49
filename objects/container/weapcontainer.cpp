// The weapon container: its archive, set-up with the powerup inside, the
// tube lights, the glass's wear and the break, collisions and drawing.
#include "objects/container/weapcontainer.h"

#include <cstdio>

#include "effects/particles/particles.h"
#include "objects/imports/objectsimports.h"
#include "render/model/mesh.h"
#include "render/model/model.h"
#include "runtime/math/mathutil.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Runs a glass canister with a powerup inside, from set-up to its break. setup finds the model's
// parts by name, readies the powerup and marks the container intact. process then moves the two
// tube lights until getHurt has worn the hit points below zero and asks for the break, which
// breakOpen carries out on the next process call. Part visibility ties the methods together:
// breakOpen hides the glass collision part, and collideWithMe skips hidden parts. The part numbers
// are static and shared, while state, hit points and effect handles belong to one container.
ACTOR_TYPE_DEFINE(CWeapContainer, CVorakActor, 2);

int CWeapContainer::main_broken = -1;
int CWeapContainer::main_intact = -1;
int CWeapContainer::glass_part = -1;
int CWeapContainer::collision_glass = -1;
int CWeapContainer::busted_pieces[kContainerPieces] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

constexpr const char* kModelName = "vk_weapon_canister.smf";
// The powerup floats this far above the canister's foot; the tube lights
// run from 0.5 above it to 10.5 above it.
constexpr float kPowerupRise = 6.5f;
constexpr float kTubeLow = 0.5f;
constexpr float kTubeHigh = 10.5f;
constexpr unsigned kTubeGlowColour = 0xFF3232;
constexpr float kTubeGlowSize = 10.0f;
constexpr int kDebrisGlass = 1;
constexpr float kBlastRadius = 4.0f;
constexpr float kBlastStrength = 500.0f;
constexpr int kBlastDamaging = 0;

const CVector kZero(0, 0, 0);

}  // namespace

CWeapContainer::CWeapContainer() { model.setModelName(kModelName); }

void CWeapContainer::archive() {
    CVorakActor::archive();
    // Files below version 2 carry no type, so powerupType keeps the value it had, a shotgun by
    // default.
    if (fileVersion >= 2) archiveInt(&powerupType, "PowerupType");
}

bool CWeapContainer::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    model.setModelName(kModelName);
    if (!model.cache(errorText, cacheList)) return false;
    setBoundingBox(*model.getBoundingBox());
    // Replaces the 7.5 the member starts with, so a container that has been set up holds 15.
    hitPoints = kGlassStrength;

    main_broken = model.findPartByName("main_broken", 1);
    main_intact = model.findPartByName("main_intact", 1);
    glass_part = model.findPartByName("break_intact", 1);
    // getHurt compares this number with hit.hitPart, so it has to follow the numbering in
    // collideWithMe, where collision parts come after the drawn parts.
    collision_glass = model.findCollisionPartByName("break_collision", 1);
    for (int i = 0; i < kContainerPieces; ++i) {
        char part[16];
        // Names count from 1 and the array from 0: entry 0 is piece01, entry 28 is piece29.
        snprintf(part, sizeof part, "piece%02d", i + 1);
        busted_pieces[i] = model.findPartByName(part, 1);
    }
    model.setPartStatus(main_broken, false);

    // The powerup inside is set up the way the mission sets up its actors.
    powerup.createStatus = kCreateStatusSettingUp;
    powerup.pickupType = powerupType;
    if (!powerup.setup(errorText, cacheList)) return false;
    powerup.createStatus = kCreateStatusSetUp;
    powerup.location = location;
    // With the container at height 100 the powerup sits at 106.5, and the tube points set below
    // start at 107 and 117.
    powerup.location.y += kPowerupRise;

    cacheEffect(kGlassFxFilename, nullptr);
    tubeWave.reset();
    tubeWave.type = kWaveSine;
    tubeWave.amplitude = 0.5f;
    tubeWave.frequency = 0.5f;
    tubeWaveTime = 0.0f;
    tubePointLow = powerup.location.pos() + CVector(0, kTubeLow, 0);
    tubePointHigh = powerup.location.pos() + CVector(0, kTubeHigh, 0);
    cacheEffect(kCoolFxFilename, nullptr);
    tubeEffect[0] = tubeEffect[1] = 0;
    containerState = kContainerIntact;
    return true;
}

// point refers to the container's own member, so the moves add up from call to call. The call that
// starts the effect returns early and neither moves the point nor adds a glow.
void CWeapContainer::runTubeLight(int which, CVector& point, float move) {
    uint32_t& handle = tubeEffect[which];
    if (!isEffectActive(handle)) {
        handle = startEffect(kCoolFxFilename, point, kZero, kZero, kZero, 0.0f);
        return;
    }
    // The lights move by the wave's value once a frame.
    point.y += move;
    setEffectPosition(handle, point);
    gSet->addGlowNextFrame(&point, kTubeGlowSize, kTubeGlowColour, 0, 0, 0);
}

void CWeapContainer::breakOpen() {
    model.setPartStatus(main_intact, false);
    model.setPartStatus(glass_part, false);
    // From here on collideWithMe passes over the glass, so it no longer stops a query.
    model.setPartStatus(collision_glass, false);
    model.setPartStatus(main_broken, true);
    CModel* m = model.getModelPtr();
    const CVector middle = (m->boundingBox.min + m->boundingBox.max) * 0.5f;
    for (int i = 0; i < kContainerPieces; ++i) {
        const int part = busted_pieces[i];
        CMesh* mesh = m->parts[part];
        const CVector centre = (mesh->boundingBox.min + mesh->boundingBox.max) * 0.5f;
        CVector velocity = centre - middle;
        const float length = velocity.length();
        // Scales the offset from the model's middle to a random speed of 10 to 20: an offset of
        // (3, 0, 4) has length 5, so a draw of 15 gives (9, 0, 12). A piece centred exactly on the
        // middle has no direction and gets zero instead of a division by zero.
        velocity = length > 0.0f ? velocity * (fRand(10.0f, 20.0f) / length) : kZero;
        CVector at = location.pos() + dirMat.xformB2I(centre);
        CVector turn = kZero;
        objectsImports().createChunk(&at, &turn, mesh, &m->materials[m->partMaterial[part]], &velocity, 1.0f,
                                     kDebrisGlass, 0, 0xFFFFFFFF);
        model.setPartStatus(part, false);
    }
    const CVector centre = location.pos() + dirMat.xformB2I(middle);
    const CVector splinters = centre + CVector(0, 2, 0);
    glassEffect[0] = startEffect(kGlassFxFilename, splinters, kZero, kZero, kZero, 0.01f);
    // The bursts end up 2 above and 2 below the centre, as splinters is already raised by 2.
    glassEffect[1] = startEffect(kGlassFxFilename, splinters - CVector(0, 4, 0), kZero, kZero, kZero, 0.01f);
    CVector upper = centre + CVector(0, 7, 0), lower = centre - CVector(0, 11, 0);
    objectsImports().createExplosion(&upper, kBlastRadius, kBlastStrength, 4.0f, kBlastDamaging, kZero);
    objectsImports().createExplosion(&lower, kBlastRadius, kBlastStrength, 4.0f, kBlastDamaging, kZero);
    for (uint32_t& handle : tubeEffect)
        if (isEffectActive(handle)) killEffect(handle);
    containerState = kContainerBroken;
}

void CWeapContainer::process(float dt) {
    switch (containerState) {
        case kContainerIntact: {
            tubeWaveTime += dt;
            const float w = tubeWave.compute(tubeWaveTime);
            runTubeLight(0, tubePointLow, w);
            // The negated value makes the upper light move against the lower one.
            runTubeLight(1, tubePointHigh, -w);
            break;
        }
        case kContainerBreaking: breakOpen(); break;
        default: break;
    }
    powerup.process(dt);
}

void CWeapContainer::stopProcessing(EStopProcessingReason reason) {
    CVorakActor::stopProcessing(reason);
    // Stopping an effect that has ended (or never started) does nothing.
    for (uint32_t handle : tubeEffect) killEffect(handle);
}

void CWeapContainer::getHurt(SDamageInfo& hit) {
    hit.stopped = true;
    if (hit.hitPart != collision_glass && hit.damageType != kDamageSonic) return;
    hitPoints -= hit.amount;
    // The test is strict: three hits of 5 leave exactly 0 and the glass still holds, and the next
    // hit of any positive amount breaks it. The state check keeps later sonic hits from starting
    // the break again.
    if (hitPoints < 0.0f && containerState == kContainerIntact) containerState = kContainerBreaking;
}

bool CWeapContainer::collideWithMe(CCollisionInfo& q) {
    // The result is dropped, so touching the powerup does not end the canister's own test.
    powerup.collideWithMe(q);
    CModel* m = model.getModelPtr();
    if (!m) return false;
    if (m->collisionPartCount == 0) return collideWithMyBoundingBox(q);
    for (int j = 0; j < m->collisionPartCount; ++j) {
        const int part = m->partCount + j;
        if (!model.getPartStatus(part)) continue;
        if (collideWithMyCollisionMesh(q, m->collisionParts[j])) {
            q.hitPart = part;
            return true;
        }
    }
    return false;
}

bool CWeapContainer::render() {
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    if (visible && model.getModelPtr()) {
        model.render(nullptr);
        // The powerup has its own world location, so the canister's transform has to be undone
        // before it draws.
        instanceRestore();
        powerup.render();
        return true;
    }
    instanceRestore();
    return visible;
}
