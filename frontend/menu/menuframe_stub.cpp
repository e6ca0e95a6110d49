// Stand-in bodies of the menu items' flash, until the menu frames are built.
#include "frontend/menu/menu.h"

void processMenuItemFlash() {
    // TODO: placeholder
}

unsigned int flashMenuColor(unsigned int a, unsigned int b) {
    // TODO: placeholder (no flash: the first colour)
    (void)b;
    return a;
}
