// Building a soft body from a skinned instance and a values list: which
// bones share points, which is the simulated root, which children give a
// bone its roll, and the distance, bend, cone and tetrahedron constraints;
// and starting the rag doll where the animated body is.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/model/instance.h"
#include "anim/softbody/sbmath_internal.h"
#include "anim/softbody/softbody.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"

using sbmath::limitLength;
using sbmath::unit;

namespace {

constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr float kSharedPointTolerance = 0.001f;
constexpr float kPinMassFactor = 65536.0f;
constexpr float kMaxStartSpeed = 300.0f;

// Decides in setup whether a child's joint is the same physical point as its parent's end or
// joint. The tolerance absorbs rounding from the bone matrices, so joints 0.0005 apart count as
// one point and joints 0.01 apart as two.
bool samePoint(const CVector& a, const CVector& b) {
    return a == b || (a - b).length() <= kSharedPointTolerance;
}

const char* skeletonBoneName(CDeformableModelInstance* instance, int bone) {
    return instance->getSkeletonPtr()->bones[bone].name;
}

int findExact(const CSkeleton* skeleton, const char* name) {
    for (int i = 0; i < skeleton->boneCount; ++i)
        if (strcmp(skeleton->bones[i].name, name) == 0) return i;
    return -1;
}

}  // namespace

CPosition* CPositionList::find(int bone) {
    for (int i = 0; i < count; ++i)
        if (positions[i].boneIndex == bone) return &positions[i];
    return nullptr;
}

// Appends without looking for an existing entry, so callers try find first. They keep the
// addresses of origin and matrix in constraints and bones, so an entry must stay where it is until
// the next setup. The values come from the pose at the time of the call and go stale until
// refreshPositions rewrites them.
CPosition* CPositionList::track(int bone, CDeformableModelInstance* instance) {
    if (count >= kSoftBsimMaxPositions)
        GTFO("CSoftBSimList::setup - too many tracked bones (at most %d)", kSoftBsimMaxPositions);
    CPosition& p = positions[count++];
    p.boneIndex = bone;
    p.origin = instance->getBoneOrgInBodySpace(bone);
    p.matrix = instance->getOneMatrix(bone);
    return &p;
}

// Resets one bone's links and takes its rest geometry from the instance's current pose, in body
// space. The values must already be copied in and the bone index resolved. CSoftBsimList::setup
// runs this over every bone before it links any, because linking compares the positions of two
// bones and writes into the parent.
void SSoftBsim::setup(CDeformableModelInstance* instance, const CSoftBsimList& list) {
    (void)list;
    skelParent = instance->getBoneParent(boneIndex);
    // The root test in CSoftBsimList::setup compares with exactly -1, so every negative parent is
    // folded to that value.
    if (skelParent < 0) skelParent = -1;
    simParentIndex = -1;
    simParent = nullptr;
    sharingChild = -1;
    bestSideChildSkel = -1;
    sideChild1 = sideChild2 = -1;
    sideMeasure = 0.0f;
    parentMatrix = nullptr;
    boneLength = boneVector.length();
    // Only the direction of the tuned vector counts: for a bone 4 long, (0, 0, 2) becomes (0, 0,
    // 4). A zero vector stays zero.
    springVector = unit(springVector) * boneLength;
    unitBoneVector = boneLength > 0.0f ? boneVector / boneLength : vzero;
    boneMatrix = instance->getOneMatrix(boneIndex);
    end.pos = boneVector * boneMatrix;
    joint.pos = boneMatrix.extractPos_L2P();
    end.prevPos = end.pos;
    joint.prevPos = joint.pos;
    end.vel = joint.vel = vzero;
    lastEndOffset = parentAnchorOffset = jointOffset = vzero;
    prevSpringForce = prevDampForce = vzero;
    // Stays 0 until setupCon finds what serves as the bone's joint, and keeps 0 for a parentless
    // bone that is not the root.
    jointKind = 0;
}

namespace {

// Copies a values list's entries into the bones; the pins and masses are
// the caller's.
void applyValues(CSoftBsimList& list, SSoftBsimValuesList* v) {
    if (v->count < 0 || v->count > kSoftBsimMaxBones)
        GTFO("CSoftBSimList::setValuesList - %d bones, at most %d", v->count, kSoftBsimMaxBones);
    list.boneCount = v->count;
    list.spheresWanted = v->spheresWanted;
    list.levelCollision = v->levelCollision;
    list.followGain = v->followGain;
    list.inertialFilterRate = float(v->inertialFilterRate);
    list.shoulderServo = v->shoulderServo;
    list.rollFactor = v->rollFactor;
    list.values = v;
    for (int i = 0; i < v->count; ++i) {
        SSoftBsim& b = list.bones[i];
        const SSoftBsimValues& e = v->entries[i];
        b.values = &e;
        b.boneIndex = e.boneIndex;
        b.springGain = e.springGain;
        b.dampGain = e.dampGain;
        b.gravity = e.gravity;
        b.airDamping = e.airDamping;
        b.contactRadius = e.contactRadius;
        b.boneVector = e.boneVector;
        b.springVector = e.springVector;
        b.joint.mass = e.jointMass;
        b.end.mass = e.endMass;
        b.friction = e.friction;
        b.bodyDrag = e.bodyDrag;
        b.inertialGain = e.inertialGain;
    }
}

}  // namespace

// Retunes a body without rebuilding it. Names are not looked up and links are not remade, so v
// must list the same bones in the same order as the list the body was set up from; constraints and
// pins go on pointing at the same bone slots.
void CSoftBsimList::setValuesList(SSoftBsimValuesList* v) {
    applyValues(*this, v);
    for (int i = 0; i < slamCons.count; ++i) {
        // applyValues has just overwritten what the pin had changed, so the pin is applied again:
        // an end mass of 2 becomes 131072. The new gravity and gains are saved before they are
        // zeroed, or the fresh tuning would be lost.
        CSlamCon& pin = slamCons.cons[i];
        SSoftBsim* b = pin.bone;
        b->end.mass *= kPinMassFactor;
        pin.savedGravity = b->gravity;
        pin.savedSpringGain = b->springGain;
        pin.savedDampGain = b->dampGain;
        b->gravity = b->springGain = b->dampGain = 0.0f;
    }
    // Comes after the pin loop, since that loop changes end masses.
    cons.updateMassCon();
    if (rotCons) {
        for (int i = 0; i < rotCons->count; ++i) {
            CRotCon& r = rotCons->cons[i];
            // A zero weight marks a limit with one side that does not give way. It depends on no
            // mass ratio, so it keeps the weights from setup.
            if (r.weightA == 0.0f || r.weightB == 0.0f || !r.bone || !r.parent) continue;
            const float ma = r.bone->end.mass, mb = r.parent->joint.mass;
            // Each side moves in proportion to the other's mass, so the lighter one gives way
            // more: an end mass of 1 against a joint mass of 3 gives weights 0.75 and 0.25, which
            // add up to 1.
            r.weightA = mb / (ma + mb);
            r.weightB = ma / (ma + mb);
        }
    }
}

// Builds the body for v, or rebuilds it while keeping its motion. The capture has to come first,
// because applyValues and setup overwrite the bones it reads, and it goes back last, onto the
// finished links. On a first build isSetup is 0 and there is nothing to carry. A null v changes
// nothing.
void CSoftBsimList::setupFromValuesList(CDeformableModelInstance* instance, SSoftBsimValuesList* v,
                                        const SRotConConfig* rotConfig, const CMatrix* orientation,
                                        const CVector* velocity, CVorakActor* character) {
    if (!v) return;
    const bool carry = isSetup != 0;
    SSoftBsimStateList states;
    if (carry) states.getStates(instance, orientation, velocity, *this, *v);
    applyValues(*this, v);
    setup(rotConfig, instance, character);
    if (carry) states.setStates(*this, *v);
}

// Builds links and constraints from the bones applyValues has filled in. All lengths and offsets
// are measured in the home pose, so the constraints are at rest there, and the instance is left in
// that pose. The numbered steps depend on each other: roles and links come before the constraints,
// and the constraints before the cones and tetrahedra that use their side children.
void CSoftBsimList::setup(const SRotConConfig* rotConfig, CDeformableModelInstance* instance,
                          CVorakActor* character) {
    (void)character;
    // 1.
    isSetup = 1;
    spheres.limbCount = spheres.bodyCount = 0;
    initDynamic();
    spine = lThigh = rThigh = spine1 = head = lClavicle = rClavicle = pelvis = lHand = rHand = nullptr;
    pelvisIndex = spineIndex = lThighIndex = rThighIndex = -1;
    rootBone = -1;
    rootAnchor = vzero;
    bothHandsPinned = 0;
    floorHeight = -65536.0f;
    // These point into the tracked positions, which are emptied further down, so old addresses
    // must not survive into the new build.
    lThighOrigin = rThighOrigin = pelvisOrigin = nullptr;

    // 2.
    instance->setToHomePose(-1);
    const CSkeleton* skeleton = instance->getSkeletonPtr();

    // 3. Bones by name, then the roles.
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        const char* name = b.values ? b.values->name : "";
        // The index from the values file is a first guess, taken as it is when the skeleton's bone
        // there has the same name. Otherwise the name is searched for. If the search fails, an
        // index within the skeleton is kept and one outside it is fatal.
        const bool inRange = b.boneIndex >= 0 && b.boneIndex < skeleton->boneCount;
        if (!inRange || strcmp(skeleton->bones[b.boneIndex].name, name) != 0) {
            const int found = skeleton->findBoneByName(name, 0);
            if (found >= 0) b.boneIndex = found;
        }
        if (b.boneIndex < 0 || b.boneIndex >= skeleton->boneCount)
            GTFO("CSoftBSimList::setup - no bone %s (index %d) in skeleton %s", name, b.boneIndex, skeleton->name);
        struct SRole {
            const char* name;
            SSoftBsim** role;
        } roles[] = {{"Bip01 Spine", &spine},         {"Bip01 L Thigh", &lThigh},
                     {"Bip01 R Thigh", &rThigh},      {"Bip01 Spine1", &spine1},
                     {"Bip01 Head", &head},           {"Bip01 L Clavicle", &lClavicle},
                     {"Bip01 R Clavicle", &rClavicle}, {"Bip01 Pelvis", &pelvis},
                     {"Bip01 L Hand", &lHand},        {"Bip01 R Hand", &rHand}};
        for (const SRole& r : roles)
            if (strcmp(name, r.name) == 0) *r.role = &b;
    }

    // 4.
    pelvisIndex = findExact(skeleton, "Bip01 Pelvis");
    // Unlike the role pointers, these indices are found whether or not the bone is simulated, and
    // are -1 when the skeleton lacks it.
    spineIndex = findExact(skeleton, "Bip01 Spine");
    lThighIndex = findExact(skeleton, "Bip01 L Thigh");
    rThighIndex = findExact(skeleton, "Bip01 R Thigh");

    // 5.
    for (int i = 0; i < boneCount; ++i) bones[i].setup(instance, *this);

    // 6. Parents, shared points, reach and spheres.
    reach = -1.0f;
    // The length of the chain from the body's origin to the end of each bone; reach is the
    // longest. A root joint 10 from the origin with a bone 5 long gives 15, and a child 4 long
    // gives 19.
    float chain[kSoftBsimMaxBones];
    for (int k = 0; k < boneCount; ++k) {
        SSoftBsim& K = bones[k];
        if (K.skelParent == -1) rootBone = K.boneIndex;
        K.anchor = &K.joint;
        chain[k] = K.boneLength + K.joint.pos.length();
        // Only earlier entries are searched, so a values file must list a parent before its
        // children. A child listed first gets no simulated parent and is treated as hanging from
        // the animated skeleton.
        for (int j = 0; j < k; ++j) {
            SSoftBsim& J = bones[j];
            if (J.boneIndex != K.skelParent) continue;
            K.simParentIndex = j;
            K.simParent = &J;
            K.parentMatrix = &J.boneMatrix;
            chain[k] = K.boneLength + chain[j];
            // Where the points coincide, the child is anchored to the parent's own point, so that
            // the two bones cannot drift apart. Otherwise the anchor stays the child's own joint
            // and setupCon holds it in place with extra distances.
            if (samePoint(J.end.pos, K.joint.pos)) {
                J.sharingChild = k;
                K.anchor = &J.end;
            } else if (samePoint(J.joint.pos, K.joint.pos)) {
                K.anchor = &J.joint;
            }
        }
        reach = sbmath::maxf(reach, chain[k]);
        if (spheresWanted || levelCollision) {
            const SSoftBsimValues* e = K.values;
            if (e && e->sphereAtEnd && !spheres.addSphere(&K.end, &K, *this))
                GTFO("CSoftBSimList::setup - too many collision spheres (at most %d)", kSoftBsimMaxSpheres);
            if (e && e->sphereAtJoint && !spheres.addSphere(&K.joint, &K, *this))
                GTFO("CSoftBSimList::setup - too many collision spheres (at most %d)", kSoftBsimMaxSpheres);
        }
    }

    // 7. The root's rules.
    if (pelvis) {
        if (rootBone != pelvisIndex) GTFO("CSoftBSimList::setup - if pelvis is simulated it must be root bone");
        if (lThigh && lThigh->skelParent != pelvisIndex) GTFO("CSoftBSimList::setup - L Thigh must be child of pelvis");
        if (rThigh && rThigh->skelParent != pelvisIndex) GTFO("CSoftBSimList::setup - R Thigh must be child of pelvis");
    } else if (spine) {
        // With no simulated pelvis, a spine that carries a thigh becomes the root although the
        // skeleton gives it a parent. setupCon then gives its joint a mass, and the bend and cone
        // limits skip bones up to and including it.
        SSoftBsim* thigh = lThigh ? lThigh : rThigh;
        if (thigh && thigh->skelParent == spine->boneIndex) rootBone = spine->boneIndex;
    }

    // 8, 9.
    if (rootBone >= 0) rootAnchor = instance->getBoneOrgInBodySpace(rootBone);
    // A shared point must weigh the same from both sides, so the parent's end takes the child's
    // joint mass: 2 at the end and 3 at the joint become 3 for both. This precedes the constraints
    // because they copy masses.
    for (int i = 0; i < boneCount; ++i)
        if (bones[i].sharingChild >= 0) bones[i].end.mass = bones[bones[i].sharingChild].joint.mass;

    // 10. Constraints.
    positions.count = 0;
    maxCons.count = 0;
    // Has to run before the bend and cone limits, which read the joint kinds, and before the
    // tetrahedra, which read the side children it assigns.
    setupCon();
    if (rotCons && rotConfig) setupRotCon(rotConfig, instance);
    setupConeCon(coneConfigBip01);

    // 11. Pins.
    slamCons.count = 0;
    slamCons.candidate[BONECODE_LHAND] = lHand;
    slamCons.candidate[BONECODE_RHAND] = rHand;
    slamCons.candidate[BONECODE_HEAD] = head;
    slamCons.candidate[BONECODE_SPINE1] = spine1;
    slamCons.rebuildCodes();

    // 12. The hips follow the animation while the shoulders are simulated.
    if (lClavicle && rClavicle) {
        if (lThighIndex >= 0) {
            // A thigh may already be tracked as the parent of a limited bone; its entry is then
            // reused, so both users see the same refreshed origin.
            CPosition* p = positions.find(lThighIndex);
            lThighOrigin = &(p ? p : positions.track(lThighIndex, instance))->origin;
        }
        if (rThighIndex >= 0) {
            CPosition* p = positions.find(rThighIndex);
            rThighOrigin = &(p ? p : positions.track(rThighIndex, instance))->origin;
        }
    }

    // 13. Parent frames and offsets.
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        // A parent that is not simulated has no bone matrix in the list. If it is tracked, its
        // entry serves instead and follows the animation through refreshPositions; if not, the
        // pointer stays null and the instance is asked for the matrix each time.
        if (b.skelParent >= 0 && !b.parentMatrix)
            if (CPosition* p = positions.find(b.skelParent)) b.parentMatrix = &p->matrix;
        if (b.skelParent >= 0) {
            const CXForm& frame = b.parentMatrix ? *b.parentMatrix : instance->getOneMatrix(b.skelParent);
            b.lastEndOffset = sbmath::intoFrame(b.end.pos, frame);
        }
        b.parentAnchorOffset = b.jointOffset = instance->getBoneOrgInParentBoneSpace(b.boneIndex);
    }

    // 14, 15.
    hipMode = (lThigh && rThigh && pelvis && rThigh->simParent == pelvis) ? 2 : 0;
    chestHeight = 0.0f;
    if (spine1 && lClavicle && rClavicle) {
        // The signed height of the upper spine's end over the plane through its anchor and both
        // clavicle joints. With the anchor at the origin, the left joint at (1, 0, 0), the right
        // at (0, 1, 0) and the end at (0, 0, 3), it is 3. Swapping left and right would flip the
        // sign.
        const CVector a = spine1->anchor->pos;
        const CVector n = unit((lClavicle->joint.pos - a).crossProduct(rClavicle->joint.pos - a));
        chestHeight = n * (spine1->end.pos - a);
    }

    // 16.
    tetras.setupTetras(bones, boneCount);
}

// Turns the skeleton into distances to be held: one along each bone, and more to fix a joint that
// is not a point of its parent, including distances between siblings. It also settles each bone's
// jointKind: 1 for a joint point of its own, 2 for the parent's end, 3 for the parent's joint.
// Rest lengths come from the positions SSoftBsim::setup took.
void CSoftBsimList::setupCon() {
    cons.clear();
    for (int k = 0; k < boneCount; ++k) {
        SSoftBsim& K = bones[k];
        SSoftBsim* P = K.simParent;
        CCon* c = cons.add();
        c->a = &K.end;
        c->boneA = &K;
        c->massA = K.end.mass;
        c->primary = 1;
        if (P) {
            c->massB = K.joint.mass;
            if (P->sharingChild == k) {
                K.jointKind = 2;
                c->b = &P->end;
                c->boneB = P;
            } else if (K.anchor == &P->joint) {
                K.jointKind = 3;
                c->b = &P->joint;
                c->boneB = P;
            } else {
                K.jointKind = 1;
                c->b = &K.joint;
                c->boneB = &K;
                // K's joint lies off P's axis: a side child of P.
                const float m = (P->end.pos - K.joint.pos).crossProduct(K.joint.pos - P->joint.pos).length();
                // The measure is the parent's length times the joint's distance from its axis: 3
                // off a parent 4 long gives 12. The child with the largest measure is kept as
                // sideChild1 and the one it displaces moves to sideChild2, so 12 followed by 20
                // ends with the second child first. There is no place for a third.
                if (m > P->sideMeasure) {
                    if (P->sideChild1 >= 0) {
                        if (P->sideChild2 >= 0) GTFO("CSoftBSimList::setup - invalid bone config 1");
                        P->sideChild2 = P->sideChild1;
                    }
                    P->sideChild1 = k;
                    P->bestSideChildSkel = K.boneIndex;
                    P->sideMeasure = m;
                } else {
                    if (P->sideChild2 >= 0) GTFO("CSoftBSimList::setup - invalid bone config 2");
                    P->sideChild2 = k;
                }
                CCon* t = cons.add();
                t->a = &K.joint;
                t->boneA = &K;
                t->massA = K.joint.mass;
                // The distance to the parent's end alone would let the side joint swing round that
                // end. This second one runs to the far end of the parent: the grandparent's end,
                // or the parent's own joint when there is no grandparent.
                if (P->simParent) {
                    t->b = &P->simParent->end;
                    t->boneB = P->simParent;
                    t->massB = P->simParent->end.mass;
                } else {
                    t->b = &P->joint;
                    t->boneB = P;
                    t->massB = P->boneIndex == rootBone ? P->joint.mass : 0.0f;
                }
            }
        } else {
            c->b = &K.joint;
            c->boneB = &K;
            if (K.boneIndex == rootBone) {
                c->massB = K.joint.mass;
                K.jointKind = 1;
            }
        }
        if (!P) continue;
        // Siblings.
        for (int j = 0; j < k; ++j) {
            // Only earlier bones are paired with K, so each pair of siblings gets one distance. A
            // child that shares the parent's end is represented by that end, since its own joint
            // is not the point being moved.
            SSoftBsim& J = bones[j];
            if (J.simParent != P) continue;
            CCon* s = cons.add();
            s->a = K.jointKind == 2 ? &P->end : K.anchor;
            s->boneA = &K;
            s->massA = s->a->mass;
            if (P->sharingChild == j) {
                s->b = &P->end;
                s->boneB = P;
            } else {
                s->b = &J.joint;
                s->boneB = &J;
            }
            s->massB = J.joint.mass;
        }
        // When some child shares the parent's end, the sibling distance to that child already ties
        // this joint to the end. A joint of kind 3 is the parent's joint, which the parent's own
        // length covers.
        if (P->sharingChild < 0 && K.jointKind != 3) {
            CCon* e = cons.add();
            e->a = &K.joint;
            e->boneA = &K;
            e->massA = K.joint.mass;
            e->b = &P->end;
            e->boneB = P;
            e->massB = P->end.mass;
        }
    }
    cons.updateMassCon();
    // The bones' own lengths first.
    for (int i = 0; i < cons.count; ++i) {
        // Each other constraint trades places with the next primary one after it: with P for
        // primary and S for the rest, P S P S P becomes P P S S P and then P P P S S. The order
        // among the rest is not kept.
        if (cons.cons[i].primary) continue;
        for (int j = i + 1; j < cons.count; ++j) {
            if (!cons.cons[j].primary) continue;
            std::swap(cons.cons[i], cons.cons[j]);
            break;
        }
    }
    for (int i = 0; i < cons.count; ++i) cons.cons[i].rest = (cons.cons[i].a->pos - cons.cons[i].b->pos).length();
}

// Expresses each bend limit as a least distance between a bone's end and a reference point one
// joint back: the further the bone folds, the closer the two come. The table ends at an empty name
// and must outlive the body, as each entry keeps a pointer to its row. setupCon must have run
// first.
void CSoftBsimList::setupRotCon(const SRotConConfig* table, CDeformableModelInstance* instance) {
    CRotConList& list = *rotCons;
    list.count = 0;
    memset(static_cast<void*>(list.cons), 0, sizeof list.cons);
    auto add = [&]() -> CRotCon& {
        if (list.count >= kSoftBsimMaxRotCons)
            GTFO("CSoftBSimList::setup - too many bend limits (at most %d)", kSoftBsimMaxRotCons);
        CRotCon& r = list.cons[list.count++];
        memset(static_cast<void*>(&r), 0, sizeof r);
        return r;
    };
    auto weights = [](CRotCon& r, const SSoftBsim& bone, const SSoftBsim* parent) {
        // Without a simulated parent, or with one whose joint is held by the animation, the
        // reference cannot give way and the bone's end takes the whole correction.
        if (!parent || parent->jointKind == 0) {
            r.weightA = 1.0f;
            r.weightB = 0.0f;
            return;
        }
        const float sum = bone.end.mass + parent->joint.mass;
        r.weightA = parent->joint.mass / sum;
        r.weightB = bone.end.mass / sum;
    };

    for (const SRotConConfig* row = table; row->name[0]; ++row) {
        for (int k = 0; k < boneCount; ++k) {
            SSoftBsim& K = bones[k];
            if (strcmp(skeletonBoneName(instance, K.boneIndex), row->name) != 0 || K.boneIndex <= rootBone) continue;
            SSoftBsim* P = K.simParent;
            CVector* reference;
            if (!P) {
                // The reference is then the animated parent's origin, read through a pointer into
                // the tracked positions so that it follows each refresh. A bone with no skeleton
                // parent has nothing to bend against and gets no limit.
                if (K.skelParent < 0) continue;
                if (K.skelParent == pelvisIndex && pelvisOrigin) {
                    reference = pelvisOrigin;
                } else {
                    CPosition* tracked = positions.find(K.skelParent);
                    if (!tracked) tracked = positions.track(K.skelParent, instance);
                    reference = &tracked->origin;
                    if (K.skelParent == pelvisIndex) pelvisOrigin = reference;
                    K.parentMatrix = &tracked->matrix;
                }
            } else if (P->jointKind == 2) {
                // When the parent's joint is really a point of the grandparent, that point is the
                // one that moves, so the limit has to refer to it. Kinds 2 and 3 are set only on
                // bones with a simulated parent, so the grandparent exists here.
                reference = &P->simParent->end.pos;
            } else if (P->jointKind == 3) {
                reference = &P->simParent->joint.pos;
            } else {
                reference = &P->joint.pos;
            }
            CRotCon& r = add();
            weights(r, K, P);
            r.a = &K.end;
            r.b = reference;
            r.reference = reference;
            r.bone = &K;
            r.parent = P;
            r.config = row;
            // Places the bone's end at the limit angle, with the reference at the origin and the
            // joint l0 along x. With l0 = 3, a bone 4 long and a limit of 90 degrees the end is at
            // (3, 4), so the least distance is 5; at 0 degrees it would be 7.
            const float l0 = (K.joint.pos - *reference).length();
            const float theta = row->limit * kDegToRad;
            r.bendX = std::cos(theta) * K.boneLength + l0;
            r.bendY = std::sin(theta) * K.boneLength;
            r.minimum = std::sqrt(r.bendX * r.bendX + r.bendY * r.bendY);
            r.depth = 0;
        }
    }

    // Chained limits: each entry against the references of the entries
    // before it, counted before any is added.
    const int own = list.count;
    // One entry for each pair of own limits: 4 own limits give 6 chained ones, 11 in all with the
    // thighs.
    const int chained = own * (own - 1) / 2;
    const int thighs = (lThigh && rThigh) ? 1 : 0;
    if (own + chained + thighs > kSoftBsimMaxRotCons)
        GTFO("CSoftBSimList::setup - %d bend limits with their chains, at most %d", own + chained + thighs,
             kSoftBsimMaxRotCons);
    // Folds the limits together as if all were reached at once in the same direction, walking back
    // through the earlier entries. The chain follows table order without checking that the bones
    // are related, so reordering the rows changes the limits.
    for (int i = 1; i < own; ++i) {
        float x = list.cons[i].bendX, y = list.cons[i].bendY;
        for (int k = i - 1; k >= 0; --k) {
            const CRotCon& ek = list.cons[k];
            CRotCon& r = add();
            const CRotCon& ei = list.cons[i];
            r.a = &ei.bone->end;
            r.b = ek.reference;
            r.reference = ek.reference;
            r.bone = ei.bone;
            r.parent = ek.parent;
            r.config = ei.config;
            r.depth = i - k;
            weights(r, *ei.bone, ek.parent);
            const float l0k = (ek.bone->joint.pos - *ek.reference).length();
            const float tk = ek.config->limit * kDegToRad;
            const float ck = std::cos(tk), sk = std::sin(tk);
            // Turns the end point by the earlier entry's limit and moves it along by that entry's
            // l0. From (3, 4), with 90 degrees and l0k = 2, it goes to (-2, 3), a least distance
            // of about 3.61. The result feeds the next step back.
            const float nx = l0k + ck * x - sk * y;
            const float ny = ck * y + sk * x;
            x = nx;
            y = ny;
            r.bendX = x;
            r.bendY = y;
            r.minimum = std::sqrt(x * x + y * y);
        }
    }
    // Deepest first; within one depth by parent bone, the parentless first.
    std::stable_sort(list.cons, list.cons + list.count, [&](const CRotCon& a, const CRotCon& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        const int pa = a.parent ? boneIndexOf(a.parent) : -1;
        const int pb = b.parent ? boneIndexOf(b.parent) : -1;
        return pa < pb;
    });
    // Added after the sort, so it stays last. It is no bend limit and has no row: it keeps the
    // ends of the thighs apart by one and a half times their radii together, so radii of 4 and 4
    // give 12.
    if (thighs) {
        CRotCon& r = add();
        r.a = &lThigh->end;
        r.b = &rThigh->end.pos;
        r.reference = r.b;
        r.bone = lThigh;
        r.parent = nullptr;
        r.minimum = 1.5f * (lThigh->contactRadius + rThigh->contactRadius);
        const float ml = lThigh->end.mass, mr = rThigh->end.mass;
        r.weightA = mr / (ml + mr);
        r.weightB = ml / (ml + mr);
        r.depth = 0;
    }
}

// Gathers for each cone limit the points and masses involved, so that later use need not look at
// joint kinds again. A row is skipped when any of its three bones is not simulated, when the
// limited bone has no simulated parent, or when it does not come after the root in the skeleton;
// the reference bones may be the root itself.
void CSoftBsimList::setupConeCon(SConeConConfig* table) {
    coneCons.count = 0;
    auto byName = [&](const char* name, bool aboveRoot) -> SSoftBsim* {
        for (int i = 0; i < boneCount; ++i) {
            SSoftBsim& b = bones[i];
            if (b.values && strcmp(b.values->name, name) == 0 && (!aboveRoot || b.boneIndex > rootBone)) return &b;
        }
        return nullptr;
    };
    for (SConeConConfig* row = table; row->bone[0]; ++row) {
        // Resolved into a copy: the shared table keeps no pointers into a body.
        SConeConConfig r = *row;
        r.boneSim = byName(r.bone, true);
        r.refASim = byName(r.refA, false);
        r.refBSim = byName(r.refB, false);
        if (!r.boneSim || !r.refASim || !r.refBSim || !r.boneSim->simParent) continue;
        if (coneCons.count >= kSoftBsimMaxConeCons)
            GTFO("CSoftBSimList::setup - too many cone limits (at most %d)", kSoftBsimMaxConeCons);
        SSoftBsim& K = *r.boneSim;
        SSoftBsim& P = *K.simParent;
        const int k = boneIndexOf(&K);
        CConeCon& c = coneCons.cons[coneCons.count++];
        // Points and masses not filled in below must read as null and 0: a mass of 0 stands for a
        // point held by the animation or for one that is absent.
        memset(static_cast<void*>(&c), 0, sizeof c);
        c.refA = r.refASim->anchor;
        c.refB = r.refBSim->anchor;
        c.limit = r.limit * kDegToRad;
        c.cosLimit = std::cos(c.limit);
        CMatrix m;
        m.genMatrix(CVector(r.axis1 * kDegToRad, r.axis2 * kDegToRad, 0.0f));
        c.axis = m.xformB2I(CVector(0.0f, 0.0f, 1.0f));
        c.end = &K.end;
        c.endMass = K.end.mass;
        c.parentBone = &P;
        // Picks the point that really acts as the bone's joint, following the kinds set by
        // setupCon. A bone of kind 0 hangs from the animation, so its anchor keeps mass 0 and it
        // stands in as its own parent.
        switch (K.jointKind) {
            case 0:
                c.anchor = &K.joint;
                c.parentBone = &K;
                break;
            case 2:
                c.anchor = &P.end;
                c.anchorMass = P.end.mass;
                break;
            case 3:
                c.anchor = &P.joint;
                c.anchorMass = P.joint.mass;
                break;
            default:
                c.anchor = &K.joint;
                c.anchorMass = K.joint.mass;
                break;
        }
        if (K.jointKind != 0) {
            // The same choice one joint further up, for the parent's own joint.
            switch (P.jointKind) {
                case 0:
                    c.parent = &P.joint;
                    break;
                case 2:
                    c.parent = &P.simParent->end;
                    c.parentMass = P.simParent->end.mass;
                    break;
                case 3:
                    c.parent = &P.simParent->joint;
                    c.parentMass = P.simParent->joint.mass;
                    break;
                default:
                    c.parent = &P.joint;
                    c.parentMass = P.joint.mass;
                    break;
            }
            // The other points that move with the parent, leaving out the one already used as the
            // anchor. For a bone that is the first of two side children these are the parent's end
            // and the second child's joint; for a bone sharing the parent's end they are the two
            // side joints.
            if (P.sideChild1 >= 0) {
                SLoc* point[3];
                float mass[3];
                int n = 0;
                if (P.sharingChild != k) point[n] = &P.end, mass[n++] = P.end.mass;
                if (P.sideChild1 != k) point[n] = &bones[P.sideChild1].joint, mass[n++] = bones[P.sideChild1].joint.mass;
                if (P.sideChild2 >= 0 && P.sideChild2 != k)
                    point[n] = &bones[P.sideChild2].joint, mass[n++] = bones[P.sideChild2].joint.mass;
                if (n >= 1) c.side1 = point[0], c.side1Mass = mass[0];
                if (n == 2) c.side2 = point[1], c.side2Mass = mass[1];
            }
        }
        // Stored as a reciprocal to save a division in use: masses 1 and 3 give 0.25. With an
        // anchor held by the animation only the end's mass counts.
        c.rEndAnchor = 1.0f / (c.endMass + c.anchorMass);
        c.rGroup = 1.0f / (c.anchorMass + c.parentMass + c.side1Mass + c.side2Mass);
    }
}

// Records, for each bone with two side children, on which side of the plane through its anchor and
// their joints its end lies, and how far. Three distances alone would also allow the mirror image.
// It relies on the side children from setupCon and on positions still in the home pose.
void CTetraList::setupTetras(SSoftBsim* bones, int boneCount) {
    count = 0;
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& a = bones[i];
        if (a.sideChild1 < 0 || a.sideChild2 < 0) continue;
        if (count >= kSoftBsimMaxTetras)
            GTFO("CSoftBSimList::setup - too many bones with two side children (at most %d)", kSoftBsimMaxTetras);
        CTetra& t = tetras[count++];
        t.a = &a;
        t.b = &bones[a.sideChild1];
        t.c = &bones[a.sideChild2];
        const CVector o = a.anchor->pos;
        // The order of the two children sets the sign: with c at (1, 0, 0), b at (0, 1, 0) and the
        // end at (0, 0, 5) from the anchor the height is 5, and with them swapped -5. Anything
        // compared with it must use the same order.
        const CVector n = unit((t.c->joint.pos - o).crossProduct(t.b->joint.pos - o));
        t.height = n * (a.end.pos - o);
    }
}

// ---------------------------------------------------------------------------
// Starting the rag doll.

namespace {

// The bones' frame offsets from the pose, as set-up takes them.
void poseOffsets(CSoftBsimList& list, CDeformableModelInstance* instance, const CMatrix* orientation) {
    for (int i = 0; i < list.boneCount; ++i) {
        SSoftBsim& b = list.bones[i];
        if (b.skelParent >= 0) {
            const CXForm& frame = b.parentMatrix ? *b.parentMatrix : instance->getOneMatrix(b.skelParent);
            // The parent frames are in body space, so an end already turned to world axes is
            // turned back first. A null orientation means the ends are still in body space.
            const CVector body = orientation ? orientation->xformI2B(b.end.pos) : b.end.pos;
            b.lastEndOffset = sbmath::intoFrame(body, frame);
        }
        b.parentAnchorOffset = instance->getBoneOrgInParentBoneSpace(b.boneIndex);
    }
}

// Rewrites the entries in place, so the origin and matrix pointers held by bones and constraints
// see the new pose. It must follow any change to the instance's bones.
void refreshPositions(CSoftBsimList& list, CDeformableModelInstance* instance) {
    for (int i = 0; i < list.positions.count; ++i) {
        CPosition& p = list.positions.positions[i];
        p.origin = instance->getBoneOrgInBodySpace(p.boneIndex);
        p.matrix = instance->getOneMatrix(p.boneIndex);
    }
}

// Puts the root bone back at its default origin; returns how far it was
// from it, in body space.
CVector restoreRootOrigin(CSoftBsimList& list, CDeformableModelInstance* instance) {
    if (list.rootBone < 0) return vzero;
    const CVector origin = instance->getBoneOrgInParentBoneSpace(list.rootBone);
    const CVector def = instance->getModelPtr()->getDefaultBoneOrg(list.rootBone);
    if (origin == def) return vzero;
    instance->setBoneOrgInParentBoneSpace(list.rootBone, def);
    return origin - def;
}

}  // namespace

// Places the body on the instance's pose with one common velocity. Positions are in world axes but
// relative to the body's position, which is not added. Previous positions equal the current ones,
// so the starting motion comes from the velocity alone. Returns the root offset that was removed,
// in world axes.
CVector CSoftBsimList::initPose(CDeformableModelInstance* instance, const CMatrix& orientation,
                                const CVector& velocity) {
    // A speed of 300 or more is dropped altogether, not shortened: 299 is kept and 300 starts the
    // body at rest.
    const CVector v = velocity.length() >= kMaxStartSpeed ? vzero : velocity;
    initDynamic();
    // Moving the root bone changes the bones below it, so this comes before the positions are
    // refreshed or read.
    const CVector result = orientation.xformB2I(restoreRootOrigin(*this, instance));
    refreshPositions(*this, instance);
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        b.end.vel = v;
        if (b.jointKind == 1) b.joint.vel = v;
        b.joint.pos = b.joint.prevPos = orientation.xformB2I(instance->getBoneOrgInBodySpace(b.boneIndex));
        // A shared point has to agree in both bones. The parent is listed earlier, so its end has
        // already been written and the child's joint has the last word.
        if (b.jointKind == 2 && b.simParent) b.simParent->end.pos = b.simParent->end.prevPos = b.joint.pos;
        b.boneMatrix = instance->getOneMatrix(b.boneIndex);
        b.end.pos = b.end.prevPos = orientation.xformB2I(b.boneVector * b.boneMatrix);
    }
    poseOffsets(*this, instance, &orientation);
    return result;
}

// Starts the body on a new pose with speeds taken from the difference to the positions the bones
// hold on entry. prevPosition must hold the body's earlier place, which initPoseOld records. A
// position that is not finite leaves everything untouched.
void CSoftBsimList::initPoseNew(CDeformableModelInstance* instance, const CMatrix& orientation,
                                const CVector& position, float stepDt) {
    if (!sbmath::finite(position)) return;
    // Written as a negation so that a step that is not a number also becomes 0.01. The result lies
    // between 0.01 and 0.04, which keeps the divisions below bounded.
    if (!(stepDt >= 0.01f)) stepDt = 0.01f;
    if (stepDt > 0.04f) stepDt = 0.04f;
    dt = prevDt = stepDt;
    rdt = rPrevDt = 1.0f / stepDt;
    rootDisplacement = position - prevPosition;
    // A move of more than 19 in one step counts as a jump, not as motion, and gives the body no
    // velocity. The negated test catches a length that is not a number too.
    if (!(rootDisplacement.length() <= 19.0f)) {
        rootDisplacement = vzero;
        prevPosition = position;
    }
    bodyVelocity = rootDisplacement / stepDt;
    restartMode = 2;
    restoreRootOrigin(*this, instance);
    refreshPositions(*this, instance);
    for (int i = 0; i < boneCount; ++i) {
        SSoftBsim& b = bones[i];
        const CVector endBefore = b.end.pos, jointBefore = b.joint.pos;
        b.joint.pos = orientation.xformB2I(instance->getBoneOrgInBodySpace(b.boneIndex));
        if (b.jointKind == 2 && b.simParent) b.simParent->end.pos = b.simParent->end.prevPos = b.joint.pos;
        b.end.pos = orientation.xformB2I(b.boneVector * b.boneMatrix);
        // Bone positions are relative to the body, so the old ones are shifted to the body's new
        // place. If the body moved by (2, 0, 0) and a point stays at (5, 0, 0) relative to it, its
        // previous position is (3, 0, 0), and over a step of 0.04 its speed is 50.
        b.end.prevPos = endBefore - rootDisplacement;
        b.joint.prevPos = jointBefore - rootDisplacement;
        b.end.vel = limitLength((b.end.pos - b.end.prevPos) / stepDt, kMaxStartSpeed);
        // Only a bone of kind 1 moves a joint point of its own; the others take theirs from the
        // parent or the animation. Unlike in initPose, too high a speed is shortened to 300 and
        // keeps its direction.
        if (b.jointKind == 1) b.joint.vel = limitLength((b.joint.pos - b.joint.prevPos) / stepDt, kMaxStartSpeed);
    }
    poseOffsets(*this, instance, &orientation);
}

void CSoftBsimList::initPoseOld(CDeformableModelInstance* instance, const CMatrix& orientation,
                                const CVector& position) {
    (void)instance;
    (void)orientation;
    // Has to be set before initPoseNew, which measures the body's displacement from it.
    prevPosition = position;
}
