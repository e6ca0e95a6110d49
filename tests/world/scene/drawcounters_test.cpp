// The running drawing counters: the scene's six pairs, the level's pair and
// the fire's and gore's pairs (through the world's import record), read in
// their order and zeroed together.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/world/world_imports.h"
#include "world/level/portalset.h"
#include "world/scene/drawcounters.h"
#include "world/scene/vorakset.h"

namespace {

// Plants one unbroken run of numbers across the scene's, the level's and the faked effects'
// counters, so that a value read from the wrong place shows as a wrong number at its index; the
// reset fake captures nothing and counts its calls here.
int effectReset = 0;

TEST(DrawingCounters, ReadInTheirOrderAndZeroedTogether) {
    ScopedWorldImports imports;
    SWorldImports fake = worldImports();
    fake.effectDrawCounters = [](int* c) {
        for (int i = 0; i < 4; ++i) c[i] = 15 + i;
    };
    fake.resetEffectDrawCounters = [] { ++effectReset; };
    setWorldImports(fake);
    int savedStats[kRenderStatCount][2];
    memcpy(savedStats, gSet->renderStats, sizeof savedStats);
    const int savedPolys = gPortalSet->levelPolygonCount, savedVerts = gPortalSet->levelVertexCount;

    // Pair p holds 2p + 1 and 2p + 2, so six pairs hold 1 to 12; the level goes on with 13 and 14
    // and the fake with 15 to 18.
    for (int pair = 0; pair < kRenderStatCount; ++pair) {
        gSet->renderStats[pair][0] = 2 * pair + 1;
        gSet->renderStats[pair][1] = 2 * pair + 2;
    }
    gPortalSet->levelPolygonCount = 13;
    gPortalSet->levelVertexCount = 14;
    std::vector<int> counters(kDrawingCounterCount, -1);
    readDrawingCounters(counters.data());
    for (int i = 0; i < kDrawingCounterCount; ++i) EXPECT_EQ(counters[size_t(i)], i + 1) << i;
    EXPECT_EQ(counters[kCounterLevel], 13);
    EXPECT_EQ(counters[kCounterFire], 15);
    EXPECT_EQ(counters[kCounterGore + 1], 18);

    effectReset = 0;
    resetDrawingCounters();
    EXPECT_EQ(effectReset, 1);
    // The counting fake would write 15 to 18 after any reset, so a default seam replaces it. The
    // vector still holds 1 to 18 here, so the zeros must come from the second read.
    fake.effectDrawCounters = SWorldImports().effectDrawCounters;
    setWorldImports(fake);
    readDrawingCounters(counters.data());
    EXPECT_EQ(counters, std::vector<int>(kDrawingCounterCount, 0));

    memcpy(gSet->renderStats, savedStats, sizeof savedStats);
    gPortalSet->levelPolygonCount = savedPolys;
    gPortalSet->levelVertexCount = savedVerts;
}

}  // namespace
