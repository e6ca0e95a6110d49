// CBox: the light physics box of props that fall, tumble and come to rest
// (a dropped weapon or item, a breakable once it breaks). Unlike the rigid
// body it sweeps nothing: each step integrates velocity and spin
// explicitly, moves the eight corners, tests them against the floor below
// the box (one ray) and, in the wall-aware mode 2, each with a short ray
// into the level, and answers the corners in contact with a push out, a
// damped reflection of the velocity and a righting torque from the floor's
// support. It goes to sleep (mode 0) when it lies still on three or four
// corners. Its state travels as text lines in the actor property archive.
//
// Units are feet and seconds with gravity 32: mass is weight / 32. The
// rays go through the owner's collision query, against the level (the
// animation layer's collision seam, anim/imports/animimports.h), with every
// actor ignored.
//
// A box whose weight or moments of inertia are not positive numbers (from a
// set-up or from archive text) is refused: it stays asleep, with a warning.
// A step whose motion would not be a number stops the box where it was.
#pragma once
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CCollisionInfo;
class CInStream;
class COutStream;

constexpr float kBoxGravity = 32.0f;
constexpr float kBoxSpinDamping = 0.9f;
// 4 turns a second.
constexpr float kBoxMaxRotationRate = 25.13274f;
// A box farther than this from the origin stops.
constexpr float kBoxWorldLimit = 5000.0f;
// How far down the floor is looked for, and the floor height without one.
constexpr float kBoxFloorProbe = 10.0f;
constexpr float kBoxNoFloor = -9999.9f;
// Sleep: slower than this, corners this close to the floor, spin below this.
constexpr float kBoxSleepSpeed = 1.0f;
constexpr float kBoxSleepFloorDistance = 0.1f;
constexpr float kBoxSleepSpin = 0.2f;

// One corner during a step.
struct SScrape {
    CVector corner;       // body-frame offset from the centre
    CVector newPosition;  // world, after the step's motion
    CVector oldPosition;  // world, before it
    float t;              // contact fraction along the inward corner ray
    CVector normal;       // contact normal
    CVector direction;    // the corner's outward unit direction in the world

    // Initialises nothing.
    SScrape() {}
};
static_assert(sizeof(SScrape) == 64, "a corner record is sixteen floats");

class CBox {
public:
    CVector position;         // world position of the centre
    CVector orient;           // (pitch, heading, bank)
    CMatrix matrix;           // body to world, from orient
    CVector velocity;         // world
    CVector bodyVelocity;     // body frame
    CVector force;            // body frame, for the next step
    CVector angularVelocity;  // body frame, radians per second
    CVector torque;           // body frame, for the next step
    float mass;               // weight / 32
    CVector inertia;          // principal moments of the solid box
    CVector size;             // full edge lengths
    // 0 asleep; 2 simulating with corner rays; any other value simulating
    // against the floor only (setup gives 1; an owner may mark the box -1).
    int mode;
    float floorHeight;        // kBoxNoFloor when none within the probe
    int contactCount;         // corners in the last contact: 1, 2 or 3 (three or more)

    // Every vector, mass and contactCount zero, mode 0; the matrix is set
    // by setup.
    CBox();

    // Places the box (matrix from orient), mass = weight / 32, the inertia
    // of a solid box of that size, all forces and velocities zero, mode 1.
    // A weight or inertia that is not a positive number leaves mode 0.
    void setup(CVector* position, CVector* orient, CVector* size, float weight);
    // Either may be null. A velocity sets velocity and bodyVelocity; an
    // angular velocity (body frame) sets angularVelocity.
    void setVelocity(CVector* velocity, CVector* angularVelocity);
    // simulate(dt, ci).
    void process(float dt, CCollisionInfo& ci);
    // One step through the owner's query ci; returns dt. Nothing happens
    // asleep or for dt <= 0; a box beyond 5000 from the origin goes to sleep.
    float simulate(float dt, CCollisionInfo& ci);

    // The state lines, each written after the indentation: "boxVersion",
    // 1, "boxStateInfo", position, orientation, size, weight, body
    // velocity, angular velocity, mode.
    void saveState(COutStream& s, const char* indentation);
    // Reads the state lines (fields that do not read keep their value, with
    // a warning), sets the box up from position, orientation, size and
    // weight, then takes the velocities and the mode.
    void loadState(CInStream& s);

    // True when mass and every moment of inertia are positive numbers.
    bool canSimulate() const;
};
