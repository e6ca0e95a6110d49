// The hero's class: a character with eight guns. Other subsystems read the
// gun in hand, its ammunition and whether its trigger is held.
#pragma once
#include "characters/character/character.h"

constexpr int kHeroGunCount = 8;

class CMainCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()

public:
    int inSunlight = 0;  // set while the hero stands in sunlight
    // Set by a gun when a shot goes off, cleared when its trigger is let go.
    unsigned char gunTriggerHeld[kHeroGunCount];

    // The current gun type, 0 to 7 (0 when the stored type is outside).
    int getCurrentWeaponType();
    // The ammunition of the gun of that type, truncated to an integer.
    int getWeaponAmmoRemaining(int type);
};
