// The damage rule the bosses of the crawling creatures share (the roach
// boss, the spider boss, the swarm boss, the piranha boss): a few weapons do
// a fixed amount whatever they carry, every hit taken flashes the boss
// white, and the hero cannot lose a fight he is already out of: while he is
// dead a killing blow leaves the boss 5 hit points.
//
// Each boss keeps its own hurt (when it is vulnerable, its shield, its
// voice); it takes these steps from here so that the rule is one.
#pragma once

struct SDamageInfo;
class CCharacter;
class CMaterial;

// The hit points a boss keeps when the hero is dead.
inline constexpr float kBossSparedHitPoints = 5.0f;

// The amount a boss takes from a hit: an explosion (112) 50, the Zeus gun
// (weapon code 10) 75, the sonic weapon (125) 100, a stake (104) 40, the
// later rule winning where two meet (a sonic hit fired by the Zeus gun does
// 100); any other hit its own amount.
float bossFixedAmount(const SDamageInfo& damage);

// The floor mend: the amount that takes a boss down to the spared hit
// points, max(0, hitPoints - 5). A boss already at or below 5 loses
// nothing and is never healed up to 5.
float bossFloorAmount(float hitPoints);

// True when the hero (the first of the hero list) is dead: there is one and
// his hit points are at or below 0. No hero is not a dead one.
bool bossHeroDead();

// The amount a boss with hitPoints takes: `amount` unless it would bring
// the boss to 0 or below while the hero is dead, then the floor mend.
float bossSparedAmount(float hitPoints, float amount);

// Both steps: the fixed amount of the hit, spared while the hero is dead.
float bossHurtAmount(const CCharacter& boss, const SDamageInfo& damage);

// The white flash's material: defaults, the texture "white.tif", self-lit.
// Cached by the call (the boss's set-up puts it in the cache list this way).
void bossFlashMaterial(CMaterial& material);

// The white flash: while flashTime is above 0 the boss's model is drawn
// again in the flash material, unlit, added (destination blend 1) at opacity
// 0.5 x flashTime. Nothing otherwise.
void bossRenderFlash(CCharacter& boss, CMaterial& material, float flashTime);
