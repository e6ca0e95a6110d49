// Stand-in body of the water surface, until it is built.
#include "world/water/water.h"

CWater ourWater;
CWater* gWater = &ourWater;

void CWater::kill() {
    // TODO: placeholder
}
