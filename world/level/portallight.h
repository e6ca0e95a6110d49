// Projected lights: the level's lights, each a positioned and oriented
// projector (a point light when omni) with a focal length, near and far
// distances, a colour and the rooms it reaches. The portal set reads them
// from the level file; the visible rooms of a view list the ones that
// matter (world/level/visibility.cpp).
#pragma once
#include "platform/os/types.h"
#include "render/texture/texture.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CInStream;

constexpr int kLightNameSize = 32;
constexpr int kMaxLightRooms = 64;

class CPortalLight {
public:
    CVector position;
    CVector orientation;  // radians
    float focalLength;
    float farDistance;
    float nearDistance;
    int omni;             // 1 point light, 0 spot in the projector's cone
    int enabled;
    int actorLightFlag;
    int lightsVertices;   // adds to the static vertex lighting
    int reserved;
    int useMaterials;
    CMatrix direction;        // from orientation
    float worldToLight[4][4]; // projector matrix for row vectors
    char name[kLightNameSize];
    int colour;  // 0x00RRGGBB
    int castsSpot;
    textureStruct texture;
    float spinRate;
    float opacity;
    int roomCount;
    int rooms[kMaxLightRooms];

    // The defaults: an enabled white omni light at the origin.
    CPortalLight();
    // The defaults, then one light record, then direction and worldToLight.
    // Fatal on more than 64 rooms (or a negative count) and on a short read.
    void loadBinary(CInStream& s);
};
