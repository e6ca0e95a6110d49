// Stand-in bodies of the mission's start-up and shutdown steps, until the
// missions are built.
#include "game/mission/mission.h"

CVorakMission ourMission;
CVorakMission* gSit = &ourMission;

void CVorakMission::init() {
    // TODO: placeholder
}

void CVorakMission::kill() {
    // TODO: placeholder
}
