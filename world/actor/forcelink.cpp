// The force-link routine: it names every concrete actor class once, behind a
// test that never holds, so that no class can be left out of the program
// even where the linker would drop an object file nothing refers to. Each
// actor class of the game is added here, in order, when it is written.
#include "render/facade/mini3d.h"
#include "world/actor/actortype.h"

int doesntReallyDoAnything() {
    if (bitsPerPixel == 768767823) {
        // One `new CClass;` per concrete actor class of the game.
    }
    return 1;
}
