// Stand-in bodies of the game loop's start-up and shutdown steps, until the
// game loop is built.
#include "game/loop/game.h"

CGame ourGame;
CGame* gGame = &ourGame;

void CGame::init() {
    // TODO: placeholder
}

void CGame::installController() {
    // TODO: placeholder
}

void CGame::kill() {
    // TODO: placeholder
}
