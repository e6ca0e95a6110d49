// Data-driven particle effects: what every caller uses. A class caches an
// effect file by name while it sets up (cacheEffect), starts a live copy of
// it wherever it needs one (startEffect) and steers or stops that copy
// through its handle; the game loop steps the live effects once a frame and
// the scene draws them before and after the HDR pass. The cache and the live
// effects are emptied whenever a mission loads, resets or ends.
//
// A handle holds the effect's slot (0 .. 63) in bits 0 to 5 and the slot's
// unique id (1 .. 2^26 - 1) above them; 0 is no effect. Every handle
// function ignores 0 and handles whose effect has ended and whose slot went
// to another start or through a reset (the ids go on counting across
// resets), answering as for no effect. Names compare without case.
#pragma once
#include <cstdint>

class CVector;

// Room for the longest error text of cacheEffect: "Error loading " and a
// name of 63 characters.
constexpr int kEffectErrorTextSize = 80;

// Reads the effect file "data\<fileName>" into the cache unless it is there
// (under any case of its name). 1 when it is in the cache afterwards; 0 when
// the name is empty, the file is a legacy one that is refused ("Error loading
// NAME") or the cache's 128 entries are full ("No free Slots in effect
// cache\n"), the text copied into error (at most errorSize bytes) when one is
// given. Fatal when the file cannot be opened ("CEffect::load - Can't open :
// NAME") or its current form is unreadable, and when a texture it names
// cannot be loaded.
int cacheEffect(const char* fileName, char* error = nullptr, int errorSize = kEffectErrorTextSize);
// Starts a live copy of a cached effect at position: its systems emit along
// direction (the zero vector keeps each system's own), with the velocity and
// acceleration given, for lifetime seconds (0 or less: until killed). The
// new handle; 0 (with a warning on the debug output) when the effect was not
// cached or all 64 live effects are busy.
uint32_t startEffect(const char* fileName, const CVector& position, const CVector& direction,
                     const CVector& velocity, const CVector& acceleration, float lifetime);
// Switches a live effect on again with a new position, direction, velocity,
// acceleration and lifetime; particles in flight stay. 1, or 0 for a handle
// that is not valid.
int restartEffect(uint32_t handle, const CVector& position, const CVector& direction, const CVector& velocity,
                  const CVector& acceleration, float lifetime);
// Stops the emission; particles in flight finish their lives.
void killEffect(uint32_t handle);
// 1 while any system of the effect emits or has particles left, else 0.
int isEffectActive(uint32_t handle);
// The lowest state among the effect's systems: 0 emitting, 1 dying (no new
// particles), 2 off (also for a handle that is not valid).
int getEffectState(uint32_t handle);
// Moves every system of the effect to the point (their Origin offsets are
// not added again).
void setEffectPosition(uint32_t handle, const CVector& position);
// Points every system's emission along the vector, normalised (the zero
// vector gives no direction).
void setEffectDirection(uint32_t handle, const CVector& direction);
// Moves every particle in flight by the vector at the next step.
void setEffectDisplacement(uint32_t handle, const CVector& displacement);
// The launch speed of the particles emitted from now on.
void setEffectPower(uint32_t handle, float speed);

// Steps every live effect by the frame time (runtime/base/frametime.h).
// Called once a frame by the game loop. Cannot fail.
void processEffects();
// Draw the live effects of the pass before the HDR effect and of the pass
// after it, in slot order; called by the scene. Cannot fail.
void renderEffects();
void renderEffectsPostHDR();
// Empties the 128 cached descriptions and the 64 live effects and rebuilds
// the particle pool. Called at start-up and whenever a mission loads, resets
// or ends. Cannot fail.
void resetEffectCache();
