// The portal set's camera-jump flag is its first-streaming-pass flag: the
// next streaming pass treats the camera as teleported and reads and clears
// it.
#include "world/level/camerajump.h"

#include "world/level/portalset.h"

void setPortalSetCameraJump() { gPortalSet->firstStreamingPass = true; }
