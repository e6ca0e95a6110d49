// Saved games: the auto-save taken at the start of a level, the state the
// game loads next (the state itself is the game's: game/loop/savestate.h),
// and the checkpoint of the quick save. Until the saves are built this holds
// only what the game layer asks of them.
#pragma once
#include "game/loop/savestate.h"

struct SQuickSave {
    // Takes the checkpoint, returns to it, forgets it. None can fail.
    void doQuickSave();
    void doQuickLoad();
    void reset();
};

extern SQuickSave gQuickSave;
