// Stand-in bodies of the scene's set loading and its character table, until
// the scene is built: no geometry is loaded and the table stays as it is.
#include "world/scene/vorakset.h"

bool CVorakSet::load(const char* setPath, char* errorText) {
    // TODO: placeholder
    (void)setPath;
    (void)errorText;
    return true;
}

void CVorakSet::unload() {
    // TODO: placeholder
}

void CVorakSet::resetState() {
    // TODO: placeholder
}

void CVorakSet::buildCharacterList() {
    // TODO: placeholder
}
