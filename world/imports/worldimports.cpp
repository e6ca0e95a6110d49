// The world layer's import record (see worldimports.h), and the real calls
// its test seams default to.
#include "world/imports/worldimports.h"

#include "render/facade/mini3d.h"
#include "render/model/material.h"
#include "render/model/mesh.h"
#include "render/model/model.h"
#include "world/level/portalset.h"
#include "world/level/room.h"
#include "world/scene/vorakset.h"
#include "world/weather/weather.h"

namespace {
// Keeps the single record of calls in force and supplies the default targets of its seams. The
// worldcalls functions are thin forwards that read the global portal set, set or weather anew at
// each call, so rebinding one needs no change to the record. Constant initialization makes the
// defaults ready before any start-up code runs.
constinit SWorldImports imports;
}  // namespace

const SWorldImports& worldImports() { return imports; }
// Replaces every entry: one left unset in the argument returns to its default, so changing a few
// means starting from a copy of worldImports().
void setWorldImports(const SWorldImports& record) { imports = record; }

namespace worldcalls {

void computeVis(const CVector* viewPos) { gPortalSet->computeVis(viewPos); }
int getActorRenderList(CVorakActor** out) { return gPortalSet->getActorRenderList(out); }
void weatherRender() { gWeather->render(); }
void renderAuraVision() { gSet->renderAuraVision(); }
void renderZoomVision() { gSet->renderZoomVision(); }
void renderSlowMo() { gSet->renderSlowMo(); }
void renderBloodRage() { gSet->renderBloodRage(); }
bool renderMirrorView(CVorakActor* glass) { return gSet->renderMirrorView(glass); }
void renderShadowPS2() { gSet->renderShadowPS2(); }

void selectMaterial(CMaterial* material) { material->select(); }
void drawMesh(CMesh* mesh) { mesh->render(); }
void drawRenderPackets(CRenderPacket** list, int count) { CRenderPacket::renderPacketList(list, count); }
void drawVertices(const SVertex* v, int vertexCount, unsigned short* indices, int triangleCount) {
    CMini3D::polyList(v, vertexCount, indices, triangleCount);
}

int findRoomForPoint(const CVector& p) { return gPortalSet->findRoomForPoint(p); }
// A room index outside the level's rooms is not outdoors.
bool isRoomOutdoors(int room) {
    // The order matters: the range is checked before the array is read, and the pointer before its
    // flag. Room -1, a point in no room, gives false.
    return room >= 0 && room < gPortalSet->roomCount && gPortalSet->rooms[room] && gPortalSet->rooms[room]->outdoors;
}
bool areRoomsAdjacent(int a, int b) { return gPortalSet->areRoomsAdjacent(a, b); }
bool levelCollision(CCollisionInfo& q) { return gPortalSet->collisionDetection(q); }

}  // namespace worldcalls
