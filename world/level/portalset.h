// The portal set: the level's static world of rooms and portals, brought up
// by the start-up order and freed by the shutdown order.
#pragma once

class CPortalSet {
public:
    // Sets up an empty world. Cannot fail.
    void init();
    // Frees the loaded world; safe without init.
    void kill();
};

extern CPortalSet thePortalSet;
extern CPortalSet* gPortalSet;  // &thePortalSet
