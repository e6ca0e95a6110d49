// The world as the rigid bodies and the simulated boxes see it: one
// collision query, answered against the level and the actors the query does
// not ignore. By default it is the level's own collision
// (CPortalSet::collisionDetection); a test binds a world of its own (a
// floor and walls of a few triangles) and restores the saved hooks after.
#pragma once

class CCollisionInfo;

struct SRigidBodyWorldHooks {
    // Runs the query; true on a hit, which the query then holds (its time,
    // point, normal and what was hit). Null: nothing is ever hit.
    bool (*collisionDetection)(CCollisionInfo& q);
};

// Replaces the hooks.
void setRigidBodyWorldHooks(const SRigidBodyWorldHooks& hooks);
// The hooks in place.
const SRigidBodyWorldHooks& rigidBodyWorldHooks();
// Runs q through the hooks in place; false when no hook is bound.
bool rigidBodyCollisionDetection(CCollisionInfo& q);
