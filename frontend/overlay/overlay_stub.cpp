// Stand-in body of the overlay, until the HUD is built: it shows nothing.
#include "frontend/overlay/overlay.h"

COverlay theOverlay;
COverlay* gOverlay = &theOverlay;

void COverlay::resetObjectives() {
    // TODO: placeholder
}
