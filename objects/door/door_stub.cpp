// Stand-in of the door, until the placed objects are built.
#include "objects/door/door.h"

// TODO: placeholder
ACTOR_TYPE_DEFINE_ABSTRACT(CDoor, CVorakActor, 1);

void CDoor::setState(int) {
    // TODO: placeholder
}

CVector CDoor::getOpenStandPos(const CVector& offset, const CVector&) {
    // TODO: placeholder (in front of the door, by the offset in its frame)
    return location.pos() + dirMat.xformB2I(offset);
}

void CDoor::open() {
    // TODO: placeholder
    setState(kDoorOpening);
}
