// Doorways and visibility: which rooms each view sees (a walk through the
// scene graph of rooms and doorways, limited by the view room's potentially
// visible set and clipped by each node's screen rectangle, or, once the level
// has been drawn, every room whose box is on screen), the clip planes that
// later cull actors, the visible lights, the streaming pass, the adjacency
// queries and the simulation distances along connected rooms.
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "world/level/portallight.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"

namespace {

// Works out what a view can see and keeps the result in the room set for later passes. The
// renderer's view must already be set, because rooms are projected through it, and the light list
// is gathered from the rooms found. A node goes from hidden to candidate to visible, and its
// rectangles start inverted so that minima and maxima can grow them from nothing. The streaming
// pass keeps lists of its own, which the point query reads, while the single-room query reads the
// marks of the last visibility pass. Simulation distances are separate and only ever go down
// between resets.
void setEmptyRect(float* rect, float left, float top, float right, float bottom) {
    rect[0] = right;
    rect[1] = bottom;
    rect[2] = left;
    rect[3] = top;
}

void setRect(float* rect, float left, float top, float right, float bottom) {
    rect[0] = left;
    rect[1] = top;
    rect[2] = right;
    rect[3] = bottom;
}

}  // namespace

// --- clip planes ----------------------------------------------------------------------

void SSceneGraphNode::computeClipPlanes() {
    auto world = [](float sx, float sy) {
        float in[3] = {sx, sy, 4.0f}, out[3];
        CMini3D::screenToWorld(in, out);
        return CVector(out[0], out[1], out[2]);
    };
    // The corners are a top left, b top right, c bottom left and d bottom right, all at one depth.
    // A plane through the eye and two of them is the same whatever that depth is.
    const CVector a = world(visibleRect[0], visibleRect[1]);
    const CVector b = world(visibleRect[2], visibleRect[1]);
    const CVector c = world(visibleRect[0], visibleRect[3]);
    const CVector d = world(visibleRect[2], visibleRect[3]);
    const CVector e = CMini3D::getViewPosition();
    // The edges are taken in turn round the rectangle (a-b, b-d, d-c, c-a), so the four normals
    // face the same way, towards the inside. Swapping one pair would reverse that side's test in
    // isSphereVisibleThroughMe.
    clipPlaneNormals[0] = (a - b).crossProduct(e - b);
    clipPlaneNormals[1] = (b - d).crossProduct(e - d);
    clipPlaneNormals[2] = (d - c).crossProduct(e - c);
    clipPlaneNormals[3] = (c - a).crossProduct(e - a);
    // Unit length is needed before the distances are taken, because the sphere test adds a plain
    // radius to them.
    for (CVector& n : clipPlaneNormals) n.normalize();
    clipPlaneDistances[0] = clipPlaneNormals[0] * a;
    clipPlaneDistances[1] = clipPlaneNormals[1] * b;
    clipPlaneDistances[2] = clipPlaneNormals[2] * d;
    clipPlaneDistances[3] = clipPlaneNormals[3] * c;
}

// A sphere is refused only if it lies wholly outside one of the four planes, so one just off a
// corner of the rectangle can still pass. The visibility check comes first because the planes of a
// node that is not visible may be left from an earlier pass.
bool SSceneGraphNode::isSphereVisibleThroughMe(const CVector& centre, float radius) const {
    if (visibility != kNodeVisible) return false;
    for (int i = 0; i < 4; ++i)
        if (clipPlaneNormals[i] * centre + radius < clipPlaneDistances[i]) return false;
    return true;
}

// --- visible rooms --------------------------------------------------------------------

void CPortalSet::computeVis(const CVector* viewPos) {
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    computeVisibleRoomList(viewPos);
    markVisibleBspNodes();
    computeVisibleLightList(0);
}

void CPortalSet::computeVisibleRoomList(const CVector* viewPos) {
    // The position only chooses the room where the walk starts; the projection uses the renderer's
    // current view. A mirror can therefore pass a point that is not its camera position.
    const CVector eye = viewPos ? *viewPos : CMini3D::getViewPosition();
    viewRoom = findRoomForPoint(eye);
    visibleRoomCount = 0;
    float left, top, right, bottom;
    CMini3D::getWindow(&left, &top, &right, &bottom);

    // Without a view room there is no visible set to follow, so each room's box is tested by
    // itself and a visible room gets the whole window as its rectangle.
    if (viewRoom < 0 || allRoomsVisible) {
        for (int r = 0; r < roomCount; ++r) {
            CRoom* room = rooms[r];
            if (gSet->isBoxVisible(room->box)) {
                visibleRooms[visibleRoomCount++] = r;
                room->visibility = kNodeVisible;
                setRect(room->screenRect, left, top, right, bottom);
                setRect(room->visibleRect, left, top, right, bottom);
                room->computeClipPlanes();
            } else {
                room->visibility = kNodeHidden;
                setEmptyRect(room->screenRect, left, top, right, bottom);
                setEmptyRect(room->visibleRect, left, top, right, bottom);
            }
        }
        return;
    }

    for (int r = 0; r < roomCount; ++r) {
        rooms[r]->visibility = kNodeHidden;
        setEmptyRect(rooms[r]->screenRect, left, top, right, bottom);
        setEmptyRect(rooms[r]->visibleRect, left, top, right, bottom);
    }
    for (int d = 0; d < doorwayCount; ++d) {
        doorways[d].visibility = kNodeHidden;
        setEmptyRect(doorways[d].screenRect, left, top, right, bottom);
        setEmptyRect(doorways[d].visibleRect, left, top, right, bottom);
    }
    CRoom* view = rooms[viewRoom];
    // The view room is made a candidate even if its own set leaves it out, or the walk would stop
    // at once. Nodes outside the set stay hidden and end any path that reaches them.
    view->visibility = kNodeCandidate;
    for (int i = 0; i < view->visibleSetCount; ++i) {
        const int entry = view->visibleSet[i];
        if (isDoorwayReference(entry)) doorways[doorwayOfReference(entry)].visibility = kNodeCandidate;
        else rooms[entry]->visibility = kNodeCandidate;
    }
    computeVisibleRoomListRecursive(viewRoom, left, top, right, bottom, -1);
}

void CPortalSet::computeVisibleRoomListRecursive(int node, float x0, float y0, float x1, float y1, int from) {
    const bool isDoorway = isDoorwayReference(node);
    SSceneGraphNode* n = isDoorway ? static_cast<SSceneGraphNode*>(&doorways[doorwayOfReference(node)])
                                   : static_cast<SSceneGraphNode*>(rooms[node]);
    if (n->visibility == kNodeHidden) return;

    // A rectangle that is still inverted has not been projected in this pass. A node reached again
    // by another path keeps the one it has.
    if (n->screenRect[0] > n->screenRect[2]) {
        float left, top, right, bottom;
        CMini3D::getWindow(&left, &top, &right, &bottom);
        const float farDistance = CMini3D::fogFlag ? CMini3D::fogMax : 1e30f;
        // The bits 1, 2, 4 and 8 mean beyond the left, right, bottom and top of the view, 16
        // behind the eye and 32 beyond the fog. common keeps the bits shared by all corners, any
        // those set by at least one.
        int common = ~0, any = 0;
        for (int c = 0; c < n->cornerCount; ++c) {
            const float p[3] = {n->corners[c].x, n->corners[c].y, n->corners[c].z};
            STLVertex v;
            CMini3D::rotatePoint(p, &v);
            int code = 0;
            if (v.x < -v.z) code |= 1;
            if (v.x > v.z) code |= 2;
            if (v.y < -v.z) code |= 4;
            if (v.y > v.z) code |= 8;
            // A corner behind the eye cannot be projected, so its side bits stand in for it. A
            // corner at (0, 0, -5) meets all four side tests, as 0 < 5 and 0 > -5, and gets 31,
            // which opens the rectangle to every window edge.
            if (v.z <= 0.0f) {
                code |= 16;
            } else {
                const float sx = CMini3D::screenSizeX * v.x / v.z + CMini3D::screenCenterX;
                const float sy = CMini3D::screenSizeY * v.y / v.z + CMini3D::screenCenterY;
                if (sx < n->screenRect[0]) n->screenRect[0] = sx;
                if (sy < n->screenRect[1]) n->screenRect[1] = sy;
                if (sx > n->screenRect[2]) n->screenRect[2] = sx;
                if (sy > n->screenRect[3]) n->screenRect[3] = sy;
                if (v.z > farDistance) code |= 32;
            }
            common &= code;
            any |= code;
        }
        // A node without corners has nothing on screen.
        if (common != 0) {
            // All corners lie outside the same plane. Marking the node hidden also turns away
            // later arrivals in this pass.
            n->visibility = kNodeHidden;
            return;
        }
        // y points up in the view but down on the screen, so bit 8 belongs to the top edge and bit
        // 4 to the bottom.
        if (any & 1) n->screenRect[0] = left;
        if (any & 2) n->screenRect[2] = right;
        if (any & 8) n->screenRect[1] = top;
        if (any & 4) n->screenRect[3] = bottom;
    }

    const float cx0 = n->screenRect[0] > x0 ? n->screenRect[0] : x0;
    const float cy0 = n->screenRect[1] > y0 ? n->screenRect[1] : y0;
    const float cx1 = n->screenRect[2] < x1 ? n->screenRect[2] : x1;
    const float cy1 = n->screenRect[3] < y1 ? n->screenRect[3] : y1;
    // visibleRect gathers what all arrivals so far have shown. Going on only when it grows is what
    // ends the walk on loops of rooms and doorways.
    bool grew = false;
    if (cx0 < n->visibleRect[0]) n->visibleRect[0] = cx0, grew = true;
    if (cy0 < n->visibleRect[1]) n->visibleRect[1] = cy0, grew = true;
    if (cx1 > n->visibleRect[2]) n->visibleRect[2] = cx1, grew = true;
    if (cy1 > n->visibleRect[3]) n->visibleRect[3] = cy1, grew = true;
    if (!grew) return;

    // Only the first successful arrival lists a room, so later growth cannot enter it twice.
    // Doorways are marked but not listed.
    if (n->visibility != kNodeVisible) {
        n->visibility = kNodeVisible;
        if (!isDoorway) visibleRooms[visibleRoomCount++] = node;
    }
    // The planes are derived from visibleRect and must be redone whenever it grows.
    n->computeClipPlanes();
    for (int i = 0; i < n->neighbourCount; ++i)
        if (n->neighbours[i] != from) computeVisibleRoomListRecursive(n->neighbours[i], x0, y0, x1, y1, node);
}

// --- lights and streaming -----------------------------------------------------------------

void CPortalSet::computeVisibleLightList(int) {
    visibleLightCount = 0;
    CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
    for (int v = 0; v < visibleRoomCount; ++v) {
        const CRoom* room = rooms[visibleRooms[v]];
        // Rooms are taken in visibleRooms order, so when the list is full it is the lights of
        // later rooms that are left out.
        for (int i = 0; i < room->roomLightCount && visibleLightCount < kMaxVisibleLights; ++i) {
            CPortalLight* light = &lights[room->roomLights[i]];
            if (!light->enabled) continue;
            bool listed = false;
            // Several rooms can name the same light, which must be entered once.
            for (int k = 0; k < visibleLightCount && !listed; ++k) listed = visibleLights[k] == light;
            if (!listed) visibleLights[visibleLightCount++] = light;
        }
    }
}

// Every room is entered with mark 1, whatever the arguments. Mark 2 is given only to a connected
// room without a mark, so it never replaces a 1.
void CPortalSet::processStreamingGeometry(int, const CVector*) {
    const bool first = firstStreamingPass;
    firstStreamingPass = false;
    memset(roomStreamMarks, 0, sizeof roomStreamMarks);
    potentiallyVisibleRoomCount = 0;
    for (int r = 0; r < roomCount; ++r) {
        roomStreamMarks[r] = 1;
        potentiallyVisibleRooms[potentiallyVisibleRoomCount++] = r;
    }
    if (!first) {
        for (int i = 0; i < potentiallyVisibleRoomCount; ++i) {
            const CRoom* room = rooms[potentiallyVisibleRooms[i]];
            for (int k = 0; k < room->connectedRoomCount; ++k)
                if (!roomStreamMarks[room->connectedRooms[k]]) roomStreamMarks[room->connectedRooms[k]] = 2;
        }
    }
    // The lights of the rooms marked 1, in index order: marked in the list
    // itself, then gathered to its front.
    potentiallyVisibleLightCount = 0;
    if (lightCount <= 0) return;
    // The list first holds one flag per light, so it needs space for lightCount entries however
    // few are kept.
    int* list = potentiallyVisibleLights;
    memset(list, 0, sizeof(int) * size_t(lightCount));
    for (int r = 0; r < roomCount; ++r) {
        if (roomStreamMarks[r] != 1) continue;
        const CRoom* room = rooms[r];
        for (int i = 0; i < room->roomLightCount; ++i) list[room->roomLights[i]] = 1;
    }
    // The write position never passes the read position, so no unread flag is lost: flags 0, 1, 0,
    // 1 become 1, 3, 0, 1 with a count of 2, and what follows the count is left over.
    for (int l = 0; l < lightCount; ++l)
        if (list[l]) list[potentiallyVisibleLightCount++] = l;
}

// --- adjacency ------------------------------------------------------------------------

bool CPortalSet::isPointPotentiallyVisible(CVector& p) {
    const int r = findRoomForPoint(p);
    if (r < 0) return false;
    for (int i = 0; i < potentiallyVisibleRoomCount; ++i)
        if (potentiallyVisibleRooms[i] == r) return true;
    return false;
}

// Only the set of a is read, so swapping the arguments can change the answer. The range check
// comes first so that two equal invalid indices give false.
bool CPortalSet::canPossiblySeeRoomFromOtherRoom(int a, int b) {
    if (a < 0 || a >= roomCount) return false;
    if (a == b) return true;
    const CRoom* room = rooms[a];
    for (int i = 0; i < room->visibleSetCount; ++i)
        if (room->visibleSet[i] == b) return true;
    return false;
}

bool CPortalSet::areRoomsAdjacent(int a, int b) {
    if (a < 0 || a >= roomCount) return false;
    const CRoom* room = rooms[a];
    for (int i = 0; i < room->connectedRoomCount; ++i)
        if (room->connectedRooms[i] == b) return true;
    return false;
}

// Needs the mark from the last visibility pass; being a candidate is not enough.
bool CPortalSet::isRoomPotentiallyVisible(int r) {
    return r >= 0 && r < roomCount && rooms[r]->visibility == kNodeVisible;
}

// --- simulation distances -------------------------------------------------------------------

void CPortalSet::resetSimDistances() {
    for (int r = 0; r < roomCount; ++r) rooms[r]->simulationDistance = kFarSimulationDistance;
}

// Lowers distances by spreading from the point's room, so after several calls each room holds its
// smallest value since the reset. Lengths run between room origins, and the point's place within
// its room does not count.
void CPortalSet::updateSimDistancesFromPoint(const CVector& p) {
    const int start = findRoomForPoint(p);
    if (start < 0) return;
    if (rooms[start]->simulationDistance <= 0.0f) return;
    rooms[start]->simulationDistance = 0.0f;
    // A ring buffer: head is the next room to read and waiting the number of unread entries.
    int queue[kMaxPortalRooms];
    int head = 0, waiting = 0;
    queue[0] = start;
    waiting = 1;
    while (waiting > 0) {
        const CRoom* room = rooms[queue[head]];
        head = (head + 1) % kMaxPortalRooms;
        --waiting;
        for (int i = 0; i < room->connectedRoomCount; ++i) {
            const int k = room->connectedRooms[i];
            // With origins 10 and then 5 apart, the rooms get 10 and 15. If another path later
            // reaches the last room at 12, it is lowered and queued again to pass that on.
            const float candidate = room->simulationDistance + distance(room->origin, rooms[k]->origin);
            if (rooms[k]->simulationDistance > candidate) {
                rooms[k]->simulationDistance = candidate;
                // With a full ring the next slot would be the unread one at head, so the room
                // keeps its new distance but is not queued.
                if (waiting < kMaxPortalRooms) queue[(head + waiting++) % kMaxPortalRooms] = k;
            }
        }
    }
}
