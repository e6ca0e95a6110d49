// The game heap against its peers, glibc's malloc and mimalloc, on the same
// sequences of sizes and releases.
//
// BM_*LiveBlocks/N: N live blocks are allocated, then each step releases a
// random live block and allocates one of a random size in its place, so that
// N blocks stay live throughout; sizes from 16 bytes to 64 KiB, log-uniform
// (small blocks dominate). BM_*MallocFree/N: a pool of N slots where each
// step frees the slot's block or allocates one, about N/2 live.
//
// mimalloc replaces malloc in this program when it is linked in, and it
// defines glibc's internal names (__libc_malloc, __libc_free) too; so the
// glibc side looks malloc and free up in the C library itself.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

#include "platform/os/os.h"
#include "runtime/memory/heap.h"

#if QUILLOR_BENCH_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

struct Step {
    u32 slot;
    int size;  // 0: free the slot if it holds a block
};

u64 seed;
u64 nextRandom() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
}
int randomSize() {
    const double unit = (double)(nextRandom() >> 11) / 9007199254740992.0;
    return (int)std::exp(std::log(16.0) + unit * (std::log(65536.0) - std::log(16.0)));
}

const std::vector<Step>& poolWorkload(int poolSize) {
    static std::vector<Step> steps;
    static int madeFor = -1;
    if (madeFor == poolSize) return steps;
    madeFor = poolSize;
    steps.clear();
    seed = 0x9E3779B97F4A7C15ull;
    std::vector<bool> live((size_t)poolSize, false);
    for (int i = 0; i < 1 << 16; ++i) {
        const u32 slot = (u32)(nextRandom() % (u64)poolSize);
        int size = 0;
        if (!live[slot]) size = randomSize();
        live[slot] = !live[slot];
        steps.push_back({slot, size});
    }
    return steps;
}

// The first `live` steps fill every slot; after them each pair of steps
// frees a random slot and fills it again.
const std::vector<Step>& liveWorkload(int live) {
    static std::vector<Step> steps;
    static int madeFor = -1;
    if (madeFor == live) return steps;
    madeFor = live;
    steps.clear();
    seed = 0xD1B54A32D192ED03ull;
    for (int i = 0; i < live; ++i) steps.push_back({(u32)i, randomSize()});
    for (int i = 0; i < 1 << 16; ++i) {
        const u32 slot = (u32)(nextRandom() % (u64)live);
        steps.push_back({slot, 0});
        steps.push_back({slot, randomSize()});
    }
    return steps;
}

template <void* (*Alloc)(int), void (*Release)(void*)>
void run(benchmark::State& state, const std::vector<Step>& steps, int slots) {
    std::vector<void*> pool((size_t)slots, nullptr);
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
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)(steps.size() + (size_t)slots));
}

void* gameAlloc(int n) { return ourMalloc(n); }
void gameRelease(void* p) { ourFree(p); }
// glibc's malloc and free, whatever else the program links.
struct GlibcEntries {
    void* (*alloc)(size_t);
    void (*release)(void*);
    GlibcEntries() {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        alloc = libc ? reinterpret_cast<void* (*)(size_t)>(dlsym(libc, "malloc")) : nullptr;
        release = libc ? reinterpret_cast<void (*)(void*)>(dlsym(libc, "free")) : nullptr;
        if (!alloc || !release) {
            fprintf(stderr, "heap benchmark: glibc's malloc not found\n");
            abort();
        }
    }
};
const GlibcEntries& glibc() {
    static const GlibcEntries entries;
    return entries;
}
void* glibcAlloc(int n) { return glibc().alloc((size_t)n); }
void glibcRelease(void* p) { glibc().release(p); }
#if QUILLOR_BENCH_MIMALLOC
void* miAlloc(int n) { return mi_malloc((size_t)n); }
void miRelease(void* p) { mi_free(p); }
#endif

template <void* (*Alloc)(int), void (*Release)(void*)>
void pool(benchmark::State& state) {
    OSInit();
    run<Alloc, Release>(state, poolWorkload((int)state.range(0)), (int)state.range(0));
}
template <void* (*Alloc)(int), void (*Release)(void*)>
void live(benchmark::State& state) {
    OSInit();
    run<Alloc, Release>(state, liveWorkload((int)state.range(0)), (int)state.range(0));
}

void BM_OurMallocFree(benchmark::State& s) { pool<gameAlloc, gameRelease>(s); }
void BM_CMallocFree(benchmark::State& s) { pool<glibcAlloc, glibcRelease>(s); }
BENCHMARK(BM_OurMallocFree)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_CMallocFree)->Arg(64)->Arg(512)->Arg(2048);

void BM_OurHeapLiveBlocks(benchmark::State& s) { live<gameAlloc, gameRelease>(s); }
void BM_GlibcLiveBlocks(benchmark::State& s) { live<glibcAlloc, glibcRelease>(s); }
BENCHMARK(BM_OurHeapLiveBlocks)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlibcLiveBlocks)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
#if QUILLOR_BENCH_MIMALLOC
void BM_MimallocLiveBlocks(benchmark::State& s) { live<miAlloc, miRelease>(s); }
BENCHMARK(BM_MimallocLiveBlocks)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
