// The menu logic's state (frontend/menu/menuactions.cpp): the card and file
// being worked on, the restart's source, and the score tally.
#pragma once
#include "frontend/save/savescreen.h"
#include "runtime/math/hudtimer.h"

extern char selectedLoadSaveFilename[kSaveNameSize];
extern int currentLoadSaveSlot;
extern int advanceScoreCategory;  // set: the tally moves on next frame
extern int currentScorePhase;     // 0 to 4
extern float scoreTime;           // 0 to 1
extern float barTime;
extern CHUDTimer scoreTimer;
extern CHUDTimer barTimer;
extern int hCheatSfx;
constexpr int kScorePhaseDone = 4;
