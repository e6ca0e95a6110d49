// The placed objects' test seams (see objectsimports.h) and the real calls
// they default to.
#include "objects/imports/objectsimports.h"

#include "anim/model/instance.h"
#include "effects/bodypart/bodypart.h"
#include "effects/fire/fire.h"
#include "effects/gore/gore.h"
#include "effects/particles/particles.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/scene/vorakset.h"

namespace {
// Routes placed objects' calls to effects, sound and the scene through one replaceable record of
// function pointers. The record starts out pointing at the objectscalls wrappers, which adapt
// plain argument types and fill in fixed arguments before calling the real systems. Being
// constinit, it is ready before any dynamic initialiser runs.
constinit SObjectsImports imports;
}  // namespace

// Hands out a reference to the one record, so a holder sees later replacements. To put the old
// record back afterwards, copy it by value before calling setObjectsImports.
const SObjectsImports& objectsImports() { return imports; }
void setObjectsImports(const SObjectsImports& record) { imports = record; }

namespace objectscalls {

void createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int debrisType, int burning, unsigned colour) {
    // The cast does no range check, so the caller must pass a value of EDebrisType.
    // createBloodGlobs has the same rule for its kind.
    gFire->createChunk(origin, orientation, mesh, material, velocity, size, EDebrisType(debrisType), burning, colour);
}

void createExplosion(CVector* position, float radius, float strength, float unused, int kind,
                     const CVector& direction) {
    gFire->createExplosion(position, radius, strength, unused, kind, direction);
}

int startSfxOnChannel(void* owner, int channel, const char* sfx) {
    // The channel applies to the next sound started, so nothing that starts a sound may come
    // between these two calls.
    setNextSfxChannel(channel);
    return gSound->startSfx(owner, sfx);
}

void setSfxVolume(int handle, float volume) { setSfxVol(handle, volume); }
int cacheEffect(const char* name) { return ::cacheEffect(name, nullptr); }

uint32_t startEffect(const char* name, const CVector& at, const CVector& direction, float lifetime) {
    const CVector zero(0, 0, 0);
    return ::startEffect(name, at, direction, zero, zero, lifetime);
}

// The leading :: is essential: without it the name would resolve to this wrapper, which would call
// itself without end. The same holds for the other wrappers that share a global function's name
// and parameters.
void killEffect(uint32_t handle) { ::killEffect(handle); }
bool isEffectActive(uint32_t handle) { return ::isEffectActive(handle) != 0; }
void setEffectPosition(uint32_t handle, const CVector& at) { ::setEffectPosition(handle, at); }
void setEffectDirection(uint32_t handle, const CVector& direction) { ::setEffectDirection(handle, direction); }

void createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned head, unsigned tail,
                  float width) {
    gFire->createBullet(start, direction, damage, head, tail, width);
}

void createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model) {
    gFire->createShell(position, orientation, velocity, model);
}

void throwModelPart(CDeformableModelInstance& model, int part, const CVector& at, const CVector& orient,
                    const CVector& velocity, const CVorakActor* source) {
    // The tests run from cheap to dependent: the part number and the model pointer are checked
    // before getPartStatus is asked. A part whose status is zero throws nothing.
    if (part < 0 || !model.model || !model.getPartStatus(part)) return;
    CBodyPart* piece = createBodyPart(at, orient, &velocity, source, 0);
    // The piece takes its part from the model before finalize is called.
    piece->dismemberIntoMe(model, part);
    piece->finalize();
}

void touchSample(const char* name) { ::touchSample(name, kTouchCache); }

void addGlow(CVector* at, float size, unsigned colour) { gSet->addGlowNextFrame(at, size, colour, 0, 0, 0); }

bool collisionDetection(CCollisionInfo& q) { return gSet->collisionDetection(q); }
int damageWorld(CCollisionInfo& q, const SDamageInfo& damage) { return gSet->damageWorld(q, damage, nullptr, nullptr); }
int damageActors(CCollisionInfo& q, SDamageInfo& damage) { return gSet->damageActors(q, damage); }
int findActorsInVicinity(const CVector& p, float radius, CVorakActor** out, int max, const char* type) {
    return gSet->findActorsInVicinity(p, radius, out, max, type);
}

void createBloodGlobs(CVector* point, CVector* velocity, int count, int bloodKind) {
    gGore->createBloodGlobs(point, velocity, count, EBloodType(bloodKind));
}

void createGrenade(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse, int style) {
    gFire->createGrenade(position, velocity, damage, fuse, style);
}

void createLightningBolt2(CVector* from, CVector* to, int flag, float startHalfWidth, float endHalfWidth) {
    gFire->createLightningBolt2(from, to, flag, startHalfWidth, endHalfWidth);
}

void fadeSfx(int handle, float volume, float seconds, int killWhenDone) {
    ::fadeSfx(handle, volume, seconds, killWhenDone);
}

}  // namespace objectscalls
