// Attachments and resting links between actors.
//
// An attached actor is carried rigidly by its parent: whenever the parent
// moves or is processed, each child is placed at the transform it had in the
// parent's frame when it was attached. A resting actor (a character or a box
// on a platform) is told when its support moves and decides itself whether to
// follow; a plain actor rides along. Both are intrusive lists inside
// CVorakActor (attachHead/attachNext/attachParent/attachXForm and
// restingOn/restingHead/restingNext), newest first; the operations are
// members of CVorakActor (world/actor/actor.h).
#pragma once
#include "runtime/math/vector.h"

// Kinds of the notice.
enum {
    kRestingSupportDestroyed = 0,  // the support is being destroyed; no positions
    kRestingSupportMoved = 1,
};

// The notice sent to a resting actor.
struct SRestingOnActorNotify {
    int kind;
    CVector oldPos;     // the support's position before the move
    CVector oldOrient;  // its orientation before the move
    CVector newPos;     // where the resting actor keeps its place on the support
    CVector newOrient;  // the matching orientation (pitch, heading, bank)
};
