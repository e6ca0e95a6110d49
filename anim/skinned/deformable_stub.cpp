// Stand-in bodies of the skinned model instance, until the skinned models are
// built.
#include "anim/skinned/deformable.h"

void CDeformableModelInstance::setModelName(const char* name) {
    // TODO: placeholder
    (void)name;
}

const char* CDeformableModelInstance::getModelName() const {
    // TODO: placeholder
    return "";
}
