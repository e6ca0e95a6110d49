// Way points: named positions and orientations in the level and nothing
// else. Scripts and event commands find one by name like any actor (a
// scripted walk's destination, for one); it is never drawn, never processed
// and never collided with.
#pragma once
#include "world/actor/actor.h"

class CWayPoint : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Neither collided with nor processed from the start.
    CWayPoint();
    // Draws nothing; false.
    bool renderTransparent() override;
    // The base actor's keys (records of version 3 and later). Fails as the
    // base archive does.
    void archive() override;
    // The base set-up (false when it declines), then out of both drawing
    // passes, neither collided with nor processed, with the box (-0.5, 0,
    // -0.5) to (0.5, 1, 0.5); true.
    bool setup(char* errorText, CStrList& cacheList) override;
};

CVorakActor* CWayPointCreateFunc();
