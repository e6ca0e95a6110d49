// The portal set's drawing: the per-material draw lists its visible rooms'
// render parts are sorted into and the scene resources of the level's sky and
// fog (sky box, moon, stars, volumetric fog particles). The level hands its
// batches of render parts and its single hardware brushes or meshes to the
// renderer through the world's record (world/imports/worldimports.h:
// drawRenderPackets, drawMesh), where tests bind recorders.
//
// Each level material has seven draw lists, one per way of drawing a part
// (batched packets with or without the room texture, hardware brushes,
// multi-texture parts, unlit parts); a part goes into one of them by its
// flags (levelDrawListFor). The lists live from one CPortalSet::render to
// the next: the transparent pass and the glows draw what the last render
// listed. The operations themselves are CPortalSet's (portalset.h); the code
// is in levelrender.cpp (the lists and passes) and environment.cpp (fog,
// sky, fades, scene set-up).
#pragma once
#include "render/facade/vertex.h"
#include "render/model/model.h"
#include "render/texture/texture.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

constexpr int kLevelDrawLists = 7;
constexpr int kMaxRenderPackets = 2048;
constexpr int kStarCount = 200;
constexpr int kMaxFogParticles = 4000;
constexpr int kAuraFrames = 16;

// The list (0 to 6) a render part with these flags goes into: 0x40000 first,
// then 0x8000, then the brush-instance flag, then 0x2000. Cannot fail.
int levelDrawListFor(int flags);

// One row of seven list heads per level material, linked through the parts'
// nextInList; each part is pushed at the head of its list.
extern CRoom::CRenderPart* materialRenderList[kMaxPortalMaterials][kLevelDrawLists];
extern CRenderPacket* renderPacketList[kMaxRenderPackets];
extern int renderPacketCount;

// Scene resources, between initScene and killScene.
extern CModel skyBoxModel;
extern textureStruct moonTexture;
extern textureStruct fogTex;
extern textureStruct auraTexture[kAuraFrames];
extern int auraFrame;
extern CVector* fogPos;  // fogParticleCount positions; null when none
extern SD3DLVertex starVertexList[kStarCount * 4];
extern unsigned short starFaceList[kStarCount * 6];

// A camera-facing square far away against the sun direction, drawn with the
// texture's (uMin, vMin)..(uMax, vMax) in the colour. Cannot fail.
void drawBallInTheSky(textureStruct* texture, float size, float uMin, float vMin, float uMax, float vMax,
                      unsigned int colour);

