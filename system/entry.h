// Program entry and start-up order.
#pragma once

// The console program's entry function: brings up the OS, disc, video and
// card services and the screen, seeds the random generator, installs the
// reset callback and runs mainProgram. Returns 0.
int consoleMain();
// Runs initGame, the front end, then the shutdown order.
int mainProgram(int argc, char** argv);
// The start-up order: brings every subsystem up in its fixed order.
void initGame();
// Sets the game's scheme of the 32 editor-tool colours.
void initUIColors();

// Set to 0 before the front end starts; read by the game.
extern int gWindowedMode;
