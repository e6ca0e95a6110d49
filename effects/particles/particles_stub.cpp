// Stand-in body of the particle effects, until they are built.
#include "effects/particles/particles.h"

void resetEffectCache() {
    // TODO: placeholder
}

void processEffects() {
    // TODO: placeholder
}
