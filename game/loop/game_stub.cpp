// Stand-in bodies of the game loop's start-up and shutdown steps, until the
// game loop is built.
#include "game/loop/game.h"

CGame ourGame;
CGame* gGame = &ourGame;

CGame::CGame() {
    // TODO: placeholder (the frame loop's defaults are the members' own)
    defaultControls();
}

void CGame::init() {
    // TODO: placeholder
}

void CGame::kill() {
    // TODO: placeholder
}

int CGame::getCurrentMissionIndex() {
    // TODO: placeholder (no mission runs yet)
    return -1;
}

