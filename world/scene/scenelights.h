// The lights the scene chooses for each actor it draws: up to three of the
// level's omni lights, this frame's glows and the sun, weighted by how deep
// the actor sits in each one's range, and the queued spots falling on it.
#pragma once
#include "world/level/portallight.h"

class CVorakActor;

constexpr int kMaxOmniLights = 512;
constexpr int kMaxDynamicLights = 128;
constexpr int kMaxActorLights = 3;

// The result of a point search: the strongest lights and their weights.
struct SOmniLightInfo {
    int count;  // 0 to 3
    CPortalLight* light[kMaxActorLights];
    float weight[kMaxActorLights];
};

struct SOmniLight {
    float distance;
    float weight;
    CPortalLight* light;
};

// The lights reaching the actor last sorted, strongest first.
extern int omniLightCount;
extern SOmniLight omniLightList[kMaxOmniLights];
// The queued spots falling on the actor being drawn.
extern int dynamicLightCount;
extern CPortalLight* dynamicLightList[kMaxDynamicLights];
extern textureStruct* dynamicLightTexture[kMaxDynamicLights];
extern int dynamicLightBlend[kMaxDynamicLights];
// The sun as a point light near the actor being lit.
extern CPortalLight moonLight;
