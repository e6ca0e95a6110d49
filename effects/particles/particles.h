// Particle effects: the effect slots and the cache of effect descriptions.
#pragma once

// Clears the 64 effect slots and the 128 cached effect descriptions, the
// master particle list and the unique-id table. Cannot fail.
void resetEffectCache();
// Advances the particle effects by one frame. Cannot fail.
void processEffects();
