// The level's binary space partition: interior nodes split space by a plane,
// leaves name the room that fills their region (further rooms sharing the
// region hang off a leaf's nextLeaf chain). It answers which room holds a
// point, and every enabled actor is filed at the deepest node that wholly
// contains its bounds, so that visibility, render lists, area queries,
// collision and geometry notices look only at actors near the region they
// concern. The tree comes from the level file; children always have higher
// indices than their parents.
#pragma once
#include "platform/os/types.h"
#include "runtime/math/vector.h"

class CVorakActor;

struct SBspNode {
    CVector normal;
    float distance;  // p is in front when normal . p >= distance
    int room;        // leaf: the room (0 or more); interior node: negative
    int front;       // child indices, negative = none (outside the level)
    int back;
    int nextLeaf;    // leaf: a further leaf of the same region, negative = end
    CVorakActor* actors;  // head of the actors filed here
    bool visible;         // a visible room lies in this node's region

    bool isLeaf() const { return room >= 0; }
    // normal . p - distance.
    float side(const CVector& p) const { return normal * p - distance; }
};

constexpr int kBspNodeRecordSize = 32;
constexpr int kMaxActorRenderList = 2000;
constexpr int kMaxPortalRooms = 300;

struct SActorRenderEntry {
    CVorakActor* actor;
    float key;
};

extern SBspNode* bspNodeList;
extern int bspNodeCount;
extern int bspRoot;  // -1: no BSP
extern SActorRenderEntry actorRenderList[kMaxActorRenderList];
extern int actorRenderCount;
// Rooms already tested by the collision or damage query in progress.
extern u8 rayTraceVisitedRoomMark[kMaxPortalRooms];

// 1 in front of the node's plane, -1 behind it, 0 across it (by the bounding
// sphere first, then the corners of the actor's box).
int classifyActorOnPlane(const CVorakActor* actor, const SBspNode* node);

float distance(const CVector& a, const CVector& b);
float distanceSq(const CVector& a, const CVector& b);
