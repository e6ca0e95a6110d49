// CCollisionInfo: one collision query and its result. A query says what
// moves or stands (a ray, a still or moving sphere, a particle under constant
// acceleration, a moving capsule, a small moving or still mesh, or a sphere
// that collects the triangles it touches), how far along its motion the
// earliest accepted contact lies (intersectT), and where and against what it
// hit. Callers build one on the stack, set it up for a shape, add the actors
// to ignore, and hand it to the world, to an actor's collideWithMe or to the
// intersection tests below. Every test narrows the query: a contact counts
// only when it is earlier than the best so far, so the query ends holding
// the earliest one. instance and instanceRestore carry a query into an
// object's own frame and the result back.
//
// The record holds no resource and is copied whole. Its intersection tests
// live in intersect_tri.cpp (triangles, lists, collision meshes),
// intersect_shapes.cpp (spheres, capsules, boxes, trivial rejects) and
// intersect_mesh.cpp (moving and still meshes). A query with a number that
// is not a number in it, a zero-length sweep or a triangle without area
// finds no contact.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/bbox.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CVorakActor;
class CCollisionMesh;
struct SVertex;

// Query kinds (CCollisionInfo::kind).
enum {
    kCollisionNone = 0,         // every test reports no hit
    kCollisionRay = 1,          // a segment
    kCollisionSphere = 2,       // a still sphere
    kCollisionMovingMesh = 3,   // up to 8 points and 12 faces, one motion
    kCollisionMovingSphere = 4,
    kCollisionParticle = 5,     // a point under constant acceleration
    kCollisionCapsule = 6,      // a moving capsule
    kCollisionStillMesh = 7,
    kCollisionFindTris = 8,     // collect the triangles that touch a sphere
};

// intersectT of a moving query that has not hit yet.
constexpr float kCollisionNoHitT = 1.00001f;
constexpr int kCollisionMaxIgnored = 12;
constexpr int kCollisionIgnoreTypesSize = 32;  // 31 characters and the terminator
constexpr int kCollisionMaxMeshPoints = 8;
constexpr int kCollisionMaxMeshFaces = 12;
// What sweepBounds are grown by beyond the shape itself.
constexpr float kCollisionSweepMargin = 0.05f;

// A world triangle with its unit plane normal packed into the fourth float of
// each vertex (twelve floats): the form the room parts, breakable pieces and
// collision meshes hand out and the collect-triangles query stores.
struct SCollisionTri {
    CVector v0;
    float nx;
    CVector v1;
    float ny;
    CVector v2;
    float nz;

    CVector normal() const { return CVector(nx, ny, nz); }
    void setNormal(const CVector& n) {
        nx = n.x;
        ny = n.y;
        nz = n.z;
    }
    // normalize((v1 - v0) x (v2 - v1)); zero when that has no length.
    void computeNormal();
    // Whether p (taken onto the plane that drops the normal's largest
    // component) lies inside the triangle, edges included. False for a
    // triangle without area and for a point that is not a number.
    bool containsPoint(const CVector& p) const;
};
static_assert(sizeof(SCollisionTri) == 48, "SCollisionTri is twelve floats");

// A time interval of the particle box test.
struct SInterval {
    float start;
    float end;
};
constexpr int kCollisionMaxIntervals = 5;

// A vertex of a triangle clipped in a face's space: (weight of the face's
// first point, weight of its second point, time), and which of the
// triangle's vertices (bits 0, 1, 2) it derives from.
struct CBaryClipVert {
    CVector coords;
    int flags;
};
constexpr int kBaryClipBufferSize = 10;

class CCollisionInfo {
public:
    struct SFace {
        int index0, index1, index2;  // into meshPoints
        bool skip;                   // the face cannot lead the motion
        CVector normal;              // of (p1 - p0) x (p2 - p1), zero when degenerate
        // Inverse of the rows (p0 - p2, p1 - p2, meshMotion): xformI2B of an
        // offset from p2 gives (weight of p0, weight of p1, time).
        CMatrix toLocal;
        CBoundingBox3D bounds;  // the face swept up to intersectT
    };

    bool stopAtFirstHit;
    bool ignoreWorld;
    int kind;
    int purpose;

    CVector rayStart, rayEnd;
    CVector rayDelta;
    CVector rayDir;  // zero for a zero-length ray
    float rayLength;

    CVector center;
    float radius, radiusSq;
    CVector motion;     // time 0 to 1
    CVector motionDir;  // zero without motion
    float motionLength;

    int meshPointCount;
    CVector meshPoints[kCollisionMaxMeshPoints];
    int meshFaceCount;
    SFace meshFaces[kCollisionMaxMeshFaces];
    CVector meshMotion;

    CVector particleStart, particleVelocity, particleAcceleration;

    CVector capsuleA, capsuleB;
    float capsuleRadius;
    CVector capsuleMotion;
    CVector capsuleAxis;  // capsuleB - capsuleA

    CBoundingBox3D sweepBounds;
    float intersectT;
    CVector hitPoint, hitNormal;
    int hitGroundType;
    CVorakActor* hitActor;
    int hitRoom;
    int hitBreaker;
    int hitRoomPart;
    int hitPart;
    int hitFaceIndex;
    CVector hitTriangle[3];
    int hitMeshFace;
    int hitPartFlags;
    // Level of detail of a skinned model hit (the actors' skeletal-model
    // test writes it); -1 none. Not carried back by instanceRestore: the
    // skeletal test copies it itself.
    int hitLod;

    int foundCount, foundMax;
    SCollisionTri* foundTris;  // the caller's buffer

    int ignoreCount;  // -1: every actor
    CVorakActor* ignoreList[kCollisionMaxIgnored];
    char ignoreTypes[kCollisionIgnoreTypesSize];  // a class expression, "" none

    float timeEpsilon;  // how far before time 0 a contact may start (<= 0)

    // --- construction and set-up (collisioninfo.cpp) ------------------------
    // Every field zero, then setDefaults.
    CCollisionInfo();
    CCollisionInfo(const CCollisionInfo&) = default;
    CCollisionInfo& operator=(const CCollisionInfo&) = default;

    // Both flags false, kind, purpose and timeEpsilon 0, no hit (1.00001),
    // nothing ignored; the shape fields stay as they were.
    void setDefaults();
    // Each set-up sets the kind and the shape; the flags, purpose and the
    // ignore state stay. The moving ones size sweepBounds by the intersectT
    // already held.
    void setupRay(const CVector& a, const CVector& b);
    void setupSphere(const CVector& c, float r);
    void setupMovingSphere(const CVector& c, float r, const CVector& m);
    // setupMovingSphere after resetting intersectT to 1.001.
    void setupMovingSphereForSoftBodySim(const CVector& c, float r, const CVector& m);
    // intersectT becomes tMax, the particle's time step.
    void setupParticle(const CVector& p, const CVector& v, const CVector& a, float tMax);
    void setupCapsule(const CVector& a, const CVector& b, float r, const CVector& m);
    // Collects into buffer (max triangles; null or max <= 0 stores nothing).
    void setupFindTrisInSphere(const CVector& c, float r, SCollisionTri* buffer, int max);
    // Completes a mesh query (kind 3 or 7) whose points, faces and motion the
    // caller filled: face normals, leading faces, the face space matrices,
    // the swept face boxes and sweepBounds. Fatal when the point or face
    // counts exceed the record or a face names a point beyond the count.
    void precomputeMesh();

    // Accepts t as the earliest time; clears the hit fields (hitPoint and
    // hitTriangle are the test's to write) and refreshes what depends on it.
    void updateIntersectT(float t);
    // sweepBounds of the particle path over 0 .. intersectT.
    void computeParticleBoundingBox();
    // The box of the particle path over 0 .. T.
    void particlePathBox(float T, CBoundingBox3D* box) const;

    // --- ignored actors --------------------------------------------------------
    void ignoreAllActors() { ignoreCount = -1; }
    // Nothing for null or an actor already ignored; the 13th is fatal
    // "CCollisionInfo::ignoreActor - too many!".
    void ignoreActor(CVorakActor* a);
    // Joins the expression to ignoreTypes with "|". An addition that would
    // not fit the 31 characters is refused with a warning, and ignoreTypes
    // stays as it was.
    void ignoreActorType(const char* expression);
    bool isActorIgnored(CVorakActor* a) const;

    // --- frames and temporaries ------------------------------------------------
    // *out = this query taken into the frame of (origin, orient).
    void instance(const CVector& origin, const CMatrix& orient, CCollisionInfo* out) const;
    // Takes the result of a query instanced into (origin, orient) back.
    void instanceRestore(const CVector& origin, const CMatrix& orient, const CCollisionInfo& local);
    // A copy of the whole record on the scratch stack.
    CCollisionInfo* cloneTemp() const;
    // Releases a copy of cloneTemp; fatal when it is not the most recent one.
    void deleteMeTemp();

    // --- intersection tests (intersect_*.cpp); true on an accepted contact ----
    bool intersectTriangle(const SCollisionTri& tri);
    // The triangle of three positions, its normal computed.
    bool intersectTriangle(const SVertex& a, const SVertex& b, const SVertex& c);
    bool intersectTriangle(const CVector& a, const CVector& b, const CVector& c);
    // In order; hitFaceIndex = the index hit. Returns at once on a hit when
    // stopAtFirstHit is set, and for collect-triangles when the buffer fills.
    bool intersectTriList(const SCollisionTri* tris, int count);
    // The mesh's triangles in order (hitFaceIndex = the triangle's index),
    // with the same early returns; false for a null or empty mesh.
    bool intersectCollisionMesh(const CCollisionMesh* mesh);
    bool intersectSphere(const CVector& c, float r);
    bool intersectCapsule(const CVector& a, const CVector& b, float r);
    bool intersectBox(const CBoundingBox3D& box);
    // True when the query cannot touch the box or the sphere.
    bool trivialRejectBox(const CBoundingBox3D& box) const;
    bool trivialRejectSphere(const CVector& c, float r) const;
    // True when the triangle lies wholly beyond one side of sweepBounds.
    bool sweepBoundsRejectTriangle(const SCollisionTri& tri) const;
    // The box that holds every contact the query can still accept, grown by
    // a margin past the rounding of its numbers: the ray's segment up to
    // intersectT, the still or collecting sphere's box, the particle's path
    // up to intersectT. A triangle wholly beyond one of its sides cannot be
    // hit, and the lists and collision meshes skip it before its full test.
    // False (no box) for the other kinds, whose tests reject by sweepBounds
    // themselves, and for a query whose numbers are not all numbers.
    bool triangleRejectBox(CBoundingBox3D* box) const;

    // The per-kind triangle tests.
    bool rayIntersectTriangle(const SCollisionTri& tri);
    bool sphereIntersectTriangle(const SCollisionTri& tri);
    bool movingSphereIntersectTriangle(const SCollisionTri& tri);
    // nm = normal . motion, known to be below 0; sweepBounds already passed.
    bool movingSphereIntersectTriangle_passedTrivialReject(const SCollisionTri& tri, float nm);
    bool particleIntersectTriangle(const SCollisionTri& tri);
    bool capsuleIntersectTriangle(const SCollisionTri& tri);
    bool meshIntersectTriangle(const SCollisionTri& tri);
    bool stillMeshIntersectTriangle(const SCollisionTri& tri);
    // Stores a triangle that touches the sphere while the buffer has room.
    bool findTrisIntersectTriangle(const SCollisionTri& tri);

    // The moving sphere (centre, radius, motion) against a sphere and a
    // finite cylinder; the capsule's side against a sphere and a cylinder.
    bool movingSphereIntersectSphere(const CVector& o, float r);
    bool movingSphereIntersectCylinder(const CVector& a, const CVector& b, float r);
    bool capsuleCylinderIntersectSphere(const CVector& o, float r);
    bool capsuleCylinderIntersectCylinder(const CVector& p, const CVector& q, float r);

    // Keeps the parts of the sorted intervals (at most 5) where
    // d + v t + a t^2 / 2 >= 0; returns their new count.
    static int updateIntervalsInsidePlane(int count, SInterval* intervals, float d, float v, float a);

private:
    void sizeMovingSphereBounds();
    void sizeCapsuleBounds();
};

// Clips the convex polygon in[0 .. count) to n . coords - d > 0 into out
// (room for 10); returns the count written (0 below 3 vertices). A vertex on
// the plane counts as outside.
int barycentricClip(const CVector& n, float d, const CBaryClipVert* in, int count, CBaryClipVert* out);
// Squared distance between the segments p0 p1 and q0 q1 at their line
// parameters clamped to 0 .. 1 each; 1e30 for parallel segments.
float edgeDistSq(const CVector& p0, const CVector& p1, const CVector& q0, const CVector& q1);
