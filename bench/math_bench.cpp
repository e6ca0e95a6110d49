// Throughput of the math hot paths: direction matrix times vector, transform
// concatenation and quaternion slerp.
#include <benchmark/benchmark.h>

#include "runtime/math/matrix.h"
#include "runtime/math/xform.h"

namespace {

// Measures three math operations in batches of 1024, which spreads the loop's own cost thinly.
// Inputs are built before timing starts, and DoNotOptimize with ClobberMemory keeps the results
// from being discarded as unused. Items processed are iterations times the batch, so the rate is
// per single operation.
constexpr int kBatch = 1024;

void BM_MatrixTimesVector(benchmark::State& state) {
    CMatrix m;
    m.genMatrix(CVector(0.3f, 0.5f, 0.7f));
    CVector v[kBatch];
    for (int i = 0; i < kBatch; ++i) v[i] = CVector((float)i, 1.0f - i, 0.5f * i);
    for (auto _ : state) {
        // Each result is the next iteration's input. A direction matrix keeps lengths, apart from
        // rounding, so the values do not grow however long the run.
        for (int i = 0; i < kBatch; ++i) v[i] = m.xformB2I(v[i]);
        benchmark::DoNotOptimize(v);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MatrixTimesVector);

void BM_XFormConcatenate(benchmark::State& state) {
    // Independent pairs, as a pose is built: body = parent * local per bone.
    CXForm parents[kBatch], locals[kBatch], out[kBatch];
    for (int i = 0; i < kBatch; ++i) {
        parents[i].setupLocalToParent(CVector((float)i, 2.0f, -1.0f),
                                      CVector(0.001f * i, 0.002f * i, -0.003f * i));
        locals[i].setupLocalToParent(CVector(0.5f, -0.25f * i, 3.0f),
                                     CVector(-0.004f * i, 0.001f * i, 0.002f * i));
    }
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) matrixConcatenate(&out[i], parents[i], locals[i]);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_XFormConcatenate);

void BM_Slerp(benchmark::State& state) {
    // One key more than the batch, because output i blends keys i and i + 1: the last, 1023, reads
    // key 1024.
    CQuat keys[kBatch + 1];
    for (int i = 0; i <= kBatch; ++i)
        keys[i] = euler2quat_L2P(CVector(0.01f * i, 0.03f * i, -0.02f * i));
    CQuat out[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) out[i] = slerp(keys[i], keys[i + 1], 0.37f);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_Slerp);

}  // namespace
