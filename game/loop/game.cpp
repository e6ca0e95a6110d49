// The game object: its defaults, its empty start-up and shutdown hooks, and
// the index of the running mission.
#include <cstdio>

#include "game/loop/game.h"
#include "game/mission/mission.h"

CGame ourGame;
CGame* gGame = &ourGame;

CGame::CGame() {
    rebuildViewList();
    defaultControls();
}

void CGame::init() {}

void CGame::kill() {}

int CGame::getCurrentMissionIndex() {
    int n = 0;
    char rest[8];
    if (sscanf(gSit->missionName, "%d_%7s", &n, rest) != 2) return -1;
    return n >= 1 && n <= 10 ? n - 1 : -1;
}
