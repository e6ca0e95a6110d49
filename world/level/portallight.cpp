// The level's projected lights: the record, the cone tests, the vertex light
// baking and the projector drawn over the visible rooms.
#include "world/level/portallight.h"

#include <cmath>
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/facade/vertex.h"
#include "runtime/base/gtfo.h"
#include "world/level/levelio.h"
#include "world/level/portalset.h"
#include "world/level/room.h"

// Describes a projected light in its own coordinates, then tests, bakes and draws with it.
// computeMatrices turns position, orientation and focal length into worldToLight, and the cone
// tests, the spot part of the baking and the projector all work with what that matrix gives.
// Baking goes vertex by vertex: the portal set finds the vertex's room and adds up the lights that
// room lists. Drawing walks the visible rooms of gPortalSet and culls by room box, then by part
// box. A change of position, orientation or focal length takes effect in the tests only after
// computeMatrices has run again.
CPortalLight::CPortalLight() {
    position = CVector(0.0f, 0.0f, 0.0f);
    orientation = CVector(0.0f, 0.0f, 0.0f);
    focalLength = 28.0f;
    farDistance = 128.0f;
    nearDistance = 1.0f;
    omni = 1;
    enabled = 1;
    actorLightFlag = 0;
    lightsVertices = 1;
    reserved = 1;
    useMaterials = 0;
    direction.identity();
    // Until computeMatrices runs, toLight maps every point to zero, and isBoxVisible then rejects
    // every box, since 0 is less than the near distance of 1.
    memset(worldToLight, 0, sizeof worldToLight);
    name[0] = 0;
    colour = 0xFFFFFF;
    castsSpot = 0;
    memset(&texture, 0, sizeof texture);
    spinRate = 0.0f;
    opacity = 0.25f;
    roomCount = 0;
    memset(rooms, 0, sizeof rooms);
}

void CPortalLight::loadBinary(CInStream& s) {
    static const char* const who = "CPortalLight::loadBinary";
    *this = CPortalLight();
    // The order of the reads is the layout of the record. Fields the record lacks, such as
    // nearDistance, enabled and spinRate, keep the values of the constructor.
    levelio::readName(s, name, kLightNameSize, who);
    position = levelio::readVector(s, who);
    orientation = levelio::readVector(s, who);
    focalLength = levelio::readFloat(s, who);
    omni = levelio::readS32(s, who);
    actorLightFlag = levelio::readS32(s, who);
    colour = levelio::readS32(s, who);
    farDistance = levelio::readFloat(s, who);
    lightsVertices = levelio::readS32(s, who);
    reserved = levelio::readS32(s, who);
    useMaterials = levelio::readS32(s, who);
    opacity = levelio::readFloat(s, who);
    // The room list holds 64: a longer one is no light of this format.
    const int count = levelio::readS32(s, who);
    if (count < 0 || count > kMaxLightRooms)
        GTFO("CPortalLight::loadBinary - Light %s reaches %d rooms (0 to %d allowed)", name, count, kMaxLightRooms);
    for (int i = 0; i < count; ++i) rooms[i] = levelio::readS32(s, who);
    roomCount = count;
    // Has to follow the reads, since it works from the position, orientation and focal length just
    // loaded.
    computeMatrices();
}

void CPortalLight::computeMatrices() {
    direction.genMatrix(orientation);
    // The default 28 gives about 1.556, so 10 units along the axis the cone |x| <= z reaches 10 *
    // 18 / 28 = 6.43 units to each side. A longer focal length narrows it. The z column stays
    // unscaled, so that near and far distances compare with plain distance along the axis.
    const float scale = focalLength / 18.0f;
    for (int r = 0; r < 3; ++r) {
        worldToLight[r][0] = direction.m[r][0] * scale;
        worldToLight[r][1] = direction.m[r][1] * scale;
        worldToLight[r][2] = direction.m[r][2];
        worldToLight[r][3] = 0.0f;
    }
    // The translation goes through the scaled columns built above, so that the light's own
    // position maps to (0, 0, 0).
    for (int c = 0; c < 3; ++c)
        worldToLight[3][c] =
            -(position.x * worldToLight[0][c] + position.y * worldToLight[1][c] + position.z * worldToLight[2][c]);
    worldToLight[3][3] = 1.0f;
}

void CPortalLight::toLight(const CVector& p, float* x, float* y, float* z) const {
    const float(*w)[4] = worldToLight;
    *x = p.x * w[0][0] + p.y * w[1][0] + p.z * w[2][0] + w[3][0];
    *y = p.x * w[0][1] + p.y * w[1][1] + p.z * w[2][1] + w[3][1];
    *z = p.x * w[0][2] + p.y * w[1][2] + p.z * w[2][2] + w[3][2];
}

// --- cone tests -----------------------------------------------------------------------

bool CPortalLight::isSphereVisible(CVector* centre, float radius) {
    float x, y, z;
    toLight(*centre, &x, &y, &z);
    if (nearDistance > z + radius || farDistance < z - radius) return false;
    // With the absolute value the limits stay in order behind the light: z = -2 gives -2 to 2 and
    // not 2 to -2.
    const float az = std::fabs(z);
    if (x - radius > az || x + radius < -az) return false;
    if (y - radius > az || y + radius < -az) return false;
    return true;
}

bool CPortalLight::isBoxVisible(CVector* min, CVector* max) {
    enum { kRight = 1, kLeft = 2, kAbove = 4, kBelow = 8, kNear = 16, kFar = 32 };
    // Starts with all bits set and keeps only those that every corner has. A box whose corners lie
    // outside different sides ends with none and counts as visible, as it may still cross the
    // cone.
    int shared = ~0;
    for (int c = 0; c < 8; ++c) {
        // The bits of c choose the corner: 5 takes the maximum x, the minimum y and the maximum z.
        const CVector corner((c & 1) ? max->x : min->x, (c & 2) ? max->y : min->y, (c & 4) ? max->z : min->z);
        float x, y, z;
        toLight(corner, &x, &y, &z);
        const float az = std::fabs(z);
        int code = 0;
        if (x > az) code |= kRight;
        if (x < -az) code |= kLeft;
        if (y > az) code |= kAbove;
        if (y < -az) code |= kBelow;
        if (z < nearDistance) code |= kNear;
        if (z > farDistance) code |= kFar;
        shared &= code;
    }
    // The far side never rejects a box.
    return (shared & (kRight | kLeft | kAbove | kBelow | kNear)) == 0;
}

bool CPortalLight::isRoomVisible(int room) {
    // Searches the list from the record and looks at no geometry, so a light with an empty list
    // reaches no room.
    for (int i = 0; i < roomCount; ++i)
        if (rooms[i] == room) return true;
    return false;
}

// --- the renderer's view and projection ----------------------------------------------

void CPortalLight::setView() {
    CMini3D::setViewPosition(position);
    CMini3D::setFocalLength(focalLength);
    CMini3D::setViewOrientation(orientation);
    CMini3D::setProjectionMode(0);
}

void CPortalLight::setWorldToLightMatrix() {
    // Rebuilding here lets a light that has moved or turned draw correctly without a separate
    // call. render comes back here after it moves the origin and before it draws.
    computeMatrices();
    CMini3D::setWorldToLightMatrix(&worldToLight[0][0], nearDistance, farDistance);
    // The light's z axis in object space: the third column.
    const float* o2l = CMini3D::getObjectToLightMatrix();
    CMini3D::setLightVector(CVector(o2l[2], o2l[6], o2l[10]), 0);
    CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), 1);
    CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), 2);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 1);
    CMini3D::setLightColor(0.0f, 0.0f, 0.0f, 2);
    CMini3D::setAmbientLight(0.0f);
}

// --- vertex light baking --------------------------------------------------------------

void CPortalLight::accumulateLight(SVertex* v, float* r, float* g, float* b) {
    const CVector p(v->x, v->y, v->z);
    const CVector toLightVec = position - p;
    const float d2 = toLightVec * toLightVec;
    // Comparing squares spares the square root for vertices out of reach.
    if (d2 > farDistance * farDistance) return;
    const float dist = std::sqrt(d2);
    float f = 1.0f;
    // A texture coordinate u below -10000 marks a vertex lit whatever its
    // normal; a vertex on the light itself has no direction to it.
    if (v->u >= -10000.0f && (v->nx != 0.0f || v->ny != 0.0f || v->nz != 0.0f) && dist > 0.0f) {
        const CVector l = toLightVec / dist;
        f = v->nx * l.x + v->ny * l.y + v->nz * l.z;
        if (f <= 0.0f) return;
    }
    // Linear falloff: with a far distance of 128, a vertex at 32 keeps (128 - 32) / 128 = 0.75,
    // and one at 128 gets nothing.
    f = f * (farDistance - dist) / farDistance;
    if (!omni) {
        float x, y, z;
        toLight(p, &x, &y, &z);
        // Only points in front of the light pass, which also keeps z from being zero in the
        // divisions below.
        if (!(z > 0.0f) || x < -z || x > z || y < -z || y > z) return;
        // Distance from the axis as a share of the cone. At x/z = 0.3 and y/z = 0.4 it is 0.5 and
        // half the light remains; 0.8 and 0.8 give 1.13, capped to 1, so the corners of the square
        // cone stay dark.
        const float off = std::sqrt((x / z) * (x / z) + (y / z) * (y / z));
        f = f * (1.0f - (off < 1.0f ? off : 1.0f));
    }
    *r += float((colour >> 16) & 0xFF) * f;
    *g += float((colour >> 8) & 0xFF) * f;
    *b += float(colour & 0xFF) * f;
}

void CPortalSet::getLightOnVertex(SVertex* v, float* r, float* g, float* b) {
    *r = *g = *b = 255.0f * ambientLight;
    // sunDirection is the way the sunlight travels, so a surface faces the sun when the product is
    // negative.
    const float c = sunDirection.x * v->nx + sunDirection.y * v->ny + sunDirection.z * v->nz;
    if (c < 0.0f) {
        *r += float(sunColour[0]) * -c;
        *g += float(sunColour[1]) * -c;
        *b += float(sunColour[2]) * -c;
    }
    const int roomIndex = findRoomForPoint(CVector(v->x, v->y, v->z));
    if (roomIndex < 0 || roomIndex >= roomCount) return;
    const CRoom* room = rooms[roomIndex];
    // The room's own list decides which lights count here, not the rooms each light names.
    for (int i = 0; i < room->roomLightCount; ++i) {
        const int l = room->roomLights[i];
        if (l < 0 || l >= lightCount || !lights[l].lightsVertices) continue;
        lights[l].accumulateLight(v, r, g, b);
    }
    if (*r > 255.0f) *r = 255.0f;
    if (*g > 255.0f) *g = 255.0f;
    if (*b > 255.0f) *b = 255.0f;
}

// --- the projector --------------------------------------------------------------------

void CPortalLight::render() {
    CPortalSet& set = *gPortalSet;
    int savedFog = 0;
    if (useMaterials) {
        CMini3D::setTextureClamp(3, 3);
        CMini3D::setPolyType(0x4C0);
    } else {
        CMini3D::setTextureClamp(3, 0);
        // Read before disableFog, so that the end of the method can put the same value back.
        savedFog = CMini3D::fogFlag;
        CMini3D::setLightEnable(0);
        CMini3D::disableFog();
        CMini3D::enableBlend();
        CMini3D::setPolyType(0x440);
        CMini3D::setMultiTextureBlend(8);
        CMini3D::enableClipping();
    }
    const CVector zero(0.0f, 0.0f, 0.0f);
    CMini3D::setOrigin(zero);
    // Brings worldToLight up to date before the first box test below.
    setWorldToLightMatrix();

    for (int v = 0; v < set.visibleRoomCount; ++v) {
        const int r = set.visibleRooms[v];
        if (r < 0 || r >= set.roomCount) continue;
        CRoom* room = set.rooms[r];
        CMini3D::setOrigin(room->origin);
        // One test on the room's box spares the tests on all its parts.
        if (!isBoxVisible(&room->box.min, &room->box.max)) continue;
        setWorldToLightMatrix();
        for (int p = 0; p < room->renderPartCount; ++p) {
            CRoom::CRenderPart& part = room->renderParts[p];
            if (part.flags & kRoomPartFlagDisabled) continue;
            const bool hasMaterial = part.material >= 0 && part.material < set.materialCount;
            // With materials each part selects its own, so blended parts are drawn too and brush
            // instances go through part.render like the others.
            if (useMaterials) {
                if (!isBoxVisible(&part.box.min, &part.box.max)) continue;
                if (hasMaterial) set.materials[part.material].select();
                part.render();
                continue;
            }
            if (hasMaterial) {
                const CMaterial& m = set.materials[part.material];
                if (m.blendMode > 0 || (m.flags & 1)) continue;
            }
            if (!isBoxVisible(&part.box.min, &part.box.max)) continue;
            if (part.isBrushInstance()) {
                if (part.brush < 0 || part.brush >= set.hardwareBrushCount) continue;
                // The brush mesh is shared, so origin and instance place it for this part, and the
                // light matrix is set again to match. Afterwards the room's origin and matrix
                // return, as the next part of the room draws with them.
                CMini3D::setOrigin(part.position);
                CMini3D::instance(part.orientation, zero);
                setWorldToLightMatrix();
                set.hardwareBrushes[part.brush].render();
                CMini3D::instanceRestore();
                CMini3D::setOrigin(room->origin);
                setWorldToLightMatrix();
            } else {
                part.render();
            }
        }
    }

    CMini3D::setPolyType(0xC0);
    if (!useMaterials) {
        CMini3D::setSrcBlend(0);
        CMini3D::setDestBlend(0);
        CMini3D::disableBlend();
        CMini3D::setLightEnable(1);
        CMini3D::setOpacity(1.0f);
        CMini3D::fogFlag = savedFog;
        CMini3D::setMultiTextureBlend(0);
        CMini3D::setOrigin(zero);
    }
}
