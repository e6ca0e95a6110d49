// The world as the game views see it: the collision queries of the hero
// camera's ceiling ray and of the orbit cameras' wall test, the water height
// under the camera, the portal set's camera-jump flag that a cut sets, and
// what the last render saw and drew (rooms and drawing counters). By default
// the queries go through the scene's forwarders (CVorakSet) and the rest to
// the portal set; a test binds a world of its own and restores the saved
// hooks after.
#pragma once

class CCollisionInfo;
class CVector;

struct SGameViewWorldHooks {
    // Runs the query against the level and the actors it does not ignore;
    // true on a hit, which the query then holds.
    bool (*collisionDetection)(CCollisionInfo& q);
    // The water surface's height at p; -999.9 where there is none.
    float (*getWaterHeight)(const CVector& p);
    // Tells the streaming of geometry that the camera jumped.
    void (*setCameraJump)();
    // Copies up to max indices of the rooms the last render saw; the count.
    int (*getVisibleRooms)(int* rooms, int max);
    // The 18 running drawing counters: twelve of the scene, two of the
    // portal set, two of the fire, two of gore.
    void (*readRenderCounters)(int* counters);
};

// Replaces the hooks; a null entry is no hit, no water, no rooms, zero
// counters, no flag.
void setGameViewWorldHooks(const SGameViewWorldHooks& hooks);
// The hooks in place (tests save and restore them).
const SGameViewWorldHooks& gameViewWorldHooks();
// The world's default hooks (the scene and the portal set).
SGameViewWorldHooks defaultGameViewWorldHooks();
