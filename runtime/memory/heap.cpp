// The game heap (see heap.h).
#include "runtime/memory/heap.h"

#include <cstdint>
#include <cstring>

#include "platform/os/os.h"
#include "runtime/base/gtfo.h"

// Under AddressSanitizer the heap poisons every byte of its region that no
// caller may touch: the block headers, the free blocks (their links too) and
// the slack of each allocated block past the size asked for. An overflow
// inside the arena is then caught as one on the system heap is. The heap's
// own code reads and writes its headers and links without the checks
// (HEAP_UNCHECKED), and ourRealloc opens the old block in full before it
// copies it. In other builds none of this is compiled.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_POISONING 1
#endif
#endif

#if HEAP_POISONING
#include <sanitizer/asan_interface.h>
#define HEAP_UNCHECKED __attribute__((no_sanitize("address")))
#else
#define HEAP_UNCHECKED
#endif

SHeap gOurHeap;
int ourHeapInitted = 0;

namespace {

#if HEAP_POISONING
inline void poisonBytes(const void* p, size_t n) { __asan_poison_memory_region(p, n); }
inline void unpoisonBytes(const void* p, size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void poisonBytes(const void*, size_t) {}
inline void unpoisonBytes(const void*, size_t) {}
#endif

// The largest region the 31-bit size words can describe.
constexpr u64 kMaxHeapSize = 0x7FFFFF00u;

inline uintptr_t roundUp32(uintptr_t v) { return (v + 31) & ~(uintptr_t)31; }
inline uintptr_t roundDown32(uintptr_t v) { return v & ~(uintptr_t)31; }

inline u8* payloadOf(SHeapBlock* b) { return reinterpret_cast<u8*>(b) + sizeof(SHeapBlock); }
inline SHeapBlock* headerOf(const void* p) {
    return reinterpret_cast<SHeapBlock*>(const_cast<u8*>(static_cast<const u8*>(p)) - sizeof(SHeapBlock));
}
HEAP_UNCHECKED inline u32 sizeOf(const SHeapBlock* b) { return b->size & ~kHeapAllocatedBit; }
HEAP_UNCHECKED inline bool isAllocated(const SHeapBlock* b) { return (b->size & kHeapAllocatedBit) != 0; }
HEAP_UNCHECKED inline SHeapBlock* nextOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBlock*>(payloadOf(b) + sizeOf(b));
}
HEAP_UNCHECKED inline SHeapBlock* prevOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBlock*>(reinterpret_cast<u8*>(b) - b->prevSize - sizeof(SHeapBlock));
}
inline SHeapFreeLinks* linksOf(SHeapBlock* b) { return reinterpret_cast<SHeapFreeLinks*>(payloadOf(b)); }

inline SHeapBinLinks* binLinksOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBinLinks*>(payloadOf(b) + sizeof(SHeapFreeLinks));
}

// The bin of a payload size: sizes are 32 k - 8; k below 2048 has a bin of
// its own, larger k share 32 bins per power of two.
inline int binOfUnits(u32 k) {
    if (k < (u32)kHeapExactBins) return (int)k;
    const int top = 31 - __builtin_clz(k);  // 11 and up
    return kHeapExactBins + (top - 11) * 32 + (int)((k >> (top - 5)) & 31);
}
inline int binOfSize(u32 size) { return binOfUnits((size + 8) / 32); }

// Bins order by size, then by list position (the larger stamp first).
HEAP_UNCHECKED inline bool filesBefore(SHeapBlock* a, SHeapBlock* b) {
    return a->size < b->size || (a->size == b->size && binLinksOf(a)->stamp > binLinksOf(b)->stamp);
}

inline void markBin(SHeapIndex& x, int bin) {
    x.binMap[bin >> 6] |= 1ull << (bin & 63);
    x.binSummary |= 1ull << (bin >> 6);
}

// Two heap roots made one: the later becomes the first child of the earlier.
// b's sibling link is overwritten; a's is left as it is.
HEAP_UNCHECKED SHeapBlock* meld(SHeapBlock* a, SHeapBlock* b) {
    if (filesBefore(b, a)) {
        SHeapBlock* t = a;
        a = b;
        b = t;
    }
    SHeapBinLinks* la = binLinksOf(a);
    SHeapBinLinks* lb = binLinksOf(b);
    lb->up = a;
    lb->sibling = la->child;
    if (la->child) binLinksOf(la->child)->up = b;
    la->child = b;
    return a;
}

// A list of siblings made one heap: melded in pairs from the front, then the
// pairs from the back. The result's up and sibling links are null.
HEAP_UNCHECKED SHeapBlock* mergeSiblings(SHeapBlock* first) {
    if (!first) return nullptr;
    SHeapBlock* pairs = nullptr;  // the melded pairs, the last first, through their sibling links
    while (first) {
        SHeapBlock* a = first;
        SHeapBlock* b = binLinksOf(a)->sibling;
        first = b ? binLinksOf(b)->sibling : nullptr;
        if (b) a = meld(a, b);
        binLinksOf(a)->sibling = pairs;
        pairs = a;
    }
    SHeapBlock* root = pairs;
    pairs = binLinksOf(root)->sibling;
    binLinksOf(root)->sibling = nullptr;
    while (pairs) {
        SHeapBlock* next = binLinksOf(pairs)->sibling;
        binLinksOf(pairs)->sibling = nullptr;
        root = meld(root, pairs);
        pairs = next;
    }
    binLinksOf(root)->up = nullptr;
    return root;
}

HEAP_UNCHECKED void binInsert(SHeap* heap, SHeapBlock* b) {
    SHeapIndex& x = heap->index;
    const int bin = binOfSize(b->size);
    SHeapBinLinks* l = binLinksOf(b);
    l->up = l->child = l->sibling = nullptr;
    if (x.bins[bin]) {
        x.bins[bin] = meld(x.bins[bin], b);
    } else {
        x.bins[bin] = b;
        markBin(x, bin);
    }
}

HEAP_UNCHECKED void binRemove(SHeap* heap, SHeapBlock* b) {
    SHeapIndex& x = heap->index;
    SHeapBinLinks* l = binLinksOf(b);
    const int bin = binOfSize(b->size);
    SHeapBlock* children = mergeSiblings(l->child);
    if (!l->up) {
        x.bins[bin] = children;
    } else {
        SHeapBinLinks* up = binLinksOf(l->up);
        if (up->child == b) up->child = l->sibling;
        else up->sibling = l->sibling;
        if (l->sibling) binLinksOf(l->sibling)->up = l->up;
        if (children) x.bins[bin] = meld(x.bins[bin], children);
    }
    if (!x.bins[bin]) {
        x.binMap[bin >> 6] &= ~(1ull << (bin & 63));
        if (!x.binMap[bin >> 6]) x.binSummary &= ~(1ull << (bin >> 6));
    }
}

// The next block of a bin's heap in a walk that goes down to n's children
// only when `down` is true (the first child, then the next sibling, then
// back up); null when the walk is over.
HEAP_UNCHECKED SHeapBlock* walkNext(SHeapBlock* n, bool down) {
    if (down && binLinksOf(n)->child) return binLinksOf(n)->child;
    for (;;) {
        if (binLinksOf(n)->sibling) return binLinksOf(n)->sibling;
        // Back over the previous siblings to the parent, whose children are done.
        SHeapBlock* up = binLinksOf(n)->up;
        while (up && binLinksOf(up)->child != n) {
            n = up;
            up = binLinksOf(n)->up;
        }
        if (!up) return nullptr;
        n = up;
    }
}

// The first block of a bin, in bin order, with a payload of at least
// request bytes. A block's descendants all come after it, so the walk leaves
// the subtree of a block that fits, or that comes after the best so far.
HEAP_UNCHECKED SHeapBlock* firstFitInBin(SHeapBlock* root, u32 request) {
    SHeapBlock* best = nullptr;
    for (SHeapBlock* n = root; n;) {
        bool down = false;
        if (!best || filesBefore(n, best)) {
            if (n->size >= request) best = n;
            else down = true;
        }
        n = walkNext(n, down);
    }
    return best;
}

// First bin from `from` on that holds a block, or -1.
int nextFilledBin(const SHeapIndex& x, int from) {
    if (from >= kHeapBins) return -1;
    int word = from >> 6;
    u64 bits = x.binMap[word] & (~0ull << (from & 63));
    if (!bits) {
        const u64 words = word + 1 < 64 ? x.binSummary & (~0ull << (word + 1)) : 0;
        if (!words) return -1;
        word = __builtin_ctzll(words);
        bits = x.binMap[word];
    }
    return word * 64 + __builtin_ctzll(bits);
}

HEAP_UNCHECKED void unlinkFree(SHeap* heap, SHeapBlock* b) {
    SHeapFreeLinks* l = linksOf(b);
    if (l->prev) linksOf(l->prev)->next = l->next;
    else heap->freeList = l->next;
    if (l->next) linksOf(l->next)->prev = l->prev;
    binRemove(heap, b);
}

HEAP_UNCHECKED void pushFree(SHeap* heap, SHeapBlock* b) {
    SHeapFreeLinks* l = linksOf(b);
    l->prev = nullptr;
    l->next = heap->freeList;
    if (heap->freeList) linksOf(heap->freeList)->prev = b;
    heap->freeList = b;
    binLinksOf(b)->stamp = ++heap->index.nextStamp;
    binInsert(heap, b);
}

// A free block that keeps its list position while its size changes.
HEAP_UNCHECKED void resizeFree(SHeap* heap, SHeapBlock* b, u32 size) {
    binRemove(heap, b);
    b->size = size;
    binInsert(heap, b);
}

// The best fit by the scan of the whole free list; the first of equal sizes
// wins. Sets *shiftOut to the alignment shift of the chosen block.
HEAP_UNCHECKED SHeapBlock* scanFreeList(SHeap* heap, u32 request, int alignment, u32* shiftOut) {
    SHeapBlock* best = nullptr;
    u32 bestSize = 0;
    for (SHeapBlock* b = heap->freeList; b; b = linksOf(b)->next) {
        const u32 size = b->size;
        if (size < request || (best && size >= bestSize)) continue;
        const uintptr_t misalign = reinterpret_cast<uintptr_t>(payloadOf(b)) & (uintptr_t)(alignment - 1);
        const u32 shift = misalign ? (u32)(alignment - misalign) : 0;
        if (shift && (b->prevSize == 0 || (u64)size < (u64)request + shift)) continue;
        best = b;
        bestSize = size;
        *shiftOut = shift;
    }
    return best;
}

// The same choice through the size index, for payloads on 32-byte boundaries
// (every payload is, so no shift is needed).
HEAP_UNCHECKED SHeapBlock* findInIndex(SHeap* heap, u32 request) {
    const SHeapIndex& x = heap->index;
    const u32 units = (u32)(((u64)request + 8 + 31) / 32);
    const int bin = units >= (1u << 26) ? kHeapBins : binOfUnits(units);  // 2^26 units: past any region
    if (bin >= kHeapBins) return nullptr;
    if (bin >= kHeapExactBins) {
        // A shared bin may hold smaller blocks than the first that fits.
        if (SHeapBlock* b = x.bins[bin] ? firstFitInBin(x.bins[bin], request) : nullptr) return b;
        const int next = nextFilledBin(x, bin + 1);
        return next < 0 ? nullptr : x.bins[next];
    }
    const int found = nextFilledBin(x, bin);
    return found < 0 ? nullptr : x.bins[found];
}

void notePeaks(SHeap* heap) {
    if (heap->bytesInUse > heap->peakBytesInUse) heap->peakBytesInUse = heap->bytesInUse;
    if (heap->allocationCount > heap->peakAllocationCount) heap->peakAllocationCount = heap->allocationCount;
    if (heap->blockCount > heap->peakBlockCount) heap->peakBlockCount = heap->blockCount;
}

// Lays out an empty heap over region, which holds size + 31 bytes: the first
// block's payload starts at the first 32-byte boundary at least 8 bytes in,
// and the end marker follows it.
HEAP_UNCHECKED bool placeHeap(SHeap* heap, u8* region, u64 size, u32 owns) {
    memset(heap, 0, sizeof *heap);
    if (!region || size < 72) return false;
    if (size > kMaxHeapSize) size = kMaxHeapSize;
    const uintptr_t payload = roundUp32(reinterpret_cast<uintptr_t>(region) + sizeof(SHeapBlock));
    const u32 firstSize = (u32)(((size - 8) & ~(u64)31) - 8);
    SHeapBlock* first = reinterpret_cast<SHeapBlock*>(payload - sizeof(SHeapBlock));
    first->size = firstSize;
    first->prevSize = 0;
    SHeapBlock* end = nextOf(first);
    end->size = 0;
    end->prevSize = firstSize;
    heap->memory = region;
    heap->memoryEnd = region + size + 31;
    heap->firstBlock = first;
    heap->freeList = nullptr;
    pushFree(heap, first);
    heap->ownsMemory = owns;
    heap->bytesFree = firstSize;
    heap->headerBytes = 2 * sizeof(SHeapBlock);
    heap->blockCount = 2;
    heap->peakBlockCount = 2;
    poisonBytes(region, size + 31);
    return true;
}

// The game heap is created on its first use, once the operating system has
// set up its arena (OSInit); before that no entry point can take memory.
bool ensureOurHeap() {
    if (ourHeapInitted) return gOurHeap.firstBlock != nullptr;
    if (OSGetArenaLo() == nullptr) return false;
    ourHeapInitted = 1;  // set whether or not the creation succeeds
    return initHeap(&gOurHeap);
}

}  // namespace

bool initHeap(SHeap* heap) {
    memset(heap, 0, sizeof *heap);
    u8* lo = static_cast<u8*>(OSGetArenaLo());
    u8* hi = static_cast<u8*>(OSGetArenaHi());
    if (!lo || !hi || hi <= lo) return false;

    u8* afterBookkeeping = static_cast<u8*>(OSInitAlloc(lo, hi, 1));
    if (!afterBookkeeping) return false;
    OSSetArenaLo(afterBookkeeping);

    // Both ends stay inside the arena: the low end rounds up, the high end down.
    void* start = reinterpret_cast<void*>(roundUp32(reinterpret_cast<uintptr_t>(afterBookkeeping)));
    void* end = reinterpret_cast<void*>(roundDown32(reinterpret_cast<uintptr_t>(hi)));
    if (end <= start) return false;
    OSHeapHandle osHeap = OSCreateHeap(start, end);
    if (osHeap < 0) return false;
    OSSetCurrentHeap(osHeap);
    const long freeBytes = OSCheckHeap(osHeap);
    OSSetArenaLo(OSGetArenaHi());  // the arena is used up
    if (freeBytes < 72 + 31) return false;

    // Free size minus 1, rounded down to 32; the region takes 31 bytes more
    // for the alignment of the first block, so keep the sum within the free size.
    u64 size = (u64)(freeBytes - 1) & ~(u64)31;
    if (size + 31 > (u64)freeBytes) size -= 32;
    if (size > kMaxHeapSize) size = kMaxHeapSize;
    u8* region = static_cast<u8*>(OSAllocFromHeap(osHeap, (u32)(size + 31)));
    if (!region) return false;
    return placeHeap(heap, region, size, 1);
}

bool initHeapInBuffer(SHeap* heap, void* buffer, int bytes) {
    if (!buffer || bytes < 72 + 31) {
        memset(heap, 0, sizeof *heap);
        return false;
    }
    return placeHeap(heap, static_cast<u8*>(buffer), (u64)bytes - 31, 0);
}

bool heapContains(const SHeap* heap, const void* p) {
    const u8* b = static_cast<const u8*>(p);
    return heap->memory && b >= heap->memory && b < heap->memoryEnd;
}

HEAP_UNCHECKED int heapBlockSize(const void* p) { return (int)sizeOf(headerOf(p)); }

HEAP_UNCHECKED void* heapAllocAligned(SHeap* heap, int n, int alignment) {
    if (!heap || !heap->firstBlock || n <= 0) return nullptr;
    if (alignment < kHeapAlignment) alignment = kHeapAlignment;
    if (alignment & (alignment - 1)) return nullptr;
    u32 request = ((u32)n + 7u) & ~7u;
    if (request < 32) request = 32;

    // Best fit: the smallest block that fits, the first of equal sizes in
    // list order.
    u32 bestShift = 0;
    SHeapBlock* best = alignment > kHeapAlignment || heap->index.scanFreeList
                           ? scanFreeList(heap, request, alignment, &bestShift)
                           : findInIndex(heap, request);
    if (!best) return nullptr;
    const u32 bestSize = best->size;

    unlinkFree(heap, best);
    heap->bytesFree -= bestSize;

    if (bestShift) {
        // Hand the bytes below the aligned payload to the block before.
        SHeapBlock* prev = prevOf(best);
        if (isAllocated(prev)) {
            prev->size += bestShift;
            heap->bytesInUse += bestShift;
        } else {
            resizeFree(heap, prev, prev->size + bestShift);
            heap->bytesFree += bestShift;
        }
        SHeapBlock* moved = reinterpret_cast<SHeapBlock*>(reinterpret_cast<u8*>(best) + bestShift);
        moved->prevSize = sizeOf(prev);
        moved->size = bestSize - bestShift;
        nextOf(moved)->prevSize = moved->size;
        best = moved;
    }

    // Split off the rest when it leaves a payload of at least 32 bytes.
    const uintptr_t payload = reinterpret_cast<uintptr_t>(payloadOf(best));
    const uintptr_t nextHeader = payload + best->size;
    const uintptr_t restPayload = roundUp32(payload + request + sizeof(SHeapBlock));
    if (nextHeader > restPayload && nextHeader - restPayload >= 32) {
        SHeapBlock* rest = reinterpret_cast<SHeapBlock*>(restPayload - sizeof(SHeapBlock));
        const u32 keep = (u32)(restPayload - sizeof(SHeapBlock) - payload);
        rest->size = (u32)(nextHeader - restPayload);
        rest->prevSize = keep;
        nextOf(rest)->prevSize = rest->size;
        best->size = keep;
        pushFree(heap, rest);
        heap->bytesFree += rest->size;
        heap->blockCount += 1;
        heap->headerBytes += sizeof(SHeapBlock);
    }

    heap->bytesInUse += best->size;
    heap->allocationCount += 1;
    best->size |= kHeapAllocatedBit;
    notePeaks(heap);
    unpoisonBytes(payloadOf(best), (size_t)n);  // the slack past n stays closed
    return payloadOf(best);
}

HEAP_UNCHECKED void heapFree(SHeap* heap, void* p) {
    if (!p) return;
    if (!heap || !heap->firstBlock || !heapContains(heap, p) ||
        (reinterpret_cast<uintptr_t>(p) & 31) ||
        static_cast<u8*>(p) < payloadOf(heap->firstBlock)) {
        GTFO("heapFree - %p is not a block of this heap", p);
    }
    SHeapBlock* b = headerOf(p);
    if (!isAllocated(b)) GTFO("heapFree - block %p is not allocated (freed twice?)", p);
    u32 size = sizeOf(b);
    SHeapBlock* next = nextOf(b);
    if (reinterpret_cast<u8*>(next) + sizeof(SHeapBlock) > heap->memoryEnd || next->prevSize != size)
        GTFO("heapFree - heap corrupt at block %p", p);

    poisonBytes(p, size);
    b->size = size;
    heap->bytesInUse -= size;
    heap->bytesFree += size;
    heap->allocationCount -= 1;

    // Absorb a free block after this one (the end marker's 0 and the allocated
    // bit do not count as free).
    if (next->size != 0 && !isAllocated(next)) {
        unlinkFree(heap, next);
        size += next->size + sizeof(SHeapBlock);
        b->size = size;
        nextOf(b)->prevSize = size;
        heap->blockCount -= 1;
        heap->headerBytes -= sizeof(SHeapBlock);
        heap->bytesFree += sizeof(SHeapBlock);
    }

    // Let a free block before this one absorb it; it keeps its place in the
    // list (pushing this block and unlinking it again would leave the list as
    // it is). Otherwise this block goes to the front of the list.
    SHeapBlock* prev = b->prevSize != 0 ? prevOf(b) : nullptr;
    if (prev && prev->size == b->prevSize) {
        resizeFree(heap, prev, prev->size + size + sizeof(SHeapBlock));
        nextOf(prev)->prevSize = prev->size;
        heap->blockCount -= 1;
        heap->headerBytes -= sizeof(SHeapBlock);
        heap->bytesFree += sizeof(SHeapBlock);
    } else {
        pushFree(heap, b);
    }
}

void heapSetFreeListScan(SHeap* heap, bool on) { heap->index.scanFreeList = on ? 1 : 0; }

HEAP_UNCHECKED const char* heapIndexProblem(const SHeap* heap) {
    const SHeapIndex& x = heap->index;
    size_t listed = 0, filed = 0;
    for (SHeapBlock* b = heap->freeList; b; b = linksOf(b)->next) {
        ++listed;
        SHeapBlock* next = linksOf(b)->next;
        if (next && binLinksOf(next)->stamp >= binLinksOf(b)->stamp) return "stamps not in list order";
        // Up to the root of the heap that holds b: its bin's root.
        SHeapBlock* root = b;
        for (size_t steps = 0; binLinksOf(root)->up; ++steps) {
            if (steps > listed + 1000000) return "bin links loop";
            root = binLinksOf(root)->up;
        }
        if (root != x.bins[binOfSize(b->size)]) return "free block not in its bin";
    }
    for (int w = 0; w < kHeapBinWords; ++w)
        if (((x.binSummary >> w) & 1) != (x.binMap[w] != 0)) return "bin summary wrong";
    for (int bin = 0; bin < kHeapBins; ++bin) {
        const bool marked = (x.binMap[bin >> 6] >> (bin & 63)) & 1;
        SHeapBlock* root = x.bins[bin];
        if (marked != (root != nullptr)) return "bin bitmap wrong";
        if (!root) continue;
        if (binLinksOf(root)->up || binLinksOf(root)->sibling) return "bin root has a parent or a sibling";
        for (SHeapBlock* f = root; f; f = walkNext(f, true)) {
            if (++filed > listed) return "bins hold more blocks than the free list";
            if (binOfSize(f->size) != bin) return "block in the wrong bin";
            SHeapBlock* child = binLinksOf(f)->child;
            for (SHeapBlock* up = f; child; up = child, child = binLinksOf(child)->sibling) {
                if (binLinksOf(child)->up != up) return "bin back link wrong";
                if (!filesBefore(f, child)) return "bin out of order";
            }
        }
    }
    return filed == listed ? nullptr : "bins hold fewer blocks than the free list";
}

void* ourMalloc(int size) {
    if (!ensureOurHeap()) return nullptr;
    return heapAllocAligned(&gOurHeap, size, 8);
}

void* ourMallocAligned(int size, int alignment) {
    if (!ensureOurHeap()) return nullptr;
    return heapAllocAligned(&gOurHeap, size, alignment);
}

void ourFree(void* p) {
    if (!p) return;
    ensureOurHeap();
    heapFree(&gOurHeap, p);
}

HEAP_UNCHECKED void* ourRealloc(void* p, int size) {
    ensureOurHeap();
    if (!p) return size > 0 ? ourMalloc(size) : nullptr;
    if (size == 0) {
        ourFree(p);
        return nullptr;
    }
    if (size < 0) return nullptr;  // a bad size leaves the block as it was
    if (!heapContains(&gOurHeap, p) || !isAllocated(headerOf(p)))
        GTFO("ourRealloc - %p is not an allocated block of the game heap", p);
    void* moved = ourMalloc(size);
    if (!moved) return nullptr;
    const int old = heapBlockSize(p);
    // The copy may take the old block's slack; the block is freed next.
    unpoisonBytes(p, (size_t)old);
    memcpy(moved, p, (size_t)(size < old ? size : old));
    ourFree(p);
    return moved;
}
