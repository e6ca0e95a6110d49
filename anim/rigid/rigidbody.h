// CRigidBody: one solid box under gravity against the static world and the
// scene's actors. Each slice integrates the body's state (Verlet), sweeps
// the box's eight corners and twelve faces from the old pose along the
// step's motion through one shared collision query, and answers a hit
// either as a resting contact (slow along the normal: the box is kept just
// off the surface with its velocity into it removed, and the surface
// supports it through the next slice's forces) or as a colliding contact
// (an impulse with restitution 0.5 at the contact point, after which the
// rest of the slice is simulated again by Euler steps, at most five times).
// A slice never ends with the box beyond a surface: a resting contact, and
// a hit whose contact point the spin carries away, keep the box where it met
// the surface rather than at the end of the step; and since the sweep
// follows the step's translation only, a ray from the box's middle to each
// corner finds a corner the step's turn carried into a surface, and the box
// is put back by its depth.
//
// The owner (a box actor) sets the state's mass and inertia and boxCentre,
// copies its position and direction matrix into state every frame, hands
// over its bounding box, calls timeSlice and reads the position and
// state.getAngles() back.
//
// The slice's working states, the query and the counters are shared by all
// bodies: bodies are simulated one after another, never interleaved. The
// shared query ignores the actors its owners add (each box actor adds
// itself), so a body never hits its own owner or another box actor; the
// mission's free empties that list through resetCollisionInfo.
#pragma once
#include "anim/rigid/simstate.h"
#include "runtime/math/bbox.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CCollisionInfo;
class CInStreamFile;

// Below this speed along the normal (feet per second) a hit is a resting
// contact.
constexpr float kRestingContactSpeed = 5.0f;
constexpr float kRigidBodyRestitution = 0.5f;
// How far a resting and a colliding contact put the body off the surface.
constexpr float kRestingPushOut = 0.005f;
constexpr float kCollidingPushOut = 0.1f;
// A colliding contact later than this fraction of the step is not re-stepped.
constexpr float kReStepWindow = 0.95f;
// Detections in one slice after which a colliding contact is not re-stepped.
constexpr int kMaxReDetections = 5;

class CRigidBody {
public:
    CSimState state;
    CVector cgOffset;   // body frame, zero
    CVector boxCentre;  // body frame, the centre of the bounding box
    bool contact;       // a resting contact holds for the next force evaluation
    CVector contactNormal;
    CVector contactPoint;

    // The length of the step being integrated.
    static float timeStep;
    // What the integrator proposes for the end of the step, and what the
    // collision handling grants (state at the end of the slice).
    static CSimState stateRequest;
    static CSimState stateGranted;
    // Detections in the current slice.
    static int againCount;
    // The last impulse found the bodies separating.
    static bool requestGranted;

    // A default state, every vector zero, no contact.
    CRigidBody();
    virtual ~CRigidBody();

    // Skips four lines and reads an integer; true when it is not 0.
    virtual bool read(CInStreamFile& s);
    // Adds gravity (32.174 x mass down, in the body frame of state) to
    // CSimState::bForce, then the resting contact's support.
    virtual void calculateForceAndMoment(CSimState* s);
    // stateRequest = a Verlet step of state.
    virtual void Integrate();
    // The impulse response of the hit in the shared query.
    virtual void ResolveCollisions();

    // The box swept in the next slice; it is kept by reference and must
    // outlive the slice.
    void setBoundingBox(const CBoundingBox3D& box);
    // The shared query (owners add themselves to its ignored actors).
    static CCollisionInfo& getCollisionInfo();
    // Empties the shared query's list of ignored actors: the mission's free
    // calls it when its actors go, so the list never fills up over a run.
    static void resetCollisionInfo();

    // One slice of dt seconds. Fatal "Mass is zero" for a mass of 0 or less,
    // "MOI is zero" for a moment of inertia of 0 or less (or not a number),
    // and fatal when no bounding box was set.
    void timeSlice(float dt);

    // The centre of gravity in the body frame: cgOffset + boxCentre.
    CVector getCG() const { return cgOffset + boxCentre; }

    // The slice's steps, on the shared working states. Sweeps the box from
    // state toward stateRequest and decides stateGranted.
    void DetectCollisions();
    // A hit of at least kRestingContactSpeed along the normal: the impulse,
    // 0.1 off the surface, then the rest of the slice again (see above).
    void collidingContact();
    // A slower hit: at the contact, 0.005 off the surface, the speed into it
    // removed, the surface supporting the box in the next slice.
    void restingContact();
    // Puts back the corners of stateGranted that lie beyond a surface.
    void keepCornersOut();
    // The impulse response (run by ResolveCollisions): the pose at the time of
    // the hit with the impulse applied; requestGranted when the contact point
    // leaves the surface and no impulse applies.
    void aDifferentMethod();

protected:
    // The support of a resting contact: cancels the push of bForce into the
    // contact's surface and adds the moment of that support.
    void contactForceAndMoment(CSimState* s);
};

// The impulse between body A and body B (mass 0: the static world) at one
// contact.
class CImpulse {
public:
    struct SBody {
        float mass;
        CVector inertia;
        CVector position;
        CVector velocity;  // of the contact point
        CMatrix rotation;
        CVector arm;       // contact point minus the centre of gravity
        // Derived by calculateImpulse.
        float inverseMass;
        float angularTerm;
        CMatrix inverseInertia;  // world frame
    };
    float e;  // restitution
    CVector normal;
    CVector point;
    SBody a, b;

    // The impulse magnitude j along the normal: -(1 + e) (v . n) / the sum
    // of the bodies' inverse masses and angular terms, v the relative
    // contact velocity; 0 when that sum is 0 or less. A body of mass 0 or
    // less adds nothing.
    float calculateImpulse();
};

// Fills ci as a moving mesh (kind 3) of the box placed at position with
// rotation: corner i of the box (bit 0 max x, bit 1 max y, bit 2 max z) and
// its twelve outward faces; ci's meshMotion must be set; then precomputes
// the mesh.
void boxIntersect(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation, CCollisionInfo& ci);
// p moved 0.1 along ci's hit normal.
CVector pushAway(const CVector& p, const CCollisionInfo& ci);
// Sets ci's hit point: where the box placed at position, rotation touches,
// moved along the query's motion to the hit time. That is the hit face's
// vertex lowest along the hit normal (of all eight corners without a known
// face), or, when other corners lie as low (within 0.01: the box meets the
// surface along an edge or a face), the middle of them.
void probableIntersectPosition(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation,
                               CCollisionInfo& ci);
// A diagnostic print of the simulation; its output is discarded.
void rbDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
