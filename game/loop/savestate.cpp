// The two saved-game states (see savestate.h); both start empty.
#include "game/loop/savestate.h"

SSaveGameState gAutoSaveState;
SSaveGameState gPendingLoadGameState;
