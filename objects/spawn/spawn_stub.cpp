// Stand-in of the spawn point, until the placed objects are built.
#include "objects/spawn/spawn.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CSpawn, CVorakActor, 1);

void CSpawn::spawnNewEnemy() {
    // TODO: placeholder
}
