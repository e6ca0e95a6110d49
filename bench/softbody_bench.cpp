// The demo disc's figure as a rag doll (skeleton and model from their
// descriptions in data/, its "dead" values from data/softbody/figure.txt):
// one simulation step, in microseconds, while it lies on a flat floor that
// the animation layer's collision seam gives it (two triangles, met by the
// collision record's own moving-sphere test).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "world/imports/worldimports.h"
#include "anim/model/instance.h"
#include "anim/skeletal/skeletal.h"
#include "anim/softbody/softbody.h"
#include "bench/skinned.h"
#include "platform/dvd/dvd.h"
#include "platform/os/os.h"
#include "runtime/files/stream.h"
#include "runtime/memory/aram.h"
#include "tests/support/flat_floor.h"
#include "tests/support/imports_fixture.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/sbswriter.h"
#include "tools/lib/skbwriter.h"
#include "world/collision/collisioninfo.h"

namespace {

// The flat floor at y = 0.
bool floorQuery(CCollisionInfo& q) { return answerFlatFloor(q, 0.0f); }

// Binds the floor as the level for the scope.
class SBindFloor {
public:
    SBindFloor() {
        SWorldImports fake = worldImports();
        fake.levelCollision = floorQuery;
        setWorldImports(fake);
    }

private:
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
};

struct SRagDoll {
    CDeformableModelInstance instance;
    SSoftBsimValuesList values{};
    CSoftBsimList list;
    CVector position{0, 2, 0};
    bool ok = false;
};

SRagDoll& ragDoll() {
    static SRagDoll r;
    static bool tried = false;
    if (tried) return r;
    tried = true;
    sbs::SoftBody body;
    std::string error;
    if (!loadSkinnedFromData("figure") ||
        !sbs::parseSoftBodyText(readText("data/softbody/figure.txt"), &body, &error) || body.states.empty())
        return r;
    const std::string text = sbs::writeValues(body.states[0].values);
    CInStreamMemory v(text.data(), int(text.size()));
    r.values.load(v);
    r.instance.setModelName("figure.dfm");
    r.instance.preCache();
    SBindFloor floor;
    r.list.setupFromValuesList(&r.instance, &r.values, rotConConfigBugs, nullptr, nullptr, nullptr);
    CMatrix upright;
    upright.identity();
    r.list.initPose(&r.instance, upright, CVector(0, 0, 3));
    // Dropped and settled on the floor before the steps are timed.
    for (int i = 0; i < 300; ++i)
        r.position += r.list.process(1.0f / 60.0f, &r.instance, &r.position, nullptr, nullptr, nullptr);
    r.ok = true;
    return r;
}

void BM_SoftBodyFigureStep(benchmark::State& state) {
    SRagDoll& r = ragDoll();
    if (!r.ok) {
        state.SkipWithError("the figure did not load");
        return;
    }
    SBindFloor floor;
    for (auto _ : state) {
        r.position += r.list.process(1.0f / 60.0f, &r.instance, &r.position, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(r.position);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SoftBodyFigureStep)->Unit(benchmark::kMicrosecond);

}  // namespace
