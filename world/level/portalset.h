// The portal set: the level's static world of rooms and portals, brought up
// by the start-up order and freed by the shutdown order. Actors are filed
// into its BSP and tested against its views.
#pragma once

class CVorakActor;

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
};

extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;  // &thePortalSet
