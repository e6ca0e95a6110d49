// Waypoints: named positions and orientations in a level, found by name by
// scripts and event commands; the level map shows those named "Obj..." as
// objectives. Never drawn, processed or collided with.
#pragma once
#include "world/actor/actor.h"

class CWayPoint : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CWayPoint();
    bool renderTransparent() override { return false; }
    // Version 3 and later: the base keys. Older records were trigger records:
    // a temporary trigger reads the record and the waypoint takes its place
    // (version 2 then lists "adjCount" actor references, dropped). Fatal as
    // the archive is on a record that does not read.
    void archive() override;
    bool setup(char* errorText, CStrList& cacheList) override;
};
