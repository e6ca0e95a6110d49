// Stand-in bodies of the menu renderer, until it is built.
#include "frontend/menu/menu.h"

void renderMenu() {
    // TODO: placeholder
}

void cacheInGameMenuTextures() {
    // TODO: placeholder
}
