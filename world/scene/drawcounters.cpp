// The running drawing counters: the scene's six pairs, the portal set's
// level pair and, through the world's import record, the fire's and the
// gore's pairs.
#include "world/scene/drawcounters.h"

#include "world/imports/worldimports.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

static_assert(kDrawingCounterCount == 2 * kRenderStatCount + 2 + 4, "the scene's pairs, the level's, fire's, gore's");

void readDrawingCounters(int* counters) {
    int n = 0;
    for (int pair = 0; pair < kRenderStatCount; ++pair) {
        counters[n++] = gSet->renderStats[pair][0];
        counters[n++] = gSet->renderStats[pair][1];
    }
    counters[n++] = gPortalSet->levelPolygonCount;
    counters[n++] = gPortalSet->levelVertexCount;
    worldImports().effectDrawCounters(counters + n);
}

void resetDrawingCounters() {
    for (int pair = 0; pair < kRenderStatCount; ++pair) gSet->renderStats[pair][0] = gSet->renderStats[pair][1] = 0;
    gPortalSet->levelPolygonCount = gPortalSet->levelVertexCount = 0;
    worldImports().resetEffectDrawCounters();
}
