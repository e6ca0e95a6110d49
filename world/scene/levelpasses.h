// The level's rendering as the scene calls it: the portal set's scene
// set-up, per-frame step, texture cache, fog and geometry passes, its glow
// sprites and the drawing of one queued spot. Each is the portal set's (or
// the spot light's) service of the same name; none can fail.
#pragma once
#include "runtime/math/vector.h"

void levelInitScene();
void levelProcess();
void levelCache();
void levelApplyFog();
// pass 0 the opaque geometry; mirror true inside a mirror's view.
void levelRender(int pass, bool mirror);
void levelRenderGlow(const CVector& pos, float size, unsigned colour, int flags, int useWhiteTexture);
void levelRenderTransparent();
void levelRenderSelfIlluminated();
void levelRenderWater();
void levelRenderFog();
// Draws spot `spot` of the scene's spot queue with the renderer state set.
void levelRenderSpot(int spot);

// The height of the level's water surface at p (the portal set's
// getWaterHeight); only asked while the level has water.
float levelWaterHeight(const CVector& p);

// The HDR pass: its textures, and its drawing over the window.
void hdrCache();
void hdrRender(float x, float y, float w, float h);
