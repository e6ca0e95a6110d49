// Carrying a moving soft body across a change of configuration: the pose
// and speeds captured for the bones of the new values before the network is
// rebuilt, and put back into it afterwards.
#include <cstring>

#include "anim/model/instance.h"
#include "anim/softbody/sbmath_internal.h"
#include "anim/softbody/softbody.h"
#include "runtime/base/gtfo.h"

using sbmath::limitLength;

namespace {

// In units per second. A given velocity at or above it becomes zero, while a speed taken from the
// old body is limited to it.
constexpr float kMaxCarriedSpeed = 300.0f;

// A null orientation leaves the vector as it is, so body axes then serve as world axes.
inline CVector toWorld(const CMatrix* o, const CVector& v) { return o ? o->xformB2I(v) : v; }

// The skeleton index an entry stands for, as set-up resolves it.
int resolveBone(const CSkeleton* skeleton, const SSoftBsimValues& e) {
    // The stored index counts only while the skeleton's bone there has the entry's name. With
    // index 7 and the name found at 9, the result is 9; if the name is nowhere, 7 stands as long
    // as it is in range. The range tests come first so that strcmp never reads outside the bone
    // array.
    int bone = e.boneIndex;
    if (bone < 0 || bone >= skeleton->boneCount || strcmp(skeleton->bones[bone].name, e.name) != 0) {
        const int found = skeleton->findBoneByName(e.name, 0);
        if (found >= 0) bone = found;
    }
    if (bone < 0 || bone >= skeleton->boneCount)
        GTFO("CSoftBSimList::setup - no bone %s (index %d) in skeleton %s", e.name, bone, skeleton->name);
    return bone;
}

}  // namespace

void SSoftBsimStateList::getStates(CDeformableModelInstance* instance, const CMatrix* orientation,
                                   const CVector* velocity, CSoftBsimList& old, const SSoftBsimValuesList& v) {
    if (v.count < 0 || v.count > kSoftBsimMaxBones)
        GTFO("CSoftBSimList::setValuesList - %d bones, at most %d", v.count, kSoftBsimMaxBones);
    // 1, 2.
    values = &v;
    count = v.count;
    prevPosition = old.prevPosition;
    restartMode = old.restartMode;
    dt = old.dt;
    rdt = old.rdt;
    prevDt = old.prevDt;
    const CSkeleton* skeleton = instance->getSkeletonPtr();
    for (int i = 0; i < count; ++i) {
        SSoftBsimState& s = states[i];
        s.boneIndex = resolveBone(skeleton, v.entries[i]);
        s.skelParent = instance->getBoneParent(s.boneIndex);
        if (s.skelParent < 0) s.skelParent = -1;
    }
    // A second pass, because a parent can only be matched once every state has its bone index. A
    // root keeps -1, since resolved indices are never negative.
    for (int i = 0; i < count; ++i) {
        states[i].parentState = -1;
        for (int j = 0; j < count; ++j)
            if (states[j].boneIndex == states[i].skelParent) states[i].parentState = j;
    }
    // 3.
    for (int i = 0; i < old.positions.count; ++i) {
        // The old body's tracked bones are refreshed in place: the origin goes to world axes, the
        // matrix stays in body space.
        CPosition& p = old.positions.positions[i];
        p.origin = toWorld(orientation, instance->getBoneOrgInBodySpace(p.boneIndex));
        p.matrix = instance->getOneMatrix(p.boneIndex);
    }
    // 4.
    const CDeformableModel* model = instance->getModelPtr();
    // The cursor only moves forward, so both lists must ascend by bone index. With old bones 2, 5,
    // 9, new bone 5 stops at 5 and takes its speeds; new bone 7 stops at 9, finds no match and
    // takes the end velocity of the first old bone.
    int scan = 0;
    for (int i = 0; i < count; ++i) {
        SSoftBsimState& s = states[i];
        // A root gets its default origin back before its matrix is read below.
        if (s.skelParent < 0) {
            const CVector& def = model->getDefaultBoneOrg(s.boneIndex);
            if (instance->getBoneOrgInParentBoneSpace(s.boneIndex) != def)
                instance->setBoneOrgInParentBoneSpace(s.boneIndex, def);
        }
        // Speeds: the given one, else the same bone's in the old body.
        if (velocity) {
            s.endVelocity = s.jointVelocity = velocity->length() >= kMaxCarriedSpeed ? vzero : *velocity;
        } else {
            while (scan < old.boneCount - 1 && old.bones[scan].boneIndex < s.boneIndex) ++scan;
            if (scan < old.boneCount && old.bones[scan].boneIndex == s.boneIndex) {
                const SSoftBsim& o = old.bones[scan];
                s.endVelocity = o.end.vel;
                // A joint of kind 0 follows the animation, so the end's velocity stands in for it;
                // other kinds read the anchor, which may be a point of the parent.
                s.jointVelocity = o.jointKind == 0 ? o.end.vel : o.anchor->vel;
            } else if (old.boneCount > 0) {
                s.endVelocity = s.jointVelocity = old.bones[0].end.vel;
            } else {
                s.endVelocity = s.jointVelocity = vzero;
            }
        }
        s.endVelocity = limitLength(s.endVelocity, kMaxCarriedSpeed);
        s.jointVelocity = limitLength(s.jointVelocity, kMaxCarriedSpeed);
        // Positions from the pose.
        s.boneMatrix = instance->getOneMatrix(s.boneIndex);
        // Previous and current positions are equal, so the change of configuration itself adds no
        // motion.
        s.jointPos = s.jointPrevPos = toWorld(orientation, s.boneMatrix.extractPos_L2P());
        const CVector endBody = v.entries[i].boneVector * s.boneMatrix;
        s.endPos = s.endPrevPos = toWorld(orientation, endBody);
        // The offset is taken from the unrotated end, because the parent's matrix is in body space
        // too. A simulated parent's matrix comes from its state, so its entry must precede its
        // children's.
        if (s.skelParent >= 0) {
            const CXForm& frame =
                s.parentState >= 0 ? states[s.parentState].boneMatrix : instance->getOneMatrix(s.skelParent);
            s.lastEndOffset = sbmath::intoFrame(endBody, frame);
            s.parentAnchorOffset = instance->getBoneOrgInParentBoneSpace(s.boneIndex);
        } else {
            s.lastEndOffset = s.parentAnchorOffset = vzero;
        }
        // Points are relative to the character; adding its last position makes these centres world
        // positions.
        s.goodCentre = s.endPos + prevPosition;
        s.goodAnchor = s.jointPos + prevPosition;
    }
}

void SSoftBsimStateList::setStates(CSoftBsimList& list, const SSoftBsimValuesList& v) const {
    (void)v;
    list.prevPosition = prevPosition;
    list.restartMode = restartMode;
    list.dt = dt;
    list.rdt = rdt;
    list.prevDt = prevDt;
    // A previous step of zero has no reciprocal, so the current step's is used.
    list.rPrevDt = prevDt > 0.0f ? 1.0f / prevDt : rdt;
    const int n = count < list.boneCount ? count : list.boneCount;
    // States and bones are paired by position in the list, not by bone index, so the network must
    // have been built from the same values in the same order.
    for (int i = 0; i < n; ++i) {
        const SSoftBsimState& s = states[i];
        SSoftBsim& b = list.bones[i];
        CVector endVelocity = s.endVelocity, jointVelocity = s.jointVelocity;
        // One point over the limit stops both points of the bone.
        if (endVelocity.length() > kMaxCarriedSpeed || jointVelocity.length() > kMaxCarriedSpeed)
            endVelocity = jointVelocity = vzero;
        b.end.vel = endVelocity;
        b.joint.vel = jointVelocity;
        b.end.pos = s.endPos;
        b.end.prevPos = s.endPrevPos;
        b.joint.pos = s.jointPos;
        b.joint.prevPos = s.jointPrevPos;
        b.boneMatrix = s.boneMatrix;
        b.lastEndOffset = s.lastEndOffset;
        b.parentAnchorOffset = s.parentAnchorOffset;
        // A joint of kind 2 is the parent's end, so the joint position replaces the end position
        // the parent received from its own state. The parent's velocity is left alone.
        if (b.jointKind == 2 && b.simParent) b.simParent->end.pos = b.simParent->end.prevPos = s.jointPos;
    }
    // Runs after the bones, since a child may still have moved its parent's end. Starting all
    // centres at the current points keeps the next collision test from seeing the rebuild as
    // travel.
    for (int i = 0; i < list.spheres.count(); ++i) {
        CSBSCollision& c = list.spheres.spheres[i];
        c.prevCentre = c.goodCentre = c.point->pos + prevPosition;
        c.goodAnchor = c.bone->anchor->pos + prevPosition;
    }
}
