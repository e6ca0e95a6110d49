// The water surface: the one open lake or sea of a level, which the portal
// set sets up from the level file, runs, draws and tears down. Until the
// water surface is built this holds what the portal set calls.
#pragma once

class CVector;

class CWater {
public:
    // Surface colour (0..255 a channel) and opacity, from the level file.
    float opacity = 0.0f;
    int red = 0, green = 0, blue = 0;

    // Builds the surface's grids and meshes for the level. Cannot fail.
    void init();
    // Frees the surface's grids and meshes; safe when nothing is allocated.
    void kill();
    // Advances the waves and a height change by dt seconds. Cannot fail.
    void process(float dt);
    // Draws the surface. Cannot fail.
    void render();
    // Moves the surface to height over seconds (at once when seconds <= 0).
    void setHeight(float height, float seconds);
    // The surface height at p, waves included.
    float getDynamicHeight(CVector* p);
};

extern CWater ourWater;
extern CWater* gWater;  // &ourWater
