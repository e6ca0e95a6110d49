// The portal set: the level's static world of rooms and portals, brought up
// by the start-up order and freed by the shutdown order. Actors are filed
// into its BSP and tested against its views.
#pragma once

class CVorakActor;
class CVector;
class CCollisionInfo;

class CPortalSet {
public:
    // Sets up an empty world. Cannot fail.
    void init();
    // Frees the loaded world; safe without init.
    void kill();
    // Files the actor at its BSP node and lists the rooms it touches.
    void putActorIntoBsp(CVorakActor* actor);
    // True when the actor lies in a view of this frame.
    bool isActorVisible(CVorakActor* actor);
    // The index of the room that holds the point; -1 outside every room.
    int findRoomForPoint(const CVector& point);
    // The name of a room; null for an index outside the rooms.
    const char* getRoomName(int index);
    // The name of the room the view is in; "(Outside all rooms)" when none.
    const char* getViewRoomName();
    // Runs the query against the level's geometry and filed actors; true on
    // a hit, which the query then holds.
    bool collisionDetection(CCollisionInfo& q);
};

extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;  // &thePortalSet
