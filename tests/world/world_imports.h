// The world tests' hold on the world's import record (world/imports/):
// a fixture member that puts the record back however the test ends, and the
// record with the scene's calls upward at their defaults, on which a scene
// test binds its own fakes.
#pragma once
#include "tests/support/imports_fixture.h"
#include "world/imports/worldimports.h"

// Saves the record when made, puts it back when destroyed.
using ScopedWorldImports = ScopedImports<SWorldImports, worldImports, setWorldImports>;

// The record in force with every call the scene makes into the game, its
// views, the characters, the effects and the loading screen at its no-op
// default: the scene on its own. The record's other entries stay as they
// are. Cannot fail.
inline SWorldImports sceneCallsAtDefaults() {
    const SWorldImports none;
    SWorldImports r = worldImports();
    r.loadingProgress = none.loadingProgress;
    r.renderViewVisionMode = none.renderViewVisionMode;
    r.heroPosition = none.heroPosition;
    r.heroes = none.heroes;
    r.viewRooms = none.viewRooms;
    r.deadState = none.deadState;
    r.characterWeapons = none.characterWeapons;
    r.weaponHeld = none.weaponHeld;
    r.mirrorToDraw = none.mirrorToDraw;
    r.healthFraction = none.healthFraction;
    r.createDebris = none.createDebris;
    r.selectGenericSpecularTexture = none.selectGenericSpecularTexture;
    r.renderSky = none.renderSky;
    r.targetFxCache = none.targetFxCache;
    r.goreRender = none.goreRender;
    r.fireRender = none.fireRender;
    r.rubbishRender = none.rubbishRender;
    r.fireRenderTransparent = none.fireRenderTransparent;
    r.goreRenderTransparent = none.goreRenderTransparent;
    r.targetFxRender = none.targetFxRender;
    r.renderEffects = none.renderEffects;
    r.renderEffectsPostHDR = none.renderEffectsPostHDR;
    return r;
}
