// Twenty boxes in a room of ten triangles (a floor and four walls, bound
// through the animation layer's collision seam): steps per second of the
// simulated box, wall-aware, and slices per second of the rigid body, each
// with the boxes resting on the floor (kept awake, as an owner that wakes
// them) and moving (thrown about the room, thrown again once they settle).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "anim/rigid/box.h"
#include "anim/rigid/rigidbody.h"
#include "anim/rigid/simmath.h"
#include "runtime/math/mathutil.h"
#include "tests/support/rigid_world.h"

namespace {

constexpr int kBoxes = 20;
constexpr float kStep = 1.0f / 30.0f;

// A throw: where, how turned, how fast and spinning.
struct SThrow {
    CVector position, orient, velocity, spin;
};
std::vector<SThrow> throws(int count) {
    srand(12345);
    std::vector<SThrow> t;
    for (int i = 0; i < count; ++i)
        t.push_back({CVector(fRand(-3, 3), fRand(1, 4), fRand(-3, 3)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3)),
                     CVector(fRand(-15, 15), fRand(-3, 8), fRand(-15, 15)), CVector(fRand(-3, 3), fRand(-3, 3), fRand(-3, 3))});
    return t;
}

void throwBox(CBox& b, const SThrow& t) {
    CVector p = t.position, o = t.orient, size(1, 1, 1), v = t.velocity, w = t.spin;
    b.setup(&p, &o, &size, 20.0f);
    b.setVelocity(&v, &w);
    b.mode = 2;
}

void BM_SimBoxSteps(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    rigidtest::SBindFakeWorld bind;
    bind.world().addRoom(6.0f);
    const std::vector<SThrow> t = throws(kBoxes);
    CBox boxes[kBoxes];
    for (int i = 0; i < kBoxes; ++i) {
        if (moving) {
            throwBox(boxes[i], t[size_t(i)]);
            continue;
        }
        CVector p(-4.5f + float(i % 5) * 2.2f, 0.5f, -4.5f + float(i / 5) * 2.2f), o(0, 0.3f * float(i), 0),
            size(1, 1, 1);
        boxes[i].setup(&p, &o, &size, 20.0f);
    }
    CCollisionInfo query;
    for (auto _ : state) {
        for (int i = 0; i < kBoxes; ++i) {
            CBox& b = boxes[i];
            if (b.mode == 0) {
                if (moving) throwBox(b, t[size_t(i)]);
                else b.mode = 2;
            }
            query.setDefaults();
            b.process(kStep, query);
        }
        benchmark::DoNotOptimize(boxes[0].position);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxes);
}
BENCHMARK(BM_SimBoxSteps)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMicrosecond);

void throwBody(CRigidBody& b, const CBoundingBox3D& box, const SThrow& t) {
    b.state.mass = 20.0f / getGravity();
    b.state.inertia = calculateMomentOfInertia(b.state.mass, CVector(1, 1, 1));
    b.state.position = t.position;
    b.state.rotation.genMatrix(t.orient);
    b.state.linearMomentum = t.velocity * b.state.mass;
    b.state.rotationRate = t.spin;
    b.state.deriveAngularMomentum();
    b.state.updateDerivedData();
    b.setBoundingBox(box);
}

void BM_RigidBodySlices(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    rigidtest::SBindFakeWorld bind;
    bind.world().addRoom(6.0f);
    CRigidBody::resetCollisionInfo();
    CBoundingBox3D box;
    box.min = CVector(-0.5f, -0.5f, -0.5f);
    box.max = CVector(0.5f, 0.5f, 0.5f);
    const std::vector<SThrow> t = throws(kBoxes);
    std::vector<CRigidBody> bodies(kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        SThrow at = t[size_t(i)];
        if (!moving) at = {CVector(-4.5f + float(i % 5) * 2.2f, 0.505f, -4.5f + float(i / 5) * 2.2f), CVector(0, 0, 0),
                           CVector(0, 0, 0), CVector(0, 0, 0)};
        throwBody(bodies[size_t(i)], box, at);
    }
    int slices = 0;
    for (auto _ : state) {
        for (CRigidBody& b : bodies) b.timeSlice(kStep);
        // The moving boxes are thrown again every four seconds.
        if (moving && ++slices % 120 == 0)
            for (int i = 0; i < kBoxes; ++i) throwBody(bodies[size_t(i)], box, t[size_t(i)]);
        benchmark::DoNotOptimize(bodies[0].state.position);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxes);
}
BENCHMARK(BM_RigidBodySlices)->Arg(0)->Arg(1)->ArgName("moving")->Unit(benchmark::kMicrosecond);

}  // namespace
