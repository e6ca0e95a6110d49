// Stand-in of the alarm, until the placed objects are built.
#include "objects/alarm/alarm.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CAlarm, CVorakActor, 1);

void CAlarm::activateAlarm() {
    // TODO: placeholder
}

void CAlarm::deActivateAlarm() {
    // TODO: placeholder
}
