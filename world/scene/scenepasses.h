// What one frame of the scene asks of the world's own services. Its calls up
// into the layers above the world (the game, the characters, the effects,
// the loading screen) go through the world's import record
// (world/imports/worldimports.h).
//
// SScenePasses are the services of the level's rendering and of the later
// passes (weather, HDR, vision modes, mirrors, shadows) that one frame's
// render calls, and the visibility pass it runs; each entry starts bound to
// its service (or to that service's stand-in) and tests replace the table
// with recording fakes to see the pass order, restoring it after.
#pragma once
#include "runtime/math/vector.h"

class CVorakActor;

struct SScenePasses {
    // The level's visibility and its render list (the portal set's).
    void (*computeVis)(const CVector* viewPos);
    int (*getActorRenderList)(CVorakActor** out);
    // The level's scene, step, textures and rendering.
    void (*levelInitScene)();
    void (*levelProcess)();
    void (*levelCache)();
    void (*levelApplyFog)();
    void (*levelRender)(int pass, bool mirror);
    void (*levelRenderGlow)(const CVector& pos, float size, unsigned colour, int flags, int useWhiteTexture);
    void (*levelRenderTransparent)();
    void (*levelRenderSelfIlluminated)();
    void (*levelRenderWater)();
    void (*levelRenderFog)();
    void (*renderSpot)(int spot);
    // The weather and the HDR pass.
    void (*weatherSetWeather)(int kind);
    void (*weatherCache)();
    void (*weatherRender)();
    void (*hdrCache)();
    void (*hdrRender)(float x, float y, float w, float h);
    // The vision modes, the mirrors and the shadows (members of the scene).
    void (*renderAuraVision)();
    void (*renderZoomVision)();
    void (*renderSlowMo)();
    void (*renderBloodRage)();
    bool (*renderMirrorView)(CVorakActor* glass);
    void (*renderShadowPS2)();
};
// The table bound to the services.
SScenePasses defaultScenePasses();
// Replaces the table (tests); every entry must be set.
void setScenePasses(const SScenePasses& passes);
const SScenePasses& scenePasses();
