// Stand-in bodies of the game loop's start-up and shutdown steps, until the
// game loop is built.
#include "game/loop/game.h"

CGame ourGame;
CGame* gGame = &ourGame;

CGame::CGame() {
    // TODO: placeholder (the frame loop's defaults are the members' own; the
    // game views' list comes with the game loop)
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

void CGame::initFrameTime() {
    // TODO: placeholder (frame time comes with the game loop)
}

void CGame::computeFrameTime(int) {
    // TODO: placeholder (frame time comes with the game loop)
}
