// Choosing the renderer's three lights for an actor: the level's omni lights
// that see its room, this frame's glows and the sun, each weighted by
// (R - d) / R, strongest first; and the queued spots that fall on it.
#include "world/scene/scenelights.h"

#include <math.h>

#include "render/facade/mini3d.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

// The omni list is shared scratch: sortOmniLightsOnActor and findOmniLightsOnPoint each restart
// it, so its entries hold only until the next call of either. It stores pointers to lights, not
// copies.
int omniLightCount = 0;
SOmniLight omniLightList[kMaxOmniLights];
int dynamicLightCount = 0;
// This list and the texture and blend lists below run in parallel: entry s of each describes the
// same spot. The pointers lead into spotList, so they hold only while that queue stays as it is.
CPortalLight* dynamicLightList[kMaxDynamicLights];
textureStruct* dynamicLightTexture[kMaxDynamicLights];
int dynamicLightBlend[kMaxDynamicLights];
// The sun recast as an omni light so that it can compete with lamps by weight. It is rewritten for
// each actor while the sun has a colour.
CPortalLight moonLight;

namespace {

constexpr int kAuraVision = 2;
constexpr float kSunDistance = 200.0f;
constexpr float kSunReach = 400.0f;

// Blackens the slots from `from` upward. Without it, lights set for the previous object would go
// on shining on this one. A `from` of kMaxActorLights does nothing.
void lightsOff(int from) {
    for (int k = from; k < kMaxActorLights; ++k) {
        CMini3D::setLightVector(CVector(0.0f, 0.0f, 0.0f), k);
        CMini3D::setLightColor(0.0f, 0.0f, 0.0f, k);
    }
}

void whiteFromAbove() {
    // Light vectors point the way the light travels, so (0, -1, 0) shines downward.
    CMini3D::setLightVector(CVector(0.0f, -1.0f, 0.0f), 0);
    CMini3D::setLightColor(1.0f, 1.0f, 1.0f, 0);
    lightsOff(1);
}

bool lightSeesRoom(const CPortalLight& light, int room) {
    // The count is capped to the size of the rooms array. A light with no rooms sees none.
    const int count = light.roomCount < kMaxLightRooms ? light.roomCount : kMaxLightRooms;
    for (int i = 0; i < count; ++i)
        if (light.rooms[i] == room) return true;
    return false;
}

CVector referencePoint(const CVorakActor* actor) {
    return CVector(actor->location.x, actor->boundsCentre.y, actor->location.z);
}

// Appends the light when it reaches the actor's box; false when the list is full.
void considerLight(CVorakActor* actor, const CVector& p, CPortalLight* light) {
    // A full list ignores further lights without comparing weights, so the order in which callers
    // offer them matters.
    if (omniLightCount >= kMaxOmniLights) return;
    const float range = light->farDistance;
    if (range <= 0.0f) return;
    const float d = (light->position - p).length();
    if (d > range + actor->boundingRadius) return;
    // The offset to the light is brought into the actor's own frame, because boundingBox is tested
    // there and not in world axes.
    const CVector local = actor->dirMat.xformI2B(light->position - actor->location.pos());
    if (!actor->boundingBox.intersectsSphere(local, range)) return;
    const float w = (range - d) / range;
    // The earlier distance test is only a coarse one. With range 10, radius 3 and distance 12 it
    // passes (12 <= 13), but the weight is (10 - 12) / 10 = -0.2 and the light is dropped here.
    if (!(w > 0.0f)) return;
    omniLightList[omniLightCount++] = {d, w, light};
}

// Exchange sort of the list, strongest first; equal weights keep their order.
void sortStrongestFirst() {
    for (int i = 0; i < omniLightCount; ++i)
        for (int j = i + 1; j < omniLightCount; ++j)
            if (omniLightList[j].weight > omniLightList[i].weight) {
                const SOmniLight t = omniLightList[i];
                omniLightList[i] = omniLightList[j];
                omniLightList[j] = t;
            }
}

// Whether a ray from a to b, through the level alone, hits nothing.
bool clearLine(const CVector& a, const CVector& b) {
    CCollisionInfo q;
    q.setupRay(a, b);
    // Only whether something is hit matters, not what is nearest, so the search may end at the
    // first hit.
    q.stopAtFirstHit = true;
    q.purpose = 0;
    q.ignoreAllActors();
    return !gPortalSet->collisionDetection(q);
}

void setColouredLight(int k, const CVector& dir, float weight, int colour) {
    CMini3D::setLightVector(dir, k);
    // Turns a 0xRRGGBB colour into channels scaled by the weight: 0xFF8000 at weight 0.5 gives
    // about 0.5, 0.25 and 0.
    const float w = weight / 255.0f;
    CMini3D::setLightColor(w * ((colour >> 16) & 255), w * ((colour >> 8) & 255), w * (colour & 255), k);
}

CVector unitFrom(const CVector& from, const CVector& to) {
    CVector dir = to - from;
    const float len = dir.length();
    // A light exactly at the target has no direction; the zero vector avoids dividing by zero.
    return len > 0.0f ? dir * (1.0f / len) : CVector(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Gathers the level's potentially visible lights, then the glows, then the sun, sorts them and
// keeps at most maxLights. A null actor leaves the list empty. The shadow pass uses different
// filters: it drops lights with actorLightFlag and takes only glows marked as casting shadows.
void CVorakSet::sortOmniLightsOnActor(CVorakActor* actor, int shadowPass, int maxLights) {
    omniLightCount = 0;
    if (!actor) return;
    const CVector p = referencePoint(actor);
    for (int i = 0; i < gPortalSet->potentiallyVisibleLightCount; ++i) {
        const int index = gPortalSet->potentiallyVisibleLights[i];
        if (index < 0 || index >= gPortalSet->lightCount) continue;
        CPortalLight* light = &gPortalSet->lights[index];
        if (!lightSeesRoom(*light, actor->centreRoom) || light->omni != 1 || !light->enabled) continue;
        if (shadowPass && light->actorLightFlag) continue;
        considerLight(actor, p, light);
    }
    for (int g = 0; g < glowCount && g < kMaxGlows; ++g) {
        if (!shadowPass && glowLightWhat[g] == kGlowSpriteOnly) continue;
        if (shadowPass && !glowCastShadows[g]) continue;
        considerLight(actor, p, &glowList[g]);
    }
    const int* sun = gPortalSet->sunColour;
    if (sun[0] || sun[1] || sun[2]) {
        // Placed 200 units back along the sun's direction with a reach of 400, so given a unit
        // direction and a centred box its weight is about (400 - 200) / 400 = 0.5. Nearby lamps
        // above that rank before the sun.
        moonLight.position = actor->boundsCentre - gPortalSet->sunDirection * kSunDistance;
        moonLight.farDistance = kSunReach;
        moonLight.colour = sun[0] * 65536 + sun[1] * 256 + sun[2];
        considerLight(actor, p, &moonLight);
    }
    sortStrongestFirst();
    if (maxLights < 0) maxLights = 0;
    // The cut has to follow the sort, so that it is the weakest lights that go.
    if (omniLightCount > maxLights) omniLightCount = maxLights;
}

void CVorakSet::computeActorDynamicLightList(CVorakActor* actor) {
    const SWorldImports& imports = worldImports();
    const int vision = imports.renderViewVisionMode();
    static const int characterHash = actorNameHash("CCharacter");
    if (actor && vision == kAuraVision && actorCast(actor, characterHash)) {
        // Health sets the colour of a character in aura vision: at 0.25 the light is 0.75 red and
        // 0.25 green. It points along the third column of camOrient, so it turns with the camera.
        const float f = imports.healthFraction(actor);
        CMini3D::setAmbientLight(0.0f);
        CMini3D::setLightVector(CVector(camOrient.m[0][2], camOrient.m[1][2], camOrient.m[2][2]), 0);
        CMini3D::setLightColor(1.0f - f, f, 0.0f, 0);
        lightsOff(1);
        return;
    }
    if (!actor) {
        dynamicLightCount = 0;
        omniLightCount = 0;
        whiteFromAbove();
        CMini3D::setAmbientLight(gPortalSet->ambientLight);
        return;
    }
    if (actor->selfIlluminated) {
        whiteFromAbove();
        // Full ambient light makes the actor bright whatever the level's lighting.
        CMini3D::setAmbientLight(1.0f);
        return;
    }
    dynamicLightCount = 0;
    for (int s = 0; s < spotCount && s < kMaxSpots; ++s) {
        // A spot doesn't fall on the actor that owns it.
        if (spotOwnerList[s] == actor) continue;
        CVector centre = actor->boundsCentre;
        if (!spotList[s].isSphereVisible(&centre, actor->boundingRadius)) continue;
        // Spots are taken in queue order and not ranked; once the list is full, the remaining ones
        // are left out.
        if (dynamicLightCount >= kMaxDynamicLights) break;
        dynamicLightList[dynamicLightCount] = &spotList[s];
        dynamicLightTexture[dynamicLightCount] = spotTexList[s];
        dynamicLightBlend[dynamicLightCount] = spotBlendList[s];
        ++dynamicLightCount;
    }
    sortOmniLightsOnActor(actor, 0, kMaxActorLights);
    const CVector p = referencePoint(actor);
    const int lit = omniLightCount < kMaxActorLights ? omniLightCount : kMaxActorLights;
    for (int k = 0; k < lit; ++k) {
        const CPortalLight* light = omniLightList[k].light;
        setColouredLight(k, unitFrom(light->position, p), omniLightList[k].weight, light->colour);
    }
    // Slots that found no light must be cleared, since the renderer keeps what the last actor set.
    lightsOff(lit);
    CMini3D::setAmbientLight(gPortalSet->ambientLight);
    CMini3D::setLightEnable(1);
}

// Unlike the actor version, this goes through all the level's lights, not just the potentially
// visible ones, and leaves out glows and sun. The sorted list is built even when info is null. A
// caller can keep info and apply it later through setOmniLightsFromInfo.
void CVorakSet::findOmniLightsOnPoint(SOmniLightInfo* info, CVector& point, float radius, int room,
                                      bool testOcclusion) {
    dynamicLightCount = 0;
    omniLightCount = 0;
    for (int i = 0; i < gPortalSet->lightCount && omniLightCount < kMaxOmniLights; ++i) {
        CPortalLight* light = &gPortalSet->lights[i];
        if (!lightSeesRoom(*light, room) || light->omni != 1 || !light->enabled) continue;
        const float range = light->farDistance;
        if (range <= 0.0f) continue;
        const float d = (light->position - point).length();
        if (d > range + radius) continue;
        const float w = (range - d) / range;
        if (!(w > 0.0f)) continue;
        // The ray through the level is the costliest test, so it runs last, on lights that have
        // already passed the others.
        if (testOcclusion && !clearLine(point, light->position)) continue;
        omniLightList[omniLightCount++] = {d, w, light};
    }
    sortStrongestFirst();
    if (!info) return;
    info->count = omniLightCount < kMaxActorLights ? omniLightCount : kMaxActorLights;
    for (int k = 0; k < kMaxActorLights; ++k) {
        // Unused slots get a null light and weight 0, which setOmniLightsFromInfo treats as the
        // end of the list.
        info->light[k] = k < omniLightCount ? omniLightList[k].light : nullptr;
        info->weight[k] = k < omniLightCount ? omniLightList[k].weight : 0.0f;
    }
}

// Applies a stored choice of lights without searching again; directions are worked out afresh for
// the given point. A null info gives no omni lights, but the sun and ambient light are still set.
void CVorakSet::setOmniLightsFromInfo(SOmniLightInfo* info, CVector& point, CVorakActor* actor, int testSun) {
    (void)actor;
    int count = info ? info->count : 0;
    if (count < 0) count = 0;
    if (count > kMaxActorLights) count = kMaxActorLights;
    omniLightCount = count;
    for (int k = 0; k < count; ++k) {
        const CPortalLight* light = info->light[k];
        if (!light) {
            lightsOff(k);
            count = k;
            break;
        }
        setColouredLight(k, unitFrom(light->position, point), info->weight[k], light->colour);
    }
    // Must come before the sun below, or it would blacken slot 2 again.
    lightsOff(count);
    const int* sun = gPortalSet->sunColour;
    if ((sun[0] || sun[1] || sun[2]) &&
        (!testSun || clearLine(point, point - gPortalSet->sunDirection * 1000.0f))) {
        // Here the sun doesn't compete by weight: when it shines it takes slot 2 at full strength,
        // replacing any light put there above. With testSun set, it must also have a clear line of
        // 1000 direction lengths back towards it.
        CMini3D::setLightVector(gPortalSet->sunDirection, 2);
        CMini3D::setLightColor(sun[0] / 255.0f, sun[1] / 255.0f, sun[2] / 255.0f, 2);
    }
    CMini3D::setAmbientLight(gPortalSet->ambientLight);
    CMini3D::setLightEnable(1);
}
