// The portal set's camera-jump flag: set when a view is reset or its camera
// cuts, so that the streaming of geometry treats the camera as teleported
// (processStreamingGeometry reads and clears it).
#pragma once

// Sets the flag. Cannot fail.
void setPortalSetCameraJump();
