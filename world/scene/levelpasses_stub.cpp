// Stand-ins of the level's rendering that the scene calls each frame, until
// the portal set draws itself: its scene set-up, step, texture cache, fog,
// the geometry passes, the glow sprites and the projected spots. The scene's
// pass table (scenepasses.h) starts bound to these.
#include "world/scene/levelpasses.h"

#include "world/level/portalset.h"

void levelInitScene() {
    // TODO: placeholder (the portal set's initScene)
}

void levelProcess() {
    // TODO: placeholder (the portal set's process)
}

void levelCache() {
    // TODO: placeholder (the portal set's cache)
}

void levelApplyFog() {
    // TODO: placeholder (the portal set's applyFog)
}

void levelRender(int pass, bool mirror) {
    // TODO: placeholder (the portal set's render)
    (void)pass;
    (void)mirror;
}

void levelRenderGlow(const CVector& pos, float size, unsigned colour, int flags, int useWhiteTexture) {
    // TODO: placeholder (the portal set's renderGlow)
    (void)pos;
    (void)size;
    (void)colour;
    (void)flags;
    (void)useWhiteTexture;
}

void levelRenderTransparent() {
    // TODO: placeholder (the portal set's renderTransparent)
}

void levelRenderSelfIlluminated() {
    // TODO: placeholder (the portal set's renderSelfIlluminated)
}

void levelRenderWater() {
    // TODO: placeholder (the portal set's renderWater)
}

void levelRenderFog() {
    // TODO: placeholder (the portal set's renderFog)
}

void levelRenderSpot(int spot) {
    // TODO: placeholder (the spot light's own render)
    (void)spot;
}

float levelWaterHeight(const CVector& p) {
    // TODO: placeholder (the portal set's getWaterHeight: a flat surface at
    // the level's water height until the water surface moves)
    (void)p;
    return gPortalSet->waterHeight;
}
