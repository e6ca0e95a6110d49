// The scene's tables and the set's lifecycle: loading the set into the
// portal set, the light reset every transition runs, the character and
// water-actor tables, and the glow and spot queues.
#include "world/scene/vorakset.h"

#include <stdio.h>
#include <string.h>

#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/message.h"
#include "world/actor/actor.h"
#include "world/actor/actortype.h"
#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/levelpasses.h"
#include "world/scene/scenelights.h"
#include "world/water/wateractor.h"
#include "world/weather/weather.h"

// With static storage, every member that has no initializer starts at zero, so the counts are
// valid and the tables empty before anything is loaded.
CVorakSet ourSet;
CVorakSet* gSet = &ourSet;

// Slot i of the four glow arrays describes one glow, and the spot arrays are paired the same way,
// so an index is valid only below its count and every array of the group must be filled for it.
int glowCount = 0;
CPortalLight glowList[kMaxGlows];
signed char glowLightWhat[kMaxGlows];
signed char glowCastShadows[kMaxGlows];
signed char glowUseWhiteTexture[kMaxGlows];
int spotCount = 0;
CPortalLight spotList[kMaxSpots];
textureStruct* spotTexList[kMaxSpots];
int spotBlendList[kMaxSpots];
CVorakActor* spotOwnerList[kMaxSpots];
int inScene = 0;
// CVorakSet::render scales this by 63 and truncates: 0.25 gives 15.75, so 15, and the screen is
// brightened with 0xff0f0f0f. Zero or less skips the boost.
float gameBrightness = 0.25f;
CVorakActor* gSimActor = nullptr;

namespace {

constexpr float kMinGlowSize = 0.01f;

int characterHash() {
    static const int hash = actorNameHash("CCharacter");
    return hash;
}

// The shared tail of every transition of the set: nothing of the last play
// (lights, glows, spots, objective actors, near characters) survives.
void resetLights(CVorakSet& set) {
    gPortalSet->resetState();
    dynamicLightCount = 0;
    omniLightCount = 0;
    glowCount = 0;
    spotCount = 0;
    set.objectiveActorCount = 0;
    for (SNearCharacter& near : set.nearCharacterList) near = {nullptr, 0.0f};
}

}  // namespace

// Shifts the tail down so the order of the remaining actors is kept: removing B from A, B, C, D
// leaves A, C, D with a count of 3. An actor that is not listed changes nothing. Only actorList is
// edited here; the character and water tables change when buildCharacterList runs.
void CVorakSet::removeActor(CVorakActor* actor) {
    for (int i = 0; i < actorCount; ++i) {
        if (actorList[i] != actor) continue;
        for (int j = i + 1; j < actorCount; ++j) actorList[j - 1] = actorList[j];
        --actorCount;
        // The shift leaves a second copy of the last pointer in the vacated slot.
        actorList[actorCount] = nullptr;
        return;
    }
}

bool CVorakSet::load(const char* setPath, char* errorText) {
    (void)errorText;
    char name[kFileNameSize] = "";
    splitFilename(setPath ? setPath : "", nullptr, nullptr, name, nullptr);
    // Names are cut to 63 characters plus the terminator, and the file name is built from the cut
    // name. A path such as "sets/dock.abc" gives "dock" and then "dock.pst".
    snprintf(setName, sizeof setName, "%s", name);
    char file[kFileNameSize] = "";
    mergeFilename(file, nullptr, nullptr, setName, ".pst");
    snprintf(setFileName, sizeof setFileName, "%s", file);
    worldImports().loadingProgress(messageLookup("Loading set geometry"), 0.0f);
    gPortalSet->load(setFileName);
    resetLights(*this);
    return true;
}

void CVorakSet::unload() {
    setName[0] = 0;
    setFileName[0] = 0;
    gPortalSet->unload();
}

void CVorakSet::initScene() {
    gWeather->setWeather(0);
    levelInitScene();
    setWindow(0.0f, 0.0f, static_cast<float>(PIXX), static_cast<float>(PIXY));
    resetLights(*this);
    inScene = 1;
}

void CVorakSet::killScene() {
    gPortalSet->killScene();
    resetLights(*this);
    inScene = 0;
}

void CVorakSet::resetState() { resetLights(*this); }

void CVorakSet::process() {
    // The queues are emptied before the level's step, so whatever is queued during or after it
    // stays for the render. renderScene also zeroes glowCount at its end but leaves spotCount, so
    // spots last until the next call here.
    glowCount = 0;
    spotCount = 0;
    levelProcess();
}

void CVorakSet::cacheTextures() {
    debugPrint("CVorakSet::cacheTextures {\n");
    levelCache();
    worldImports().targetFxCache();
    gWeather->cache();
    hdrCache();
    debugPrint("} CVorakSet::cacheTextures\n");
}

void CVorakSet::buildCharacterList() {
    characterCount = 0;
    waterActorCount = 0;
    // The hero's slot counts as used while its character is still null, so readers must accept a
    // null entry 0.
    nearCharacterCount = 1;
    nearCharacterList[0].character = nullptr;
    const int count = actorCount < 0 ? 0 : (actorCount > kMaxSceneActors ? kMaxSceneActors : actorCount);
    for (int i = 0; i < count; ++i) {
        CVorakActor* actor = actorList[i];
        if (CVorakActor* c = actorCast(actor, characterHash())) {
            // This needs no bound check because characterList is as large as actorList. The cast
            // keeps the address unchanged, so it relies on the actor base sitting at the start of
            // CCharacter.
            characterList[characterCount++] = reinterpret_cast<CCharacter*>(c);
        } else if (CVorakActor* w = actorCast(actor, CWaterActor::registryEntry.nameHash)) {
            // Tested before the store: the 800th water actor still fits and the 801st is fatal.
            if (waterActorCount >= kMaxWaterActors) GTFO("Too many water wators in the set.");
            waterActorList[waterActorCount++] = static_cast<CWaterActor*>(w);
        }
    }
}

void CVorakSet::setSunlight(CVector direction, float intensity) {
    (void)direction;
    (void)intensity;
    GTFO("Old function CVorakSet::setSunlight called");
}

void CVorakSet::addGlowNextFrame(CVector* pos, float size, unsigned colour, int lightWhat, int castShadows,
                                 int useWhiteTexture) {
    // A rejected glow is dropped silently; the null test must come before the visibility query,
    // which dereferences pos.
    if (glowCount >= kMaxGlows || size < kMinGlowSize || !pos) return;
    if (!gPortalSet->isPointPotentiallyVisible(*pos)) return;
    CPortalLight& glow = glowList[glowCount];
    glow.position = *pos;
    glow.farDistance = size;
    // The cast only stores the bits; renderScene casts them back to unsigned before drawing. Slots
    // are reused without clearing, so a field not assigned here keeps its earlier value.
    glow.colour = static_cast<int>(colour);
    glow.omni = 1;
    glow.enabled = 1;
    glowLightWhat[glowCount] = static_cast<signed char>(lightWhat);
    glowCastShadows[glowCount] = static_cast<signed char>(castShadows);
    glowUseWhiteTexture[glowCount] = static_cast<signed char>(useWhiteTexture);
    ++glowCount;
}

void CVorakSet::addSpotNextFrame(CVector* pos, CVector* orient, float focal, textureStruct* tex, int blend,
                                 CVorakActor* owner) {
    if (spotCount >= kMaxSpots || !pos) return;
    if (!gPortalSet->isPointPotentiallyVisible(*pos)) return;
    CPortalLight& spot = spotList[spotCount];
    spot.position = *pos;
    spot.orientation = orient ? *orient : CVector(0.0f, 0.0f, 0.0f);
    spot.focalLength = focal;
    spot.farDistance = 255.0f;
    spot.nearDistance = 1.0f;
    // direction from the angles, and the projector matrix the cone test of
    // the actors' lights reads (never the one of the slot's last spot).
    spot.computeMatrices();
    spot.omni = 0;
    spot.enabled = 1;
    // Full strength before the distance fade in renderScene: with fogMax 1000, a spot 250 from the
    // camera is drawn at 0.75.
    spot.opacity = 1.0f;
    spotTexList[spotCount] = tex;
    spotBlendList[spotCount] = blend;
    spotOwnerList[spotCount] = owner;
    ++spotCount;
}
