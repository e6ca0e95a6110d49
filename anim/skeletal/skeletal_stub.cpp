// Stand-in bodies of the skeletal system, until it is built.
#include "anim/skeletal/skeletal.h"

#include "runtime/files/stream.h"

void initSkeletalSystem() {
    // TODO: placeholder
}

void killSkeletalSystem() {
    // TODO: placeholder
}

void resetSkeletonManager() {
    // TODO: placeholder
}

void resetDeformableModelManager() {
    // TODO: placeholder
}

void packageHandler__skl(int, const char*, CInStream&) {
    // TODO: placeholder
}

void packageHandler__dfm(int, const char*, CInStream&) {
    // TODO: placeholder
}

void packageHandler__lip(int, const char*, CInStream&) {
    // TODO: placeholder
}
