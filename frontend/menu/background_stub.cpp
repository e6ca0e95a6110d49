// Stand-in body of the menu background, until it is built.
#include "frontend/menu/menu.h"

void freeMenuBackground() {
    // TODO: placeholder (no menu background until the menus are built)
}
