// The damage rule the crawling creatures' bosses share (see bossrule.h).
#include "enemies/frame/bossrule.h"

#include <algorithm>

#include "enemies/frame/creature.h"
#include "render/model/material.h"
#include "world/actor/damage.h"

// Turns a hit into the points a boss loses: the type rules pick an amount, then a check cuts it
// when it would kill while the hero is dead. The hit points are only read here, so the caller
// subtracts the result. The flash helpers share one material, filled and cached at set-up and
// drawn over the boss later.
float bossFixedAmount(const SDamageInfo& damage) {
    float amount = damage.amount;
    if (damage.damageType == kDamageExplosion) amount = 50.0f;
    if (damage.weaponType == 10) amount = 75.0f;
    if (damage.damageType == kDamageSonic) amount = 100.0f;
    if (damage.damageType == kDamageStake) amount = 40.0f;
    return amount;
}

float bossFloorAmount(float hitPoints) { return std::max(0.0f, hitPoints - kBossSparedHitPoints); }

bool bossHeroDead() {
    const CCharacter* hero = gHeroList[0];
    return hero && hero->hitPoints <= 0.0f;
}

float bossSparedAmount(float hitPoints, float amount) {
    // With the hero dead, 30 hit points and an amount of 50 give 25.
    if (hitPoints - amount <= 0.0f && bossHeroDead()) return bossFloorAmount(hitPoints);
    return amount;
}

float bossHurtAmount(const CCharacter& boss, const SDamageInfo& damage) {
    return bossSparedAmount(boss.hitPoints, bossFixedAmount(damage));
}

void bossFlashMaterial(CMaterial& material) {
    creatureMaterial(material, "white.tif");
    material.flags |= CMaterial::kUnlit;
    material.cache();
}

void bossRenderFlash(CCharacter& boss, CMaterial& material, float flashTime) {
    if (flashTime > 0.0f) creatureRenderOverlay(boss, material, 0.5f * flashTime, 1, true);
}
