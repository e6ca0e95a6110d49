// Stand-in bodies of the saves, until they are built: the quick save keeps
// nothing.
#include "frontend/save/savegame.h"

SQuickSave gQuickSave;

void SSaveGameState::fillInPreferences() {
    // TODO: placeholder
}

void SQuickSave::doQuickSave() {
    // TODO: placeholder
}

void SQuickSave::doQuickLoad() {
    // TODO: placeholder
}

void SQuickSave::reset() {
    // TODO: placeholder
}
