// Stand-in body of the overlay, until the HUD is built: it shows nothing.
#include "frontend/overlay/overlay.h"

COverlay theOverlay;
COverlay* gOverlay = &theOverlay;

void COverlay::resetObjectives() {
    // TODO: placeholder
}

void COverlay::init() {
    // TODO: placeholder
}

void COverlay::process(float dt) {
    // TODO: placeholder
    (void)dt;
}

void COverlay::paint(int mode) {
    // TODO: placeholder
    (void)mode;
}

void COverlay::cueCountDownTimer(float seconds) {
    // TODO: placeholder
    (void)seconds;
}

void COverlay::addHealthBar(CCharacter* character, int unused) {
    // TODO: placeholder
    (void)character;
    (void)unused;
}

void COverlay::removeHealthBar(CCharacter* character) {
    // TODO: placeholder
    (void)character;
}

void COverlay::characterHurtEvent(CCharacter* character, float amountTaken) {
    // TODO: placeholder
    (void)character;
    (void)amountTaken;
}
