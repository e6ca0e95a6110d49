// Stand-in of the portal set's camera-jump flag, until the streaming of
// geometry is built.
#include "world/level/camerajump.h"

void setPortalSetCameraJump() {
    // TODO: placeholder (sets the portal set's camera-jump flag)
}
