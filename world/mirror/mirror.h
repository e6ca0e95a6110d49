// Mirror views, shadow maps and the back-buffer texture: the scene's passes
// that draw the level from a second point of view or into a texture.
//
// A mirror pane draws its room as seen from the camera reflected in the
// pane, before the level geometry, with the near plane moved up to the pane
// so that nothing behind it stands in the way. That view is kept in render
// texture 2, where the pane reads it, and the window is left black at far
// depth for the main view. A main
// character casts a shadow map: it is drawn grey on white from a light into
// the 128 x 128 render texture 0, which is then projected from that light
// over the level and multiplies it. The frame drawn so far can be copied
// into render texture 0 for the passes that distort or glow it.
//
// The passes are members of the scene (world/scene/vorakset.h):
// renderMirrorView, renderReflectionMap and selectBackBufferTexture live in
// mirrorview.cpp, the shadow pass in shadowmap.cpp. What they ask of the
// characters and of the game goes through the world's import record.
#pragma once
#include "runtime/math/vector.h"
#include "runtime/math/xform.h"
#include "world/level/portallight.h"

class CVorakActor;

// How far beyond its bounding radius a main character still casts a shadow.
constexpr float kShadowRange = 50.0f;
// The height above a main character (other than the first hero) of the
// point light its shadow comes from.
constexpr float kShadowLightHeight = 12.0f;
// How dark a caster at the camera makes the level: its grey is
// 1 - 0.75 x fade, fade running from 1 at the camera to 0 at the range.
constexpr float kShadowDarkness = 0.75f;
// The ambient grey of a shadow map's background pass.
constexpr float kShadowBackgroundAmbient = 0.0625f;
// The size of a shadow map and its render-texture slot.
constexpr int kShadowMapSize = 128;
constexpr int kShadowMapSlot = 0;
// The debug tiles of one frame's shadow maps, at these screen corners.
constexpr int kMaxShadowMapTiles = 13;
extern const float debugPos[kMaxShadowMapTiles][2];

// The point light of the main characters other than the first hero: white,
// omni, placed above the character by each pass.
extern CPortalLight omniLight;

// The reflection in the plane through g with unit normal n, as a transform.
// Cannot fail.
CXForm mirrorReflection(const CVector& g, const CVector& n);
