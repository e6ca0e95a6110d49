// Program entry and the start-up and shutdown orders: the composition root,
// which alone knows every subsystem.
#pragma once

// The console program's entry function: installs the hooks of the lower
// layers (system/hooks.h), brings up the OS, disc, video and card services
// and the screen, seeds the random generator, installs the reset callback and
// runs mainProgram. Returns 0. Every start-up step, here and in initGame,
// first writes "start-up: NAME" to the debug output; the last is
// "start-up: vorakMenu", as the front end starts.
int consoleMain();
// Runs initGame, the front end, then the shutdown order.
int mainProgram(int argc, char** argv);
// The start-up order: brings every subsystem up in its fixed order.
void initGame();
// Sets the game's scheme of the 32 editor-tool colours.
void initUIColors();

// Set to 0 before the front end starts; read by the game.
extern int gWindowedMode;
