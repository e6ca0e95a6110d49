// The game heap against the C library on one mixed workload: a pool of live
// blocks where each step frees a random block or allocates one of a random
// size from 16 bytes to 64 KiB (log-uniform, so small blocks dominate).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/os/os.h"
#include "runtime/memory/heap.h"

namespace {

struct Step {
    u32 slot;
    int size;  // 0: free the slot if it holds a block
};

const std::vector<Step>& workload(int poolSize) {
    static std::vector<Step> steps;
    static int madeFor = -1;
    if (madeFor == poolSize) return steps;
    madeFor = poolSize;
    steps.clear();
    u64 seed = 0x9E3779B97F4A7C15ull;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::vector<bool> live((size_t)poolSize, false);
    for (int i = 0; i < 1 << 16; ++i) {
        const u32 slot = (u32)(next() % (u64)poolSize);
        int size = 0;
        if (!live[slot]) {
            const double unit = (double)(next() >> 11) / 9007199254740992.0;
            size = (int)std::exp(std::log(16.0) + unit * (std::log(65536.0) - std::log(16.0)));
        }
        live[slot] = !live[slot];
        steps.push_back({slot, size});
    }
    return steps;
}

template <void* (*Alloc)(int), void (*Release)(void*)>
void runWorkload(benchmark::State& state) {
    const int poolSize = (int)state.range(0);
    const std::vector<Step>& steps = workload(poolSize);
    std::vector<void*> pool((size_t)poolSize, nullptr);
    for (auto _ : state) {
        for (const Step& s : steps) {
            void*& p = pool[s.slot];
            if (s.size) {
                p = Alloc(s.size);
                if (p) static_cast<volatile char*>(p)[0] = 1;
            } else {
                Release(p);
                p = nullptr;
            }
        }
        // Each pass ends with an empty pool, as it started.
        for (void*& p : pool) {
            Release(p);
            p = nullptr;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)steps.size());
}

void* gameAlloc(int n) { return ourMalloc(n); }
void gameRelease(void* p) { ourFree(p); }
void* cAlloc(int n) { return std::malloc((size_t)n); }
void cRelease(void* p) { std::free(p); }

void BM_OurMallocFree(benchmark::State& state) {
    OSInit();
    runWorkload<gameAlloc, gameRelease>(state);
}
void BM_CMallocFree(benchmark::State& state) { runWorkload<cAlloc, cRelease>(state); }

BENCHMARK(BM_OurMallocFree)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_CMallocFree)->Arg(64)->Arg(512)->Arg(2048);

}  // namespace
