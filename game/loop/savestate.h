// The saved-game state the game starts a mission from: the mission to load,
// the play time, the hero's guns, the difficulty, the level scores, the game
// flags in force and the preferences. The front end's saves fill it and keep
// it (frontend/save/savegame.h, which includes this header); the game reads
// and writes it field by field, so it is the game's type.
//
// Two states exist: gAutoSaveState, taken at the start of a level, and
// gPendingLoadGameState, the state the game loads next (an empty mission
// name: none). Both are copied whole.
#pragma once

// TODO: placeholder (the saves' own fields come with the saves)
constexpr int kSavedGameFlags = 40;
constexpr int kSavedGameFlagNameSize = 32;
constexpr int kSaveMissionNameSize = 64;  // 63 characters and the terminator
constexpr int kSavedWeapons = 8;
constexpr int kSavedLevelScores = 10;

struct SSavedWeapon {
    int ammoCount;
    int maxAmmo;  // 0: the gun is not owned
};

struct SSaveGameState {
    // The mission to load; empty for none.
    char missionName[kSaveMissionNameSize];
    float playTime;
    int weaponLevel;
    SSavedWeapon weapons[kSavedWeapons];
    int difficulty;
    int levelScores[kSavedLevelScores];
    // The game flags in force when the game was saved, in order.
    int gameFlagCount;
    char gameFlagNames[kSavedGameFlags][kSavedGameFlagNameSize];
    // Preferences.
    int invertLook;
    int optionsMenuWord[2];
    float brightness;
    int mute;
    float sfxVolume;
    float musicVolume;

    // Copies the current preferences into the state. Cannot fail. The front
    // end's (frontend/save/); the game asks for it through its import record
    // (game/imports/gameimports.h).
    void fillInPreferences();
};

extern SSaveGameState gAutoSaveState;
extern SSaveGameState gPendingLoadGameState;
