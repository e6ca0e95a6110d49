// Particle systems: one running emitter of an effect. A system holds a copy
// of its description (ptclsysinfo.h), moves as a small body of its own,
// emits particles from its emitter shape at a fixed rate or in pulses, steps
// them (age, colour, size, spin, motion, attraction, texture animation) and
// draws them as camera-facing quads or as ribbons from an anchor, batched
// through the quad builder. Only the effects (effect.h) create, step and draw
// systems, five to an effect.
//
// Every particle of every system comes from one fixed pool of 3000, handed
// out from a stack of pointers: nothing is allocated while the game runs.
#pragma once
#include <cstdint>

#include "effects/particles/ptclsysinfo.h"
#include "render/facade/vertex.h"
#include "runtime/math/vector.h"

class CParticleSystem;

constexpr int kMaxParticles = 3000;

// A system's state.
enum EPtclSysState : int {
    kPtclSysEmitting = 0,
    kPtclSysDying = 1,  // no new particles; the live ones finish
    kPtclSysOff = 2,    // neither stepped nor drawn, holding no particles
};

// One record of the pool.
class CParticle {
public:
    CVector position;  // world position; in the system's frame when attached
    CVector force;
    CVector velocity;
    float age, life, ageFraction;
    float size, sizeRate;  // half width of the quad, its change a second
    float rotation, spin;  // the quad's angle in the view plane
    uint32_t color;
    int frame;  // texture animation frame, 0 .. NumFrames - 1
    float frameTimer;
    CParticle* next;           // in the free stack or its system's list
    CParticleSystem* system;   // the owner; null when free

    // One step of dt seconds; false when the particle died (past its life,
    // or its size below 0). Cannot fail.
    bool process(float dt);
    // Tests the particle's path against the world and shortens its life to
    // the first hit. Cannot fail.
    void predictCollision();
};

// The axes of camera-facing quads: the first and second columns of the
// direction matrix of the view's orientation with its roll left out. Cannot
// fail.
void billboardAxes(CVector* axisA, CVector* axisB);
// The four corners of a particle's camera-facing quad along the axes, turned
// by its angle and scaled by its size, in the order the quad builder takes
// them, with its colour and the u range u0 .. u1 (v 0 at the top). Cannot
// fail.
void billboardCorners(const CParticle& p, const CVector& axisA, const CVector& axisB, float u0, float u1,
                      SD3DLVertex out[4]);

extern CParticle masterParticleList[kMaxParticles];
extern CParticle* masterParticleFreeList[kMaxParticles];
extern int masterParticleListFreeCount;

// Clears all 3000 records and puts them back on the free stack in array
// order (the last record is handed out first). Cannot fail.
void resetMasterParticleList();

class CParticleSystem {
public:
    SPtclSysInfo info;  // the description, a full copy
    int state;          // EPtclSysState
    CVector position;   // the effect's position plus Origin once started
    CVector direction;  // unit emission direction
    CVector velocity, acceleration;  // the system's own motion
    CVector displacement;  // added once to every live particle at the next step
    int liveCount;         // particles alive after the last step
    float emitTimer;       // seconds to the next emission
    float pulseTimer, pulsePeriod;
    int pendingPulseCount;
    CVector orientation;   // grows by Frequency; turns an attached system's frame
    CParticle* particles;  // the live particles, newest first

    // Off, no particles, the run-time fields cleared, the description at
    // its defaults.
    CParticleSystem();
    // Gives the particles back to the pool.
    ~CParticleSystem();
    CParticleSystem(const CParticleSystem&) = delete;
    CParticleSystem& operator=(const CParticleSystem&) = delete;

    // Gives every particle back to the pool; off; position, velocity,
    // displacement, acceleration, orientation and the timers 0; direction
    // (0, 0, 1); the description at its defaults. Cannot fail.
    void reset();
    // reset, then, given a description: a copy of it, position Origin,
    // velocity Velocity, direction Direction (normalised unless its length is
    // exactly 1), acceleration Acceleration, the pulse period PulseTimer when
    // PulseFlag is on; ShapeType 4 turns AttachFlag on. startState 1 starts
    // it emitting; any other value leaves it off. Cannot fail.
    void create(const SPtclSysInfo* description, int startState);
    // Loads the description's texture when it names one (fatal, as the
    // texture cache is, when the texture cannot be loaded).
    void cache();
    // A pulsed system releases its first pulse at once (pulse period x Rate
    // particles) and starts its pulse timer; others do nothing.
    void preCharge();
    // One frame of dt seconds, in sub-steps that end at each emission. The
    // loop always ends: a Rate of 0 or below emits once, then never; a frame
    // of 0 or less does nothing. Cannot fail.
    void process(float dt);
    // One particle from the pool; with the pool empty the emission is dropped
    // with "No free particles in master list\n" on the debug output.
    void emitOneParticle();
    // Draws the live particles unless the system is off: alpha reference 0,
    // the destination blend BlendMode (an unknown mode as 0), the texture,
    // then ribbons when Anchored, else quads. The origin is the world's
    // again afterwards. Cannot fail.
    void render();
    void renderNormal();
    void renderAnchored();

private:
    void releaseParticles();
};
