// The hero's class: a character with eight guns. Other subsystems read the
// gun in hand, its ammunition and whether its trigger is held; the hero
// camera reads the facing, the idle time and the side-view mode.
#pragma once
#include "characters/character/character.h"

class CWeapon;

// kHeroGunCount and the modes of heroMode (EHeroMode) are in
// game/imports/gametypes.h, which character.h includes.

class CMainCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()

public:
    int inSunlight = 0;  // set while the hero stands in sunlight
    // Set by a gun when a shot goes off, cleared when its trigger is let go.
    // The hero's guns (null when absent) and whether each is owned.
    CWeapon* gun[kHeroGunCount] = {};
    unsigned char gunOwned[kHeroGunCount] = {};
    unsigned char gunTriggerHeld[kHeroGunCount];

    // What the hero camera reads: the facing (+1 facing +x, -1 facing -x),
    // seconds since the hero last did anything, the fixed-side-view flag (set
    // in boss or fall mode) and the mode word.
    float facing = 1.0f;
    float idleTime = 0.0f;
    int fixedSideView = 0;
    int heroMode = kHeroModeNormal;

    // Draws the aiming reticle for the view being rendered.
    void renderReticle();
    // The current gun type, 0 to 7 (0 when the stored type is outside).
    int getCurrentWeaponType();
    // The ammunition of the gun of that type, truncated to an integer.
    int getWeaponAmmoRemaining(int type);
    // Boss mode and fall mode (the fixed side view) on or off. Cannot fail.
    void setBossMode(bool on);
    void setFallMode(bool on);
};

// The hero (gHeroList[0]) as the main character: the current gun type, its
// ammunition and whether its trigger is held. False, the outs untouched,
// when there is no hero or it is not the main character.
bool heroGunState(int* type, int* ammo, bool* triggerHeld);
