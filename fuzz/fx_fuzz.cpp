// Effect files (".fx", both text forms): an input is one effect file,
// "data\fuzz.fx" on the scratch disc, cached (its form decided by its second
// line; its textures, when they are the demo disc's, are white), started, stepped for a few frames through both drawing passes of
// the facade and the GX back end, moved, turned, killed and run out. Bad
// input must end in the reader's own refusal or fatal report (which returns
// here through the fatal-screen hook), never in a crash, a hang or a read
// outside the data.
#include <cstddef>
#include <cstdint>

#include "effects/particles/particles.h"
#include "fuzz/support/fuzz_render.h"
#include "fuzz/support/fuzz_support.h"
#include "render/facade/mini3d.h"
#include "render/texture/texture.h"
#include "runtime/base/frametime.h"
#include "runtime/math/vector.h"
#include "runtime/memory/aram.h"
#include "tests/support/mini3d_scene.h"

namespace {

constexpr size_t kMaxInput = 1 << 15;
long inputs = 0;

void draw() {
    mini3d_scene::beginFrontView(CVector(0.0f, 2.0f, -12.0f), 0.3f, CVector(-0.3f, -0.5f, 1.0f), 0);
    renderEffects();
    renderEffectsPostHDR();
    CMini3D::endScene();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp(fuzz::wireTextureHeaps);
    initTexture(1024);
    if (!gScratchMemory) initScratchMemory();
    if (!CMini3D::init() || CMini3D::setAcceleration() != 1) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::clearDisc();
    // The white texture under the names of the demo disc's effects too, so
    // that their seeds run.
    for (const char* name : {"white", "glow", "fxflame", "fxflamestrip", "fxsmoke", "fxspark", "fxbolt"})
        fuzz::putWhiteTexture(name);
    fuzz::putFile("data\\fuzz.fx", data, size);
    resetEffectCache();
    int cached = 0;
    fuzz::run([&] { cached = cacheEffect("fuzz.fx"); });
    if (cached) {
        fuzz::run([] {
            frameSeconds = 1.0f / 30.0f;
            const uint32_t h = startEffect("FUZZ.FX", CVector(0, 1, 0), CVector(0, 1, 0), CVector(0, 0.5f, 0),
                                           CVector(0, -1, 0), 2.0f);
            const uint32_t other = startEffect("fuzz.fx", CVector(2, 0, 0), CVector(0, 0, 0), CVector(0, 0, 0),
                                               CVector(0, 0, 0), 0.0f);
            for (int frame = 0; frame < 12; ++frame) {
                processEffects();
                if (frame % 4 == 0) draw();
                setEffectPosition(h, CVector(0, 1.0f + 0.1f * float(frame), 0));
                setEffectDisplacement(other, CVector(0.05f, 0, 0));
                if (frame == 5) setEffectDirection(other, CVector(1, 0, 0));
                if (frame == 6) killEffect(h);
                if (frame == 8) restartEffect(h, CVector(0, 0, 0), CVector(1, 1, 0), CVector(0, 0, 0), CVector(0, 0, 0), 0.1f);
            }
            killEffect(other);
            setEffectPower(other, 3.0f);
            frameSeconds = 5.0f;
            for (int frame = 0; frame < 6; ++frame) processEffects();
            draw();
            (void)getEffectState(h);
            (void)isEffectActive(other);
        });
        // Presenting costs a frame's worth of work: one input in 64.
        if (++inputs % 64 == 0) fuzz::run([] { CMini3D::toggle(); });
    }
    resetEffectCache();
    return 0;
}
