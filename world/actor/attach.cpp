// Attachments (rigid parent and child) and resting links (support and rider)
// of actors.
#include <cstring>

#include "runtime/base/gtfo.h"
#include "runtime/math/xform.h"
#include "world/actor/actor.h"
#include "world/actor/attach.h"

namespace {

CXForm localToWorld(const CVorakActor& a) {
    CXForm x;
    x.setupLocalToParent(a.getPos(), a.orient);
    return x;
}

CXForm worldToLocal(const CVector& pos, const CVector& orient) {
    CXForm x;
    x.setupParentToLocal(pos, orient);
    return x;
}

}  // namespace

// An actor without a parent is left alone. A parent whose list lacks this actor is fatal, because
// the links no longer agree.
void CVorakActor::detachMe() {
    CVorakActor* parent = attachParent;
    if (!parent) return;
    // Saved before attachNext is cleared, since the parent's head or the previous sibling must
    // take it over.
    CVorakActor* next = attachNext;
    attachParent = nullptr;
    attachNext = nullptr;
    if (parent->attachHead == this) {
        parent->attachHead = next;
        return;
    }
    for (CVorakActor* a = parent->attachHead; a; a = a->attachNext) {
        if (a->attachNext == this) {
            a->attachNext = next;
            return;
        }
    }
    GTFO("Attach list corruption detected detaching '%s'", name);
}

void CVorakActor::attachActor(CVorakActor* child) {
    if (!child) return;
    // Leaving the old parent first keeps the child in one list at a time; attaching it again to
    // the same parent only moves it to the head.
    child->detachMe();
    // The walk starts at this actor, so attaching an actor to itself is caught as well as
    // attaching one of its ancestors.
    for (CVorakActor* a = this; a; a = a->attachParent)
        if (a == child) GTFO("CVorakActor::attachActor - circular involving '%s' and '%s'", name, child->name);
    child->attachParent = this;
    child->attachNext = attachHead;
    attachHead = child;
    // The left factor applies first: child frame to world, then world into the parent's frame.
    // Both poses must be current here, as this product fixes the child's place from now on.
    child->attachXForm = localToWorld(*child) * worldToLocal(getPos(), orient);
}

void CVorakActor::moveAttachedActors() {
    if (!attachHead) return;
    const CXForm parentToWorld = localToWorld(*this);
    // Each child is placed from its stored transform and not from its last pose, so rounding does
    // not build up over many moves.
    for (CVorakActor* child = attachHead; child;) {
        CVorakActor* next = child->attachNext;
        const CXForm world = child->attachXForm * parentToWorld;
        child->warpTo(world.extractPos_L2P(), world.extractPBH_L2P());
        child = next;
    }
}

void CVorakActor::stopRestingOnActor() {
    CVorakActor* support = restingOn;
    if (!support) return;
    // Walking the links themselves lets the head and a later entry be removed by the same
    // assignment.
    for (CVorakActor** link = &support->restingHead; *link; link = &(*link)->restingNext) {
        if (*link == this) {
            *link = restingNext;
            break;
        }
    }
    restingOn = nullptr;
    restingNext = nullptr;
}

void CVorakActor::restOnActor(CVorakActor* support) {
    if (support == restingOn) return;
    stopRestingOnActor();
    if (!support) return;
    restingOn = support;
    restingNext = support->restingHead;
    support->restingHead = this;
}

// Call this after the move, since the current pose is taken as the new one. Without rotation, a
// support going from x 10 to 15 takes a rider at 12 to local 2 and then to 17.
void CVorakActor::notifyActorsRestingOnMeThatIMoved(const CVector& oldPos, const CVector& oldOrient) {
    if (!restingHead) return;
    const CXForm oldToLocal = worldToLocal(oldPos, oldOrient);
    const CXForm nowToWorld = localToWorld(*this);
    for (CVorakActor* r = restingHead; r;) {
        // Read before the notice goes out, because a rider that stops resting clears its
        // restingNext.
        CVorakActor* next = r->restingNext;
        SRestingOnActorNotify notice;
        notice.kind = kRestingSupportMoved;
        notice.oldPos = oldPos;
        notice.oldOrient = oldOrient;
        const CXForm carried = localToWorld(*r) * oldToLocal * nowToWorld;
        notice.newPos = carried.extractPos_L2P();
        notice.newOrient = carried.extractPBH_L2P();
        r->restingOnActorNotify(notice);
        r = next;
    }
}

void CVorakActor::restingOnActorNotify(SRestingOnActorNotify& notice) {
    if (notice.kind == kRestingSupportMoved) warpTo(notice.newPos, notice.newOrient);
    else if (notice.kind == kRestingSupportDestroyed) stopRestingOnActor();
}
