// The rigid-body box: the slice, the sweep of the box through the world,
// resting and colliding contacts, and the impulse.
#include "anim/rigid/rigidbody.h"

#include <cmath>
#include <cstdarg>

#include "world/imports/worldimports.h"
#include "anim/rigid/integrator.h"
#include "anim/rigid/simmath.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"
#include "world/collision/collisioninfo.h"

float CRigidBody::timeStep = 0.0f;
CSimState CRigidBody::stateRequest;
CSimState CRigidBody::stateGranted;
int CRigidBody::againCount = 0;
bool CRigidBody::requestGranted = false;

namespace {

// The one query of every body, at its defaults from the start.
CCollisionInfo cInfo;
// The box of the body being simulated.
const CBoundingBox3D* bBox = nullptr;
// The impulse record of every contact.
CImpulse theImpulse;

// The box's faces by corner index, outward (counter-clockwise seen from
// outside).
constexpr int kBoxFaces[12][3] = {
    {0, 2, 3}, {0, 3, 1}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
    {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3}, {5, 7, 6}, {5, 6, 4},
};

const CVector kZero(0.0f, 0.0f, 0.0f);
// Corners this close along the normal touch together.
constexpr float kContactCornerTolerance = 0.01f;

// R diag(d) R^T.
CMatrix similar(const CMatrix& r, const CVector& d) {
    CMatrix diag;
    diag.identity();
    diag.m[0][0] = d.x;
    diag.m[1][1] = d.y;
    diag.m[2][2] = d.z;
    return r * diag * Transpose(r);
}

// The inverse mass and angular term of one body of an impulse.
void impulseTerms(CImpulse::SBody& body, const CVector& n) {
    if (!(body.mass > 0.0f)) {
        body.inverseMass = 0.0f;
        body.angularTerm = 0.0f;
        return;
    }
    body.inverseMass = 1.0f / body.mass;
    body.inverseInertia =
        similar(body.rotation, CVector(1.0f / body.inertia.x, 1.0f / body.inertia.y, 1.0f / body.inertia.z));
    body.angularTerm = n * (body.inverseInertia * body.arm.crossProduct(n)).crossProduct(body.arm);
}

// The impulse of restitution 0.5 against the static world at point (arm
// from the centre of gravity) along n: applied to s's momenta when it is
// not negative (the contact point approaches). Returns it.
float applyImpulse(CSimState& s, const CVector& n, const CVector& point, const CVector& arm) {
    CImpulse& impulse = theImpulse;
    impulse.e = kRigidBodyRestitution;
    impulse.normal = n;
    impulse.point = point;
    CImpulse::SBody& a = impulse.a;
    a.mass = s.mass;
    a.inertia = s.inertia;
    a.position = s.position;
    a.rotation = s.rotation;
    a.arm = arm;
    a.velocity = s.rotationRate.crossProduct(arm) + s.velocity;
    impulse.b.mass = 0.0f;
    const float j = impulse.calculateImpulse();
    if (j < 0.0f) return j;
    const CVector push = n * j;
    s.linearMomentum += push;
    s.angularMomentum += arm.crossProduct(push);
    s.updateDerivedData();
    return j;
}

// Removes the part of s's velocity that runs into the surface of normal n.
void removeApproach(CSimState& s, const CVector& n) {
    CVector v = s.velocity;
    const float into = v * n;
    if (!(into < 0.0f)) return;
    v -= n * into;
    s.velocity = v;
    s.bodyVelocity = s.rotation.xformI2B(v);
    s.linearMomentum = v * s.mass;
}

}  // namespace

CRigidBody::CRigidBody()
    : cgOffset(kZero), boxCentre(kZero), contact(false), contactNormal(kZero), contactPoint(kZero) {}

CRigidBody::~CRigidBody() {}

bool CRigidBody::read(CInStreamFile& s) {
    s.skipLine(4);
    int value = 0;
    readInt(s, value);
    return value != 0;
}

void CRigidBody::calculateForceAndMoment(CSimState* s) {
    CSimState::bForce += state.rotation.xformI2B(CVector(0.0f, -getGravity() * state.mass, 0.0f));
    contactForceAndMoment(s);
}

void CRigidBody::contactForceAndMoment(CSimState* s) {
    if (!contact) return;
    const CVector n = s->rotation.xformI2B(contactNormal);
    const float into = CSimState::bForce * n;
    if (!(into < 0.0f)) return;
    const CVector support = n * -into;
    CSimState::bForce += support;
    const CVector r = s->rotation.xformI2B(contactPoint - s->position);
    CSimState::bMoment += (r - getCG()).crossProduct(support);
}

void CRigidBody::Integrate() { stateRequest = gIntegrator->ode(this, &state, kOdeVerlet); }

void CRigidBody::ResolveCollisions() { aDifferentMethod(); }

void CRigidBody::setBoundingBox(const CBoundingBox3D& box) { bBox = &box; }

CCollisionInfo& CRigidBody::getCollisionInfo() { return cInfo; }

void CRigidBody::resetCollisionInfo() { cInfo.setDefaults(); }

void CRigidBody::timeSlice(float dt) {
    againCount = 0;
    if (!(state.mass > 0.0f)) GTFO("Mass is zero");
    // Every principal moment is divided by: one of 0 is as bad as all three.
    if (!(state.inertia.x > 0.0f && state.inertia.y > 0.0f && state.inertia.z > 0.0f)) GTFO("MOI is zero");
    if (!bBox) GTFO("CRigidBody::timeSlice - no bounding box");
    timeStep = dt;
    Integrate();
    DetectCollisions();
    keepCornersOut();
    CSimState::bForce = CSimState::bMoment = kZero;
    state = stateGranted;
    stateRequest.zero();
    stateGranted.zero();
}

void CRigidBody::DetectCollisions() {
    ++againCount;
    contact = false;
    const CVector motion = stateRequest.position - state.position;
    cInfo.intersectT = kCollisionNoHitT;
    cInfo.meshMotion = motion;
    boxIntersect(*bBox, state.position, state.rotation, cInfo);
    if (!worldImports().levelCollision(cInfo) || !(cInfo.intersectT < kCollisionNoHitT)) {
        stateGranted = stateRequest;
        return;
    }
    probableIntersectPosition(*bBox, state.position, state.rotation, cInfo);
    const float T = cInfo.intersectT;
    const CVector& n = cInfo.hitNormal;
    // The contact point's velocity; the world is at rest.
    const CVector r = cInfo.hitPoint - (state.position + motion * T + state.rotation * getCG());
    const CVector v = state.velocity + state.rotationRate.crossProduct(r);
    if (std::fabs(v * n) < kRestingContactSpeed) restingContact();
    else collidingContact();
}

void CRigidBody::keepCornersOut() {
    // The sweep follows the step's translation only: the turn of the step can
    // still carry a corner beyond a surface. A ray from the box's middle to
    // each corner finds it; the box is put back by the depth, and the corner
    // is answered as a contact of its speed.
    static CCollisionInfo probe;
    probe = cInfo;  // what the sweep ignores
    const CVector middle = (bBox->min + bBox->max) * 0.5f;
    CSimState& g = stateGranted;
    for (int i = 0; i < 8; ++i) {
        const CVector centre = g.position + g.rotation * middle;
        const CVector corner = g.position + g.rotation * bBox->corner(i);
        probe.setupRay(centre, corner);
        probe.updateIntersectT(kCollisionNoHitT);
        if (!worldImports().levelCollision(probe) || !(probe.intersectT < 1.0f)) continue;
        const CVector n = probe.hitNormal;
        const float depth = (1.0f - probe.intersectT) * -((corner - centre) * n);
        if (!(depth > 0.0f)) continue;
        const CVector out = n * (depth + kRestingPushOut);
        g.position += out;
        const CVector point = corner + out;
        const CVector arm = point - (g.position + g.rotation * getCG());
        const float approach = (g.velocity + g.rotationRate.crossProduct(arm)) * n;
        if (!(approach < 0.0f)) continue;
        if (-approach >= kRestingContactSpeed) {
            applyImpulse(g, n, point, arm);
        } else {
            contact = true;
            contactNormal = n;
            contactPoint = point;
            removeApproach(g, n);
        }
    }
}

void CRigidBody::restingContact() {
    const CVector n = cInfo.hitNormal;
    // The request's state, but no farther along the motion than the contact:
    // the end of the step may lie beyond the surface.
    float T = cInfo.intersectT;
    T = T < 0.0f ? 0.0f : (T > 1.0f ? 1.0f : T);
    stateGranted = stateRequest;
    stateGranted.position = state.position + (stateRequest.position - state.position) * T + n * kRestingPushOut;
    contactNormal = n;
    contactPoint = cInfo.hitPoint;
    contact = true;
    debugPrintf("velocity %f\n", stateGranted.velocity.y);
    removeApproach(stateGranted, n);
}

void CRigidBody::collidingContact() {
    const float T = cInfo.intersectT;
    ResolveCollisions();
    stateGranted.position = pushAway(stateGranted.position, cInfo);
    if (requestGranted) {
        rbDebugPrintf("False Collision (%d)\n", againCount);
        return;
    }
    const float timeLeft = (1.0f - T) * timeStep;
    if (againCount > kMaxReDetections) {
        rbDebugPrintf("Exceeded Agains (%d)\n", againCount);
        return;
    }
    if (T >= 0.0f && T <= kReStepWindow) {
        rbDebugPrintf("Again (%d)\n", againCount);
        timeStep = timeLeft;
        state = stateGranted;
        stateRequest = gIntegrator->ode(this, &state, kOdeEuler);
        DetectCollisions();
    } else if (T < 0.0f) {
        rbDebugPrintf("Negative T (%d)\n", againCount);
    } else {
        rbDebugPrintf("Good Enough (%d)\n", againCount);
    }
}

void CRigidBody::aDifferentMethod() {
    float T = cInfo.intersectT;
    T = T < 0.0f ? 0.0f : (T > 1.0f ? 1.0f : T);
    // The pose at the time of impact.
    stateGranted = stateRequest + (state - stateRequest) * (1.0f - T);
    stateGranted.repairRotation();
    stateGranted.updateDerivedData();

    const CVector arm = cInfo.hitPoint - (stateGranted.position + state.rotation * getCG());
    if (applyImpulse(stateGranted, cInfo.hitNormal, cInfo.hitPoint, arm) < 0.0f) {
        // The contact point leaves the surface (the spin carries it away)
        // though the box moves into it: no impulse, and no farther than the
        // contact, since the end of the step lies beyond the surface.
        requestGranted = true;
        return;
    }
    requestGranted = false;
}

float CImpulse::calculateImpulse() {
    impulseTerms(a, normal);
    float denominator = a.inverseMass + a.angularTerm;
    CVector relative = a.velocity;
    if (b.mass > 0.0f) {
        impulseTerms(b, normal);
        denominator += b.inverseMass + b.angularTerm;
        relative -= b.velocity;
    }
    if (!(denominator > 0.0f)) return 0.0f;
    return -(1.0f + e) * (relative * normal) / denominator;
}

void boxIntersect(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation, CCollisionInfo& ci) {
    ci.kind = kCollisionMovingMesh;
    ci.meshPointCount = 8;
    for (int i = 0; i < 8; ++i) ci.meshPoints[i] = position + rotation * box.corner(i);
    ci.meshFaceCount = 12;
    for (int k = 0; k < 12; ++k) {
        ci.meshFaces[k].index0 = kBoxFaces[k][0];
        ci.meshFaces[k].index1 = kBoxFaces[k][1];
        ci.meshFaces[k].index2 = kBoxFaces[k][2];
    }
    ci.precomputeMesh();
}

CVector pushAway(const CVector& p, const CCollisionInfo& ci) { return p + ci.hitNormal * kCollidingPushOut; }

void probableIntersectPosition(const CBoundingBox3D& box, const CVector& position, const CMatrix& rotation,
                               CCollisionInfo& ci) {
    CVector corners[8];
    float along[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = position + rotation * box.corner(i);
        along[i] = corners[i] * ci.hitNormal;
    }
    // The hit face's lowest vertex along the normal (of all eight without a
    // known face).
    const int face = ci.hitMeshFace;
    const bool known = face >= 0 && face < 12;
    float lowest = 0.0f;
    for (int i = 0; i < (known ? 3 : 8); ++i) {
        const float d = along[known ? kBoxFaces[face][i] : i];
        if (i == 0 || d < lowest) lowest = d;
    }
    // A box that meets the surface along an edge or a whole face touches it
    // there, not at one corner: the middle of the corners as low as that
    // vertex.
    CVector sum = kZero;
    int count = 0;
    for (int i = 0; i < 8; ++i)
        if (std::fabs(along[i] - lowest) <= kContactCornerTolerance) {
            sum += corners[i];
            ++count;
        }
    ci.hitPoint = sum / float(count) + ci.meshMotion * ci.intersectT;
}

void rbDebugPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_end(args);
}
