// The target marker's caching and drawing.
#include "effects/cone/targetfx.h"

#include <cstring>

#include "characters/character/character.h"
#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "render/model/material.h"
#include "runtime/base/gtfo.h"

// Marks one actor with four flat triangles set at the corners of its bounding box. cache must run
// before a target is set, because it clears the target and fills in the material whose texture
// name render then tests as proof of caching. The render state that render changes is put back by
// fixed values, except the cull mode, which is saved first.
CTargetFx theTargetFx;
CTargetFx* gTargetFx = &theTargetFx;

namespace {
constexpr unsigned kMarkColour = 0xFFFF0000u;
constexpr float kLeg = 1.0f;

// Built on first use, so it exists whichever method asks for it first.
CMaterial& targetFxMaterial() {
    static CMaterial m;
    return m;
}
textureStruct targetFxCornerTex = {0, 0, "leftupperborder.tif", 0};
}  // namespace

void CTargetFx::cache() {
    target = nullptr;
    CMaterial& m = targetFxMaterial();
    // Defaults go in first, so that the name and the flag set below stand.
    m.setDefaults();
    std::strncpy(m.diffuseTexture.name, "targeted.tif", sizeof m.diffuseTexture.name - 1);
    m.flags |= CMaterial::kUnlit;  // self-illuminated
    m.cache();
    CMini3D::texture(&targetFxCornerTex, 0);
}

void CTargetFx::render() {
    // Tested before the cache check, so rendering an uncached marker without a target is not
    // fatal.
    if (!target) return;
    if (!targetFxMaterial().diffuseTexture.name[0]) GTFO("You must call call BEFORE calling render.");
    if (gHeroList[0] && gHeroList[0]->heldCharacter == target) return;
    const CVector mn = target->boundingBox.min, mx = target->boundingBox.max;
    // The marks lie in one plane halfway through the box's depth: z from -1 to 3 puts them at 1.
    const float cz = mn.z + (mx.z - mn.z) / 2.0f;
    // Each corner: the right angle, then the leg along x, then the leg along
    // y, mapped to texture (0, 0), (1, 0) and (0, 1).
    struct SCorner {
        float x, y, dx, dy;
    };
    // The signs point both legs inward. A corner at (2, 5) gets its other vertices at (1, 5) and
    // (2, 4), whatever the size of the box.
    const SCorner corners[4] = {{mx.x, mx.y, -kLeg, -kLeg},
                                {mn.x, mx.y, kLeg, -kLeg},
                                {mn.x, mn.y, kLeg, kLeg},
                                {mx.x, mn.y, -kLeg, kLeg}};
    SD3DLVertex v[12];
    unsigned short faces[12];
    for (int i = 0; i < 4; ++i) {
        const SCorner& c = corners[i];
        v[3 * i] = SD3DLVertex{c.x, c.y, cz, 0, kMarkColour, 0, 0.0f, 0.0f};
        v[3 * i + 1] = SD3DLVertex{c.x + c.dx, c.y, cz, 0, kMarkColour, 0, 1.0f, 0.0f};
        v[3 * i + 2] = SD3DLVertex{c.x, c.y + c.dy, cz, 0, kMarkColour, 0, 0.0f, 1.0f};
        for (int k = 0; k < 3; ++k) faces[3 * i + k] = static_cast<unsigned short>(3 * i + k);
    }
    CMini3D::setPolyType(0);
    CMini3D::setOrigin(target->location.pos());
    // Only the camera's heading is used, so the marks stay upright when it pitches.
    // instanceRestore below must pair with this call.
    CMini3D::instance(CVector(0, CMini3D::getViewOrientation().y, 0), CVector(0, 0, 0));
    CMini3D::texture(&targetFxCornerTex, 0);
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    const int cull = CMini3D::cullMode;
    CMini3D::setCullMode(2);
    CMini3D::polyList(v, 12, faces, 4);
    CMini3D::setCullMode(cull);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::instanceRestore();
    CMini3D::setPolyType(192);
}
