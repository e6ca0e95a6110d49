// Spawn points: placed actors that bring a new creature into the level when
// an event asks. Until the placed objects are built this holds what the
// event commands ask of one.
#pragma once
#include "world/actor/actor.h"

class CSpawn : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Brings in the creature the spawn point describes. Cannot fail.
    virtual void spawnNewEnemy();
};
