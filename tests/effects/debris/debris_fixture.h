// The debris kinds' tests' world: the fire's fake level and recorded calls
// (tests/effects/fire/fire_fixture.h), a fresh renderer facade with the
// camera at the origin looking down +z and every polygon list of lit
// vertices recorded, a known random sequence, a 0.1 s frame, and the fire's
// pools emptied before and after.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "effects/fire/firecalls.h"
#include "render/facade/vertex.h"
#include "tests/effects/fire/fire_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/random_draws.h"
#include "world/imports/worldimports.h"

namespace debristest {

struct SDrawn {
    std::vector<SD3DLVertex> vertices;
    std::vector<unsigned short> indices;
    int destBlend = 0;
};
std::vector<SDrawn>& drawn();

class DebrisTest : public Mini3DTest {
protected:
    ScopedFrameClock clock;
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    ScopedImports<SFireCalls, fireCalls, setFireCalls> calls;
    ScopedRuntimeImports runtime;
    firetest::SFakeLevel level;

    void SetUp() override;
    void TearDown() override;
    // Binds the recording back end; the view at the origin looking down +z.
    void recordDrawing();
    // Live debris of a type among the packed ones.
    static int countOf(int type);
    // One frame of the fire.
    static void frame() { gFire->process(); }
};

}  // namespace debristest
