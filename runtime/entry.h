// Program entry and start-up order.
#pragma once

// The console program's entry function: brings up the OS, disc, video and
// card services and the screen, seeds the random generator, installs the
// reset callback and runs mainProgram. Returns 0.
int consoleMain();
int mainProgram(int argc, char** argv);
void initGame();
