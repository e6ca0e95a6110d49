// The water surface: the one open lake or sea of a level, which the portal
// set sets up from the level file, runs, draws and tears down. Until the
// water surface is built this holds what the portal set calls.
#pragma once

class CWater {
public:
    // Frees the surface's grids and meshes; safe when nothing is allocated.
    void kill();
};

extern CWater ourWater;
extern CWater* gWater;  // &ourWater
