// The calls the fire makes into the sound, the effects, the views, the
// scene's glow queue and the caches of models, textures, effects and
// samples, gathered in one record whose entries default to the
// real calls: the fire's tests install recording fakes through it (see
// tests/support/imports_fixture.h), nothing else changes it.
#pragma once
#include <cstdint>

#include "runtime/math/vector.h"

class CModelInstance;
struct textureStruct;

struct SFireCalls {
    // CSound::startSfx: non-positional when at is null; the handle, 0 none.
    int (*startSfx)(void* owner, const char* sfx, const CVector* at);
    bool (*killSfx)(int handle);
    bool (*isSfxActive)(int handle);
    // Whether the point is within dist of the listener.
    bool (*soundIsWithinDistance)(const CVector& p, float dist);
    // startEffect with zero velocity and acceleration.
    uint32_t (*startEffect)(const char* name, const CVector& at, const CVector& direction, float lifetime);
    // shakeDueToExplosion on every game view.
    void (*shakeViews)(const CVector& centre, float radius, float strength);
    // CVorakSet::addGlowNextFrame, drawn and lighting, no shadows.
    void (*addGlow)(const CVector& at, float size, unsigned colour);
    // CFire::createDebris with the unused float 1 and variant 0.
    void (*createDebris)(CVector* at, const CVector& velocity, int type, float size, int trail, float life,
                         unsigned colour);
    // What the caching asks for, one request each: the model instance named
    // and cached, the samples of a pattern cached (CSound::cacheSample), the
    // effect cached (cacheEffect), the texture loaded (CMini3D::texture) and
    // the sample touched for the cache (touchSample).
    void (*cacheModel)(CModelInstance& model, const char* name);
    void (*cacheSample)(const char* pattern);
    void (*cacheEffect)(const char* name);
    void (*cacheTexture)(textureStruct* texture);
    void (*touchSample)(const char* name);
};

// The real calls.
SFireCalls realFireCalls();
const SFireCalls& fireCalls();
void setFireCalls(const SFireCalls& calls);
