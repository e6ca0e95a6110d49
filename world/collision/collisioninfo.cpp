// Collision queries: defaults, set-ups, the earliest time and what depends
// on it, ignored actors, frame changes and temporary copies.
#include "world/collision/collisioninfo.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "runtime/base/gtfo.h"
#include "runtime/math/rotation3.h"
#include "runtime/memory/aram.h"
#include "world/actor/actor.h"

namespace {

// Grows a box by g on every side.
void grow(CBoundingBox3D& b, float g) {
    b.min -= CVector(g, g, g);
    b.max += CVector(g, g, g);
}

// v / |v| and |v|, or zero and 0 for a vector without length (or one that is
// not a number).
void splitLength(const CVector& v, CVector* dir, float* length) {
    const float l = v.length();
    *length = l;
    *dir = l > 0.0f ? v / l : CVector(0.0f, 0.0f, 0.0f);
}

// A contact up to 1/12 unit behind the start still counts.
float movingTimeEpsilon(float length) { return length > 0.0f ? -(1.0f / 12.0f) / length : 0.0f; }

CVector particleAt(const CCollisionInfo& q, float t) {
    return q.particleStart + q.particleVelocity * t + q.particleAcceleration * (0.5f * t * t);
}

}  // namespace

CCollisionInfo::CCollisionInfo() {
    // The shape fields start at zero, so that a query never carries stale
    // numbers into a test that reads them.
    memset(static_cast<void*>(this), 0, sizeof *this);
    // Must follow the memset, which would otherwise wipe out the defaults that are not zero, such
    // as the -1 indices.
    setDefaults();
}

void CCollisionInfo::setDefaults() {
    stopAtFirstHit = false;
    ignoreWorld = false;
    // Set before updateIntersectT, whose switch would otherwise rebuild bounds from the shape of
    // the previous query.
    kind = kCollisionNone;
    purpose = 0;
    timeEpsilon = 0.0f;
    updateIntersectT(kCollisionNoHitT);
    ignoreCount = 0;
    ignoreTypes[0] = '\0';
}

// Accepts a new earliest time and forgets everything known about the previous hit. A test must
// therefore call this first and fill in the normal, actor and part afterwards. The bounds of
// moving shapes are rebuilt for the new time, so later rejects get tighter.
void CCollisionInfo::updateIntersectT(float t) {
    intersectT = t;
    hitNormal = CVector(0.0f, 0.0f, 0.0f);
    hitGroundType = 0;
    hitActor = nullptr;
    hitRoom = -1;
    hitBreaker = -1;
    hitRoomPart = -1;
    hitPart = -1;
    hitFaceIndex = -1;
    hitMeshFace = -1;
    hitPartFlags = 0;
    hitLod = -1;
    switch (kind) {
    case kCollisionRay:
        hitPoint = rayStart + rayDelta * t;
        break;
    case kCollisionMovingMesh:
        precomputeMesh();  // the swept boxes shrink to the new time
        break;
    case kCollisionMovingSphere:
        sizeMovingSphereBounds();
        break;
    case kCollisionParticle:
        hitPoint = particleAt(*this, t);
        computeParticleBoundingBox();
        break;
    case kCollisionCapsule:
        sizeCapsuleBounds();
        break;
    default:
        break;
    }
}

void CCollisionInfo::sizeMovingSphereBounds() {
    sweepBounds.empty();
    sweepBounds.add(center);
    // Only the travel up to the earliest hit is covered: with a motion of 8 units and intersectT
    // 0.25, the box reaches 2 units along the path, plus radius and margin.
    sweepBounds.add(center + motion * intersectT);
    grow(sweepBounds, radius + kCollisionSweepMargin);
}

void CCollisionInfo::sizeCapsuleBounds() {
    const CVector step = capsuleMotion * intersectT;
    sweepBounds.empty();
    sweepBounds.add(capsuleA);
    sweepBounds.add(capsuleB);
    sweepBounds.add(capsuleA + step);
    sweepBounds.add(capsuleB + step);
    grow(sweepBounds, capsuleRadius + kCollisionSweepMargin);
}

// Leaves intersectT as it is, so a query used again for another ray keeps its old limit unless
// setDefaults is called. A ray without length gets a zero rayDir.
void CCollisionInfo::setupRay(const CVector& a, const CVector& b) {
    kind = kCollisionRay;
    rayStart = a;
    rayEnd = b;
    rayDelta = b - a;
    splitLength(rayDelta, &rayDir, &rayLength);
    timeEpsilon = 0.0f;
}

// For a still sphere intersectT is not a time along a path: the skeletal model test stores
// distance divided by radius, so 0.5 means a surface halfway out from the center.
void CCollisionInfo::setupSphere(const CVector& c, float r) {
    kind = kCollisionSphere;
    center = c;
    radius = r;
    radiusSq = r * r;
    motion = motionDir = CVector(0.0f, 0.0f, 0.0f);
    motionLength = 0.0f;
    timeEpsilon = 0.0f;
}

void CCollisionInfo::setupMovingSphere(const CVector& c, float r, const CVector& m) {
    kind = kCollisionMovingSphere;
    center = c;
    radius = r;
    radiusSq = r * r;
    motion = m;
    splitLength(m, &motionDir, &motionLength);
    // The tolerance is a distance turned into a fraction of the motion: for 2 units of travel it
    // is -1/24, about -0.042.
    timeEpsilon = movingTimeEpsilon(motionLength);
    sizeMovingSphereBounds();
}

void CCollisionInfo::setupMovingSphereForSoftBodySim(const CVector& c, float r, const CVector& m) {
    // Must come before the set-up, which sizes the swept box from intersectT. The value lets the
    // box reach slightly past the end of the motion.
    intersectT = 1.001f;
    setupMovingSphere(c, r, m);
}

void CCollisionInfo::setupParticle(const CVector& p, const CVector& v, const CVector& a, float tMax) {
    kind = kCollisionParticle;
    particleStart = p;
    particleVelocity = v;
    particleAcceleration = a;
    // The path is bounded by this time, so it has to be stored before the box is computed. It is
    // in the units of the velocity and acceleration, not a fraction of a motion.
    intersectT = tMax;
    computeParticleBoundingBox();
    timeEpsilon = 0.0f;
}

void CCollisionInfo::setupCapsule(const CVector& a, const CVector& b, float r, const CVector& m) {
    kind = kCollisionCapsule;
    capsuleA = a;
    capsuleB = b;
    capsuleRadius = r;
    capsuleMotion = m;
    capsuleAxis = b - a;
    // The radius and motion are also kept in the fields the sphere kinds use, so both sets must
    // change together.
    radius = r;
    radiusSq = r * r;
    motion = m;
    splitLength(m, &motionDir, &motionLength);
    timeEpsilon = movingTimeEpsilon(motionLength);
    sizeCapsuleBounds();
}

void CCollisionInfo::setupFindTrisInSphere(const CVector& c, float r, SCollisionTri* buffer, int max) {
    kind = kCollisionFindTris;
    center = c;
    radius = r;
    radiusSq = r * r;
    foundCount = 0;
    // A null buffer or a max of zero or less gives a capacity of 0, so instanceRestore never
    // touches the buffer then. The buffer remains the caller's.
    foundMax = buffer && max > 0 ? max : 0;
    foundTris = buffer;
    motion = motionDir = CVector(0.0f, 0.0f, 0.0f);
    motionLength = 0.0f;
    timeEpsilon = 0.0f;
}

void CCollisionInfo::computeParticleBoundingBox() { particlePathBox(intersectT, &sweepBounds); }

// Bounds the curved path from time 0 to T: both ends first, then on each axis the point where the
// movement reverses, which the ends alone can miss.
void CCollisionInfo::particlePathBox(float T, CBoundingBox3D* box) const {
    box->empty();
    box->add(particleStart);
    box->add(particleAt(*this, T));
    const float p0[3] = {particleStart.x, particleStart.y, particleStart.z};
    const float v[3] = {particleVelocity.x, particleVelocity.y, particleVelocity.z};
    const float a[3] = {particleAcceleration.x, particleAcceleration.y, particleAcceleration.z};
    float* lo[3] = {&box->min.x, &box->min.y, &box->min.z};
    float* hi[3] = {&box->max.x, &box->max.y, &box->max.z};
    for (int i = 0; i < 3; ++i) {
        // An axis can reverse after the start only if velocity and acceleration have opposite
        // signs. This also keeps a zero acceleration out of the division below.
        if (!(v[i] * a[i] < 0.0f)) continue;
        const float turn = -v[i] / a[i];
        if (!(turn > 0.0f && turn < T)) continue;
        // With velocity 10, acceleration -20 and T 1, the particle ends where it began, but turns
        // at 0.5 and peaks 2.5 above the start, which stretches the box.
        const float p = p0[i] + v[i] * turn + 0.5f * a[i] * turn * turn;
        if (p < *lo[i]) *lo[i] = p;
        if (p > *hi[i]) *hi[i] = p;
    }
}

// Rebuilds all that depends on the mesh's points, motion and intersectT: normals, skip flags,
// per-face boxes and the total box. It runs again whenever a moving mesh gets a new earliest time,
// so it must not rely on results of an earlier run.
void CCollisionInfo::precomputeMesh() {
    if (meshPointCount < 0 || meshPointCount > kCollisionMaxMeshPoints || meshFaceCount < 0 ||
        meshFaceCount > kCollisionMaxMeshFaces)
        GTFO("CCollisionInfo::precomputeMesh - Bad mesh: %d points, %d faces", meshPointCount, meshFaceCount);

    const bool still = kind == kCollisionStillMesh;
    timeEpsilon = -0.0001f;
    if (still) {
        meshMotion = CVector(0.0f, 0.0f, 0.0f);
    } else {
        const float length = meshMotion.length();
        // Half a unit behind the start, as a fraction of the motion: 10 units of travel give
        // -0.05. A moving mesh without motion keeps the small default, and its faces are all
        // skipped below.
        if (length > 0.0f) timeEpsilon = -0.5f / length;
    }

    sweepBounds.empty();
    for (int k = 0; k < meshFaceCount; ++k) {
        SFace& f = meshFaces[k];
        const int index[3] = {f.index0, f.index1, f.index2};
        for (int i : index)
            if (i < 0 || i >= meshPointCount)
                GTFO("CCollisionInfo::precomputeMesh - Face %d uses point %d of %d", k, i, meshPointCount);
        const CVector& p0 = meshPoints[f.index0];
        const CVector& p1 = meshPoints[f.index1];
        const CVector& p2 = meshPoints[f.index2];
        f.normal = (p1 - p0).crossProduct(p2 - p1);
        f.normal.normalize();
        f.skip = false;
        f.bounds.empty();
        if (still) {
            f.bounds.add(p0);
            f.bounds.add(p1);
            f.bounds.add(p2);
        } else {
            // A face that does not lead the motion cannot make the first contact.
            if (!(f.normal * meshMotion >= 0.00001f)) {
                // The negated comparison also catches a normal that is not a number. A skipped
                // face keeps an empty box and adds nothing to the total.
                f.skip = true;
                continue;
            }
            const CVector a = p0 - p2, b = p1 - p2;
            // Inverting the two edges and the motion as a basis lets an offset from p2 be
            // expressed as shares of both edges and a fraction of the motion.
            const float rows[3][3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {meshMotion.x, meshMotion.y, meshMotion.z}};
            if (!invert3x3(rows, f.toLocal.m)) {  // too small to span a space
                f.skip = true;
                continue;
            }
            // The face is swept from the tolerated time behind the start to the earliest hit so
            // far, so its box covers every time that can still count.
            const CVector late = meshMotion * intersectT, early = meshMotion * timeEpsilon;
            for (const CVector* p : {&p0, &p1, &p2}) {
                f.bounds.add(*p);
                f.bounds.add(*p + late);
                f.bounds.add(*p + early);
            }
        }
        grow(f.bounds, kCollisionSweepMargin);
        sweepBounds.add(f.bounds);
    }
    // Reached when there are no faces or all were skipped; the points then give the query a usable
    // box.
    if (sweepBounds.isEmpty()) {
        for (int i = 0; i < meshPointCount; ++i) sweepBounds.add(meshPoints[i]);
        grow(sweepBounds, kCollisionSweepMargin);
    }
}

// Null, an actor already listed and one already covered by the type expression take no slot. The
// list holds plain pointers, so the actors must outlive their use in the query.
void CCollisionInfo::ignoreActor(CVorakActor* a) {
    if (!a || isActorIgnored(a)) return;
    if (ignoreCount >= kCollisionMaxIgnored) GTFO("CCollisionInfo::ignoreActor - too many!");
    ignoreList[ignoreCount++] = a;
}

void CCollisionInfo::ignoreActorType(const char* expression) {
    if (!expression) return;
    const size_t held = strlen(ignoreTypes), added = strlen(expression);
    // Counts the '|' between the parts but not the terminator: 5 characters held and 4 added make
    // 10 and need 11 bytes, hence the >= below.
    const size_t joined = held == 0 ? added : held + 1 + added;
    if (joined >= sizeof ignoreTypes) {
        debugPrintf("CCollisionInfo::ignoreActorType - **WARNING** No room for '%s' after '%s', type not ignored.\n",
                    expression, ignoreTypes);
        return;
    }
    if (held != 0) ignoreTypes[held] = '|';
    memcpy(ignoreTypes + (held == 0 ? 0 : held + 1), expression, added + 1);
}

bool CCollisionInfo::isActorIgnored(CVorakActor* a) const {
    // A negative count means that every actor is ignored, even null, and it must be tested before
    // the list is read.
    if (ignoreCount < 0) return true;
    if (!a) return false;
    for (int i = 0; i < ignoreCount; ++i)
        if (ignoreList[i] == a) return true;
    return ignoreTypes[0] != '\0' && a->isOfType(ignoreTypes);
}

// Writes a copy of the query into out, moved into the frame given by origin and orient. Positions
// lose the origin and are rotated, directions are only rotated. Times carry over unchanged because
// the lengths do, so local and outer intersectT can be compared directly.
void CCollisionInfo::instance(const CVector& origin, const CMatrix& orient, CCollisionInfo* out) const {
    *out = *this;
    const auto position = [&](const CVector& p) { return orient.xformI2B(p - origin); };
    const auto direction = [&](const CVector& d) { return orient.xformI2B(d); };
    switch (kind) {
    case kCollisionRay:
        out->rayStart = position(rayStart);
        out->rayDelta = direction(rayDelta);
        out->rayDir = direction(rayDir);
        out->rayEnd = out->rayStart + out->rayDelta;
        out->hitPoint = out->rayStart + out->rayDelta * intersectT;
        break;
    case kCollisionSphere:
    case kCollisionFindTris:
        // For a triangle search the copy still points at the same buffer and starts from the same
        // foundCount; instanceRestore depends on both.
        out->center = position(center);
        break;
    case kCollisionMovingMesh:
    case kCollisionStillMesh:
        for (int i = 0; i < meshPointCount && i < kCollisionMaxMeshPoints; ++i)
            out->meshPoints[i] = position(meshPoints[i]);
        out->meshMotion = direction(meshMotion);
        out->precomputeMesh();
        break;
    case kCollisionMovingSphere:
        // intersectT was already copied, so the set-up sizes the local box for the hit time
        // reached so far.
        out->setupMovingSphere(position(center), radius, direction(motion));
        break;
    case kCollisionCapsule:
        out->setupCapsule(position(capsuleA), position(capsuleB), capsuleRadius, direction(capsuleMotion));
        out->capsuleAxis = direction(capsuleAxis);
        break;
    case kCollisionParticle:
        out->particleStart = position(particleStart);
        out->particleVelocity = direction(particleVelocity);
        out->particleAcceleration = direction(particleAcceleration);
        out->computeParticleBoundingBox();
        break;
    default:
        break;
    }
}

// Brings the result of a query made by instance back to the outer frame; origin and orient must be
// the same as in that call.
void CCollisionInfo::instanceRestore(const CVector& origin, const CMatrix& orient, const CCollisionInfo& local) {
    if (kind == kCollisionFindTris) {
        // Only the entries added by the local query are still in its frame. With 3 found before
        // and 5 after, entries 3 and 4 are converted; converting earlier ones again would misplace
        // them.
        for (int i = foundCount; i < local.foundCount && i < foundMax; ++i) {
            SCollisionTri& t = foundTris[i];
            t.v0 = origin + orient.xformB2I(t.v0);
            t.v1 = origin + orient.xformB2I(t.v1);
            t.v2 = origin + orient.xformB2I(t.v2);
            t.setNormal(orient.xformB2I(t.normal()));
            ++foundCount;
        }
        return;
    }
    if (local.intersectT == intersectT) return;  // nothing nearer was found
    // Must come before the copies below, since it resets the hit fields. hitLod is not among those
    // copied, so collideWithMySkeletalModel sets it itself afterwards.
    updateIntersectT(local.intersectT);
    hitPoint = origin + orient.xformB2I(local.hitPoint);
    hitNormal = orient.xformB2I(local.hitNormal);
    hitActor = local.hitActor;
    hitGroundType = local.hitGroundType;
    hitPart = local.hitPart;
    hitFaceIndex = local.hitFaceIndex;
    hitMeshFace = local.hitMeshFace;
}

// The copy lives on the scratch stack, so temporary queries must be released with deleteMeTemp in
// the reverse order of their creation.
CCollisionInfo* CCollisionInfo::cloneTemp() const {
    void* block = pushScratchMemory(int(sizeof(CCollisionInfo)));
    return new (block) CCollisionInfo(*this);
}

void CCollisionInfo::deleteMeTemp() {
    // The most recent block lies right under the top: its own size rounded
    // up and the guard words above it. Anything deeper is an older one.
    const unsigned char* me = reinterpret_cast<const unsigned char*>(this);
    // A distance smaller than the query's size means that the block no longer lies whole below the
    // top, as after an earlier pop.
    const long above = long(gScratchMemoryStackPtr - me);
    if (!gScratchMemory || me < gScratchMemory || above < long(sizeof(CCollisionInfo)) ||
        above >= long(sizeof(CCollisionInfo)) + 32)
        GTFO("CCollisionInfo::deleteMeTemp - Not the most recent temporary query");
    popScratchMemory(int(sizeof(CCollisionInfo)));
}
