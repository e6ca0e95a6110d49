// What the controller, menu-key, rumble, keyboard and slew code takes from
// other parts of the program.
#pragma once

// Disc layer: dvdErrorOccured, 0 while no disc read runs; non-zero while a
// read runs or a drive problem is shown (-1 for the fatal drive error).
#include "runtime/base/console.h"

// Frame times set once per frame by the game loop: deltaT is the game's frame
// time in units of 1/65536 s after the time factor; videoDeltaT the time of the
// presented frame in seconds.
extern int deltaT;
extern float videoDeltaT;

// The renderer's virtual screen: PIXX, PIXY.
#include "render/facade/mini3d.h"

// The game in progress (gGame): its frame time in seconds after the time
// factor, its time factor, and the port that plays it (negative when none).
float gameFrameTime();
float gameTimeFactor();
int gameControllerPort();

// TODO: placeholder — until the game loop exists, the three values above
// come from these variables (runtime/input/input_placeholders.cpp).
extern float gPlaceholderGameFrameTime;
extern float gPlaceholderGameTimeFactor;
extern int gPlaceholderGameControllerPort;
