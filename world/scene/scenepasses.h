// What the scene asks of its neighbours. Two tables:
//
// SSceneHooks are the calls up into the layers above the world (the game,
// the characters, the effects, the loading screen), installed by the
// composition root; a null entry is skipped (a query hook then answers
// "none").
//
// SScenePasses are the services of the level's rendering and of the later
// passes (weather, HDR, vision modes, mirrors, shadows) that one frame's
// render calls, and the visibility pass it runs; each entry starts bound to
// its service (or to that service's stand-in) and tests replace the table
// with recording fakes to see the pass order, restoring it after.
#pragma once
#include "runtime/math/vector.h"

class CVorakActor;

struct SSceneHooks {
    // The loading screen's progress line.
    void (*loadingProgress)(const char* message, float fraction);
    // The vision mode of the view being drawn (0 when none).
    int (*renderViewVisionMode)();
    // The hero's position; false when there is no hero.
    bool (*heroPosition)(CVector* out);
    // The heroes in play, entry 0 the hero; the count (at most max).
    int (*heroes)(CVorakActor** out, int max);
    // The game views' room lists: the rooms of view `view` (false past the
    // last view); *count set, *rooms pointing into the view.
    bool (*viewRooms)(int view, const int** rooms, int* count);
    // The game's frame time in seconds after the time factor.
    float (*frameTime)();
    // A character's dead state: 0 alive.
    int (*deadState)(CVorakActor* character);
    // A character's weapons (the set pointers of its inventory); their count.
    int (*characterWeapons)(CVorakActor* character, CVorakActor** out, int max);
    // True for a weapon that someone carries (its holder draws it).
    bool (*weaponHeld)(CVorakActor* weapon);
    // True for a glass pane that is a mirror drawn now (reflecting always or
    // the mission's trigger display off).
    bool (*mirrorToDraw)(CVorakActor* glass);
    // The character's hit points over its maximum.
    float (*healthFraction)(CVorakActor* character);
    // One debris particle of the combat effects (the fire's createDebris):
    // position, velocity, debris type, size, trail switch, life in seconds,
    // colour 0xAARRGGBB, an unused float, the type's variant.
    void (*createDebris)(CVector* position, const CVector& velocity, int type, float size, int emitTrail, float life,
                         unsigned colour, float, int variant);
    // The game's generic specular map on a texture stage.
    void (*selectGenericSpecularTexture)(int stage);
    // The game's and the effects' passes.
    void (*renderSky)();
    void (*targetFxCache)();
    void (*goreRender)();
    void (*fireRender)();
    void (*rubbishRender)();
    void (*fireRenderTransparent)();
    void (*goreRenderTransparent)();
    void (*targetFxRender)();
    void (*renderEffects)();
    void (*renderEffectsPostHDR)();
};
// Replaces the hooks; all null until the composition root sets them.
void setSceneHooks(const SSceneHooks& hooks);
// The hooks in place (tests save and restore them).
const SSceneHooks& sceneHooks();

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
