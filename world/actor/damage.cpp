// Damage records and attack ids.
#include "world/actor/damage.h"

#include "world/actor/actor.h"

int nextAttackId = 0;

// Default construction uses up an id, while a copied record keeps the id of its source and so
// still counts as the same attack.
SDamageInfo::SDamageInfo()
    : damageType(kDamageGeneric),
      attackId(getNextAttackId()),
      amount(0.0f),
      weaponType(0),
      origin(0, 0, 0),
      inflictor(nullptr),
      attacker(nullptr),
      hitPoint(0, 0, 0),
      hitPart(-1),
      bloodSpray(0.0f),
      push(0, 0, 0),
      breakForce(20.0f),
      attackVectorA(0, 0, 0),
      attackVectorB(0, 0, 0),
      weaponValue(0.0f),
      hitGroundType(0),
      appliedAmount(0.0f),
      stopped(false) {}

int SDamageInfo::getNextAttackId() {
    // Unsigned arithmetic makes the wrap well defined: ids past 2147483647 turn negative, and -1
    // is followed by 0, which becomes 1.
    unsigned next = unsigned(nextAttackId) + 1u;
    if (next == 0) next = 1;
    nextAttackId = int(next);
    return nextAttackId;
}

void SDamageInfo::notifyAttacker(CVorakActor* victim) const {
    if (victim && attacker) attacker->notifyYouHurtMe(victim, *this);
}
