// The portal set's pool of flying chunks (see chunkable.h).
#include "world/level/chunkable.h"

#include "render/facade/mini3d.h"
#include "runtime/math/mathutil.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

void CChunkable::process(float dt) {
    if (!alive) return;
    life -= dt;
    // A chunk whose life ends this frame dies before it moves.
    if (life <= 0.0f) {
        alive = false;
        return;
    }
    // The velocity changes first and the position uses the new value: from rest with dt 0.1, the
    // speed becomes 3.2 downwards and the chunk falls 0.32.
    velocity.y -= kChunkableGravity * dt;
    position += velocity * dt;
    orientation = CVector(wrapPi(orientation.x + spin.x * dt), wrapPi(orientation.y + spin.y * dt),
                          wrapPi(orientation.z + spin.z * dt));
    room = gPortalSet->findRoomForPoint(position);
}

void CChunkable::render() const {
    if (!alive || !mesh || !gPortalSet->isRoomPotentiallyVisible(room)) return;
    CMini3D::setOrigin(position);
    CMini3D::instance(orientation, CVector(0.0f, 0.0f, 0.0f));
    gSet->renderMesh(mesh, material);
    CMini3D::instanceRestore();
}

void processChunkables(CChunkable* pool, float dt) {
    for (int i = 0; i < kMaxChunkables; ++i) pool[i].process(dt);
}

void renderChunkables(const CChunkable* pool) {
    bool drew = false;
    for (int i = 0; i < kMaxChunkables; ++i)
        if (pool[i].alive) {
            pool[i].render();
            drew = true;
        }
    // Each drawn chunk moves the drawing origin, so it goes back to zero for what is drawn next.
    if (drew) CMini3D::setOrigin(CVector(0.0f, 0.0f, 0.0f));
}

void clearChunkables(CChunkable* pool) {
    // Resetting a record only drops its mesh and material pointers; nothing they point to is
    // freed.
    for (int i = 0; i < kMaxChunkables; ++i) pool[i] = CChunkable();
}
