// The effect cache, the live effects and their handles (see particles.h and
// effect.h).
#include "effects/particles/effect.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/clib.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/memory/aram.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

// Loads effect descriptions by name into a fixed cache and plays them from a fixed table of live
// effects that callers reach by handle. cacheEffect has to come first: startEffect looks the name
// up, creates a free slot's systems from the cached entry, switches them on and returns a handle
// built from slot and unique id. The other handle functions go through resolve, so a stale handle
// changes nothing. processEffects steps the systems and counts the active ones; the render passes
// skip an effect whose count is zero and draw each in the pass its renderBeforeHDR flag selects.
CEffectInfo effectInfoCache[kEffectCacheSize];
CEffect effectList[kMaxEffects];
uint32_t effectUniqueIdList[kMaxEffects];

namespace {

// The cache's entries are free at start-up.
struct SCacheAtStart {
    // Runs during static initialisation. Objects in one source file are constructed in order of
    // definition, so cacheAtStart has to stay below effectInfoCache.
    SCacheAtStart() {
        for (CEffectInfo& e : effectInfoCache) e.reset();
    }
} cacheAtStart;

bool isZero(const CVector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The cached entry of a name (an empty name is never found); the name is
// compared as the entry keeps it, its first 63 characters.
CEffectInfo* findEntry(const char* fileName) {
    // An empty name marks a free entry, so it must not match one.
    if (!fileName || !fileName[0]) return nullptr;
    char key[kEffectNameSize];
    snprintf(key, sizeof key, "%s", fileName);
    // The comparison ignores case, and two names that differ only after 63 characters share one
    // entry.
    for (CEffectInfo& e : effectInfoCache)
        if (e.name[0] && stricmp(e.name, key) == 0) return &e;
    return nullptr;
}

// The live effect of a handle; null for 0, for a handle that is not the
// slot's current one and for a slot emptied by a reset.
CEffect* resolve(uint32_t handle) {
    // The low 6 bits are the slot and the rest the id: handle 197 is 3 * 64 + 5, so slot 5 with id
    // 3.
    const uint32_t slot = handle & kEffectSlotMask, id = handle >> kEffectSlotBits;
    // An effect that has finished still resolves until its slot is started again or reset, which
    // is what lets restartEffect revive it.
    if (id == 0 || id != effectUniqueIdList[slot] || effectList[slot].systemCount <= 0) return nullptr;
    return &effectList[slot];
}

// Writes the message cut to errorSize; a caller that passes a null buffer or no size gets only the
// return code.
void failWith(char* error, int errorSize, const char* format, const char* name) {
    if (error && errorSize > 0) snprintf(error, size_t(errorSize), format, name);
}

// A dying system has stopped emitting but still counts as running, so it is drawn and keeps its
// slot occupied.
bool isRunning(const CParticleSystem& s) { return s.state == kPtclSysEmitting || s.state == kPtclSysDying; }

void renderPass(bool beforeHDR) {
    for (CEffect& e : effectList) {
        // activeSystemCount is set by processEffects, so a newly started effect is not drawn
        // before its first step.
        if (e.systemCount <= 0 || e.activeSystemCount <= 0 || e.renderBeforeHDR != beforeHDR) continue;
        CMini3D::setPolyType(0x40);
        CMini3D::disableFog();
        CMini3D::enableBlend();
        for (int i = 0; i < e.systemCount; ++i)
            if (isRunning(e.systems[i])) e.systems[i].render();
        // Each effect leaves blending off and fog on, whatever was set before the pass.
        CMini3D::setSrcBlend(0);
        CMini3D::setDestBlend(0);
        CMini3D::disableBlend();
        CMini3D::enableFog();
        CMini3D::setPolyType(0xC0);
    }
}

}  // namespace

// --- a live effect ----------------------------------------------------------------------

CEffect::CEffect() : systemCount(0), activeSystemCount(0), renderBeforeHDR(true), hasLifetime(false), lifetime(0.0f) {}

CEffect::~CEffect() {}

// Also true for a slot with no systems, which is how one that was not yet started, or was reset,
// is found by startEffect.
bool CEffect::isFree() const {
    for (int i = 0; i < systemCount && i < kMaxEffectSystems; ++i)
        if (isRunning(systems[i])) return false;
    return true;
}

// Shared by startEffect and restartEffect. It reads each system's info.Origin, so the systems must
// have been created before the call.
void CEffect::switchOn(const CVector& position, const CVector& direction, const CVector& velocity,
                       const CVector& acceleration, float life) {
    hasLifetime = life > 0.0f;
    lifetime = hasLifetime ? life : 0.0f;
    CVector unit = direction;
    unit.normalize();
    for (int i = 0; i < systemCount; ++i) {
        CParticleSystem& s = systems[i];
        s.position = position + s.info.Origin;
        s.velocity = velocity;
        s.acceleration = acceleration;
        s.state = kPtclSysEmitting;
        // The test uses the direction as given, not the normalised copy; a zero vector leaves the
        // system's own direction in place.
        if (!isZero(direction)) s.direction = unit;
        s.preCharge();
    }
    // An effect that flies like a projectile stops emitting just before its
    // path would reach a surface.
    if (!hasLifetime) return;
    // The lifetime can only shrink here. With 5 seconds asked and a hit at 2, it becomes 1.96; a
    // second colliding system finds the same hit, 2 is not below 1.96, and nothing changes.
    for (int i = 0; i < systemCount; ++i) {
        if (!systems[i].info.UseCollision) continue;
        // Scratch memory is raw, so the query is built in place and destroyed by hand before the
        // pop, which must give back the same size as was pushed.
        void* block = pushScratchMemory(int(sizeof(CCollisionInfo)));
        CCollisionInfo* q = new (block) CCollisionInfo;
        q->setupParticle(position, velocity, acceleration, 999.0f);
        q->ignoreAllActors();
        if (gSet->collisionDetection(*q) && q->intersectT < lifetime) lifetime = 0.98f * q->intersectT;
        q->~CCollisionInfo();
        popScratchMemory(int(sizeof(CCollisionInfo)));
    }
}

// --- the cache --------------------------------------------------------------------------

int cacheEffect(const char* fileName, char* error, int errorSize) {
    if (!fileName || !fileName[0]) {
        failWith(error, errorSize, "Error loading %s", "");
        return 0;
    }
    // Caching a name twice succeeds without reading the file again.
    if (findEntry(fileName)) return 1;
    CEffectInfo* entry = nullptr;
    for (CEffectInfo& e : effectInfoCache)
        if (!e.name[0]) {
            entry = &e;
            break;
        }
    if (!entry) {
        failWith(error, errorSize, "%s", "No free Slots in effect cache\n");
        return 0;
    }
    entry->reset();
    if (!entry->load(fileName)) {
        // Clears whatever a refused file had already filled in, so the entry stays free for the
        // next name.
        entry->reset();
        failWith(error, errorSize, "Error loading %s", fileName);
        return 0;
    }
    // The name is stored only after a successful load because it is what marks the entry as taken.
    snprintf(entry->name, sizeof entry->name, "%s", fileName);
    for (int i = 0; i < entry->systemCount; ++i) CMini3D::texture(&entry->systems[i].texture, 0);
    return 1;
}

// Zeroing systemCount makes every outstanding handle resolve to null. The unique ids are left
// alone, so an old handle does not match the next effect started in its slot.
void resetEffectCache() {
    for (CEffect& e : effectList) {
        e.lifetime = 0.0f;
        e.hasLifetime = false;
        for (CParticleSystem& s : e.systems) s.reset();
        e.systemCount = 0;
        e.activeSystemCount = 0;
    }
    for (CEffectInfo& entry : effectInfoCache) entry.reset();
    resetMasterParticleList();
}

// --- live effects by handle ---------------------------------------------------------

uint32_t startEffect(const char* fileName, const CVector& position, const CVector& direction,
                     const CVector& velocity, const CVector& acceleration, float lifetime) {
    const CEffectInfo* entry = findEntry(fileName);
    if (!entry) {
        debugPrint("**WARNING** effect must be cache with cacheEffect before starting\n");
        return 0;
    }
    // Takes the lowest free slot; a running effect is not displaced when the table is full.
    int slot = 0;
    while (slot < kMaxEffects && !effectList[slot].isFree()) ++slot;
    if (slot == kMaxEffects) {
        debugPrint("**Warning** No free effect slots\n");
        return 0;
    }
    if (entry->systemCount > kMaxEffectSystems)
        GTFO("CEffect::allocMemory - too many systems %d max is %d!", entry->systemCount, kMaxEffectSystems);
    CEffect& e = effectList[slot];
    e.systemCount = entry->systemCount;
    e.renderBeforeHDR = entry->renderBeforeHDR != 0;
    e.activeSystemCount = 0;
    for (int i = 0; i < e.systemCount; ++i) {
        // create and cache come before switchOn, which works on the created systems.
        e.systems[i].create(&entry->systems[i], 0);
        e.systems[i].cache();
    }
    e.switchOn(position, direction, velocity, acceleration, lifetime);
    // Ids run from 1 to 67108863 and then return to 1. Skipping 0 keeps a valid handle from being
    // 0, the failure value, even in slot 0.
    uint32_t id = (effectUniqueIdList[slot] + 1) & kEffectIdMask;
    if (id == 0) id = 1;
    effectUniqueIdList[slot] = id;
    return uint32_t(slot) | id << kEffectSlotBits;
}

int restartEffect(uint32_t handle, const CVector& position, const CVector& direction, const CVector& velocity,
                  const CVector& acceleration, float lifetime) {
    CEffect* e = resolve(handle);
    if (!e) return 0;
    e->switchOn(position, direction, velocity, acceleration, lifetime);
    return 1;
}

// Emission stops, but the systems are left dying rather than off, so processEffects still steps
// them and the slot is not free yet.
void killEffect(uint32_t handle) {
    CEffect* e = resolve(handle);
    if (!e) return;
    for (int i = 0; i < e->systemCount; ++i)
        if (isRunning(e->systems[i])) e->systems[i].state = kPtclSysDying;
}

int isEffectActive(uint32_t handle) {
    const CEffect* e = resolve(handle);
    return e && !e->isFree() ? 1 : 0;
}

// Reports the smallest state value among the systems, starting from kPtclSysOff, which is also the
// answer for a stale handle.
int getEffectState(uint32_t handle) {
    const CEffect* e = resolve(handle);
    int lowest = kPtclSysOff;
    if (!e) return lowest;
    for (int i = 0; i < e->systemCount; ++i)
        if (e->systems[i].state < lowest) lowest = e->systems[i].state;
    return lowest;
}

void setEffectPosition(uint32_t handle, const CVector& position) {
    CEffect* e = resolve(handle);
    if (!e) return;
    for (int i = 0; i < e->systemCount; ++i) e->systems[i].position = position;
}

void setEffectDirection(uint32_t handle, const CVector& direction) {
    CEffect* e = resolve(handle);
    if (!e) return;
    CVector unit = direction;
    unit.normalize();
    for (int i = 0; i < e->systemCount; ++i) e->systems[i].direction = unit;
}

void setEffectDisplacement(uint32_t handle, const CVector& displacement) {
    CEffect* e = resolve(handle);
    if (!e) return;
    for (int i = 0; i < e->systemCount; ++i) e->systems[i].displacement = displacement;
}

void setEffectPower(uint32_t handle, float speed) {
    CEffect* e = resolve(handle);
    if (!e) return;
    for (int i = 0; i < e->systemCount; ++i) e->systems[i].info.Speed = speed;
}

// --- the frame ----------------------------------------------------------------------------

void processEffects() {
    // A negative frame time counts as 0, so lifetimes cannot grow.
    const float dt = frameSeconds > 0.0f ? frameSeconds : 0.0f;
    for (CEffect& e : effectList) {
        if (e.systemCount <= 0) continue;
        e.activeSystemCount = 0;
        if (e.hasLifetime) {
            e.lifetime -= dt;
            // With 0.1 seconds left and steps of 0.04, the lifetime goes 0.06, 0.02, -0.02, and
            // emission stops in the third step. Systems already dying or off keep their state.
            if (e.lifetime < 0.0f) {
                for (int i = 0; i < e.systemCount; ++i)
                    if (e.systems[i].state == kPtclSysEmitting) e.systems[i].state = kPtclSysDying;
                e.lifetime = 0.0f;
            }
        }
        for (int i = 0; i < e.systemCount; ++i) {
            if (e.systems[i].state == kPtclSysOff) continue;
            e.systems[i].process(dt);
            // Counted after the step, so a system that switches off during it is still included
            // this frame.
            ++e.activeSystemCount;
        }
    }
}

void renderEffects() { renderPass(true); }

void renderEffectsPostHDR() { renderPass(false); }
