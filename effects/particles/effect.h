// The effect cache and the live effects behind particles.h: 128 cached
// descriptions (effectinfo.h) and 64 live effects of up to five particle
// systems each (ptclsys.h), all fixed tables.
#pragma once
#include <cstdint>

#include "effects/particles/effectinfo.h"
#include "effects/particles/particles.h"
#include "effects/particles/ptclsys.h"

constexpr int kEffectCacheSize = 128;
constexpr int kMaxEffects = 64;
// A handle's slot bits, and the range of the unique ids above them.
constexpr uint32_t kEffectSlotBits = 6;
constexpr uint32_t kEffectSlotMask = (1u << kEffectSlotBits) - 1;
constexpr uint32_t kEffectIdMask = (1u << 26) - 1;

class CEffect {
public:
    int systemCount;        // systems in use, from the description
    int activeSystemCount;  // systems stepped this frame (not off)
    bool renderBeforeHDR;
    bool hasLifetime;       // stops emitting when lifetime runs out
    float lifetime;         // seconds
    CParticleSystem systems[kMaxEffectSystems];

    // No systems in use, drawn before the HDR pass, no lifetime.
    CEffect();
    virtual ~CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;

    // Starts the systems: each at position plus its Origin, with the velocity
    // and acceleration given, emitting, along direction unless it is the zero
    // vector, its first pulse released. A lifetime above 0 stops the emission
    // when it runs out; for a system that tests collision it is cut to 0.98
    // of the time at which the path from position, with the velocity and
    // acceleration, first meets the world. Cannot fail.
    void switchOn(const CVector& position, const CVector& direction, const CVector& velocity,
                  const CVector& acceleration, float lifetime);
    // None of the systems in use emits or is dying.
    bool isFree() const;
};

extern CEffectInfo effectInfoCache[kEffectCacheSize];
extern CEffect effectList[kMaxEffects];
// The current unique id of each slot: 0 before its first start, then
// counting from 1, skipping 0 when it wraps, kept across resets.
extern uint32_t effectUniqueIdList[kMaxEffects];
