// The decal: its corners, its archive and its one blended draw.
#include "objects/decal/decal.h"

#include "render/facade/mini3d.h"
#include "runtime/math/mathutil.h"
#include "world/level/portalset.h"
#include "world/water/water.h"

// Draws a flat textured quad blended into the level. setup() works out the four corners once,
// turned to world axes but relative to the actor's position, and renderTransparent() sets the
// origin and submits them with the shared index list. A move of the actor therefore needs no new
// corners, which is how a floating decal follows the water, while a turn shows only after setup()
// runs again.
ACTOR_TYPE_DEFINE(CDecal, CVorakActor, 3);

const unsigned short CDecal::kIndices[12] = {2, 1, 0, 2, 0, 3, 2, 3, 0, 2, 0, 1};

namespace {
constexpr int kAlphaRef = 32;

// The corners in the decal's own frame (the face looking along -z, the
// position the middle of the bottom edge) with their texture coordinates.
struct SCorner {
    float x, y, u, v;  // x and y in halves of the width and in heights
};
constexpr SCorner kCorners[4] = {{0.5f, 1, 1, 0}, {-0.5f, 1, 0, 0}, {-0.5f, 0, 0, 1}, {0.5f, 0, 1, 1}};
}  // namespace

CDecal::~CDecal() { CMini3D::free32(vertices); }

void CDecal::archive() {
    CVorakActor::archive();
    const int v = fileVersion;
    archiveVector(&decalSize, "DecalSize");
    archiveString(decalTexture.name, kTextureNameSize, "DecalTexture");
    archiveFloat(&opacity, "opacity");
    if (opacity > 1.0f) opacity = 1.0f;
    if (v >= 2) archiveInt(&transparentFlag, "transparentFlag");
    if (v >= 3) archiveInt(&doubleSided, "doubleSided");
}

bool CDecal::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    CMini3D::texture(&decalTexture, 0);
    renderTransparentFlag = 1;
    neverProcess = 1;
    if (!vertices) vertices = static_cast<SVertex*>(CMini3D::alloc32(4));
    const CVector normal = dirMat.xformB2I(CVector(0, 0, -1));
    CBoundingBox3D box;
    box.empty();
    for (int i = 0; i < 4; ++i) {
        const CVector p = dirMat.xformB2I(CVector(kCorners[i].x * decalSize.x, kCorners[i].y * decalSize.y, 0));
        vertices[i] = SVertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, kCorners[i].u, kCorners[i].v};
        // The box is kept in body axes, so the corner is turned back: a decal 4 wide and 2 high
        // gives x -2 to 2, y 0 to 2 and z 0 whatever its orientation.
        box.add(dirMat.xformI2B(p));
    }
    setBoundingBox(box);
    floatsOnWater = simplePatternMatch("*lilly*", decalTexture.name, false);
    return true;
}

bool CDecal::renderTransparent() {
    if (CMini3D::shadowFlag || !vertices) return false;
    // This comes before the origin and the clip test so that both use the new height. The bounds
    // centre is recomputed because the position has changed.
    if (floatsOnWater && gPortalSet && gPortalSet->waterEnabled) {
        CVector at = location.pos();
        at.y = gWater->getDynamicHeight(&at) + kWaterLift;
        location.setPos(at);
        computeBoundsCenter();
    }
    CMini3D::setOrigin(location.pos());
    unsigned char outside = 0xFF;
    // A bit survives only if all four corners set it: codes 1, 1, 1, 3 leave 1 and skip the draw,
    // 1, 1, 2, 2 leave 0 and draw.
    for (int i = 0; i < 4; ++i) outside &= CMini3D::returnCodeWithFog(&vertices[i].x);
    if (outside) return false;
    const int triangles = doubleSided ? 4 : 2;
    CMini3D::enableBlend();
    CMini3D::setDestBlend(0);
    const int alphaWas = CMini3D::getAlphaRef();
    CMini3D::setAlphaRef(kAlphaRef);
    CMini3D::setTextureClamp(3, 0);
    CMini3D::texture(&decalTexture, 0);
    // Lighting and the destination blend are put back after the self-lit draw, since later draws
    // share this state.
    if (selfIlluminated) {
        CMini3D::setDestBlend(1);
        CMini3D::setLightEnable(0);
        CMini3D::polyList(vertices, 4, const_cast<unsigned short*>(kIndices), 2);
        CMini3D::setLightEnable(1);
        CMini3D::setDestBlend(0);
    } else {
        CMini3D::polyList(vertices, 4, const_cast<unsigned short*>(kIndices), triangles);
    }
    CMini3D::setAlphaRef(alphaWas);
    CMini3D::disableBlend();
    return true;
}
