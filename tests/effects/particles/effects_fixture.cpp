// Fixtures of the effect tests (see effects_fixture.h).
#include "tests/effects/particles/effects_fixture.h"

#include <cstdlib>

#include "runtime/base/frametime.h"

namespace fxtest {

// Isolates effect tests by emptying the effect cache and the recorded polygon lists before and
// after a test. recordDrawing installs recordList as the back end's polygon-list call, and what is
// drawn then gathers in the static vector behind drawnLists.
std::vector<SDrawnList>& drawnLists() {
    static std::vector<SDrawnList> lists;
    return lists;
}

namespace {

// Copies the caller's buffers, so a list can be examined after the draw has returned. Indices come
// three to a triangle: 2 triangles copy 6.
int recordList(const SD3DLVertex* v, int count, const unsigned short* indices, int triangles, int) {
    SDrawnList list;
    list.vertices.assign(v, v + count);
    list.indices.assign(indices, indices + 3 * triangles);
    drawnLists().push_back(list);
    return 1;
}

std::string whiteTexture() {
    texwriter::Image white;
    white.width = white.height = 8;
    white.argb.assign(64, 0xFFFFFFFFu);
    std::vector<uint8_t> tex;
    std::string error;
    texwriter::writeTex(white, texwriter::kCodeRGBA8, 0, &tex, &error);
    return std::string(tex.begin(), tex.end());
}

}  // namespace

void EffectsTest::SetUp() {
    Mini3DTest::SetUp();
    if (!gScratchMemory) initScratchMemory();
    disc.put("art\\white.tex", whiteTexture());
    resetEffectCache();
    drawnLists().clear();
    // The fixed seed makes the random draws repeat from run to run.
    srand(20261227);
}

void EffectsTest::TearDown() {
    resetEffectCache();
    drawnLists().clear();
    Mini3DTest::TearDown();
}

uint32_t EffectsTest::start(const std::string& name, const CVector& position, const CVector& direction,
                            float lifetime) {
    // A failed caching is reported but does not end the test, so startEffect still runs.
    EXPECT_EQ(cacheEffect(name.c_str()), 1) << name;
    return startEffect(name.c_str(), position, direction, CVector(0, 0, 0), CVector(0, 0, 0), lifetime);
}

void EffectsTest::frame(float dt) {
    frameSeconds = dt;
    processEffects();
}

void EffectsTest::recordDrawing() {
    bindFake();
    pAPIDLLpolyListD3DL = recordList;
}

}  // namespace fxtest
