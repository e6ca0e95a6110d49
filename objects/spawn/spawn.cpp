// The spawn point: its archive, set-up, the creature it places and its debug
// box.
#include "objects/spawn/spawn.h"

#include <cstdio>

#include "characters/character/character.h"
#include "game/loop/game.h"
#include "game/mission/mission.h"
#include "world/scene/vorakset.h"

// Turns a creature type into a class name and, on request, brings a creature of that class into
// play at this point. setup() derives the name, so it must run before spawnNewEnemy() asks the
// mission for a match. The placed creature is entered in the scene's list of near characters,
// which also limits further spawns.
ACTOR_TYPE_DEFINE(CSpawn, CVorakActor, 1);

CSpawn::CSpawn() { neverProcess = 1; }

const char* CSpawn::classNameOf(int type) {
    static const char* const kNames[] = {nullptr, "CHuman", "CSoldier", nullptr, "CBeast",  "CCrab",   "CCrawler",
                                         "CDog",  "CParasite", "CPiranha", "CRoach", "CSpider", "CSwarm"};
    return type >= 0 && type < int(sizeof kNames / sizeof kNames[0]) ? kNames[type] : nullptr;
}

// The class name is not archived, since setup() derives it from the type.
void CSpawn::archive() {
    CVorakActor::archive();
    archiveInt(&enemySpawnType, "enemySpawnType");
}

bool CSpawn::setup(char* errorText, CStrList& cacheList) {
    if (!CVorakActor::setup(errorText, cacheList)) return false;
    renderOpaque = 0;
    renderTransparentFlag = gGame->debugDisplayMode != 0;
    CBoundingBox3D box;
    // The box stands on the point, with 0.1 added below and above: a height of 1 spans -0.1 to
    // 1.1.
    box.min = CVector(-spawnBoxSize.x / 2, -0.1f, -spawnBoxSize.z / 2);
    box.max = CVector(spawnBoxSize.x / 2, spawnBoxSize.y + 0.1f, spawnBoxSize.z / 2);
    setBoundingBox(box);
    if (const char* selected = classNameOf(enemySpawnType))
        snprintf(spawnClassName, sizeof spawnClassName, "%s", selected);
    return true;
}

bool CSpawn::spawnNewEnemy() {
    // This test also keeps the write at the end of the list within bounds.
    if (gSet->nearCharacterCount >= kMaxNearCharacters) return false;
    CVorakActor* found = gSit->findActorToSpawn(spawnClassName);
    auto* creature = static_cast<CCharacter*>(actorCast(found, CCharacter::registryEntry.nameHash));
    if (!creature) return false;
    creature->spawn(location, orient, 0);
    float distanceSq = 0.0f;
    // Measured after spawn() has placed the creature. The product is the squared distance, and it
    // stays 0 when there is no hero.
    if (CCharacter* hero = gHeroList[0]) {
        const CVector d = creature->location.pos() - hero->location.pos();
        distanceSq = d * d;
    }
    gSet->nearCharacterList[gSet->nearCharacterCount++] = {creature, distanceSq};
    return true;
}

bool CSpawn::renderTransparent() {
    if (gSet->shadowRenderMode || !gGame->debugDisplayMode) return false;
    instance();
    const bool visible = gSet->isBoxVisible(boundingBox);
    instanceRestore();
    if (!visible) return false;
    // White remains for types without a case of their own, such as 1 and 4.
    int r = 255, g = 255, b = 255;
    switch (enemySpawnType) {
        case 2:
        case 5: r = 255, g = 0, b = 255; break;
        case 3:
        case 6: r = 0, g = 255, b = 0; break;
        case 7: r = 0, g = 0, b = 255; break;
        case 8: r = 255, g = 255, b = 0; break;
        case 9: r = 0, g = 255, b = 255; break;
        case 10: r = 128, g = 0, b = 255; break;
        case 11: r = 255, g = 0, b = 0; break;
        case 12: r = 255, g = 128, b = 0; break;
        default: break;
    }
    drawBoxSolid(r, g, b, 64);
    return true;
}
