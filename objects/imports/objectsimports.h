// The placed objects' test seams: the calls into the combat effects that a
// breaking object makes and that tests record (the flying mesh chunks and
// the explosions, and the sounds whose channel or volume they set). The
// placed objects call their peers directly; only these go through this
// record, whose defaults are the real calls (namespace
// objectscalls), so the default-constructed record behaves as the program
// does. A test installs a record of its own through a fixture that puts the
// previous one back (tests/support/imports_fixture.h); the composition root
// leaves it as it is.
#pragma once
#include <cstdint>

#include "runtime/math/vector.h"

class CMaterial;
class CMesh;
class CModel;
class CCollisionInfo;
class CVorakActor;
class CDeformableModelInstance;
struct SDamageInfo;

namespace objectscalls {
// CFire::createChunk with the debris kind as an int.
void createChunk(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                 float size, int debrisType, int burning, unsigned colour);
// CFire::createExplosion.
void createExplosion(CVector* position, float radius, float strength, float unused, int kind,
                     const CVector& direction);
// The sound string without a position, started on a channel of its own.
int startSfxOnChannel(void* owner, int channel, const char* sfx);
// The sound engine's setSfxVol.
void setSfxVolume(int handle, float volume);
// The armed hazards' calls (turrets, drones, mines).
int cacheEffect(const char* name);
uint32_t startEffect(const char* name, const CVector& at, const CVector& direction, float lifetime);
void killEffect(uint32_t handle);
bool isEffectActive(uint32_t handle);
void setEffectPosition(uint32_t handle, const CVector& at);
void setEffectDirection(uint32_t handle, const CVector& direction);
void createBullet(CVector* start, CVector* direction, SDamageInfo* damage, unsigned head, unsigned tail,
                  float width);
void createShell(CVector* position, CVector* orientation, CVector* velocity, const CModel* model);
void throwModelPart(CDeformableModelInstance& model, int part, const CVector& at, const CVector& orient,
                    const CVector& velocity, const CVorakActor* source);
void touchSample(const char* name);
void addGlow(CVector* at, float size, unsigned colour);
bool collisionDetection(CCollisionInfo& q);
int damageWorld(CCollisionInfo& q, const SDamageInfo& damage);
int damageActors(CCollisionInfo& q, SDamageInfo& damage);
int findActorsInVicinity(const CVector& p, float radius, CVorakActor** out, int max, const char* type);
// The emitters' calls.
void createBloodGlobs(CVector* point, CVector* velocity, int count, int bloodKind);
void createGrenade(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse, int style);
void createLightningBolt2(CVector* from, CVector* to, int flag, float startHalfWidth, float endHalfWidth);
void fadeSfx(int handle, float volume, float seconds, int killWhenDone);
}  // namespace objectscalls

struct SObjectsImports {
    // A flying chunk of a mesh (CFire::createChunk). Cannot fail.
    void (*createChunk)(CVector* origin, CVector* orientation, CMesh* mesh, CMaterial* material, CVector* velocity,
                        float size, int debrisType, int burning, unsigned colour) = objectscalls::createChunk;
    // An explosion of a radius and strength; kind 0 damages (CFire::createExplosion). Cannot fail.
    void (*createExplosion)(CVector* position, float radius, float strength, float unused, int kind,
                            const CVector& direction) = objectscalls::createExplosion;
    // A sound string without a position on the sfx channel; the handle, 0
    // when nothing started.
    int (*startSfxOnChannel)(void* owner, int channel, const char* sfx) = objectscalls::startSfxOnChannel;
    // A playing sound's volume. Cannot fail (a stale handle does nothing).
    void (*setSfxVolume)(int handle, float volume) = objectscalls::setSfxVolume;

    // --- the armed hazards (turrets, environment turrets, drones, mines) ---
    // The effect cache and the live effects (effects/particles/particles.h);
    // startEffect with zero velocity and acceleration, 0 when nothing started.
    int (*cacheEffect)(const char* name) = objectscalls::cacheEffect;
    uint32_t (*startEffect)(const char* name, const CVector& at, const CVector& direction,
                            float lifetime) = objectscalls::startEffect;
    void (*killEffect)(uint32_t handle) = objectscalls::killEffect;
    bool (*isEffectActive)(uint32_t handle) = objectscalls::isEffectActive;
    void (*setEffectPosition)(uint32_t handle, const CVector& at) = objectscalls::setEffectPosition;
    void (*setEffectDirection)(uint32_t handle, const CVector& direction) = objectscalls::setEffectDirection;
    // CFire::createBullet and CFire::createShell. Cannot fail.
    void (*createBullet)(CVector* start, CVector* direction, SDamageInfo* damage, unsigned head, unsigned tail,
                         float width) = objectscalls::createBullet;
    void (*createShell)(CVector* position, CVector* orientation, CVector* velocity,
                        const CModel* model) = objectscalls::createShell;
    // One part of a skinned model flies off as a body part (no blood) from
    // a place at a velocity; the part is hidden on the model. Cannot fail.
    void (*throwModelPart)(CDeformableModelInstance& model, int part, const CVector& at, const CVector& orient,
                           const CVector& velocity, const CVorakActor* source) = objectscalls::throwModelPart;
    // Keeps a sample loaded (touchSample with the cache type).
    void (*touchSample)(const char* name) = objectscalls::touchSample;
    // CVorakSet::addGlowNextFrame: drawn and lighting, no shadows.
    void (*addGlow)(CVector* at, float size, unsigned colour) = objectscalls::addGlow;
    // The scene's queries (CVorakSet): collision, area damage with no
    // filter, damage to the actors the query reaches, actors near a point.
    bool (*collisionDetection)(CCollisionInfo& q) = objectscalls::collisionDetection;
    int (*damageWorld)(CCollisionInfo& q, const SDamageInfo& damage) = objectscalls::damageWorld;
    int (*damageActors)(CCollisionInfo& q, SDamageInfo& damage) = objectscalls::damageActors;
    int (*findActorsInVicinity)(const CVector& p, float radius, CVorakActor** out, int max,
                                const char* type) = objectscalls::findActorsInVicinity;

    // --- the emitters ---
    // Globs of blood of a kind (CGore::createBloodGlobs). Cannot fail.
    void (*createBloodGlobs)(CVector* point, CVector* velocity, int count,
                             int bloodKind) = objectscalls::createBloodGlobs;
    // CFire::createGrenade. Cannot fail.
    void (*createGrenade)(CVector* position, CVector* velocity, SDamageInfo* damage, float fuse,
                          int style) = objectscalls::createGrenade;
    // CFire::createLightningBolt2. Cannot fail.
    void (*createLightningBolt2)(CVector* from, CVector* to, int flag, float startHalfWidth,
                                 float endHalfWidth) = objectscalls::createLightningBolt2;
    // The sound engine's fadeSfx (a stale handle does nothing).
    void (*fadeSfx)(int handle, float volume, float seconds, int killWhenDone) = objectscalls::fadeSfx;
};

// The record in force.
const SObjectsImports& objectsImports();
// Replaces the record: tests, through a fixture that puts the previous
// record back.
void setObjectsImports(const SObjectsImports& imports);
