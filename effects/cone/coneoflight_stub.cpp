// Stand-in body of the cone of light, until the combat effects draw it: it
// keeps its settings and draws nothing.
#include "effects/cone/coneoflight.h"

void CConeOfLight::cache() {
    // TODO: placeholder
}

void CConeOfLight::process(float dt) {
    // TODO: placeholder
    (void)dt;
}

void CConeOfLight::render() {
    // TODO: placeholder
}
