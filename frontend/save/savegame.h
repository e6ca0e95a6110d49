// Saved games: the state a save holds. Until the saves are built this holds
// only what the game layer reads of it.
#pragma once

// TODO: placeholder
constexpr int kSavedGameFlags = 40;
constexpr int kSavedGameFlagNameSize = 32;

struct SSaveGameState {
    // The game flags in force when the game was saved, in order.
    int gameFlagCount;
    char gameFlagNames[kSavedGameFlags][kSavedGameFlagNameSize];
};
