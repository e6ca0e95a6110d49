// Saved games: the state a save holds, the auto-save taken at the start of a
// level, the state the game loads next, and the checkpoint of the quick save.
// Until the saves are built this holds only what the game layer reads of it.
#pragma once

// TODO: placeholder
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

    // Copies the current preferences into the state. Cannot fail.
    void fillInPreferences();
};

extern SSaveGameState gAutoSaveState;
extern SSaveGameState gPendingLoadGameState;

struct SQuickSave {
    // Takes the checkpoint, returns to it, forgets it. None can fail.
    void doQuickSave();
    void doQuickLoad();
    void reset();
};

extern SQuickSave gQuickSave;
