// The simulated box: set-up, the step with its floor and corner contacts,
// the responses, sleep, and the state lines.
#include "anim/rigid/box.h"

#include <cmath>

#include "world/imports/worldimports.h"
#include "anim/rigid/simmath.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "world/collision/collisioninfo.h"

namespace {

const CVector kZero(0.0f, 0.0f, 0.0f);
const CVector kUp(0.0f, 1.0f, 0.0f);
const CVector kDown(0.0f, -1.0f, 0.0f);

// The corners as signs of half the size; the first four are the bottom face.
constexpr float kCornerSigns[8][3] = {
    {+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1},
    {+1, +1, +1}, {-1, +1, +1}, {-1, +1, -1}, {+1, +1, -1},
};

constexpr int kStateVersion = 1;
// A corner nearer the centre than this has no direction of its own.
constexpr float kShortCorner = 0.01f;
// With a ray of length one, the hit fraction is also a distance: a hit at 0.8 means the corner
// lies 0.2 beyond the surface.
constexpr float kCornerRayLength = 1.0f;
// How far the pushes of one and of several contacts overshoot the depth.
constexpr float kOnePush = 1.001f;
constexpr float kManyPush = 1.01f;

bool isFinite(const CVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A NaN or an infinity in one element is enough to reject the matrix.
bool isFinite(const CMatrix& m) {
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f)) return false;
    return true;
}

// n must have length one. For v = (1,-3,0) and n = (0,1,0) the dot product is -3 and the result is
// (1,3,0).
CVector reflect(const CVector& v, const CVector& n) { return v - n * (2.0f * (n * v)); }

// One ray of the step through the query, from a fresh hit time.
bool castRay(CCollisionInfo& ci, const CVector& from, const CVector& to) {
    ci.setupRay(from, to);
    ci.updateIntersectT(kCollisionNoHitT);
    return worldImports().levelCollision(ci) && ci.intersectT < kCollisionNoHitT;
}

// The box's lines are read one at a time, so that a line whose fields do
// not read costs that line alone.
constexpr int kStateLineSize = 256;

// The next line of s as a stream of its own; false at the end of the data.
struct SStateLine {
    char text[kStateLineSize];
    int length = 0;
    bool read(CInStream& s) {
        length = s.getLine(text, kStateLineSize);
        if (length < 0) length = 0;
        return length > 0;
    }
};

// Three floats of the next line into v; false (v partly kept) when they do
// not all read.
bool readVector(CInStream& s, CVector* v) {
    SStateLine line;
    // The line is consumed whether or not its fields read, so the next reader starts on its own
    // line. At the end of the data the length is 0 and the scan below finds no fields.
    line.read(s);
    CInStreamMemory in(line.text, line.length);
    float x = v->x, y = v->y, z = v->z;
    const int n = in.scanf(" %f,%f,%f", &x, &y, &z);
    *v = CVector(x, y, z);
    return n == 3;
}

bool readFloat(CInStream& s, float* f) {
    SStateLine line;
    line.read(s);
    CInStreamMemory in(line.text, line.length);
    return in.scanf(" %f", f) == 1;
}

bool readInt(CInStream& s, int* i) {
    SStateLine line;
    line.read(s);
    CInStreamMemory in(line.text, line.length);
    return in.scanf(" %d", i) == 1;
}

}  // namespace

CBox::CBox()
    : position(kZero),
      orient(kZero),
      velocity(kZero),
      bodyVelocity(kZero),
      force(kZero),
      angularVelocity(kZero),
      torque(kZero),
      mass(0.0f),
      inertia(kZero),
      size(kZero),
      mode(0),
      floorHeight(0.0f),
      contactCount(0) {}

// simulate divides by the mass and by each inertia axis. Comparisons with NaN are false, so NaN
// fails here too.
bool CBox::canSimulate() const {
    return mass > 0.0f && std::isfinite(mass) && inertia.x > 0.0f && inertia.y > 0.0f && inertia.z > 0.0f &&
           isFinite(inertia);
}

// Resets all motion and accumulated forces, so a velocity has to be set after this call, as
// loadState does.
void CBox::setup(CVector* p, CVector* o, CVector* s, float weight) {
    size = *s;
    position = *p;
    orient = *o;
    matrix.genMatrix(orient);
    // weight is a force; dividing by gravity gives the mass, and saveState multiplies it back.
    mass = weight * (1.0f / kBoxGravity);
    inertia = calculateMomentOfInertia(mass, size);
    force = torque = bodyVelocity = angularVelocity = velocity = kZero;
    mode = 1;
    if (!canSimulate()) {
        debugPrintf("CBox::setup - **WARNING** weight %f and size %f,%f,%f give no mass or inertia; the box does not "
                    "simulate.\n",
                    weight, size.x, size.y, size.z);
        mode = 0;
    }
}

// A null pointer leaves that velocity unchanged. v is in world axes and is converted for
// bodyVelocity; w is in the box's own axes, as simulate applies its turn on the right of matrix.
void CBox::setVelocity(CVector* v, CVector* w) {
    if (v) {
        velocity = *v;
        bodyVelocity = matrix.xformI2B(velocity);
    }
    if (w) angularVelocity = *w;
}

void CBox::process(float dt, CCollisionInfo& ci) { simulate(dt, ci); }

// Mode 0 does not move, mode 1 tests the corners against the floor height alone, and mode 2 also
// casts a ray for each corner above it. New values are worked out in locals, then stored, then
// corrected for contacts. Torque from a contact acts in the next step.
float CBox::simulate(float dt, CCollisionInfo& ci) {
    // Written as a negation so that a NaN time step is turned away as well.
    if (mode == 0 || !(dt > 0.0f)) return dt;
    // Compares squares, which avoids a square root; a box this far from the origin is stopped for
    // good.
    if (position * position > kBoxWorldLimit * kBoxWorldLimit) {
        mode = 0;
        return dt;
    }
    if (!canSimulate()) {
        debugPrintf("CBox::simulate - **WARNING** mass %f and inertia %f,%f,%f; the box stops.\n", mass, inertia.x,
                    inertia.y, inertia.z);
        mode = 0;
        return dt;
    }

    // The floor straight below, without the actors (for every ray of the
    // step).
    ci.ignoreAllActors();
    // One height, found under the centre, serves all eight corners, so the floor counts as level
    // beneath the box.
    floorHeight = castRay(ci, position, position - CVector(0.0f, kBoxFloorProbe, 0.0f)) ? ci.hitPoint.y : kBoxNoFloor;

    const CVector half = size * 0.5f;
    SScrape corners[8];
    for (int i = 0; i < 8; ++i) {
        SScrape& c = corners[i];
        // Corners are kept in the box's own axes: a size of (2,1,4) puts the first at (1,-0.5,2).
        c.corner = CVector(kCornerSigns[i][0] * half.x, kCornerSigns[i][1] * half.y, kCornerSigns[i][2] * half.z);
        c.oldPosition = position + matrix * c.corner;
    }

    // Only the spin is damped: the body velocity is recomputed from the
    // world velocity below.
    angularVelocity *= kBoxSpinDamping;
    bodyVelocity *= kBoxSpinDamping;
    // Forces are summed in the box's axes, so gravity is turned into them first; the acceleration
    // is turned back to world axes for the velocity below.
    force += matrix.xformI2B(CVector(0.0f, -kBoxGravity * mass, 0.0f));
    const CVector a = force / mass;
    const CVector alpha(torque.x / inertia.x, torque.y / inertia.y, torque.z / inertia.z);
    // Cleared once used, so that torque added by the contacts below is all that carries over to
    // the next step.
    force = torque = kZero;

    const CVector v = velocity + (matrix * a) * dt;
    CVector w = angularVelocity + alpha * dt;
    const float spin = w.length();
    // Scales the whole vector, which limits the rate but keeps the axis.
    if (spin > kBoxMaxRotationRate) w *= kBoxMaxRotationRate / spin;
    // Uses the new velocity, not the one from the start of the step.
    const CVector p = position + v * dt;
    CMatrix turn;
    turn.genMatrix(w * dt);
    const CMatrix m = matrix * turn;
    // position, orient, matrix and velocity still hold the last good step here, so the box stops
    // where it was.
    if (!isFinite(v) || !isFinite(w) || !isFinite(p) || !isFinite(m)) {
        debugPrintf("CBox::simulate - **WARNING** the step is not a number; the box stops at %f,%f,%f.\n",
                    position.x, position.y, position.z);
        mode = 0;
        return dt;
    }

    SScrape* contacts[8];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        SScrape& c = corners[i];
        c.newPosition = p + m * c.corner;
        c.t = 0.0f;
        c.normal = kUp;
        // Taken with the old matrix, which is why the new one is not stored until after this loop.
        CVector out = matrix * c.corner;
        const float length = out.length();
        c.direction = length < kShortCorner ? kDown : out / length;
        if (c.newPosition.y < floorHeight) {
            if (mode == 2) {
                c.direction = kDown;
                // The floor's fraction along the one-unit inward ray.
                c.t = (c.newPosition.y + kCornerRayLength) - floorHeight;
            }
            contacts[n++] = &c;
        } else if (mode == 2) {
            c.t = 1e30f;
            // The ray runs from one unit inward out to the corner, so a hit means a surface lies
            // between them.
            if (castRay(ci, c.newPosition - c.direction * kCornerRayLength, c.newPosition)) {
                c.t = ci.intersectT;
                c.normal = ci.hitNormal;
                contacts[n++] = &c;
            }
        }
    }

    matrix = m;
    // Taken back from the matrix so that the angles and the matrix describe the same pose.
    orient = matrix.extractPBH();
    velocity = v;
    bodyVelocity = matrix.xformI2B(v);
    angularVelocity = w;
    position = p;

    if (n > 0) {
        // How deep a contact is, and what moves the box out of it.
        const auto depth = [&](const SScrape& c) {
            return mode == 2 ? std::fabs(1.0f - c.t) : std::fabs(c.newPosition.y - floorHeight);
        };
        // In mode 2 the box moves back against the contact's direction: a hit at 0.8 with one
        // contact moves it 0.2 * 1.001 = 0.2002. Otherwise it rises by exactly the depth, and k
        // plays no part.
        const auto push = [&](const SScrape& c, float k) {
            return mode == 2 ? c.direction * (-k * (1.0f - c.t)) : CVector(0.0f, floorHeight - c.newPosition.y, 0.0f);
        };
        // The deepest contact alone decides the push and the normal of the bounce.
        const SScrape* decider = contacts[0];
        if (n == 2) {
            decider = depth(*contacts[0]) > depth(*contacts[1]) ? contacts[0] : contacts[1];
        } else {
            for (int i = 1; i < n; ++i)
                if (depth(*contacts[i]) > depth(*decider)) decider = contacts[i];
        }
        position += push(*decider, n == 1 ? kOnePush : kManyPush);
        const CVector nb = matrix.xformI2B(decider->normal);
        // One contact keeps half the speed and several keep an eighth: falling at 4 onto level
        // ground, a box leaves at 2 or at 0.5.
        const CVector bounced = reflect(bodyVelocity, nb) * (n == 1 ? 0.5f : 0.125f);
        // The force that would cause this change of velocity within dt. The velocity is set
        // directly, so f serves just to work out torque.
        const CVector f = (bounced - bodyVelocity) * (mass / dt);
        bodyVelocity = bounced;
        velocity = matrix * bounced;
        // The old spin is dropped; the torque gathered below starts a new one in the next step.
        angularVelocity = kZero;
        // The floor's support, in the body frame.
        const CVector g = matrix.xformI2B(CVector(0.0f, kBoxGravity * mass, 0.0f));
        if (n == 1) {
            // A tenth of the bounce force and the full support act at the one corner, which tips
            // the box over it.
            torque += contacts[0]->corner.crossProduct(f) * 0.1f + contacts[0]->corner.crossProduct(g);
            contactCount = 1;
            torque *= 0.6f;
        } else if (n == 2) {
            const CVector& c0 = contacts[0]->corner;
            const CVector& c1 = contacts[1]->corner;
            torque += c0.crossProduct(f) * 0.1f + c1.crossProduct(f) * 0.1f + c0.crossProduct(g * 0.5f) +
                      c1.crossProduct(g * 0.5f);
            contactCount = 2;
            torque *= 0.5f;
        } else {
            // From three contacts on the bounce adds no torque, and the support is shared evenly.
            // On a level box resting on its four bottom corners the shares cancel, so it is not
            // turned.
            const CVector share = g / float(n);
            for (int i = 0; i < n; ++i) torque += contacts[i]->corner.crossProduct(share);
            contactCount = 3;
            torque *= 0.4f;
        }
    }

    // Sleep, contact or not.
    if (bodyVelocity.length() < kBoxSleepSpeed) {
        int resting = 0;
        // newPosition dates from before the push out of the contact, so corners that sank slightly
        // into the floor can count as resting.
        for (const SScrape& c : corners)
            if (std::fabs(c.newPosition.y - floorHeight) < kBoxSleepFloorDistance) ++resting;
        // Four resting corners are enough at low speed; with three the spin must be low too. Mode
        // 0 makes later steps return at once.
        if (resting >= 4 || (resting >= 3 && angularVelocity.length() < kBoxSleepSpin)) mode = 0;
    }
    return dt;
}

// loadState reads these lines by position, so their order and number must match there; the label
// lines are read but not compared.
void CBox::saveState(COutStream& s, const char* indentation) {
    const char* in = indentation ? indentation : "";
    s.printf("%sboxVersion\n", in);
    s.printf("%s%d\n", in, kStateVersion);
    s.printf("%sboxStateInfo\n", in);
    s.printf("%s%f,%f,%f\n", in, position.x, position.y, position.z);
    s.printf("%s%f,%f,%f\n", in, orient.x, orient.y, orient.z);
    s.printf("%s%f,%f,%f\n", in, size.x, size.y, size.z);
    // Written as weight, the unit setup takes. The world velocity is not written, as loadState
    // derives it from the body velocity.
    s.printf("%s%f\n", in, mass * kBoxGravity);
    s.printf("%s%f,%f,%f\n", in, bodyVelocity.x, bodyVelocity.y, bodyVelocity.z);
    s.printf("%s%f,%f,%f\n", in, angularVelocity.x, angularVelocity.y, angularVelocity.z);
    s.printf("%s%d\n", in, mode);
}

void CBox::loadState(CInStream& s) {
    SStateLine label;
    int version = kStateVersion;  // not checked
    // Start from the present values, which stand in for fields that do not read.
    CVector p = position, o = orient, sz = size;
    float weight = mass * kBoxGravity;
    bool read = label.read(s);
    // The reader stands left of &&, so a failed line does not keep the later ones from being read.
    read = readInt(s, &version) && read;
    read = label.read(s) && read;
    read = readVector(s, &p) && read;
    read = readVector(s, &o) && read;
    read = readVector(s, &sz) && read;
    read = readFloat(s, &weight) && read;
    // Must come before the velocities and the mode are stored, because setup clears the
    // velocities, sets the mode and builds the matrix used below.
    setup(&p, &o, &sz, weight);

    CVector bv = kZero, w = kZero;
    int m = mode;
    read = readVector(s, &bv) && read;
    read = readVector(s, &w) && read;
    read = readInt(s, &m) && read;
    bodyVelocity = bv;
    angularVelocity = w;
    mode = m;
    velocity = matrix * bodyVelocity;
    if (!read) debugPrintf("CBox::loadState - **WARNING** a box state line does not read; its fields keep their value.\n");
    // Checked again because the mode just read may have replaced the 0 that setup chose for a box
    // without mass or inertia.
    if (!canSimulate() || !isFinite(position) || !isFinite(orient) || !isFinite(velocity) ||
        !isFinite(angularVelocity)) {
        if (mode != 0)
            debugPrintf("CBox::loadState - **WARNING** the box's state cannot be simulated; the box does not "
                        "simulate.\n");
        mode = 0;
    }
}
