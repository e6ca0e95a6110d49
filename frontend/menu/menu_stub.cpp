// Stand-in body of the front end, until the menus are built.
#include "frontend/menu/menu.h"

#include "render/facade/mini3d.h"
#include "sound/manager/sound.h"

// TODO: placeholder (no page opens until the menus are built)
int gCurrentMenu = 0;

void processMenuItemFlash() {
    // TODO: placeholder
}

unsigned int flashMenuColor(unsigned int a, unsigned int b) {
    // TODO: placeholder (no flash: the first colour)
    (void)b;
    return a;
}

void vorakMenu() {
    // TODO: placeholder
    // The menu music, then one empty frame after another, until the frame
    // limit or a console reset ends the run.
    gSound->startMenuMusic(nullptr);
    for (;;) {
        CMini3D::beginScene();
        CMini3D::clear(3);
        CMini3D::endScene();
        CMini3D::toggle();
    }
}

void freeMenuBackground() {
    // TODO: placeholder (no menu background until the menus are built)
}

// TODO: placeholder
int noMenuBackground;
int loadFromQuickLoad;

void setMenu(int page) {
    // TODO: placeholder
    gCurrentMenu = page;
}

int processMenu() {
    // TODO: placeholder (no page takes input: resume)
    return 2;
}

void renderMenu() {
    // TODO: placeholder
}

void cacheInGameMenuTextures() {
    // TODO: placeholder
}

void processLevelUnlock(const char* mission) {
    // TODO: placeholder
    (void)mission;
}

void rollCredits() {
    // TODO: placeholder
}

void startRollCreditsSpecial() {
    // TODO: placeholder
}

void rollCreditsSpecial() {
    // TODO: placeholder
}

void endRollCreditsSpecial() {
    // TODO: placeholder
}
