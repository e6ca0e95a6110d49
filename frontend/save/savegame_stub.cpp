// Stand-in bodies of the quick save, until it is built: it keeps nothing.
#include "frontend/save/savegame.h"

SQuickSave gQuickSave;

void SQuickSave::doQuickSave() {
    // TODO: placeholder
}

void SQuickSave::doQuickLoad() {
    // TODO: placeholder
}

void SQuickSave::reset() {
    // TODO: placeholder
}
