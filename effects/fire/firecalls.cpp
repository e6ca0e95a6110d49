// The fire's calls into its neighbours, defaulting to the real ones.
#include "effects/fire/firecalls.h"

#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "render/model/modelinstance.h"
#include "render/texture/texture.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "world/scene/vorakset.h"

// Builds the table of functions through which the fire reaches sound, effects, views, glows,
// debris and caching, and keeps the one copy in use. The entries look up globals such as gSound
// and gSet when called, not when the table is built, so the table may exist before they are set.
// fireCalls() hands out the current table and setFireCalls() replaces it whole.
SFireCalls realFireCalls() {
    SFireCalls c;
    c.startSfx = [](void* owner, const char* sfx, const CVector* at) {
        // A null position selects the overload that takes none; otherwise the position is passed
        // by reference.
        return at ? gSound->startSfx(owner, sfx, *at) : gSound->startSfx(owner, sfx);
    };
    c.killSfx = [](int handle) { return gSound->killSfx(handle); };
    c.isSfxActive = [](int handle) { return gSound->isSfxActive(handle); };
    c.soundIsWithinDistance = [](const CVector& p, float dist) { return ::soundIsWithinDistance(p.x, p.y, p.z, dist); };
    c.startEffect = [](const char* name, const CVector& at, const CVector& direction, float lifetime) {
        const CVector zero(0, 0, 0);
        return ::startEffect(name, at, direction, zero, zero, lifetime);
    };
    c.shakeViews = [](const CVector& centre, float radius, float strength) {
        for (int i = 0; i < gGameViewCount; ++i)
            if (gGameViewList[i]) gGameViewList[i]->shakeDueToExplosion(centre, radius, strength);
    };
    c.addGlow = [](const CVector& at, float size, unsigned colour) {
        // The glow call takes a pointer to a modifiable vector, so it gets a local copy.
        CVector p = at;
        gSet->addGlowNextFrame(&p, size, colour, 0, 0, 0);
    };
    c.createDebris = [](CVector* at, const CVector& velocity, int type, float size, int trail, float life,
                        unsigned colour) {
        // createDebris ignores the 1.0; the variant is fixed at 0.
        gFire->createDebris(at, velocity, static_cast<EDebrisType>(type), size, trail, life, colour, 1.0f, 0);
    };
    c.cacheModel = [](CModelInstance& model, const char* name) {
        model.setModelName(name);
        model.cache();
    };
    c.cacheSample = [](const char* pattern) { gSound->cacheSample(pattern); };
    c.cacheEffect = [](const char* name) { ::cacheEffect(name); };
    // Caches a texture by selecting it on stage 0, which changes the renderer's current texture.
    c.cacheTexture = [](textureStruct* texture) { CMini3D::texture(texture, 0); };
    c.touchSample = [](const char* name) { ::touchSample(name, kTouchCache); };
    return c;
}

namespace {
SFireCalls& record() {
    // Filled with the real calls on first use, so a table set later overwrites these defaults.
    static SFireCalls calls = realFireCalls();
    return calls;
}
}  // namespace

const SFireCalls& fireCalls() { return record(); }
// Copies into the same object, so references already taken from fireCalls() see the new entries.
// To change one call, start from realFireCalls() and alter that entry.
void setFireCalls(const SFireCalls& calls) { record() = calls; }
