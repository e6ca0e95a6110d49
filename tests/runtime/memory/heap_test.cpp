// The game heap: block layout, best fit, merging, exhaustion, realloc, the
// release from a completion callback and the global operator new and delete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"
#include "runtime/memory/heap.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_UNDER_ASAN 1
#endif
#endif

// Headers and free links are closed to callers under AddressSanitizer; the
// walks of the tests read them as the heap itself does, without the checks.
#define HEAP_WALK __attribute__((no_sanitize("address")))
#if HEAP_UNDER_ASAN
#include <sanitizer/asan_interface.h>
#endif

SHeapBlock* headerOf(void* p) { return reinterpret_cast<SHeapBlock*>(static_cast<u8*>(p) - 8); }
HEAP_WALK u32 sizeWord(const SHeapBlock* b) { return b->size; }
HEAP_WALK u32 sizeOf(const SHeapBlock* b) { return b->size & ~kHeapAllocatedBit; }
HEAP_WALK SHeapBlock* nextOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBlock*>(reinterpret_cast<u8*>(b) + 8 + sizeOf(b));
}
SHeapFreeLinks* linksOf(SHeapBlock* b) { return reinterpret_cast<SHeapFreeLinks*>(reinterpret_cast<u8*>(b) + 8); }
HEAP_WALK SHeapBlock* nextFree(SHeapBlock* b) { return linksOf(b)->next; }

// Walks the whole heap and checks every invariant of its layout and its
// counters; returns an empty string when the heap is sound, else the first
// problem found.
HEAP_WALK std::string heapProblem(const SHeap& heap) {
    HostScope scope;  // the walk's own bookkeeping must not come from the heap it walks
    u32 inUse = 0, free = 0, blocks = 0, allocated = 0;
    std::vector<SHeapBlock*> freeBlocks;
    u32 prevSize = 0;
    bool prevFree = false;
    SHeapBlock* b = heap.firstBlock;
    for (;;) {
        if (reinterpret_cast<u8*>(b) < heap.memory || reinterpret_cast<u8*>(b) + 8 > heap.memoryEnd)
            return "block outside the region";
        blocks += 1;
        if (b->prevSize != prevSize)
            return "previous-size tag mismatch at block " + std::to_string(blocks) + " prev " + std::to_string(b->prevSize) + " expected " + std::to_string(prevSize) + " size " + std::to_string(b->size);
        if (b->size == 0) break;  // end marker
        if ((reinterpret_cast<uintptr_t>(b) + 8) % 32 != 0) return "payload not 32-byte aligned";
        const u32 size = sizeOf(b);
        if (size % 32 != 24) return "payload size not 32k - 8";
        const bool isFree = (b->size & kHeapAllocatedBit) == 0;
        if (isFree && prevFree) return "two free neighbours";
        if (isFree) {
            free += size;
            freeBlocks.push_back(b);
        } else {
            inUse += size;
            allocated += 1;
        }
        prevFree = isFree;
        prevSize = size;
        b = nextOf(b);
    }
    size_t listed = 0;
    SHeapBlock* prev = nullptr;
    for (SHeapBlock* f = heap.freeList; f; f = linksOf(f)->next) {
        if (linksOf(f)->prev != prev) return "free-list back link wrong";
        if (std::find(freeBlocks.begin(), freeBlocks.end(), f) == freeBlocks.end())
            return "free list holds a block that is not free";
        prev = f;
        if (++listed > freeBlocks.size()) return "free list longer than the free blocks";
    }
    if (listed != freeBlocks.size()) return "free block missing from the free list";
    if (const char* index = heapIndexProblem(&heap)) return index;
    if (inUse != heap.bytesInUse) return "bytes in use wrong";
    if (free != heap.bytesFree) return "bytes free wrong";
    if (blocks != heap.blockCount) return "block count wrong";
    if (blocks * 8 != heap.headerBytes) return "header bytes wrong";
    if (allocated != heap.allocationCount) return "allocation count wrong";
    return "";
}

class HeapTest : public testing::Test {
protected:
    static constexpr int kBytes = 1 << 20;
    void SetUp() override {
        DVDInit();  // a disc in the drive: the fatal report restarts (kind 0)
        // The buffer itself comes from the C library so that the test does not
        // depend on where operator new takes its memory.
        buffer = static_cast<u8*>(std::malloc(kBytes));
        ASSERT_TRUE(initHeapInBuffer(&heap, buffer, kBytes));
    }
    void TearDown() override {
        EXPECT_EQ(heapProblem(heap), "");
        std::free(buffer);
    }
    void* alloc(int n) { return heapAllocAligned(&heap, n, 8); }
    u8* buffer = nullptr;
    SHeap heap;
};

TEST_F(HeapTest, NewHeapIsOneFreeBlockAndTheEndMarker) {
    EXPECT_EQ(heap.blockCount, 2u);
    EXPECT_EQ(heap.headerBytes, 16u);
    EXPECT_EQ(heap.peakBlockCount, 2u);
    EXPECT_EQ(heap.freeList, heap.firstBlock);
    EXPECT_EQ(heap.bytesFree, sizeOf(heap.firstBlock));
    EXPECT_EQ(heap.ownsMemory, 0u);
    EXPECT_GE(reinterpret_cast<u8*>(heap.firstBlock) + 8, buffer + 8);
}

TEST_F(HeapTest, RequestsGetThePayloadSizeTheLayoutGives) {
    // The remainder starts at the first 32-byte boundary after payload + request + 8.
    const struct {
        int request;
        int payload;
    } cases[] = {{1, 56}, {8, 56}, {32, 56}, {33, 56}, {56, 56}, {57, 88}, {100, 120}, {1000, 1016}};
    for (const auto& c : cases) {
        void* p = alloc(c.request);
        ASSERT_NE(p, nullptr) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 32, 0u) << c.request;
        EXPECT_EQ(heapBlockSize(p), c.payload) << c.request;
        EXPECT_EQ(heapProblem(heap), "") << c.request;
    }
}

TEST_F(HeapTest, NonPositiveAndOversizedRequestsGiveNull) {
    EXPECT_EQ(alloc(0), nullptr);
    EXPECT_EQ(alloc(-5), nullptr);
    EXPECT_EQ(alloc(kBytes), nullptr);
    EXPECT_EQ(heapAllocAligned(&heap, 64, 48), nullptr);  // not a power of two
    EXPECT_EQ(heap.allocationCount, 0u);
}

TEST_F(HeapTest, ExhaustionGivesNullAndEverythingComesBack) {
    std::vector<void*> blocks;
    for (void* p; (p = alloc(4000)) != nullptr;) blocks.push_back(p);
    ASSERT_GT(blocks.size(), 200u);
    EXPECT_EQ(alloc(4000), nullptr);
    EXPECT_EQ(heapProblem(heap), "");
    // Free every other block, then the rest: everything merges back into one.
    for (size_t i = 0; i < blocks.size(); i += 2) heapFree(&heap, blocks[i]);
    EXPECT_EQ(heapProblem(heap), "");
    for (size_t i = 1; i < blocks.size(); i += 2) heapFree(&heap, blocks[i]);
    EXPECT_EQ(heap.blockCount, 2u);
    EXPECT_EQ(heap.allocationCount, 0u);
    EXPECT_EQ(heap.bytesInUse, 0u);
    EXPECT_EQ(heap.peakAllocationCount, blocks.size());
}

TEST_F(HeapTest, FreeingThreeNeighboursInAnyOrderLeavesOneBlock) {
    int order[3] = {0, 1, 2};
    do {
        void* p[3] = {alloc(100), alloc(200), alloc(300)};
        void* guard = alloc(10);
        ASSERT_TRUE(p[0] && p[1] && p[2] && guard);
        const u32 blocksBefore = heap.blockCount;
        const u32 merged = (u32)(heapBlockSize(p[0]) + heapBlockSize(p[1]) + heapBlockSize(p[2]) + 16);
        for (int i : order) heapFree(&heap, p[i]);
        EXPECT_EQ(heapProblem(heap), "");
        EXPECT_EQ(heap.blockCount, blocksBefore - 2);
        SHeapBlock* first = headerOf(p[0]);
        EXPECT_EQ(sizeWord(first), merged) << order[0] << order[1] << order[2];
        heapFree(&heap, guard);
        EXPECT_EQ(heap.blockCount, 2u);
    } while (std::next_permutation(order, order + 3));
}

TEST_F(HeapTest, BestFitTakesTheSmallestBlockThatFits) {
    // Free blocks of 1016, 248 and 504 payload bytes, kept apart by guards.
    void* big = alloc(1000);
    void* g1 = alloc(1);
    void* small = alloc(240);
    void* g2 = alloc(1);
    void* mid = alloc(500);
    void* g3 = alloc(1);
    ASSERT_TRUE(big && g1 && small && g2 && mid && g3);
    heapFree(&heap, big);
    heapFree(&heap, small);
    heapFree(&heap, mid);
    EXPECT_EQ(alloc(200), small);
    EXPECT_EQ(alloc(300), mid);
    EXPECT_EQ(alloc(900), big);
}

TEST_F(HeapTest, EqualSizesGoToTheBlockNearestTheFrontOfTheFreeList) {
    void* a = alloc(100);
    void* g1 = alloc(1);
    void* b = alloc(100);
    void* g2 = alloc(1);
    ASSERT_TRUE(a && g1 && b && g2);
    heapFree(&heap, a);
    heapFree(&heap, b);  // b is pushed last, so it is first in the list
    EXPECT_EQ(alloc(100), b);
    EXPECT_EQ(alloc(100), a);
}

TEST_F(HeapTest, ARemainderUnder32BytesStaysWithTheBlock) {
    void* x = alloc(57);  // 88 payload bytes
    void* guard = alloc(1);
    ASSERT_TRUE(x && guard);
    heapFree(&heap, x);
    const u32 blocks = heap.blockCount;
    void* y = alloc(40);  // needs 56; the 24 bytes left are not split off
    EXPECT_EQ(y, x);
    EXPECT_EQ(heapBlockSize(y), 88);
    EXPECT_EQ(heap.blockCount, blocks);
}

TEST_F(HeapTest, LargeAlignmentsShiftTheBlockAndKeepTheLayout) {
    void* first = alloc(1);  // the shift needs a block before the chosen one
    ASSERT_NE(first, nullptr);
    for (int alignment : {64, 128, 256, 4096}) {
        void* p = heapAllocAligned(&heap, 100, alignment);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (uintptr_t)alignment, 0u) << alignment;
        EXPECT_GE(heapBlockSize(p), 100);
        EXPECT_EQ(heapProblem(heap), "") << alignment;
    }
}

TEST_F(HeapTest, BadReleasesAreFatal) {
    void* p = alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EXIT(heapFree(&heap, static_cast<u8*>(p) + 32), testing::ExitedWithCode(10), "heapFree");
    int outside = 0;
    EXPECT_EXIT(heapFree(&heap, &outside), testing::ExitedWithCode(10), "not a block of this heap");
    heapFree(&heap, p);
    EXPECT_EXIT(heapFree(&heap, p), testing::ExitedWithCode(10), "not allocated");
    heapFree(&heap, nullptr);  // ignored
}

// Counts of a run of compareIndexWithScan.
struct ScanComparison {
    int failures = 0, aligned = 0, allocations = 0;
};

// The size index against the scan of the whole free list: two heaps over
// buffers of the same size and alignment run one long random sequence of
// allocations (log-uniform sizes up to maxSize and now and then up to 3 MiB,
// some with alignments above 32, some that do not fit) and releases, in a
// pool that runs the heap out of memory again and again. Every result must
// be the same address in its heap, or null in both, with the same counters
// and, at the end, the same free list.
ScanComparison compareIndexWithScan(double maxSize) {
    ScanComparison counts;
    constexpr int kBytes = 4 << 20;
    constexpr int kSlots = 1500;
    // Aligned past the largest alignment asked for, so that both buffers
    // give every block the same shift.
    u8* bufScan = static_cast<u8*>(std::aligned_alloc(1 << 13, kBytes));
    u8* bufIndex = static_cast<u8*>(std::aligned_alloc(1 << 13, kBytes));
    EXPECT_TRUE(bufScan && bufIndex);
    if (!bufScan || !bufIndex) return counts;
    SHeap scan, index;
    EXPECT_TRUE(initHeapInBuffer(&scan, bufScan, kBytes));
    EXPECT_TRUE(initHeapInBuffer(&index, bufIndex, kBytes));
    heapSetFreeListScan(&scan, true);

    u64 seed = 0x2545F4914F6CDD1Dull;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    auto offsetIn = [](const SHeap& h, void* p) { return p ? static_cast<u8*>(p) - h.memory : (ptrdiff_t)-1; };
    auto sameCounters = [](const SHeap& a, const SHeap& b) {
        return a.bytesInUse == b.bytesInUse && a.bytesFree == b.bytesFree && a.headerBytes == b.headerBytes &&
               a.allocationCount == b.allocationCount && a.blockCount == b.blockCount &&
               a.peakBytesInUse == b.peakBytesInUse && a.peakAllocationCount == b.peakAllocationCount &&
               a.peakBlockCount == b.peakBlockCount;
    };
    std::vector<void*> slotScan(kSlots, nullptr), slotIndex(kSlots, nullptr);
    int& failures = counts.failures;
    int& aligned = counts.aligned;
    int& allocations = counts.allocations;
    for (int step = 0; step < 300000; ++step) {
        const size_t slot = next() % kSlots;
        if (slotScan[slot]) {
            heapFree(&scan, slotScan[slot]);
            heapFree(&index, slotIndex[slot]);
            slotScan[slot] = slotIndex[slot] = nullptr;
        } else {
            const u64 r = next();
            int size = (int)std::exp((double)(r >> 11) / 9007199254740992.0 * std::log(maxSize));
            if (r % 199 == 0) size = 1 + (int)(next() % (3u << 20));  // often more than is left
            int alignment = 8;
            if (r % 41 == 0) alignment = 64 << (next() % 7);
            aligned += alignment > 32;
            void* a = heapAllocAligned(&scan, size, alignment);
            void* b = heapAllocAligned(&index, size, alignment);
            EXPECT_EQ(offsetIn(scan, a), offsetIn(index, b)) << "step " << step << " size " << size;
            if (offsetIn(scan, a) != offsetIn(index, b)) return counts;
            failures += a == nullptr;
            allocations += 1;
            slotScan[slot] = a;
            slotIndex[slot] = b;
        }
        EXPECT_TRUE(sameCounters(scan, index)) << "step " << step;
        if (!sameCounters(scan, index)) return counts;
        if (step % 20000 == 0) {
            EXPECT_EQ(heapProblem(index), "") << "step " << step;
            if (heapProblem(index) != "") return counts;
        }
    }
    EXPECT_EQ(heapProblem(scan), "");
    EXPECT_EQ(heapProblem(index), "");
    SHeapBlock* fa = scan.freeList;
    SHeapBlock* fb = index.freeList;
    for (; fa && fb; fa = nextFree(fa), fb = nextFree(fb))
        EXPECT_EQ(offsetIn(scan, fa), offsetIn(index, fb));
    EXPECT_EQ(fa, nullptr);
    EXPECT_EQ(fb, nullptr);
    for (int i = 0; i < kSlots; ++i) {
        heapFree(&scan, slotScan[i]);
        heapFree(&index, slotIndex[i]);
    }
    EXPECT_EQ(index.blockCount, 2u);
    EXPECT_TRUE(sameCounters(scan, index));
    std::free(bufScan);
    std::free(bufIndex);
    return counts;
}

TEST(HeapIndex, ChoosesTheBlockTheScanOfTheFreeListChooses) {
    const ScanComparison c = compareIndexWithScan(65536.0);
    EXPECT_GT(c.failures, 1000);
    EXPECT_LT(c.failures, c.allocations / 2);
    EXPECT_GT(c.aligned, 1000);
}

// Small requests: bins of one size hold many blocks, and blocks that grow
// go among newer ones of their new size.
TEST(HeapIndex, ChoosesTheScansBlockAmongManyFreeBlocksOfOneSize) {
    const ScanComparison c = compareIndexWithScan(600.0);
    EXPECT_GT(c.allocations, 100000);
    EXPECT_GT(c.aligned, 1000);
}

TEST(HeapBuffer, TooSmallABufferMakesNoHeap) {
    alignas(32) static u8 tiny[64];
    SHeap heap;
    EXPECT_FALSE(initHeapInBuffer(&heap, tiny, sizeof tiny));
    EXPECT_EQ(heapAllocAligned(&heap, 8, 8), nullptr);
}

// --- The game heap over the operating system's arena ---------------------------

class GameHeapTest : public testing::Test {
protected:
    static void SetUpTestSuite() { OSInit(); }
    void TearDown() override { EXPECT_EQ(heapProblem(gOurHeap), ""); }
};

TEST_F(GameHeapTest, TakesTheArenaOnFirstUse) {
    void* p = ourMalloc(10);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(ourHeapInitted);
    EXPECT_EQ(gOurHeap.ownsMemory, 1u);
    EXPECT_TRUE(heapContains(&gOurHeap, p));
    EXPECT_EQ(OSGetArenaLo(), OSGetArenaHi());  // the arena is used up
    // Nearly the whole arena is managed.
    const double arena = hostOptions().arenaMB * 1024 * 1024;
    EXPECT_GT((double)(gOurHeap.memoryEnd - gOurHeap.memory), arena - 65536);
    ourFree(p);
}

TEST_F(GameHeapTest, ReallocFollowsItsRules) {
    EXPECT_EQ(ourRealloc(nullptr, 0), nullptr);
    char* p = static_cast<char*>(ourRealloc(nullptr, 200));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 200; ++i) p[i] = (char)i;
    const u32 count = gOurHeap.allocationCount;

    char* smaller = static_cast<char*>(ourRealloc(p, 40));
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller, p);  // never in place
    for (int i = 0; i < 40; ++i) ASSERT_EQ(smaller[i], (char)i);
    EXPECT_EQ(gOurHeap.allocationCount, count);

    char* larger = static_cast<char*>(ourRealloc(smaller, 5000));
    ASSERT_NE(larger, nullptr);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(larger[i], (char)i);

    // A failed allocation, or a negative size, leaves the block untouched.
    EXPECT_EQ(ourRealloc(larger, 0x7FFFFFFF), nullptr);
    EXPECT_EQ(ourRealloc(larger, -1), nullptr);
    EXPECT_EQ(larger[39], (char)39);
    EXPECT_EQ(heapBlockSize(larger) >= 5000, true);

    EXPECT_EQ(ourRealloc(larger, 0), nullptr);
    EXPECT_EQ(gOurHeap.allocationCount, count - 1);
}

void releaseFromCallback(void* p) { ourFree(p); }

TEST_F(GameHeapTest, ACompletionCallbackReleasesAtThePollPoint) {
    void* a = ourMalloc(1000);
    void* b = ourMalloc(1000);
    ASSERT_TRUE(a && b);
    const u32 count = gOurHeap.allocationCount;
    hostQueueCallback(releaseFromCallback, a);
    // Heap work between the queueing and the poll point is never interrupted.
    void* c = ourMalloc(64);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(gOurHeap.allocationCount, count + 1);
    EXPECT_EQ(heapProblem(gOurHeap), "");
    hostPoll();
    EXPECT_EQ(gOurHeap.allocationCount, count);
    EXPECT_EQ(heapProblem(gOurHeap), "");
    ourFree(b);
    ourFree(c);
}

// --- operator new and delete ----------------------------------------------------

struct alignas(128) Wide {
    char bytes[200];
};

struct Megabyte {
    char bytes[1 << 20];
    Megabyte() { bytes[0] = 1; }
};

TEST_F(GameHeapTest, OperatorNewTakesFromTheGameHeapOnTheMainThread) {
    ASSERT_TRUE(hostGameHeapAllowed());
    char* text = new char[100];
    EXPECT_TRUE(heapContains(&gOurHeap, text));
    delete[] text;

    char* none = new char[0];  // distinct and non-null
    EXPECT_NE(none, nullptr);
    delete[] none;

    Wide* wide = new Wide;
    EXPECT_TRUE(heapContains(&gOurHeap, wide));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    delete wide;

    void* raw = ::operator new(64, std::align_val_t(64), std::nothrow);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % 64, 0u);
    ::operator delete(raw, std::align_val_t(64));
}

TEST_F(GameHeapTest, OperatorNewTakesFromTheCLibraryInAHostScope) {
    char* inScope;
    {
        HostScope scope;
        EXPECT_FALSE(hostGameHeapAllowed());
        inScope = new char[100];
        EXPECT_FALSE(heapContains(&gOurHeap, inScope));
    }
    delete[] inScope;  // freed by address, outside the scope
}

// Objects the main thread made and other threads delete (as a thread's own
// state is, when it ends) while the main thread goes on allocating: each
// waits for the main thread, which frees it at its next new or delete, and
// the heap stays whole.
TEST_F(GameHeapTest, BlocksDeletedOnOtherThreadsAreFreedByTheMainThread) {
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::vector<int*>> made(kThreads);
    for (auto& list : made)
        for (int i = 0; i < kEach; ++i) list.push_back(new int[4 + i % 13]);
    std::vector<std::thread> deleters;
    {
        HostScope scope;  // the threads' own state from the C library
        for (auto& list : made)
            deleters.emplace_back([&list] {
                for (int* p : list) delete[] p;
            });
    }
    for (int i = 0; i < 20000; ++i) delete[] new char[1 + i % 200];
    for (std::thread& t : deleters) t.join();
    delete[] new char[1];
    EXPECT_EQ(heapProblem(gOurHeap), "");

    // One block handed back stays allocated until the main thread's next
    // delete frees it.
    int* kept = new int[6];
    const u32 blocks = gOurHeap.allocationCount;
    std::thread other;
    {
        HostScope scope;
        other = std::thread([kept] { delete[] kept; });
    }
    other.join();
    const u32 afterOther = gOurHeap.allocationCount;
    delete[] new char[1];
    const u32 afterMain = gOurHeap.allocationCount;
    EXPECT_EQ(afterOther, blocks) << "still allocated after the other thread's delete";
    EXPECT_EQ(afterMain, blocks - 1) << "freed by the main thread's next delete";
    EXPECT_EQ(heapProblem(gOurHeap), "");
    EXPECT_EQ(heapIndexProblem(&gOurHeap), nullptr);
}

TEST_F(GameHeapTest, FailedNewIsANullThatCallersCanTest) {
    // Built with -fcheck-new: the null result survives optimisation, the
    // constructors are skipped and the caller's test sees it.
    volatile size_t tooMany = 4096;  // 4 GiB
    Megabyte* huge = new Megabyte[tooMany];
    EXPECT_EQ(huge, nullptr);
    Megabyte* nothrow = new (std::nothrow) Megabyte[tooMany];
    EXPECT_EQ(nothrow, nullptr);

    // Larger than the arena but within the int range of the heap.
    volatile size_t overArena = (size_t)(hostOptions().arenaMB + 8) * 1024 * 1024;
    char* big = new char[overArena];
    bool failed = big == nullptr;
    EXPECT_TRUE(failed);
    delete[] big;
}

// Under AddressSanitizer the bytes past what was asked for, the headers and
// the free blocks are closed: a write one byte past a block is caught, both
// in a block's slack and on the next block's header, as on the system heap.
TEST_F(GameHeapTest, AWriteOneBytePastABlockIsCaughtUnderTheSanitizer) {
#if !HEAP_UNDER_ASAN
    GTEST_SKIP() << "only the AddressSanitizer build poisons the heap";
#else
    for (int size : {10, 56, 100, 1000}) {  // 56 fills its payload: the next byte is a header
        char* p = static_cast<char*>(ourMalloc(size));
        ASSERT_NE(p, nullptr);
        memset(p, 1, (size_t)size);  // every byte asked for is open
        volatile char* past = p + size;
        EXPECT_DEATH(*past = 1, "AddressSanitizer: use-after-poison") << size;
        ourFree(p);
        EXPECT_TRUE(__asan_address_is_poisoned(p)) << size;  // a freed block is closed
    }
    // ourRealloc copies the whole old payload, slack included, without a report.
    char* q = static_cast<char*>(ourMalloc(10));
    ASSERT_NE(q, nullptr);
    char* r = static_cast<char*>(ourRealloc(q, 5000));
    ASSERT_NE(r, nullptr);
    memset(r, 2, 5000);
    ourFree(r);
#endif
}

}  // namespace
