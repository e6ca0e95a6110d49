// Particle effects: the effect slots and the cache of effect descriptions.
#pragma once

class CVector;

// An effect handle: bits 0 to 5 the effect slot, the rest the slot's unique
// id; 0 none. Every call on 0 or on a stale handle does nothing.

// Clears the 64 effect slots and the 128 cached effect descriptions, the
// master particle list and the unique-id table. Cannot fail.
void resetEffectCache();
// Advances the particle effects by one frame. Cannot fail.
void processEffects();

// Loads an effect file into the cache; 1 when it is cached afterwards, 0
// otherwise (error, when given, receives why).
int cacheEffect(const char* name, char* error);
// Starts a cached effect at position, emitting along direction (zero: each
// system's own), moving at velocity under acceleration, for lifetime seconds
// (0 or less: none); the new handle, 0 when nothing started.
int startEffect(const char* name, const CVector& position, const CVector& direction, const CVector& velocity,
                const CVector& acceleration, float lifetime);
// Switches a live effect on again with new values; 1, or 0 for a stale handle.
int restartEffect(int handle, const CVector& position, const CVector& direction, const CVector& velocity,
                  const CVector& acceleration, float lifetime);
// Stops emission; particles in flight finish their lives.
void killEffect(int handle);
// 1 while any system of the effect emits or dies away; 0 otherwise.
int isEffectActive(int handle);
// The lowest state of the effect's systems: 0 emitting, 1 dying, 2 off (2
// for a stale handle).
int getEffectState(int handle);
// Moves, points and displaces every system of the effect.
void setEffectPosition(int handle, const CVector& position);
void setEffectDirection(int handle, const CVector& direction);
void setEffectDisplacement(int handle, const CVector& displacement);
