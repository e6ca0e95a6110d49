// Remote heap: an allocator for an address range whose bookkeeping lives
// outside the memory it manages (auxiliary memory, which only DMA reaches,
// and the main-memory texture cache, which the graphics processor reads).
//
// The heap deals in unsigned 32-bit addresses only. For an ARAM range they
// are ARAM addresses; for a main-memory range the owner keeps the real base
// pointer and gives the heap offsets from it (or any 32-bit numbering it
// converts back). 0 is the failure result of allocMemory, so the managed
// range must not start at 0: an owner numbering a main-memory block by
// offsets starts them at a non-zero value such as the block's alignment.
//
// Blocks sit in a table of entries: one list in address order, and two
// red-black trees threaded through the same entries, the allocated blocks by
// address and the free blocks by size. Requests are rounded up to the
// granularity and served best fit.
#pragma once
#include "platform/os/types.h"

class CRemoteHeap {
public:
    // One entry of the block table (five 32-bit words).
    struct SBlock {
        u32 address;
        s32 size;     // bit 31 set while the block is free
        s16 next;     // next block in address order (spare list link), -1 none
        s16 prev;     // previous block in address order, -1 none
        s16 parent;   // tree links, 0 none
        s16 left;
        s16 right;
        s16 colour;   // kRed or kBlack
    };
    static constexpr s32 kFreeBit = s32(0x80000000u);
    static constexpr s16 kRed = 1;
    static constexpr s16 kBlack = 0;
    // Block links are signed 16-bit, so the table holds at most this many
    // blocks (plus the sentinel entry 0).
    static constexpr int kMaxBlocks = 32767;

    CRemoteHeap();
    ~CRemoteHeap();
    CRemoteHeap(const CRemoteHeap&) = delete;
    CRemoteHeap& operator=(const CRemoteHeap&) = delete;

    // Manages [base, base + size) with at most maxBlocks blocks, every
    // request rounded up to a multiple of granularity. Frees any previous
    // table. Fatal "out of memory" when the table cannot be allocated.
    void init(unsigned base, int size, int granularity, int maxBlocks);
    // Forgets every allocation: one free block covers the whole range.
    void reset();
    // The address of a block of at least size bytes, or 0.
    unsigned allocMemory(int size);
    // Releases the block that starts at address; any other address is
    // ignored.
    void freeMemory(unsigned address);
    // Frees the table and returns to the constructed state.
    void kill();

    // Inspection.
    int granularity() const { return mGranularity; }
    int entryCount() const { return mEntryCount; }
    unsigned base() const { return mBase; }
    int totalSize() const { return mTotalSize; }
    const SBlock* blockTable() const { return mBlocks; }
    int firstBlock() const { return mFirstBlock; }
    int spareEntries() const { return mSpareEntries; }
    int bytesAllocated() const { return mBytesAllocated; }
    int allocationCount() const { return mAllocationCount; }
    int bytesFree() const { return mBytesFree; }
    int freeBlockCount() const { return mFreeBlockCount; }
    int spareEntryCount() const { return mSpareEntryCount; }
    int allocatedRoot() const { return mAllocatedRoot; }
    int freeRoot() const { return mFreeRoot; }

private:
    enum TreeKey { kByAddress, kBySize };

    static int blockSize(const SBlock& b) { return b.size & ~kFreeBit; }
    static bool isFree(const SBlock& b) { return (b.size & kFreeBit) != 0; }
    bool keyLess(TreeKey key, int a, int b) const;

    // x moves down to side `down` (0 left, 1 right); its child on the
    // other side takes its place.
    void rotate(int& root, int x, int down);
    void treeInsert(int& root, TreeKey key, int node);
    void treeInsertFixup(int& root, int node);
    void treeTransplant(int& root, int u, int v);
    void treeRemove(int& root, int node);
    void treeRemoveFixup(int& root, int x);
    int treeMinimum(int node) const;
    int findAllocated(unsigned address) const;
    int findBestFit(int size) const;

    int takeSpareEntry();
    void releaseEntry(int index);
    void unlinkBlock(int index);

    int mGranularity;
    int mEntryCount;
    unsigned mBase;
    int mTotalSize;
    SBlock* mBlocks;
    int mFirstBlock;
    int mSpareEntries;
    int mBytesAllocated;
    int mAllocationCount;
    int mBytesFree;
    int mFreeBlockCount;
    int mSpareEntryCount;
    int mAllocatedRoot;
    int mFreeRoot;
};

static_assert(sizeof(CRemoteHeap::SBlock) == 20, "a block entry is five 32-bit words");
