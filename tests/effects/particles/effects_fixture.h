// Fixtures of the effect tests: a scratch disc holding the white texture and
// the effect files a test writes with the effect writer (tools/lib/fxwriter),
// the effect cache and the particle pool emptied before and after every test,
// the frame clock put back, and a recorder of the polygon lists the systems
// draw.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/particles/effect.h"
#include "render/dispatch/apidll.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tests/support/debug_text.h"
#include "tests/support/files_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "tools/lib/fxwriter.h"
#include "tools/lib/texwriter.h"

namespace fxtest {

using ::debugTextOf;

// A system whose particles take no random change: fixed speed, size, life,
// spin and start angle.
inline fx::System steadySystem(float rate = 10.0f, float life = 10.0f) {
    fx::System s;
    s.Rate = rate;
    s.Life = life;
    s.Speed = 0;
    return s;
}

inline fx::Effect effectOf(std::vector<fx::System> systems, fx::Form form = fx::Form::Current) {
    fx::Effect e;
    e.form = form;
    e.systems = std::move(systems);
    return e;
}

// What the back end was handed: each list's vertices and indices.
struct SDrawnList {
    std::vector<SD3DLVertex> vertices;
    std::vector<unsigned short> indices;
};
std::vector<SDrawnList>& drawnLists();

// The live particles of a system, newest first.
inline std::vector<const CParticle*> particlesOf(const CParticleSystem& s) {
    std::vector<const CParticle*> out;
    for (const CParticle* p = s.particles; p; p = p->next) out.push_back(p);
    return out;
}

class EffectsTest : public Mini3DTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes data\<name> on the scratch disc.
    void put(const std::string& name, const fx::Effect& effect) { putText(name, fx::write(effect)); }
    void putText(const std::string& name, const std::string& text) { disc.put("data\\" + name, text); }
    // Caches and starts an effect at position along direction; its handle.
    uint32_t start(const std::string& name, const CVector& position = CVector(0, 0, 0),
                   const CVector& direction = CVector(0, 0, 0), float lifetime = 0.0f);
    // processEffects with a frame of dt seconds.
    static void frame(float dt);
    // Binds the recording back end: every polygon list of lit vertices is
    // kept in drawnLists().
    void recordDrawing();
    static CEffect& effectOfHandle(uint32_t handle) { return effectList[handle & kEffectSlotMask]; }

    ScratchDisc disc;
    ScopedFrameClock clock;
};

}  // namespace fxtest
