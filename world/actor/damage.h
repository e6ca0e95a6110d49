// Damage records: every hit in the game (bullet, blade, swipe, explosion,
// fire, gas, water, sunlight, a script's damage, a falling object) is one
// SDamageInfo built by the sender and handed to the victim's getHurt. The
// attack id lets a victim take one attack only once; the victim writes back
// what it took and whether the hit stopped on it.
//
// The record is a plain value: copied whole, owning nothing; its actor
// pointers must stay valid while it is in use (senders build it, call getHurt
// and drop it in the same frame).
#pragma once
#include "runtime/math/vector.h"

class CVorakActor;

// Kinds of damage (and of death, which share the type).
enum EDamageType : int {
    kDeathGeneric = 0,
    kDeathDrown = 1,
    kDeathFall = 2,
    kDamageExplode = 3,
    kDeathFallApart = 4,
    kDeathShatter = 5,
    kDeathElectrocute = 6,
    kDeathChopped = 7,
    kDeathCrushed = 8,
    kDeathImpale = 9,
    kDeathFire = 10,
    kDamageWater = 12,
    kDamageSunlight = 13,
    kDamageGeneric = 100,
    kDamageBullet = 101,
    kDamageFire = 102,
    kDamageBlade = 103,
    kDamageStake = 104,
    kDamageGas = 105,
    kDamageElectrocute = 106,
    kDamageMelee = 110,        // creature melee attacks, an alarm blowing up
    kDamageExplosion = 112,    // explosions
    kDamagePipe = 113,         // pipes
    kDamageMine = 114,         // mines going off
    kDamageKick = 117,         // the hero's kick
    kDamageSoftBody = 121,     // a hit taken while held in a soft-body state
    kDamageBreakable = 124,    // pipes, the hero's check against breakable objects
    kDamageSonic = 125,        // sonic attacks, a gun's trigger release
    kDamageKmdc = 126,         // the KMDC gun
    kDamageRefused = 127,      // written by a victim that refuses the hit
};

struct SDamageInfo {
    int damageType;      // EDamageType; 127 when the victim refused
    int attackId;        // never 0
    float amount;        // set by the sender; 0 until then
    int weaponType;
    CVector origin;      // where the damage came from (world)
    CVorakActor* inflictor;  // what delivered the hit
    CVorakActor* attacker;   // to whom the hit is credited
    CVector hitPoint;    // in the victim's body frame
    int hitPart;         // -1 none
    float bloodSpray;
    CVector push;
    float breakForce;
    CVector attackVectorA;
    CVector attackVectorB;
    float weaponValue;
    int hitGroundType;
    float appliedAmount;  // written by the victim
    bool stopped;         // written by the victim: the hit stops on it

    // Every default, and a fresh attack id.
    SDamageInfo();

    // The next attack id: the counter advances by one, wrapping, and skips 0.
    static int getNextAttackId();
    // The attacker's notifyYouHurtMe(victim, *this) when both are set.
    void notifyAttacker(CVorakActor* victim) const;
};

// The attack id counter (the last id handed out).
extern int nextAttackId;
