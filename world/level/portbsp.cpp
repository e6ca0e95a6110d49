// The BSP: its block of the level file, point location, filing actors at the
// deepest node that holds them, the view test of an actor, the render list,
// the vicinity search and the geometry-change notices.
#include "world/level/portbsp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "render/facade/mini3d.h"
#include "runtime/base/gtfo.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/level/levelio.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

// Keeps the level's BSP in one flat node array that point lookups, actor filing, drawing and
// proximity searches all share. Loading checks every link first, so the later walks can follow
// children without guarding against loops. An actor is filed at the node where a plane first cuts
// it, or at a leaf, and its list of touched rooms is rebuilt from there. The render list skips
// subtrees by their visible marks, so markVisibleBspNodes has to run after the view's rooms are
// known and before getActorRenderList.
SBspNode* bspNodeList = nullptr;
int bspNodeCount = 0;
int bspRoot = -1;
SActorRenderEntry actorRenderList[kMaxActorRenderList];
int actorRenderCount = 0;
u8 rayTraceVisitedRoomMark[kMaxPortalRooms];

namespace {

constexpr float kMinPixelHeight = 5.0f;
// Render-list keys: water draws before the actors around it, glass before both.
constexpr float kWaterSortBias = 10000.0f;
// Keys are squared distances, so the biases are in squared units too: a water actor 20 units away
// gets 400 - 10000 = -9600 and sorts before a plain actor at 10 units, whose key is 100.
constexpr float kGlassSortBias = 5000.0f;

// Also rejects the negative index of an absent child, and every index while no tree is loaded,
// because the count is then 0.
bool validNode(int n) { return n >= 0 && n < bspNodeCount; }

// Pushes the actor at the head of the node's list. The actor must not be in a list already, since
// its old links are overwritten. bspPrevLink holds the address of whichever pointer leads to the
// actor, so the first actor needs no special case when unlinked.
void linkActor(CVorakActor* actor, int node) {
    SBspNode& n = bspNodeList[node];
    actor->bspNext = n.actors;
    if (n.actors) n.actors->bspPrevLink = &actor->bspNext;
    n.actors = actor;
    actor->bspPrevLink = &n.actors;
    actor->bspNode = node;
}

// Several leaves can name the same room, hence the duplicate check. Rooms past the limit are
// dropped; isActorVisible allows for this by treating a full list as possibly incomplete.
void addActorRoom(CVorakActor* actor, int room) {
    if (actor->roomCount >= kActorMaxRooms) return;
    for (int i = 0; i < actor->roomCount; ++i)
        if (actor->rooms[i] == room) return;
    actor->rooms[actor->roomCount++] = room;
}

int sortTest(const void* a, const void* b) {
    const float ka = static_cast<const SActorRenderEntry*>(a)->key;
    const float kb = static_cast<const SActorRenderEntry*>(b)->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Collects the actors of visible nodes. An actor filed at an inner node is taken when any room
// below that node is visible, because the mark of an inner node combines those of its children.
void addRenderEntries(int node, const CVector& eye) {
    static const int waterHash = actorNameHash("CWaterActor");
    static const int glassHash = actorNameHash("CGlass");
    if (!validNode(node) || !bspNodeList[node].visible) return;
    const SBspNode& n = bspNodeList[node];
    // When the list is full the remaining actors are dropped in tree order, before any sorting, so
    // distance does not decide which ones are lost.
    for (CVorakActor* a = n.actors; a && actorRenderCount < kMaxActorRenderList; a = a->bspNext) {
        if (!a->amIVisible()) continue;
        float key = distanceSq(eye, a->boundsCentre);
        if (actorCast(a, waterHash)) key -= kWaterSortBias;
        if (actorCast(a, glassHash)) key -= kGlassSortBias;
        actorRenderList[actorRenderCount].actor = a;
        actorRenderList[actorRenderCount].key = key;
        ++actorRenderCount;
    }
    if (n.isLeaf()) return;
    addRenderEntries(n.back, eye);
    addRenderEntries(n.front, eye);
}

// Descends only into the sides the sphere reaches: with radius 10, a centre 4 in front of the
// plane searches both children, one 25 in front searches the front child alone. The count is
// shared by the whole recursion, so max limits the total, and results come in tree order, not
// nearest first.
void findInVicinity(int node, const CVector& centre, float radius, CVorakActor** out, int max, const char* type,
                    int& found) {
    if (!validNode(node) || found >= max) return;
    const SBspNode& n = bspNodeList[node];
    for (CVorakActor* a = n.actors; a; a = a->bspNext) {
        const float reach = a->boundingRadius + radius;
        if (reach * reach < distanceSq(centre, a->boundsCentre)) continue;
        if (type && !a->isOfType(type)) continue;
        out[found++] = a;
        if (found >= max) return;
    }
    if (n.isLeaf()) return;
    const float s = n.side(centre);
    if (s <= radius) findInVicinity(n.back, centre, radius, out, max, type, found);
    if (s >= -radius) findInVicinity(n.front, centre, radius, out, max, type, found);
}

// The reach is the padded radius, while actors are handed the unpadded one. An actor is told only
// if its whole bounding sphere lies inside the reach: for radius 100 the reach is 150, so an actor
// of radius 20 must have its centre closer than 130.
void notifyNear(int node, const CVector& centre, float radius, float reach) {
    if (!validNode(node)) return;
    const SBspNode& n = bspNodeList[node];
    for (CVorakActor* a = n.actors; a;) {
        // Taken before the call, since a notified actor may be refiled and its bspNext would then
        // lead into another node's list.
        CVorakActor* next = a->bspNext;
        if (distance(centre, a->boundsCentre) < reach - a->boundingRadius) a->notifySetGeometryChanged(centre, radius);
        a = next;
    }
    if (n.isLeaf()) return;
    const float s = n.side(centre);
    if (s > -reach) notifyNear(n.front, centre, radius, reach);
    if (s < reach) notifyNear(n.back, centre, radius, reach);
}

}  // namespace

float distance(const CVector& a, const CVector& b) { return std::sqrt(distanceSq(a, b)); }

float distanceSq(const CVector& a, const CVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// --- the block ------------------------------------------------------------------------

void CPortalSet::loadBspBinary(CInStream& s) {
    static const char* const who = "CPortalSet::loadBspBinary";
    // Unfiles the actors of the old tree before its nodes go. The rooms must already be allocated,
    // because leaf rooms are checked against roomCount below.
    resetBsp();
    const int count = levelio::readS32(s, who);
    const int root = levelio::readS32(s, who);
    if (count < 0) GTFO("CPortalSet::loadBspBinary - Bad node count %d", count);
    // A negative root is accepted and means no tree; a count of 0 therefore passes only with a
    // negative root.
    if (root >= count) GTFO("CPortalSet::loadBspBinary - Root %d of %d nodes", root, count);
    if (count > 0) {
        bspNodeList = new (std::nothrow) SBspNode[count];
        if (!bspNodeList) GTFO("Out of memory");
        // The zeroes give every node an empty actor list and a cleared visible flag, and the chain
        // check below starts from those cleared flags.
        memset(static_cast<void*>(bspNodeList), 0, sizeof(SBspNode) * size_t(count));
        bspNodeCount = count;
    }
    for (int i = 0; i < count; ++i) {
        u8 r[kBspNodeRecordSize];
        levelio::readExact(s, r, kBspNodeRecordSize, who);
        SBspNode& n = bspNodeList[i];
        n.normal = CVector(byteorder::readLEFloat(r), byteorder::readLEFloat(r + 4), byteorder::readLEFloat(r + 8));
        n.distance = byteorder::readLEFloat(r + 12);
        n.room = int(byteorder::readLE32(r + 16));
        n.front = int(byteorder::readLE32(r + 20));
        n.back = int(byteorder::readLE32(r + 24));
        n.nextLeaf = int(byteorder::readLE32(r + 28));
    }
    // Every walk follows children downward and next leaves along their
    // chains, so a link that points back up (or loops) would never end.
    for (int i = 0; i < count; ++i) {
        const SBspNode& n = bspNodeList[i];
        if (n.isLeaf()) {
            // A negative room passes: it marks space outside all rooms, and findRoomForPoint
            // returns it unchanged.
            if (n.room >= roomCount) GTFO("CPortalSet::loadBspBinary - Leaf %d names room %d of %d", i, n.room, roomCount);
            if (n.nextLeaf >= 0 && (n.nextLeaf >= count || !bspNodeList[n.nextLeaf].isLeaf()))
                GTFO("CPortalSet::loadBspBinary - Leaf %d: next leaf %d is not a leaf of the %d nodes", i, n.nextLeaf,
                     count);
        } else {
            // Node 5 may name child 6 but not 5 or 3. This order also lets markVisibleBspNodes
            // settle the whole tree in one backward pass. A negative child means there is none.
            for (int child : {n.front, n.back})
                if (child >= 0 && (child <= i || child >= count))
                    GTFO("CPortalSet::loadBspBinary - Node %d: child %d is not a later node of the %d", i, child,
                         count);
        }
    }
    // Next-leaf chains: each is walked with two steps against one (a loop
    // makes them meet), until it ends or joins a chain already walked, whose
    // leaves are marked in their visible flag for the time of the check.
    auto next = [](int leaf) { return bspNodeList[leaf].nextLeaf; };
    auto walked = [](int leaf) { return bspNodeList[leaf].visible; };
    for (int i = 0; i < count; ++i) {
        if (!bspNodeList[i].isLeaf() || walked(i)) continue;
        // For the chain 4, 7, 9, 7 the fast step lands on 9 while the slow one is on 7; in the
        // next round both are on 9, which proves the loop.
        for (int slow = i, fast = i;;) {
            fast = next(fast);
            if (fast < 0 || walked(fast)) break;
            fast = next(fast);
            if (fast < 0 || walked(fast)) break;
            slow = next(slow);
            if (slow == fast) GTFO("CPortalSet::loadBspBinary - The next-leaf chain through leaf %d loops", i);
        }
        // Marking the finished chain lets later starts stop as soon as they join it, so no leaf is
        // marked twice.
        for (int k = i; k >= 0 && !walked(k); k = next(k)) bspNodeList[k].visible = true;
    }
    // The flags served as scratch marks; left set, they would make every leaf count as visible
    // until the next marking.
    for (int i = 0; i < count; ++i) bspNodeList[i].visible = false;
    bspRoot = root >= 0 ? root : -1;
}

void CPortalSet::resetBsp() {
    // Each removal must take the head off the list, or this loop would not end. It has to come
    // before the delete because the first actor's bspPrevLink points into the node itself.
    for (int i = 0; i < bspNodeCount; ++i)
        while (bspNodeList[i].actors) bspNodeList[i].actors->removeFromBsp();
    delete[] bspNodeList;
    bspNodeList = nullptr;
    bspNodeCount = 0;
    bspRoot = -1;
}

// --- points and actors ----------------------------------------------------------------

int CPortalSet::findRoomForPoint(const CVector& p) {
    // A point exactly on a plane goes to the front. An empty tree or an absent child ends the walk
    // with -1.
    int n = bspRoot;
    while (validNode(n)) {
        const SBspNode& node = bspNodeList[n];
        if (node.isLeaf()) return node.room;
        n = node.normal * p >= node.distance ? node.front : node.back;
    }
    return -1;
}

// Returns -1 for behind, 1 for in front and 0 for cut by the plane. The bounding sphere settles
// the clear cases cheaply; the box corners are tried only when the sphere crosses. With radius 10
// and the centre 4 in front, one corner at -1 gives 0, while corners all at 0 or more give 1.
int classifyActorOnPlane(const CVorakActor* actor, const SBspNode* node) {
    const float s = node->side(actor->boundsCentre);
    const float r = actor->boundingRadius;
    if (s <= -r) return -1;
    if (s >= r) return 1;
    for (int c = 0; c < 8; ++c) {
        // The box is in the actor's own axes, so each corner is rotated and moved to world space,
        // where the plane is.
        const CVector corner = actor->dirMat.xformB2I(actor->boundingBox.corner(c)) + actor->getPos();
        const float side = node->side(corner);
        if (s > 0.0f ? side < 0.0f : side > 0.0f) return 0;
    }
    return s > 0.0f ? 1 : -1;
}

void CPortalSet::putActorIntoBsp(CVorakActor* actor) {
    if (!actor) return;
    // This path returns before centreRoom and the room list are rebuilt.
    if (actor->createStatus == kCreateStatusSettingUp || !validNode(bspRoot)) {
        actor->removeFromBsp();
        return;
    }
    int n = bspRoot;
    while (!bspNodeList[n].isLeaf()) {
        const int side = classifyActorOnPlane(actor, &bspNodeList[n]);
        // A cut actor gets -1 here, so it and an actor whose side has no child both stop at the
        // current node.
        const int next = side < 0 ? bspNodeList[n].back : side > 0 ? bspNodeList[n].front : -1;
        if (!validNode(next)) break;
        n = next;
    }
    // An actor that stays at its node keeps its place in the list; only its rooms are refreshed.
    if (n != actor->bspNode) {
        actor->removeFromBsp();
        linkActor(actor, n);
    }
    // The centre's room is found by continuing from the filing node, with the same front-on-tie
    // rule as findRoomForPoint.
    int m = n;
    while (validNode(m) && !bspNodeList[m].isLeaf())
        m = bspNodeList[m].normal * actor->boundsCentre - bspNodeList[m].distance >= 0.0f ? bspNodeList[m].front
                                                                                           : bspNodeList[m].back;
    actor->centreRoom = validNode(m) ? bspNodeList[m].room : -1;
    actor->roomCount = 0;
    if (bspNodeList[n].isLeaf()) {
        actor->rooms[0] = bspNodeList[n].room;
        actor->roomCount = 1;
    } else {
        findActorRoomsRecursive(actor, n);
    }
}

// Recurses only where a plane cuts the actor, and then only for the back side; the front side
// continues in the loop.
void CPortalSet::findActorRoomsRecursive(CVorakActor* actor, int node) {
    while (validNode(node)) {
        const SBspNode& n = bspNodeList[node];
        if (n.isLeaf()) {
            addActorRoom(actor, n.room);
            return;
        }
        const int side = classifyActorOnPlane(actor, &n);
        if (side < 0) {
            node = n.back;
        } else if (side > 0) {
            node = n.front;
        } else {
            findActorRoomsRecursive(actor, n.back);
            node = n.front;
        }
    }
}

void CPortalSet::markVisibleBspNodes() {
    // Children have higher indices than their parents, so going backward each node finds its
    // children's marks already updated.
    for (int i = bspNodeCount - 1; i >= 0; --i) {
        SBspNode& n = bspNodeList[i];
        if (n.isLeaf()) n.visible = isRoomPotentiallyVisible(n.room);
        else n.visible = (validNode(n.front) && bspNodeList[n.front].visible) ||
                         (validNode(n.back) && bspNodeList[n.back].visible);
    }
}

bool CPortalSet::isActorVisible(CVorakActor* actor) {
    if (!actor) return false;
    float centre[3] = {actor->boundsCentre.x, actor->boundsCentre.y, actor->boundsCentre.z};
    const bool onScreen = CMini3D::fogFlag ? CMini3D::checkSphereVisWithFog(centre, actor->boundingRadius)
                                           : CMini3D::checkSphereVis(centre, actor->boundingRadius);
    if (!onScreen) return false;
    // The bounding sphere's projected height.
    if (!actor->renderTransparentFlag && CMini3D::getPixelHeight(2.0f * actor->boundingRadius, centre) < kMinPixelHeight)
        return false;
    // A full list may have dropped the one room that is in view, so the room test cannot rule the
    // actor out.
    if (actor->roomCount >= kActorMaxRooms) return true;
    // Uses the rooms from the last filing; an actor with none is not visible. The range check
    // skips the negative rooms of outside leaves.
    for (int i = 0; i < actor->roomCount; ++i) {
        const int r = actor->rooms[i];
        if (r >= 0 && r < roomCount && rooms[r]->isSphereVisibleThroughMe(actor->boundsCentre, actor->boundingRadius))
            return true;
    }
    return false;
}

int CPortalSet::getActorRenderList(CVorakActor** out) {
    actorRenderCount = 0;
    const CVector eye = CMini3D::getViewPosition();
    if (validNode(bspRoot)) addRenderEntries(bspRoot, eye);
    // Ascending keys put the nearest actors first, apart from the biased water and glass. Actors
    // with equal keys come in no guaranteed order.
    if (actorRenderCount > 1) qsort(actorRenderList, size_t(actorRenderCount), sizeof(SActorRenderEntry), sortTest);
    for (int i = 0; i < actorRenderCount; ++i) out[i] = actorRenderList[i].actor;
    return actorRenderCount;
}

int CPortalSet::findActorsInVicinity(const CVector& centre, float radius, CVorakActor** out, int max,
                                     const char* type) {
    int found = 0;
    if (out && max > 0) findInVicinity(bspRoot, centre, radius, out, max, type, found);
    return found;
}

void CPortalSet::notifyActorsGeometryChanged(const CVector& centre, float radius) {
    notifyNear(bspRoot, centre, radius, radius + 50.0f);
}
