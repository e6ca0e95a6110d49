// Stand-in body of the water surface, until it is built.
#include "world/water/water.h"

CWater ourWater;
CWater* gWater = &ourWater;

void CWater::init() {
    // TODO: placeholder
}

void CWater::kill() {
    // TODO: placeholder
}

void CWater::process(float dt) {
    // TODO: placeholder
    (void)dt;
}

void CWater::render() {
    // TODO: placeholder
}

void CWater::setHeight(float height, float seconds) {
    // TODO: placeholder
    (void)height;
    (void)seconds;
}

float CWater::getDynamicHeight(CVector* p) {
    // TODO: placeholder
    (void)p;
    return 0.0f;
}
