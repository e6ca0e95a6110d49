// Stand-in body of the particle effects, until they are built.
#include "effects/particles/particles.h"

#include "runtime/math/vector.h"

void resetEffectCache() {
    // TODO: placeholder
}

void processEffects() {
    // TODO: placeholder
}

int cacheEffect(const char* name, char* error) {
    // TODO: placeholder (nothing is cached until the effects are built)
    (void)name;
    (void)error;
    return 0;
}

int startEffect(const char* name, const CVector&, const CVector&, const CVector&, const CVector&, float) {
    // TODO: placeholder
    (void)name;
    return 0;
}

int restartEffect(int handle, const CVector&, const CVector&, const CVector&, const CVector&, float) {
    // TODO: placeholder
    (void)handle;
    return 0;
}

void killEffect(int handle) {
    // TODO: placeholder
    (void)handle;
}

int isEffectActive(int handle) {
    // TODO: placeholder
    (void)handle;
    return 0;
}

int getEffectState(int handle) {
    // TODO: placeholder
    (void)handle;
    return 2;
}

void setEffectPosition(int handle, const CVector&) {
    // TODO: placeholder
    (void)handle;
}

void setEffectDirection(int handle, const CVector&) {
    // TODO: placeholder
    (void)handle;
}

void setEffectDisplacement(int handle, const CVector&) {
    // TODO: placeholder
    (void)handle;
}
