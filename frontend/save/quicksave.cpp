// The quick save's checkpoint: taken from the hero, the map, the score, the
// mission's powerups, the level's breakable pieces and the event list, and
// given back to them.
#include <cstdio>
#include <cstring>

#include "characters/character/character.h"
#include "characters/mainchar/mainchar.h"
#include "characters/weapon/gun.h"
#include "effects/fire/fire.h"
#include "frontend/levelmap/levelmap.h"
#include "frontend/save/savegame.h"
#include "frontend/score/score.h"
#include "game/events/eventlist.h"
#include "game/mission/mission.h"
#include "objects/powerup/powerup.h"
#include "runtime/base/gtfo.h"
#include "world/actor/actortype.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"

// Copies the state of a running level into one in-memory checkpoint and writes it back later.
// doQuickSave reads the live hero, score, actor list, portal set and event list into fixed arrays
// and sets valid last; doQuickLoad does nothing while valid is 0. Powerups and breakable pieces
// are stored by name, not by pointer, so loading walks the live lists again and matches names. The
// map fog stays with gLevelMap, which needs its own save and load call here.
SQuickSave gQuickSave;

const char* const kQuickSaveFlagNames[kQuickSaveFlags] = {
    "HasRedKey",         "HasGreenKey",       "HasBlueKey",        "BlastDoor1Open",  "BlastDoor2Open",
    "BlastDoor3Open",    "NetworkNodeHit",    "bossRoom1Complete", "bossRoom2Complete", "bossRoom3Complete",
    "DestructSwitch1",   "DestructSwitch2",   "DestructSwitch3",   "DestructSwitch4"};

namespace {

// Callers test the result for null before they touch the hero.
CMainCharacter* theHero() {
    return static_cast<CMainCharacter*>(actorCast(gHeroList[0], CMainCharacter::registryEntry.nameHash));
}

CPowerup* asPowerup(CVorakActor* a) {
    return static_cast<CPowerup*>(actorCast(a, CPowerup::registryEntry.nameHash));
}

// A name into a 32-byte entry, cut to fit and always terminated.
void copyName(char (&out)[kQuickSaveNameSize], const char* name) { snprintf(out, sizeof out, "%s", name); }

}  // namespace

SQuickSave::SQuickSave() {
    score.init();
}

void SQuickSave::doQuickSave() {
    CMainCharacter* hero = theHero();
    if (!hero) return;
    weaponType = hero->getCurrentWeaponType();
    for (int i = 0; i < kQuickSaveWeapons; ++i) {
        CGun* gun = hero->heroGun(i);
        // A slot without a gun is stored as 0 rounds, so old data never stays in the entry.
        weapons[i].ammo = gun ? int(gun->getAmmoCount()) : 0;
        weapons[i].owned = hero->gunOwned(i) ? 1 : 0;
    }
    CGun* first = hero->heroGun(0);
    // Only slot 0's level is recorded; loading gives that one level to every gun.
    weaponLevel = first ? int(first->level) : 0;
    gLevelMap->saveMapFog();
    position = hero->location.pos();
    orientation = hero->orient;
    health = hero->maxHitPoints;
    score.setLevelTime(gScore->levelTime);
    levelTime = gScore->levelTime;

    memset(powerupNames, 0, sizeof powerupNames);
    powerupCount = 0;
    for (CVorakActor* a = gSit->actorList; a; a = a->missionNext) {
        CPowerup* p = asPowerup(a);
        // Taken powerups are left out, so the list names just those still lying in the level.
        if (!p || !p->available) continue;
        // Checked before the write: with 128 names stored, the next one stops the game instead of
        // running past the array.
        if (powerupCount == kQuickSaveEntries) GTFO("Too many powerups for quicksave.");
        copyName(powerupNames[powerupCount++], p->name);
    }

    breakerCount = 0;
    for (int i = 0; i < gPortalSet->breakerCount; ++i) {
        if (breakerCount == kQuickSaveEntries) GTFO("Too many breakers for quicksave.");
        const CBreaker& b = gPortalSet->breakers[i];
        copyName(breakers[breakerCount].name, b.name);
        breakers[breakerCount++].damage = b.currentDamage;
    }

    for (int i = 0; i < kQuickSaveFlags; ++i)
        if (gEventList->isActive(kQuickSaveFlagNames[i])) eventFlags[i] = 1;
    switchCount = gEventList->getCounter("SwitchCount");
    valid = 1;
}

int SQuickSave::doQuickLoad() {
    if (!valid) return 0;
    CMainCharacter* hero = theHero();
    if (!hero) {
        valid = 0;
        return 0;
    }
    // Ownership is set for all eight slots, even those without a gun object; ammunition and level
    // need the object.
    for (int i = 0; i < kQuickSaveWeapons; ++i) {
        hero->setGunOwned(i, weapons[i].owned != 0);
        CGun* gun = hero->heroGun(i);
        if (!gun) continue;
        // Ammunition is only raised: with 40 saved, a gun now at 25 goes to 40 and one at 60 keeps
        // 60. A gun that is unlimited now is left alone.
        if (gun->ammoCount != kUnlimitedAmmo && gun->ammoCount < weapons[i].ammo) gun->ammoCount = weapons[i].ammo;
        gun->setLevel(float(weaponLevel));
    }
    hero->setCurrentWeapon(weaponType);
    gLevelMap->loadMapFog();
    hero->warpTo(position, orientation);
    hero->maxHitPoints = health;
    // health holds the saved maximum, so the hero comes back with full hit points.
    hero->hitPoints = health;
    gScore->setLevelTime(levelTime);
    gScore->enemyCount = 0;
    gScore->resetTalliedBonuses();

    for (CVorakActor* a = gSit->actorList; a; a = a->missionNext) {
        CPowerup* p = asPowerup(a);
        if (!p) continue;
        // Powerups whose names are not in the list keep their present state; none is taken away
        // here.
        for (int i = 0; i < powerupCount; ++i)
            if (strncmp(powerupNames[i], p->name, kQuickSaveNameSize) == 0) {
                p->available = true;
                break;
            }
    }

    // The flag must cover every setCurrentDamage call of the loop and be lowered again after it.
    gResettingBreakers = 1;
    for (int i = 0; i < gPortalSet->breakerCount; ++i) {
        CBreaker& b = gPortalSet->breakers[i];
        // The first saved entry with the piece's name wins; a piece without one keeps its present
        // damage.
        for (int j = 0; j < breakerCount; ++j)
            if (strncmp(breakers[j].name, b.name, kQuickSaveNameSize) == 0) {
                b.setCurrentDamage(breakers[j].damage);
                break;
            }
    }
    gResettingBreakers = 0;

    for (int i = 0; i < kQuickSaveFlags; ++i)
        if (eventFlags[i] == 1) gEventList->setPersistentEvent(kQuickSaveFlagNames[i], 1);
    gEventList->setCounter("SwitchCount", switchCount);
    return 1;
}

// The powerup and breaker lists keep their contents; clearing valid is enough to stop doQuickLoad
// from using them.
void SQuickSave::reset() {
    memset(weapons, 0, sizeof weapons);
    weaponLevel = 0;
    valid = 0;
    position = CVector(0, 0, 0);
    orientation = CVector(0, 0, 0);
    memset(eventFlags, 0, sizeof eventFlags);
    switchCount = 0;
    levelTime = 0.0f;
}
