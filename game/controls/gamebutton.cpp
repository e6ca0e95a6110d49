// One logical button's press, hold and release.
#include "game/controls/gamebutton.h"

void SGameButton::process(bool down, bool blocked, float dt) {
    if (down) {
        if (state == kHeld) {
            heldTime += dt;
        } else if (!blocked) {
            state = kHeld;
            heldTime = 0.0f;
        }
    } else if (state == kHeld) {
        state = kReleased;
    }
}
