// Stand-in of the running drawing counters, until the scene keeps them.
#include "world/scene/drawcounters.h"

#include <cstring>

void readDrawingCounters(int* counters) {
    // TODO: placeholder (the running counters of the scene, portal set, fire, gore)
    memset(counters, 0, sizeof(int) * kDrawingCounterCount);
}
