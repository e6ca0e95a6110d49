// Stand-ins of the menu model's words that the frames and the background
// read, until the menu model keeps them.
#include "frontend/menu/background.h"
#include "frontend/menu/menuframe.h"

// TODO: placeholder (the menu model owns the glow: start 0, end 1, rate 1, back to the start)
CHUDTimer glowTimer(0.0f, 1.0f, 1.0f, kTimerReflect);
// TODO: placeholder (the menu model owns the flash phase)
float itemFlash = 0.0f;
// TODO: placeholder (the front-end loop owns it: 1 while a game runs)
int inTheGame = 0;
