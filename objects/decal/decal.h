// Decals: a flat textured rectangle placed in a level (a sign, a stain, a
// poster, a patch of light, a leaf on a pond). No model, no collision and no
// behaviour over time: setup builds its four corners once, in world
// orientation, and the scene's transparent pass draws them blended. A decal
// whose texture name holds "lilly" (any case) rides the level's water: each
// time it is drawn it is lifted to the water surface at its position. In a
// level without water it keeps the height it was placed at (a pad on a
// pool actor's surface).
#pragma once
#include "render/facade/vertex.h"
#include "render/texture/texture.h"
#include "world/actor/actor.h"

class CDecal : public CVorakActor {
    ACTOR_TYPE_DECLARE()
public:
    // Lift of a floating decal above the water's surface.
    static constexpr float kWaterLift = 0.15f;
    // The front face's two triangles, then the same two wound the other way.
    static const unsigned short kIndices[12];

    CVector decalSize = CVector(4.0f, 4.0f, 0.1f);  // width, height; z archived only
    textureStruct decalTexture = {13, 0, "HEADLITE.RAW", 0};
    float opacity = 0.8f;  // archived (at most 1.0); not used to draw
    SVertex* vertices = nullptr;  // the four corners, relative to the position
    int transparentFlag = 0;
    int doubleSided = 0;
    int floatsOnWater = 0;

    CDecal() = default;
    ~CDecal() override;
    CDecal(const CDecal&) = delete;
    CDecal& operator=(const CDecal&) = delete;

    void process(float) override {}
    // Draws the decal (nothing while shadows render or when every corner
    // lies beyond one clip plane, the fog's included); the scene ignores the
    // answer, which is true when the decal was drawn.
    bool renderTransparent() override;
    bool shouldWeGoTransparent() override { return transparentFlag != 0; }
    void archive() override;
    // The base set-up (false when it refuses), then the texture, the flags
    // (drawn in the transparent pass, never processed), the corners and the
    // box. A second set-up reuses the corner block. Cannot fail otherwise.
    bool setup(char* errorText, CStrList& cacheList) override;
};
