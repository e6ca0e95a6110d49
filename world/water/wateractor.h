// The water actor: a placed rectangular pool (a tank, a flooded floor, a
// basin) with its own small wave simulation on a grid of points, an animated
// texture of 16 frames ("water00.tif" .. "water15.tif"), an optional
// refraction layer that shows the picture behind it distorted, and a rise
// and fall between two heights when its events fire. It draws only in the
// transparent pass and simulates only while seen; nothing collides with it.
// The scene keeps the water actors in a list of their own and reports the
// top of a pool's box as the water height inside it.
//
// Its archive (class version 12; versions 8 to 12 read) follows the base
// properties with size, opacity, the grid size, the wave settings, the
// texture repeat, the refraction switch and colour, and the rise and fall.
// The calls it makes into the event list go through the world's import
// record.
#pragma once
#include "render/facade/vertex.h"
#include "world/actor/actor.h"

struct textureStruct;

constexpr int kWaterActorEventSize = 100;
constexpr int kWaterActorFrames = 16;
// A pool's grid is at least 2 points a side, and its points are counted by
// 16-bit indices.
constexpr int kWaterActorMinGrid = 2;
constexpr int kWaterActorMaxPoints = 65536;

// Rise and fall states.
enum EWaterActorState : int {
    kWaterActorDown = 0,
    kWaterActorRising = 1,
    kWaterActorUp = 2,
    kWaterActorFalling = 3,
};

class CWaterActor : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    CVector size;         // extent in x and z; y adds to the box's top
    float opacity;        // of the textured layer; below 1 it is blended
    float dampen;         // wave damping a step (1: none)
    float calmH;          // grid value of calm water
    float waterV;         // wave speed
    float initRandDH;     // amplitude of the random start disturbance
    int maxWaterX;        // grid points along x
    int maxWaterZ;        // grid points along z
    float tileScale;      // world units a texture repeat
    int isRefractive;     // non-zero: the refraction layer is drawn
    int waterR, waterG, waterB;  // colour 0..255 (drawn held to that range)
    int vertexCount;
    SD3DLVertex* vertexBuffer;      // the textured layer, 32-byte aligned
    SD3DLVertex* refractionBuffer;  // the refraction layer, when refractive
    int triangleCount;
    unsigned short* indexBuffer;
    float* heightGrid;    // maxWaterX x maxWaterZ, row z at z * maxWaterX
    float* previousGrid;
    float* olderGrid;
    float cellX, cellZ;   // spacing of the grid points
    int gridX, gridZ;     // the grid size the buffers were made for
    float animTime;       // texture clock, 0..16
    float heightDelta;    // how far the pool rises when fully up
    float timeToMoveUp;   // a rise takes 100 x this many visible frames
    float timeToMoveDown;
    char moveUpEvent[kWaterActorEventSize];
    char moveDownEvent[kWaterActorEventSize];
    float param;          // 0 down, 1 up
    int state;            // EWaterActorState
    float baseY;          // the pool's y when down

    static textureStruct waterTextures[kWaterActorFrames];

    CWaterActor();
    // Frees the grids, both layers and the indices.
    ~CWaterActor() override;

    // The base properties, then the pool's. Fatal "Legacy CWaterActor
    // version %d not supported" for a version below 8.
    void archive() override;
    // Builds the grids, indices and layers for the archived size (again on
    // every set-up), the box and the vertex colours, and caches the texture
    // frames. Fatal for a grid below 2 points a side or of more points than
    // 16-bit indices reach, and "Out of memory allocating water". An opacity
    // above 1 is taken as 1. False only when the base set-up fails.
    bool setup(char* errorText, CStrList& cacheList) override;
    // While seen (this frame or the last): the texture clock, one wave step,
    // the rise and fall events and states, the height. Fatal
    // "CWaterActor::process - Bad state" for a state outside 0..3.
    void process(float dt) override;
    // Draws the refraction and textured layers; true when the pool was seen.
    // False while a shadow map is drawn.
    bool renderTransparent() override;
    // Nothing collides with water.
    bool collideWithMe(CCollisionInfo&) override { return false; }

    // Recomputes the vertices' positions, colours (the level's light times
    // the water colour) and texture coordinates.
    void colorMe();

private:
    void freeBuffers();
};
