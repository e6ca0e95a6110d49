// Saved games: the saved-game state's operations (the state itself is the
// game's, game/loop/savestate.h, whose operations frontend/save/savegame.cpp
// holds) and the in-level checkpoint of the quick save. The save and load
// screens are frontend/save/savescreen.h.
#pragma once
#include "game/loop/savestate.h"

struct SQuickSave {
    // Takes the checkpoint, returns to it, forgets it. None can fail.
    void doQuickSave();
    void doQuickLoad();
    void reset();
};

extern SQuickSave gQuickSave;
