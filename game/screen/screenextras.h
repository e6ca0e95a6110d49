// Screen extras of the game: the textures and the long-lived state behind
// the CGame screen services (game/loop/game.h declares the services
// themselves): the star sky drawn first by the scene, with a planet, two
// moons that drift to and fro behind and in front of it and two layers of
// scrolling haze; the wave distortion of the whole screen through a grid
// over a copy of the back buffer; and the dim level of the idle dimming,
// which the game screen and the front end's screen saver share.
//
// The sky and warp state lives for the program's whole life and is never
// reset: the moons keep their places and the haze keeps scrolling from
// mission to mission. The textures load on first use; the game loop's
// set-up caches them with cacheScreenExtrasTextures.
#pragma once
#include "render/texture/texture.h"

// The warp grid's arrays: the vertices go into the renderer's scratch
// buffer, the indices into an array of this many entries.
constexpr int kWarpIndexCount = 6144;
// No input for this long (seconds) starts the dimming.
constexpr float kIdleDimDelay = 300.0f;
constexpr float kIdleDimRate = 0.25f;  // dim level per second
constexpr float kIdleDimMax = 0.75f;

extern textureStruct skyTexBase;      // "stars_2.tif"
extern textureStruct skyTexVert;      // "stars_haze_vertical.tif"
extern textureStruct skyTexDiag;      // "stars_haze_diagonal.tif"
extern textureStruct genericSpecTex;  // "specnoise.tif"
extern textureStruct planetTex;       // "planet02.tif"
extern textureStruct moonTexA;        // "moon1.tif"
extern textureStruct moonTexB;        // "moon2.tif"

struct SScreenExtrasState {
    float hazeU = 0.0f, hazeV = 0.0f;  // haze scroll offsets, kept in 0 .. 2
    float moonAX = 0.0f, moonAY = 0.0f;  // (0, 0): not placed yet
    float moonBX = 0.0f, moonBY = 0.0f;
    float moonASpeed = 1.0f, moonBSpeed = 2.0f;  // pixels per second along x
    float warpTimer = 0.0f;  // phase of the warp's wave, seconds
    float dimLevel = 0.0f;   // 0 .. 0.75 of black over the screen
};
extern SScreenExtrasState gScreenExtras;

// Loads the seven sky and specular textures into the cache; fatal as a
// texture that cannot be loaded.
void cacheScreenExtrasTextures();

// The warp grid of renderScreenWarp without drawing it: (2 nx + 1) x
// (2 ny + 1) vertices into vertices (room for maxVertices) and two triangles
// a cell into indices (room for maxIndices), displaced by amount at phase
// timer; returns the triangle count. Fatal "CGame::renderScreenWarp - ..."
// for a step below 1, a negative cell count or a grid the arrays cannot hold.
struct SD3DTLVertex;
int buildScreenWarpGrid(int cx, int cy, int step, int nx, int ny, float amount, float timer,
                        SD3DTLVertex* vertices, int maxVertices, unsigned short* indices, int maxIndices,
                        int* vertexCount);
