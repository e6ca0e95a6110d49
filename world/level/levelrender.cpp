// The portal set's level geometry: the visible rooms' render parts sorted
// into per-material draw lists, drawn material by material in an opaque and
// a later blended pass, lit by omni-light glows on request; the water
// surface of the visible rooms and the aura texture.
#include <cstring>

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "runtime/base/gtfo.h"
#include "world/imports/worldimports.h"
#include "world/level/levelrender.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/water/water.h"

// Turns the visible rooms' parts into drawing in two stages that share materialRenderList:
// CPortalSet::render empties and refills it through buildRenderPartList, then renderPartList walks
// it for the opaque materials. renderTransparent and renderGlow refill nothing and walk the lists
// as they stand, so they depend on an earlier render for the same view. Renderer state such as
// origin, blend, lighting and instance is global, so the helpers set what they need and the passes
// put most of it back at their end. The water and aura methods stand apart from the lists.
CRoom::CRenderPart* materialRenderList[kMaxPortalMaterials][kLevelDrawLists];
CRenderPacket* renderPacketList[kMaxRenderPackets];
int renderPacketCount = 0;
textureStruct auraTexture[kAuraFrames] = {
    {0, 0, "auraTexture00.tif", 0}, {0, 0, "auraTexture01.tif", 0}, {0, 0, "auraTexture02.tif", 0},
    {0, 0, "auraTexture03.tif", 0}, {0, 0, "auraTexture04.tif", 0}, {0, 0, "auraTexture05.tif", 0},
    {0, 0, "auraTexture06.tif", 0}, {0, 0, "auraTexture07.tif", 0}, {0, 0, "auraTexture08.tif", 0},
    {0, 0, "auraTexture09.tif", 0}, {0, 0, "auraTexture10.tif", 0}, {0, 0, "auraTexture11.tif", 0},
    {0, 0, "auraTexture12.tif", 0}, {0, 0, "auraTexture13.tif", 0}, {0, 0, "auraTexture14.tif", 0},
    {0, 0, "auraTexture15.tif", 0}};
int auraFrame = 0;

namespace {

// The renderer's side goes through the world's record (its mesh-drawing
// seams).
void drawPackets() {
    if (renderPacketCount > 0) worldImports().drawRenderPackets(renderPacketList, renderPacketCount);
    // Empties the batch for the next run. With a count of 0 the renderer isn't called at all, so
    // flushing an empty batch is harmless.
    renderPacketCount = 0;
}

void drawMesh(CMesh* mesh) { worldImports().drawMesh(mesh); }

const CVector kZero(0.0f, 0.0f, 0.0f);

// Modes 0 and 1 count as opaque, 2 and above as blended. Both passes and the glow use this one
// test, so a material belongs to exactly one pass.
bool isBlended(const CMaterial& m) { return m.blendMode > 1; }

bool listsEmpty(int material) {
    for (int l = 0; l < kLevelDrawLists; ++l)
        if (materialRenderList[material][l]) return false;
    return true;
}

// Looks at the diagonal only, which is enough for a pure rotation: its rows have unit length, so a
// diagonal near 1 leaves little for the other elements. A turn of 2 degrees about one axis (cosine
// 0.9994) passes, one of 3 degrees (0.9986) doesn't.
bool nearIdentity(const CMatrix& m) { return m.m[0][0] >= 0.999f && m.m[1][1] >= 0.999f && m.m[2][2] >= 0.999f; }

// Draws a list as batches of meshes, one batch per run of parts of the same
// room with the origin at that room's; withRoomTexture also selects each
// room's texture on stage 3. A batch that would pass kMaxRenderPackets is
// fatal for list 0 and drawn early for the others.
void renderBatched(CRoom::CRenderPart* part, bool withRoomTexture) {
    CPortalSet& set = *gPortalSet;
    // No room has index -1, so the first part always sets the origin and, if asked for, the room
    // texture.
    int currentRoom = -1;
    renderPacketCount = 0;
    for (; part; part = part->nextInList) {
        if (part->roomIndex != currentRoom) {
            // The waiting packets belong to the previous room and must be drawn before the origin
            // and stage 3 texture change under them.
            drawPackets();
            currentRoom = part->roomIndex;
            CRoom* room = set.rooms[currentRoom];
            CMini3D::setOrigin(room->origin);
            if (withRoomTexture) CMini3D::texture(&room->roomTexture, 3);
        }
        // Tested before the store, so the index stays within 0 to kMaxRenderPackets - 1. After an
        // early draw the room is unchanged, so its origin still holds for the rest of the run.
        if (renderPacketCount >= kMaxRenderPackets) {
            if (withRoomTexture) GTFO("renderPacketCount list overflow");
            drawPackets();
        }
        renderPacketList[renderPacketCount++] = part;
    }
    drawPackets();
}

// Draws each part of a list as its hardware brush, placed at its position
// and, unless it is within 0.999 of unturned, under its orientation.
void renderBrushes(CRoom::CRenderPart* part) {
    CPortalSet& set = *gPortalSet;
    // Matches the origin set on the next line, so a brush placed at zero needs no further call;
    // after that the origin is sent only when the position changes.
    CVector last = kZero;
    CMini3D::setOrigin(kZero);
    for (; part; part = part->nextInList) {
        if (!(part->position == last)) {
            last = part->position;
            CMini3D::setOrigin(last);
        }
        CMesh* brush = &set.hardwareBrushes[part->brush];
        if (nearIdentity(part->orientation)) {
            drawMesh(brush);
        } else {
            // The translation is zero because the origin already carries the part's position; the
            // instance adds only the turn, and is undone before the next brush.
            CMini3D::instance(part->orientation, kZero);
            drawMesh(brush);
            CMini3D::instanceRestore();
        }
    }
    CMini3D::setOrigin(kZero);
}

// Steps 1 to 3 of a level pass: the forced ambient, one light along the
// viewing axis, the others dark, no fog.
void levelLights() {
    // With 0 seconds the level's ambient takes the value at once, with no fade; the call after it
    // gives the same 0.3 to the renderer.
    gPortalSet->setAmbientLight(0.3f, 0.0f);
    CMini3D::setAmbientLight(0.3f);
    const SViewRecord* v = CMini3D::vptr;
    CMini3D::setLightVector(CVector(v->view[0][2], v->view[1][2], v->view[2][2]), 0);
    CMini3D::setLightVector(kZero, 1);
    CMini3D::setLightVector(kZero, 2);
    // Includes light 0, which keeps its direction but gets a black colour like the other two.
    for (int n = 0; n < 3; ++n) CMini3D::setLightColor(0.0f, 0.0f, 0.0f, n);
    CMini3D::disableFog();
}

}  // namespace

// The first matching test wins, so a part lands in one list even with several flags: a brush with
// the multi-texture and unlit flags gives 4, and a brush without room texture gives 2, not 1.
// Brushes get the even lists 2, 4 and 6, which renderPartList must draw with renderBrushes; the
// others are batched.
int levelDrawListFor(int flags) {
    const bool brush = (flags & kRoomPartFlagBrush) != 0;
    if (flags & kRoomPartFlagMultiTexture) return brush ? 4 : 3;
    if (flags & kRoomPartFlagUnlit) return brush ? 6 : 5;
    if (brush) return 2;
    if (flags & kRoomPartFlagNoRoomTexture) return 1;
    return 0;
}

void CPortalSet::render(int, bool) {
    allRoomsVisible = 1;
    levelLights();
    CMini3D::setOrigin(kZero);
    // Running totals at the start; the differences taken after the opaque pass are this pass's
    // share.
    const int polys = CMini3D::polyCount;
    const int vertices = CMini3D::vertexCount;
    CMini3D::enableBlend();
    CMini3D::setOpacity(1.0f);
    CMini3D::setDestBlend(0);
    CMini3D::setOrigin(kZero);
    CMini3D::setLightEnable(1);

    // Collision display replaces the normal drawing: it returns before the lists are rebuilt, the
    // counts are added or the chunkables are drawn.
    if (CRoom::renderCollisionPartsFlag) {
        for (int k = 0; k < visibleRoomCount; ++k) {
            const int i = visibleRooms[k];
            CRoom* room = rooms[i];
            float r, g, b;
            CMini3D::getLightColor(&r, &g, &b, 0);
            // Value 2 tints each room by its index. The mask keeps each channel within 0 to 127,
            // so at most about 0.5: room 0 gets 0, 45 and 110 over 255.
            if (CRoom::renderCollisionPartsFlag == 2)
                CMini3D::setLightColor(float(((i * 35 + 128) & 127)) / 255.0f,
                                       float((((i + 1) * 45 + 128) & 127)) / 255.0f,
                                       float((((i + 2) * 55 + 128) & 127)) / 255.0f, 0);
            for (int c = 0; c < room->collisionPartCount; ++c) {
                CRoom::CCollisionPart& part = room->collisionParts[c];
                part.unpack(room->origin);
                if (!(part.flags & kRoomPartFlagDisabled)) part.render();
            }
            // Puts back the colour read before this room, so the tint doesn't carry over to the
            // next one or past the loop.
            CMini3D::setLightColor(r, g, b, 0);
        }
        return;
    }

    buildRenderPartList(0);
    renderPartList(false);
    CMini3D::setMultiTextureBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::setDestBlend(0);
    CMini3D::setAlphaRef(0);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::setOrigin(kZero);
    // Taken before renderChunkables, whose polygons are therefore not in these sums.
    levelPolygonCount += CMini3D::polyCount - polys;
    levelVertexCount += CMini3D::vertexCount - vertices;
    renderChunkables(chunkables);
}

void CPortalSet::buildRenderPartList(int) {
    // Clearing the heads is enough to drop the old lists, since each part's nextInList is
    // rewritten when it is pushed.
    memset(materialRenderList, 0, sizeof materialRenderList);
    for (int k = 0; k < visibleRoomCount; ++k) {
        const int r = visibleRooms[k];
        CRoom* room = rooms[r];
        CMini3D::setOrigin(room->origin);
        for (int p = 0; p < room->renderPartCount; ++p) {
            CRoom::CRenderPart& part = room->renderParts[p];
            // renderBatched and renderGlow find the part's room through this index, so it must be
            // set before the part is listed.
            part.roomIndex = r;
            if (part.flags & kRoomPartFlagDisabled) continue;
            // The part's world box, taken relative to the room origin: for a
            // mesh it is the mesh's own box, for a brush instance the placed
            // brush's.
            if (!CMini3D::setClippingWithFog(part.box.min - room->origin, part.box.max - room->origin)) continue;
            // A reference to the table's own slot, so the push below changes the list itself.
            // part.material is not checked here and must be below kMaxPortalMaterials.
            CRoom::CRenderPart*& head = materialRenderList[part.material][levelDrawListFor(part.flags)];
            // Pushing at the head reverses the order but keeps a room's parts together, which
            // gives renderBatched long runs: parts a and b of room 4, then c of room 7, are drawn
            // as c, then b and a, in two batches.
            part.nextInList = head;
            head = &part;
        }
    }
}

void CPortalSet::renderPartList(bool transparent) {
    // Both settings are changed per material below and restored from these copies at the end.
    const int lighting = CMini3D::useLighting;
    const int multiTexture = CMini3D::mtb;
    if (gDiffuseMapFlag == 0) CMini3D::selectWhiteTexture(0);
    for (int m = 0; m < materialCount; ++m) {
        // Each pass takes its own materials wherever they stand in the list.
        if (isBlended(materials[m]) != transparent) continue;
        // Spares selecting a material that has nothing to draw.
        if (listsEmpty(m)) continue;
        CRoom::CRenderPart** lists = materialRenderList[m];
        materials[m].select();
        renderPacketCount = 0;
        CMini3D::setMultiTextureBlend(18);
        renderBatched(lists[1], false);
        renderBatched(lists[0], true);
        CMini3D::setMultiTextureBlend(0);
        renderBrushes(lists[2]);
        CMini3D::setMultiTextureBlend(24);
        renderBatched(lists[3], false);
        CMini3D::setMultiTextureBlend(32);
        renderBrushes(lists[4]);
        // Lighting is switched off only when there are unlit parts, and back on to the saved
        // setting before the next material's lit lists.
        if (lists[5] || lists[6]) {
            CMini3D::setLightEnable(0);
            CMini3D::setMultiTextureBlend(0);
            renderBatched(lists[5], false);
            renderBrushes(lists[6]);
            CMini3D::setLightEnable(lighting);
        }
    }
    CMini3D::setMultiTextureBlend(multiTexture);
    CMini3D::setLightEnable(lighting);
    CMini3D::setAlphaRef(0);
}

// Draws the blended materials from the lists already built, with no new visibility test. Order
// follows the material index and then the list, not distance from the viewer.
void CPortalSet::renderTransparent() {
    allRoomsVisible = 1;
    levelLights();
    CMini3D::enableBlend();
    CMini3D::setOpacity(1.0f);
    CMini3D::setSrcBlend(0);
    CMini3D::setDestBlend(0);
    CMini3D::setAlphaRef(0);
    CMini3D::setOrigin(kZero);
    renderPartList(true);
    CMini3D::setMultiTextureBlend(0);
    CMini3D::disableBlend();
    CMini3D::setPolyType(0xC0);
    CMini3D::setDestBlend(0);
}

void CPortalSet::renderSelfIlluminated() {}

void CPortalSet::renderGlow(CVector* position, float radius, unsigned int colour, int, int whiteTexture) {
    const CVector reach(radius, radius, radius);
    const CVector lo = *position - reach;
    const CVector hi = *position + reach;
    CMini3D::setOrigin(kZero);
    // A glow wholly out of view leaves here before blend, fog or texture state is touched; only
    // the origin has changed.
    if (!CMini3D::setClippingWithFog(lo, hi)) return;
    CMini3D::enableBlend();
    CMini3D::setDestBlend(1);
    CMini3D::setOpacity(1.0f);
    const int fog = CMini3D::fogFlag;
    CMini3D::disableFog();
    CMini3D::enableClipping();
    CMini3D::setPolyType(0xC0);
    if (whiteTexture) CMini3D::selectWhiteTexture(0);
    renderPacketCount = 0;
    CBoundingBox3D reachBox;
    reachBox.min = lo;
    reachBox.max = hi;
    for (int m = 0; m < materialCount; ++m) {
        // Glows light the opaque geometry, wherever its materials stand.
        if (isBlended(materials[m])) continue;
        // With the white texture no material is selected, so white stays in place throughout;
        // otherwise the material is selected at the first part the glow reaches.
        bool selected = whiteTexture != 0;
        for (int l = 0; l < kLevelDrawLists; ++l) {
            CRoom::CRenderPart* part = materialRenderList[m][l];
            if (!part) continue;
            CMini3D::setOrigin(kZero);
            CMini3D::setOmniLight(position, radius, colour);
            CMini3D::setMultiTextureBlend(10);
            CVector last = kZero;
            for (; part; part = part->nextInList) {
                // The cheap box test goes first, then the sphere. With radius 10, a part whose
                // nearest point is offset by (8, 8, 0) is inside the cube but about 11.3 away, so
                // it is skipped.
                if (!boxesIntersect(part->box, reachBox) || !part->box.intersectsSphere(*position, radius)) continue;
                if (!selected) {
                    materials[m].select();
                    selected = true;
                }
                if (part->isBrushInstance()) {
                    CMesh* brush = &hardwareBrushes[part->brush];
                    if (!(part->position == last)) {
                        last = part->position;
                        CMini3D::setOrigin(last);
                        CVector local = part->orientation.xformI2B(*position - part->position);
                        CMini3D::setOmniLight(&local, radius, colour);
                    }
                    if (nearIdentity(part->orientation)) {
                        CMini3D::setMultiTextureBlend(31);
                        if (CMini3D::setClippingWithFog(brush->boundingBox.min, brush->boundingBox.max))
                            drawMesh(brush);
                    } else {
                        // The instance must be in place before the clipping test, because the box
                        // passed to it is the brush's own, unturned one.
                        CMini3D::instance(part->orientation, kZero);
                        CMini3D::setMultiTextureBlend(31);
                        if (CMini3D::setClippingWithFog(brush->boundingBox.min, brush->boundingBox.max))
                            drawMesh(brush);
                        CMini3D::instanceRestore();
                    }
                } else {
                    CRoom* room = rooms[part->roomIndex];
                    CMini3D::setOrigin(room->origin);
                    // The light has to be in the same room-relative space as the origin just set:
                    // a glow at (110, 0, 5) in a room at (100, 0, 0) is passed as (10, 0, 5).
                    CVector local = *position - room->origin;
                    CMini3D::setOmniLight(&local, radius, colour);
                    drawMesh(part);
                }
            }
        }
    }
    CMini3D::setMultiTextureBlend(0);
    CMini3D::setTextureClamp(0, 0);
    CMini3D::setDestBlend(0);
    CMini3D::disableBlend();
    CMini3D::fogFlag = fog;
    CMini3D::setOrigin(kZero);
    CMini3D::setPolyType(0xC0);
}

// One call draws the water however many visible rooms have it, hence the return at the first such
// room.
void CPortalSet::renderWater() {
    if (!waterEnabled) return;
    for (int k = 0; k < visibleRoomCount; ++k)
        if (roomHasWater[visibleRooms[k]]) {
            gWater->render();
            return;
        }
}

// auraFrame is used as it stands and must lie within 0 to kAuraFrames - 1.
void CPortalSet::selectAuraTexture() { CMini3D::texture(&auraTexture[auraFrame], 0); }

// While water is disabled, gWater isn't consulted and callers get the fixed height -999.9.
float CPortalSet::getWaterHeight(CVector& p) { return waterEnabled ? gWater->getDynamicHeight(&p) : -999.9f; }

// Forwards whether or not water is enabled, so gWater must already exist.
void CPortalSet::setWaterHeight(float height, float seconds) { gWater->setHeight(height, seconds); }
