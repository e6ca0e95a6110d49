// The game heap: one best-fit allocator with boundary tags, one doubly linked
// free list, immediate merging of free neighbours on release and 32-byte
// aligned payloads. ourMalloc, ourFree, ourRealloc and the global operator
// new and delete (every form) use the one heap gOurHeap, which takes the
// whole free operating-system arena on its first use.
//
// Callbacks: the console runs a few completion callbacks in interrupt
// context, two of which release heap buffers. On this host every such
// callback runs on the main thread at a poll point (hostPoll: status and wait
// calls, retrace waits), and no heap operation ever reaches a poll point, so
// a release from a callback never interrupts an allocation or a release in
// progress. The heap takes no lock: every heap operation, and so every
// release of a game-heap block, happens on the main thread.
//
// Finding the best fit: the free list stays the heap's record of its free
// blocks, in the order the choice depends on (most recently freed or split
// first), but an allocation does not scan it. Every free block is also filed
// in a size bin (one bin per payload size up to 64 KiB, then 32 bins per
// power of two), with a bitmap of the bins that hold a block. Each bin is a
// pairing heap ordered by size and then by list position, so that its root
// is the bin's first block in that order; filing a block is one comparison
// with the root whatever its position, and taking one out merges its
// children. The smallest block that fits, nearest the front of the list
// among equal sizes, is then the root of the request's own bin (for a bin of
// one size) or of the next bin the bitmap shows: the same block the scan of
// the list would choose. A shared bin is searched for its first block that
// fits, the search leaving every subtree whose root fits or comes after the
// best so far. A block's list position is kept as the stamp of its insertion
// into the list, since the list only grows at its front. Requests with an
// alignment above 32 still scan the list, as their fit depends on addresses.
//
// Host rule for operator new: it takes from the game heap only while
// hostGameHeapAllowed() holds (after OSInit, on the main thread, outside the
// stand-in's calls into host libraries); otherwise it takes from the C
// library. operator delete frees by address: inside the heap's region through
// ourFree, anything else through free(); a block of the heap deleted on
// another thread (the heap has no lock) waits, and the main thread's next
// operator new or delete frees it. Failure returns null (no
// exceptions); a zero-byte request gets a one-byte block, as the language
// requires distinct pointers.
#pragma once
#include "platform/os/types.h"

// Header of every block: 8 bytes right before its payload.
struct SHeapBlock {
    u32 size;      // payload bytes; bit 31 set while allocated
    u32 prevSize;  // payload bytes of the block physically before; 0 for the first
};
static_assert(sizeof(SHeapBlock) == 8, "block header is 8 bytes");

// Free-list links, kept in the first bytes of a free block's payload.
struct SHeapFreeLinks {
    SHeapBlock* prev;
    SHeapBlock* next;
};

// Size-bin links, kept in a free block's payload right after the free-list
// links (every free payload holds at least 56 bytes): the block's place in
// its bin's pairing heap, as a first child and a next sibling.
struct SHeapBinLinks {
    SHeapBlock* up;       // the parent when first child, else the previous sibling; null at the root
    SHeapBlock* child;    // first child
    SHeapBlock* sibling;  // next sibling
    u64 stamp;            // order of insertion into the free list; larger is nearer the front
};
static_assert(sizeof(SHeapFreeLinks) + sizeof(SHeapBinLinks) <= 56, "both links fit the smallest payload");

constexpr u32 kHeapAllocatedBit = 0x80000000u;
constexpr int kHeapAlignment = 32;
constexpr int kHeapExactBins = 2048;  // a bin per payload size (32 k - 8 bytes) for k below 2048
constexpr int kHeapBins = kHeapExactBins + 15 * 32;
constexpr int kHeapBinWords = (kHeapBins + 63) / 64;

// The index of the free blocks by size (see above).
struct SHeapIndex {
    u64 nextStamp;
    u64 binSummary;             // bit w set: binMap[w] is not zero
    u64 binMap[kHeapBinWords];  // bit set: the bin holds a block
    SHeapBlock* bins[kHeapBins];  // the root of each bin's heap
    u32 scanFreeList;  // 1: allocations choose by the scan of the free list instead
};
static_assert(kHeapBinWords <= 64, "one summary word covers the bin bitmap");

// The heap's control record. The counters and peaks are kept for inspection;
// no allocation decision reads them.
struct SHeap {
    u32 bytesInUse;       // payload bytes of allocated blocks
    u32 bytesFree;        // payload bytes of free blocks
    u32 headerBytes;      // 8 per block, end marker included
    u32 allocationCount;  // blocks allocated now
    u32 blockCount;       // blocks of every kind, end marker included
    u32 peakBytesInUse;
    u32 peakAllocationCount;
    u32 peakBlockCount;
    u8* memory;             // the managed region
    SHeapBlock* firstBlock;
    SHeapBlock* freeList;   // first free block, or null
    u32 ownsMemory;         // 1: the region came from the operating-system heap
    u8* memoryEnd;          // one past the region (the by-address test of delete)
    SHeapIndex index;
};

extern SHeap gOurHeap;
extern int ourHeapInitted;

// Creates a heap over the operating system's free arena. False (and a heap
// that gives only null) when the arena cannot hold one.
bool initHeap(SHeap* heap);
// Creates a heap over a caller's buffer of the given size (owns memory 0).
bool initHeapInBuffer(SHeap* heap, void* buffer, int bytes);
// Null for n <= 0 or when nothing fits; alignment is raised to at least 32
// and must be a power of two.
void* heapAllocAligned(SHeap* heap, int size, int alignment);
void heapFree(SHeap* heap, void* p);
// True when p lies inside the heap's region.
bool heapContains(const SHeap* heap, const void* p);
// Payload size of an allocated block of the heap.
int heapBlockSize(const void* p);
// Makes the heap choose its blocks by the scan of the whole free list (on) or
// through its size index (off, the default); both choose the same block.
void heapSetFreeListScan(SHeap* heap, bool on);
// Null when the size index files exactly the blocks of the free list, each in
// its bin and in order; else the first problem found.
const char* heapIndexProblem(const SHeap* heap);

void* ourMalloc(int size);
void ourFree(void* p);
void* ourRealloc(void* p, int size);
// ourMalloc with an alignment above 32 (the aligned operator new).
void* ourMallocAligned(int size, int alignment);
