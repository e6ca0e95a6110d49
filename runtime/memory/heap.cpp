// The game heap (see heap.h).
#include "runtime/memory/heap.h"

#include <cstdint>
#include <cstring>

#include "platform/os/os.h"
#include "runtime/base/gtfo.h"

SHeap gOurHeap;
int ourHeapInitted = 0;

namespace {

// The largest region the 31-bit size words can describe.
constexpr u64 kMaxHeapSize = 0x7FFFFF00u;

inline uintptr_t roundUp32(uintptr_t v) { return (v + 31) & ~(uintptr_t)31; }
inline uintptr_t roundDown32(uintptr_t v) { return v & ~(uintptr_t)31; }

inline u8* payloadOf(SHeapBlock* b) { return reinterpret_cast<u8*>(b) + sizeof(SHeapBlock); }
inline SHeapBlock* headerOf(const void* p) {
    return reinterpret_cast<SHeapBlock*>(const_cast<u8*>(static_cast<const u8*>(p)) - sizeof(SHeapBlock));
}
inline u32 sizeOf(const SHeapBlock* b) { return b->size & ~kHeapAllocatedBit; }
inline bool isAllocated(const SHeapBlock* b) { return (b->size & kHeapAllocatedBit) != 0; }
inline SHeapBlock* nextOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBlock*>(payloadOf(b) + sizeOf(b));
}
inline SHeapBlock* prevOf(SHeapBlock* b) {
    return reinterpret_cast<SHeapBlock*>(reinterpret_cast<u8*>(b) - b->prevSize - sizeof(SHeapBlock));
}
inline SHeapFreeLinks* linksOf(SHeapBlock* b) { return reinterpret_cast<SHeapFreeLinks*>(payloadOf(b)); }

void unlinkFree(SHeap* heap, SHeapBlock* b) {
    SHeapFreeLinks* l = linksOf(b);
    if (l->prev) linksOf(l->prev)->next = l->next;
    else heap->freeList = l->next;
    if (l->next) linksOf(l->next)->prev = l->prev;
}

void pushFree(SHeap* heap, SHeapBlock* b) {
    SHeapFreeLinks* l = linksOf(b);
    l->prev = nullptr;
    l->next = heap->freeList;
    if (heap->freeList) linksOf(heap->freeList)->prev = b;
    heap->freeList = b;
}

void notePeaks(SHeap* heap) {
    if (heap->bytesInUse > heap->peakBytesInUse) heap->peakBytesInUse = heap->bytesInUse;
    if (heap->allocationCount > heap->peakAllocationCount) heap->peakAllocationCount = heap->allocationCount;
    if (heap->blockCount > heap->peakBlockCount) heap->peakBlockCount = heap->blockCount;
}

// Lays out an empty heap over region, which holds size + 31 bytes: the first
// block's payload starts at the first 32-byte boundary at least 8 bytes in,
// and the end marker follows it.
bool placeHeap(SHeap* heap, u8* region, u64 size, u32 owns) {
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
    linksOf(first)->prev = nullptr;
    linksOf(first)->next = nullptr;

    heap->memory = region;
    heap->memoryEnd = region + size + 31;
    heap->firstBlock = first;
    heap->freeList = first;
    heap->ownsMemory = owns;
    heap->bytesFree = firstSize;
    heap->headerBytes = 2 * sizeof(SHeapBlock);
    heap->blockCount = 2;
    heap->peakBlockCount = 2;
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

int heapBlockSize(const void* p) { return (int)sizeOf(headerOf(p)); }

void* heapAllocAligned(SHeap* heap, int n, int alignment) {
    if (!heap || !heap->firstBlock || n <= 0) return nullptr;
    if (alignment < kHeapAlignment) alignment = kHeapAlignment;
    if (alignment & (alignment - 1)) return nullptr;
    u32 request = ((u32)n + 7u) & ~7u;
    if (request < 32) request = 32;

    // Best fit over the whole free list; the first of equal sizes wins.
    SHeapBlock* best = nullptr;
    u32 bestSize = 0;
    u32 bestShift = 0;
    for (SHeapBlock* b = heap->freeList; b; b = linksOf(b)->next) {
        const u32 size = b->size;
        if (size < request || (best && size >= bestSize)) continue;
        const uintptr_t misalign = reinterpret_cast<uintptr_t>(payloadOf(b)) & (uintptr_t)(alignment - 1);
        const u32 shift = misalign ? (u32)(alignment - misalign) : 0;
        if (shift && (b->prevSize == 0 || (u64)size < (u64)request + shift)) continue;
        best = b;
        bestSize = size;
        bestShift = shift;
    }
    if (!best) return nullptr;

    unlinkFree(heap, best);
    heap->bytesFree -= bestSize;

    if (bestShift) {
        // Hand the bytes below the aligned payload to the block before.
        SHeapBlock* prev = prevOf(best);
        prev->size += bestShift;
        if (isAllocated(prev)) heap->bytesInUse += bestShift;
        else heap->bytesFree += bestShift;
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
    return payloadOf(best);
}

void heapFree(SHeap* heap, void* p) {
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

    pushFree(heap, b);

    // Let a free block before this one absorb it.
    if (b->prevSize != 0) {
        SHeapBlock* prev = prevOf(b);
        if (prev->size == b->prevSize) {
            unlinkFree(heap, b);
            prev->size += size + sizeof(SHeapBlock);
            nextOf(prev)->prevSize = prev->size;
            heap->blockCount -= 1;
            heap->headerBytes -= sizeof(SHeapBlock);
            heap->bytesFree += sizeof(SHeapBlock);
        }
    }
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

void* ourRealloc(void* p, int size) {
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
    memcpy(moved, p, (size_t)(size < old ? size : old));
    ourFree(p);
    return moved;
}
