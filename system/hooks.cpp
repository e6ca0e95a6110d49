// The wiring of the layers (see hooks.h).
#include "system/hooks.h"
#include "system/wiring/wiring.h"

void installSystemHooks() {
    wireRuntime();
    wireRender();
    wireWorld();
    wireAnim();
    wireSound();
    wireGame();
}
