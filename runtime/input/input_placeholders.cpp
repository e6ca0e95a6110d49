// Stand-ins for services of other parts of the program that the input code
// reads; each goes when its real home exists.
#include "runtime/input/input_deps.h"

// TODO: placeholder (game loop frame times; one NTSC field until it runs)
int deltaT = 1093;
float videoDeltaT = 1001.0f / 60000.0f;

// TODO: placeholder (game in progress)
float gPlaceholderGameFrameTime = 0.0f;
float gPlaceholderGameTimeFactor = 1.0f;
int gPlaceholderGameControllerPort = 0;

// TODO: placeholder
float gameFrameTime() { return gPlaceholderGameFrameTime; }
// TODO: placeholder
float gameTimeFactor() { return gPlaceholderGameTimeFactor; }
// TODO: placeholder
int gameControllerPort() { return gPlaceholderGameControllerPort; }
