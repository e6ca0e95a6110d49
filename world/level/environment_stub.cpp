// Stand-in bodies of the level's environment (fog, sky box, water surface),
// until the level's rendering and environment are built.
#include "world/level/portalset.h"
#include "world/water/water.h"

void CPortalSet::setFog(int r, int g, int b, float fogNearTarget, float fogFarTarget, float seconds) {
    // TODO: placeholder
    const int colour[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        if (colour[c] >= 0) fogTargetColour[c] = colour[c];
    if (fogNearTarget >= 0.0f) fogTargetNear = fogNearTarget;
    if (fogFarTarget >= 0.0f) fogTargetFar = fogFarTarget;
    if (seconds <= 0.0f) {
        for (int c = 0; c < 3; ++c) fogColour[c] = fogTargetColour[c];
        fogNear = fogTargetNear;
        fogFar = fogTargetFar;
        fogFadeTime = 0.0f;
    } else {
        fogFadeTime = seconds;
    }
}

void CPortalSet::killScene() {
    // TODO: placeholder
    gWater->kill();
}

void CPortalSet::setAmbientLight(float level, float seconds) {
    // TODO: placeholder
    ambientTarget = level;
    ambientFadeTime = seconds > 0.0f ? seconds : 0.0f;
    if (seconds <= 0.0f) ambientLight = level;
}

void CPortalSet::setWaterHeight(float, float) {
    // TODO: placeholder
}
