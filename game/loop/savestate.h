// The saved-game state: everything a saved game keeps (the mission to start,
// the play time, the hero's guns, the game flags, the difficulty, the ten
// saved level scores, the preferences and the unlocked cheats). The game
// reads and writes it field by field, so it is the game's type; its
// operations (the preferences, scores and guns filled in and applied, its
// text form on the memory card) are the front end's, in
// frontend/save/savegame.cpp, which the game reaches through its import
// record (game/imports/gameimports.h).
//
// Two states exist for the program's whole life: gAutoSaveState, the game
// in progress (filled as the game goes, written to the card on a save), and
// gPendingLoadGameState, the state the next game start or load uses (an
// empty mission name: none). Both are copied whole.
//
// The text form (saveStream writes version 4, loadStream reads versions 1
// to 4): one item a line, each line ending in "\n", floats written as "%g"
// in the C locale:
//   "// Quillor save game file.  " and 20 random letters 'a'-'z'
//   "// version"             4
//   "// gameplay time"       playTime
//   ten lines                the score manager's ten saved scores
//   "// weapon list: ammo count, max ammo"
//   eight lines              "ammo, owned" (the second number is the owned flag)
//   one line                 weaponLevel
//   "// game flag count, list"
//   gameFlagCount, then that many lines of one flag name each
//   "// difficulty"          difficulty
//   version 2 on:
//   "// wideScreenFlag,brightness"                 wideScreenFlag,brightness
//   "// muteFlag,effectsVolume,musicVolume"        muteFlag,effectsVolume,musicVolume
//   "// vibration,aimSpeed,controllerScheme"       vibration,aimSpeed,controllerScheme
//   version 3 only: ten further lines (skipped)
//   version 3 on:            cheatMask
#pragma once

class CInStream;
class COutStream;

constexpr int kSavedGameFlags = 100;
constexpr int kSavedGameFlagNameSize = 32;  // 31 characters and the terminator
constexpr int kSaveMissionNameSize = 64;    // 63 characters and the terminator
constexpr int kSavedWeapons = 8;
constexpr int kSavedLevelScores = 10;
constexpr int kSaveGameVersion = 4;

struct SSavedWeapon {
    int ammo;   // rounds remaining
    int owned;  // 1 when the hero has the gun
};

struct SSaveGameState {
    // The mission file to start or resume ("01_airlock_port.msn"); empty
    // for none.
    char mission[kSaveMissionNameSize];
    float playTime;   // seconds
    int weaponLevel;  // the first gun's level, truncated
    SSavedWeapon weapons[kSavedWeapons];
    int gameFlagCount;
    // The game flags the event list sets again when the game starts.
    char gameFlags[kSavedGameFlags][kSavedGameFlagNameSize];
    int difficulty;  // 0 to 4; a new game has 2
    // A level counts as unlocked for level select when its score is above 0.
    int savedScores[kSavedLevelScores];
    // Preferences.
    int wideScreenFlag;  // carried in the text; nothing here sets it
    float brightness;    // 0 to 1
    int muteFlag;
    float effectsVolume;  // sfx channel 0
    float musicVolume;    // sfx channel 1
    int vibration;        // rumble on (1) or off (0)
    float aimSpeed;       // normalized, 0 to 1
    int controllerScheme; // the player control mode
    int cheatMask;        // unlocked cheats

    // Sets the defaults and applies them (scores reset, brightness 0.25,
    // volumes 0.32 and 0.193, rumble on, aim speed 0.5, no cheats, play time
    // 0). Cannot fail.
    void reset();
    // Copies the current preferences, the cheat mask and the play time into
    // the state; the score manager's saved scores; the hero's guns (nothing
    // without a hero). None can fail.
    void fillInPreferences();
    void fillInScoreInfo();
    void fillInWeaponInfo();
    // Applies the state's preferences (not the mute flag). Cannot fail.
    void activatePreferences();
    // Reads the text form: 1 when it read whole, 0 otherwise. The state, the
    // score manager's saved scores and the cheat mask change only on 1.
    int loadStream(CInStream& in);
    // Writes the version-4 text; the scores come from the score manager, the
    // cheat mask from the cheat entry's mask.
    void saveStream(COutStream& out) const;
};

extern SSaveGameState gAutoSaveState;
extern SSaveGameState gPendingLoadGameState;
