// Stand-in bodies of the credits, until they are built.
#include "frontend/menu/menu.h"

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
