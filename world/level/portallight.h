// Projected lights: the level's lights, each a positioned and oriented
// projector (a point light when omni) with a focal length, near and far
// distances, a colour and the rooms it reaches. The portal set reads them
// from the level file; the visible rooms of a view list the ones that
// matter (world/level/visibility.cpp). A light serves three ways: it adds to
// the baked colour of static vertices (accumulateLight, through
// CPortalSet::getLightOnVertex), it is offered to actors as a dynamic light,
// and it draws its projection over the level geometry of the visible rooms
// (render), with a texture the caller binds.
//
// Light coordinates: a world point times worldToLight (row vectors) gives
// (x, y, z) in which the projector's cone is |x| <= z and |y| <= z.
#pragma once
#include "platform/os/types.h"
#include "render/texture/texture.h"
#include "runtime/math/matrix.h"
#include "runtime/math/vector.h"

class CInStream;
struct SVertex;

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

    // direction from orientation and worldToLight from position, direction
    // and focal length. Cannot fail.
    void computeMatrices();
    // The point in light coordinates. Cannot fail.
    void toLight(const CVector& p, float* x, float* y, float* z) const;
    // False when the sphere lies wholly before the near distance, beyond the
    // far one or outside the cone's sides. Cannot fail.
    bool isSphereVisible(CVector* centre, float radius);
    // False only when every corner of the box lies outside one side of the
    // cone or before the near distance (beyond the far one never rejects).
    bool isBoxVisible(CVector* min, CVector* max);
    // True when the room is one the light reaches.
    bool isRoomVisible(int room);
    // The renderer's view becomes the light's own (for shadow maps).
    void setView();
    // Rebuilds worldToLight and loads the renderer's projection with it:
    // light 0 along the light's axis in white, the others and the ambient
    // black. Cannot fail.
    void setWorldToLightMatrix();
    // Adds the light's contribution (0..255 a channel) to a vertex colour:
    // nothing beyond the far distance, behind the vertex's normal or (for a
    // spot) outside the cone. Cannot fail.
    void accumulateLight(SVertex* v, float* r, float* g, float* b);
    // Draws the light's projection over the level geometry of the visible
    // rooms (the caller has bound the texture, blend and opacity), then puts
    // the render states back. Cannot fail.
    void render();
};
