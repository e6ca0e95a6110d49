/*
 * Sets up the world the debris tests run in and keeps a copy of each polygon list drawn. SetUp
 * installs the fake level, the recorded fire calls and a fixed random sequence, then empties the
 * fire. Drawing is recorded only after a test calls recordDrawing, which must come before the
 * render it wants to see.
 */
#include "tests/effects/debris/debris_fixture.h"

#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "runtime/memory/aram.h"

namespace debristest {

std::vector<SDrawn>& drawn() {
    static std::vector<SDrawn> lists;
    return lists;
}

namespace {
unsigned seed = 1;
int draw() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 0x7FFF);
}
// The vertices and indices are copied, so a test can read them after the call. The blend flag is
// global state and is read now, before the next list can change it.
int recordList(const SD3DLVertex* v, int count, const unsigned short* indices, int triangles, int) {
    SDrawn d;
    d.vertices.assign(v, v + count);
    d.indices.assign(indices, indices + 3 * triangles);
    d.destBlend = CMini3D::destBlendFlag;
    drawn().push_back(d);
    return 1;
}
}  // namespace

void DebrisTest::SetUp() {
    Mini3DTest::SetUp();
    if (!gScratchMemory) initScratchMemory();
    firetest::fake = &level;
    seed = 1;
    frameSeconds = 0.1f;
    SWorldImports w = worldImports();
    w.levelCollision = firetest::fakeCollision;
    setWorldImports(w);
    setFireCalls(firetest::recordingCalls());
    useRandomDraws(draw);
    gFire->reset();
    drawn().clear();
}

void DebrisTest::TearDown() {
    gFire->reset();
    firetest::fake = nullptr;
    drawn().clear();
    Mini3DTest::TearDown();
}

void DebrisTest::recordDrawing() {
    bindFake();
    pAPIDLLpolyListD3DL = recordList;
    CMini3D::setViewPosition(CVector(0, 0, 0));
    CMini3D::setViewOrientation(CVector(0, 0, 0));
}

int DebrisTest::countOf(int type) {
    const SDebrisPools& p = debrisPools();
    int n = 0;
    // A debris that has just died can still be inside the packed count, so its life is checked
    // too.
    for (int i = 0; i < p.debrisCount; ++i) n += p.debrisList[i].life > 0.0f && p.debrisList[i].debrisType == type;
    return n;
}

}  // namespace debristest
