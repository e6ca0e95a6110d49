// Saved games: the saved-game state's operations (the state itself is the
// game's, game/loop/savestate.h, whose operations frontend/save/savegame.cpp
// holds) and the in-level checkpoint of the quick save. The save and load
// screens are frontend/save/savescreen.h.
#pragma once
#include "frontend/score/score.h"
#include "game/loop/savestate.h"
#include "runtime/math/vector.h"

// The quick save: a level checkpoint kept in memory only (nothing of it is
// written to a card or a file). The game takes it when the level raises the
// flag "performQuickSave" and returns to it when the player dies and
// continues. It holds the hero's guns, health and place, the map's fog (in
// the map's own saved nibbles), the level time, the powerups still lying in
// the level, every breakable piece's damage and fourteen progress events.
// Fixed storage: nothing is allocated.
constexpr int kQuickSaveWeapons = 8;
constexpr int kQuickSaveEntries = 128;
constexpr int kQuickSaveNameSize = 32;
constexpr int kQuickSaveFlags = 14;

// The progress events the checkpoint keeps, in the order of its flags.
extern const char* const kQuickSaveFlagNames[kQuickSaveFlags];

struct SQuickSave {
    struct SWeapon {
        int ammo;   // truncated; -999999 unlimited
        int owned;
    };
    struct SBreaker {
        char name[kQuickSaveNameSize] = "";
        float damage = 0.0f;
    };

    float health = 0.0f;  // the hero's maximum health
    int weaponType = 0;
    int weaponLevel = 0;
    SWeapon weapons[kQuickSaveWeapons] = {};
    CScore score;  // a record of its own, holding the level time
    float levelTime = 0.0f;
    int breakerCount = 0;
    SBreaker breakers[kQuickSaveEntries];
    char powerupNames[kQuickSaveEntries][kQuickSaveNameSize] = {};
    int powerupCount = 0;
    int valid = 0;
    CVector position = CVector(0, 0, 0);
    CVector orientation = CVector(0, 0, 0);
    int eventFlags[kQuickSaveFlags] = {};
    int switchCount = 0;

    SQuickSave();

    // Takes the checkpoint; nothing without a hero. A 129th powerup still
    // in the level or a 129th breakable piece is fatal ("Too many powerups
    // for quicksave." / "Too many breakers for quicksave.").
    void doQuickSave();
    // Returns to it: 1 when restored; 0 without a valid checkpoint, or
    // without a hero (the checkpoint is then marked invalid). Ammunition
    // gathered since the save stays; taken powerups saved as lying lie
    // again; progress events are only ever set.
    int doQuickLoad();
    // Forgets it: guns, level, place, flags, switch count and level time
    // cleared, invalid.
    void reset();
};

extern SQuickSave gQuickSave;
