// The words the frame loop and the front end share (see menustate.h); all
// start at 0: no page opens until the menus are built.
#include "game/loop/menustate.h"

int gCurrentMenu = 0;
int noMenuBackground;
int loadFromQuickLoad;
unsigned char gFadeToWhite;
