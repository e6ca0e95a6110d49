// Remote heap: best fit over the outside table, rounding, exhaustion, the
// full table, coalescing, and the trees checked against a reference model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/memory/remheap.h"

namespace {

using Block = CRemoteHeap::SBlock;

// Nonzero, because 0 is what allocMemory returns on failure. It is not a multiple of 48, so the
// granularity 48 case also shows that sizes are rounded and addresses are not.
constexpr unsigned kBase = 0x00100000u;

// The free flag shares the size field with the byte count, so it must be masked off before any
// arithmetic or comparison.
int sizeOf(const Block& b) { return b.size & ~CRemoteHeap::kFreeBit; }
bool freeOf(const Block& b) { return (b.size & CRemoteHeap::kFreeBit) != 0; }

// Checks one red-black tree: parent links, key order (equal keys may sit on
// either side after rotations, so in-order keys only never decrease), no red
// node with a red child, one black height, and collects its nodes.
struct TreeCheck {
    // Held by reference, so the heap must outlive the check and must not change while it runs.
    const CRemoteHeap& heap;
    bool byAddress;
    // Entry indices reached so far. The set stops a cyclic tree from recursing forever, and
    // heapIsSound later compares it with the blocks found through the address list.
    std::set<int> nodes;
    // Keys in the order of an in-order walk. They are long long because an address such as
    // 0xFFFFF000 does not fit in an int.
    std::vector<long long> keys;
    std::string error;

    long long keyOf(int i) const {
        const Block& b = heap.blockTable()[i];
        return byAddress ? (long long)b.address : (long long)sizeOf(b);
    }

    // Returns the black height of the subtree, -1 on a fault.
    int walk(int node, int parent) {
        // Index 0 is the shared sentinel that stands for an absent child, and it counts as one
        // black level. A red leaf therefore returns 1 and a black leaf 2.
        if (node == 0) return 1;
        // fail returns void, so the comma operator is what lets one statement record the message
        // and return -1. The range test has to come before the table is indexed with node.
        if (node < 0 || node >= heap.entryCount()) return fail("link out of range"), -1;
        if (!nodes.insert(node).second) return fail("node reached twice"), -1;
        const Block& b = heap.blockTable()[node];
        // The parent is handed down by the caller, which makes the stored link something to verify
        // and not something to rely on. The root must store 0.
        if (b.parent != parent) return fail("wrong parent link at " + std::to_string(node)), -1;
        if (b.colour != CRemoteHeap::kRed && b.colour != CRemoteHeap::kBlack) return fail("bad colour"), -1;
        if (b.colour == CRemoteHeap::kRed) {
            const Block* t = heap.blockTable();
            // An absent child reads the sentinel's colour, which heapIsSound has already confirmed
            // to be black, so leaves need no special case.
            if (t[b.left].colour == CRemoteHeap::kRed || t[b.right].colour == CRemoteHeap::kRed)
                return fail("red node with a red child at " + std::to_string(node)), -1;
        }
        int lh = walk(b.left, node);
        if (lh < 0) return -1;
        // Recording the key between the two subtree walks is what makes keys an in-order sequence
        // that run can test for sorting.
        keys.push_back(keyOf(node));
        int rh = walk(b.right, node);
        if (rh < 0) return -1;
        // Comparing the two sides at each node is enough to prove that every path from the root to
        // an absent child crosses the same number of black nodes.
        if (lh != rh) return fail("black heights differ at " + std::to_string(node)), -1;
        return lh + (b.colour == CRemoteHeap::kBlack ? 1 : 0);
    }
    // Keeps the first message, so a red root is still the fault reported when the walk then finds
    // another one.
    void fail(const std::string& what) {
        if (error.empty()) error = (byAddress ? "allocated tree: " : "free tree: ") + what;
    }
    // Meant for one call per object, since nodes and keys accumulate. A root of 0 is an empty tree
    // and passes with both collections empty.
    bool run(int root) {
        if (root != 0 && heap.blockTable()[root].colour != CRemoteHeap::kBlack) fail("red root");
        if (walk(root, 0) < 0 || !error.empty()) return false;
        // is_sorted accepts equal neighbours, which the free tree needs because several holes may
        // have the same size.
        if (!std::is_sorted(keys.begin(), keys.end())) fail("keys out of order");
        return error.empty();
    }
};

// Every structural invariant of the heap: the address list tiles the range,
// free blocks never touch, counters agree, the spare list accounts for the
// other entries, and each tree holds exactly the blocks of its kind.
testing::AssertionResult heapIsSound(const CRemoteHeap& heap) {
    const Block* t = heap.blockTable();
    if (!t) return testing::AssertionFailure() << "no table";
    // Entry 0 must keep these values whatever the trees do: both trees use it as their absent
    // child, so a changed colour or link would mislead every later search or rebalancing.
    const Block& s = t[0];
    if (s.address != 0xFFFFFFFFu || s.size != 0 || s.left != 0 || s.right != 0 || s.colour != CRemoteHeap::kBlack)
        return testing::AssertionFailure() << "sentinel changed";

    // seen is shared by the address list and the spare list, so an entry that sits in both is
    // caught. The other two sets become the reference for the contents of the trees.
    std::set<int> seen, allocated, freeBlocks;
    long long bytesAlloc = 0, bytesFree = 0;
    unsigned expectAddress = heap.base();
    // The lists end with -1, whereas the tree links use 0 for none.
    int prev = -1;
    bool prevFree = false;
    for (int i = heap.firstBlock(); i != -1; i = t[i].next) {
        // The failed insert is what ends the loop on a cyclic list, and the range test guards the
        // table access below it.
        if (i <= 0 || i >= heap.entryCount() || !seen.insert(i).second)
            return testing::AssertionFailure() << "address list broken at " << i;
        const Block& b = t[i];
        if (b.prev != prev) return testing::AssertionFailure() << "prev link wrong at " << i;
        // Each block must start exactly where the previous one ended, so this one comparison finds
        // both gaps and overlaps.
        if (b.address != expectAddress) return testing::AssertionFailure() << "gap or overlap at entry " << i;
        if (sizeOf(b) <= 0) return testing::AssertionFailure() << "empty block " << i;
        // Freeing has to merge neighbours at once. Two touching free blocks would make a request
        // fail although their joint space could hold it.
        if (freeOf(b) && prevFree) return testing::AssertionFailure() << "two free blocks touch at " << i;
        (freeOf(b) ? freeBlocks : allocated).insert(i);
        (freeOf(b) ? bytesFree : bytesAlloc) += sizeOf(b);
        expectAddress += unsigned(sizeOf(b));
        prev = i;
        prevFree = freeOf(b);
    }
    // Both sides are unsigned and wrap alike. For base 0xFFFFF000 and size 0x1000 each comes to 0,
    // so a range that ends at the top of the address space still compares equal.
    if (expectAddress != heap.base() + unsigned(heap.totalSize()))
        return testing::AssertionFailure() << "blocks do not cover the range";

    int spares = 0;
    for (int i = heap.spareEntries(); i != -1; i = t[i].next) {
        if (i <= 0 || i >= heap.entryCount() || !seen.insert(i).second)
            return testing::AssertionFailure() << "spare list broken at " << i;
        ++spares;
    }
    // The 1 is the sentinel, which is on neither list. After init with 10 blocks, one free block
    // and nine spares give 10, and 10 + 1 matches the entry count of 11.
    if (int(seen.size()) + 1 != heap.entryCount()) return testing::AssertionFailure() << "entries lost";
    if (spares != heap.spareEntryCount()) return testing::AssertionFailure() << "spare count " << heap.spareEntryCount();
    if (bytesFree != heap.bytesFree() || bytesAlloc != heap.bytesAllocated())
        return testing::AssertionFailure() << "byte counters " << heap.bytesFree() << "/" << heap.bytesAllocated();
    if (int(freeBlocks.size()) != heap.freeBlockCount() || int(allocated.size()) != heap.allocationCount())
        return testing::AssertionFailure() << "block counters";

    TreeCheck at{heap, true, {}, {}, {}};
    if (!at.run(heap.allocatedRoot())) return testing::AssertionFailure() << at.error;
    // Set equality works in both directions: it finds an allocated block missing from the tree as
    // well as a stray node that should have left it.
    if (at.nodes != allocated) return testing::AssertionFailure() << "allocated tree holds the wrong blocks";
    TreeCheck ft{heap, false, {}, {}, {}};
    if (!ft.run(heap.freeRoot())) return testing::AssertionFailure() << ft.error;
    if (ft.nodes != freeBlocks) return testing::AssertionFailure() << "free tree holds the wrong blocks";
    return testing::AssertionSuccess();
}

// The blocks in address order as (offset from base, size, free).
struct Span {
    unsigned offset;
    int size;
    bool free;
    // Compares all three members, which lets a test check a whole layout with a single vector
    // comparison.
    bool operator==(const Span&) const = default;
};
// Blocks are copied one to one without joining neighbours, so a missed merge or an unexpected
// split shows up as a different number of spans.
std::vector<Span> layout(const CRemoteHeap& heap) {
    std::vector<Span> out;
    const Block* t = heap.blockTable();
    for (int i = heap.firstBlock(); i != -1; i = t[i].next)
        out.push_back({t[i].address - heap.base(), sizeOf(t[i]), freeOf(t[i])});
    return out;
}
// GoogleTest picks this up when a layout comparison fails and prints readable spans in place of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "{" << s.offset << "," << s.size << (s.free ? ",free}" : ",used}");
}

TEST(RemoteHeap, InitGivesOneFreeBlockAndSpareEntries) {
    CRemoteHeap heap;
    // The three calls before init must all cope with a heap that has no table.
    EXPECT_EQ(heap.allocMemory(32), 0u);  // no table yet
    heap.freeMemory(kBase);
    heap.reset();
    heap.init(kBase, 4096, 32, 10);
    ASSERT_TRUE(heapIsSound(heap));
    EXPECT_EQ(heap.entryCount(), 11);
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 4096, true}}));
    // The single free block takes one of the ten entries, which leaves nine.
    EXPECT_EQ(heap.spareEntryCount(), 9);
    EXPECT_EQ(heap.bytesFree(), 4096);

    // Re-initialising replaces the table; kill returns to the empty state.
    heap.allocMemory(100);
    // Base, size, granularity and block count all differ from the first call, and one allocation
    // is still live, so anything carried over from the old table would show.
    heap.init(kBase + 0x1000, 2048, 64, 3);
    ASSERT_TRUE(heapIsSound(heap));
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 2048, true}}));
    heap.kill();
    EXPECT_EQ(heap.blockTable(), nullptr);
    EXPECT_EQ(heap.granularity(), 1);
    EXPECT_EQ(heap.allocMemory(32), 0u);
}

TEST(RemoteHeap, RequestsRoundUpToTheGranularity) {
    // The granularity of 48 is there because it is not a power of two. Rounding 49 with a bit
    // mask, (49 + 47) & ~47, would give 64, while the correct result is 96.
    struct Case {
        int granularity, request, taken;
    } cases[] = {{32, 1, 32}, {32, 31, 32}, {32, 32, 32}, {32, 33, 64}, {32, 63, 64}, {1, 7, 7}, {48, 49, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << ", request " << c.request);
        CRemoteHeap heap;
        // 4800 is a multiple of each granularity in the table, so the range holds whole units in
        // every case.
        heap.init(kBase, 4800, c.granularity, 8);
        unsigned a = heap.allocMemory(c.request);
        // The second block starts right behind the first, so its address measures how much the
        // first one really took. It occupies one unit itself, which is the extra granularity in
        // the byte count below.
        unsigned b = heap.allocMemory(1);
        EXPECT_EQ(a, kBase);
        EXPECT_EQ(b - a, unsigned(c.taken));
        EXPECT_EQ(heap.bytesAllocated(), c.taken + c.granularity);
        EXPECT_TRUE(heapIsSound(heap));
    }
}

TEST(RemoteHeap, BestFitTakesTheSmallestFreeBlockThatFits) {
    CRemoteHeap heap;
    heap.init(kBase, 1024, 32, 16);
    // Holes of 96, 32 and 64 bytes between allocated blocks, then a large tail.
    unsigned a = heap.allocMemory(96), b = heap.allocMemory(32), c = heap.allocMemory(32);
    // Blocks b, d and f stay allocated to keep the holes apart, and f also stops e from merging
    // with the tail. The offsets are a 0, b 96, c 128, d 160, e 192, f 256, with the tail from
    // 288.
    unsigned d = heap.allocMemory(32), e = heap.allocMemory(64), f = heap.allocMemory(32);
    ASSERT_TRUE(a && b && c && d && e && f);
    heap.freeMemory(a);
    heap.freeMemory(c);
    heap.freeMemory(e);
    ASSERT_TRUE(heapIsSound(heap));

    EXPECT_EQ(heap.allocMemory(40), e);  // 64 beats 96 and the tail
    EXPECT_EQ(heap.allocMemory(20), c);  // the exact 32
    // 33 rounds up to 64, and the 96-byte hole leaves a remainder of 32 at a + 64.
    EXPECT_EQ(heap.allocMemory(33), a);  // 96 is the only hole left that fits
    // The 96-byte hole was split: its last 32 bytes are free on their own.
    EXPECT_EQ(heap.allocMemory(32), a + 64);
    EXPECT_EQ(heap.allocMemory(100), f + 32);  // nothing but the tail fits
    EXPECT_TRUE(heapIsSound(heap));
}

TEST(RemoteHeap, ExhaustionReturnsZero) {
    CRemoteHeap heap;
    heap.init(kBase, 1000, 32, 8);  // not a multiple of the granularity
    // The last value is the largest int. Adding granularity - 1 to it in int arithmetic would
    // overflow, so it has to be refused before rounding or rounded in a wider type.
    for (int bad : {0, -32, 1001, 0x7FFFFFFF}) EXPECT_EQ(heap.allocMemory(bad), 0u) << bad;
    // 993 is within the 1000 bytes, so the raw size alone does not rule it out. 992 is the largest
    // multiple of 32 that fits.
    EXPECT_EQ(heap.allocMemory(993), 0u);  // rounds up to 1024, past the range

    unsigned a = heap.allocMemory(512);
    ASSERT_EQ(a, kBase);
    // Larger than the bytes free: fails now, although a free would make room.
    EXPECT_EQ(heap.allocMemory(600), 0u);
    heap.freeMemory(a);
    EXPECT_EQ(heap.allocMemory(600), kBase);

    // Enough bytes free in total, but no single block large enough.
    CRemoteHeap frag;
    frag.init(kBase, 256, 32, 8);
    unsigned blocks[8];
    for (unsigned& p : blocks) p = frag.allocMemory(32);
    // Freeing every second block leaves four 32-byte holes, each fenced in by an allocated block,
    // so none can merge: 128 bytes are free but no 64 in a row.
    for (int i = 0; i < 8; i += 2) frag.freeMemory(blocks[i]);
    EXPECT_EQ(frag.bytesFree(), 128);
    EXPECT_EQ(frag.allocMemory(64), 0u);
    unsigned again = frag.allocMemory(32);
    // Best fit does not say which of several equal holes wins, so any of the four is accepted.
    EXPECT_TRUE(again == blocks[0] || again == blocks[2] || again == blocks[4] || again == blocks[6]);
    EXPECT_TRUE(heapIsSound(frag));

    // The whole range, then nothing.
    CRemoteHeap full;
    full.init(kBase, 1024, 32, 4);
    // An exact fit leaves no remainder, so no free block is created and the free tree becomes
    // empty.
    EXPECT_EQ(full.allocMemory(1024), kBase);
    EXPECT_EQ(full.allocMemory(1), 0u);
    EXPECT_EQ(full.freeRoot(), 0);
}

TEST(RemoteHeap, WithEveryEntryInUseTheWholeBlockIsHandedOut) {
    CRemoteHeap heap;
    heap.init(kBase, 1024, 32, 2);
    // 100 rounds up to 128, and the 896 bytes left over take the second and last entry.
    unsigned a = heap.allocMemory(100);
    EXPECT_EQ(heap.spareEntryCount(), 0);
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 128, false}, {128, 896, true}}));
    // Splitting would leave 864 bytes with no entry to describe them, so the caller gets all 896
    // and the byte counters must count the full block, not the 32 requested.
    unsigned b = heap.allocMemory(32);
    EXPECT_EQ(b, a + 128);
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 128, false}, {128, 896, false}}));
    EXPECT_EQ(heap.bytesAllocated(), 1024);
    EXPECT_EQ(heap.bytesFree(), 0);
    EXPECT_EQ(heap.freeBlockCount(), 0);
    ASSERT_TRUE(heapIsSound(heap));

    // A single entry: the first request takes the whole range.
    CRemoteHeap one;
    one.init(kBase, 512, 32, 1);
    EXPECT_EQ(one.allocMemory(1), kBase);
    EXPECT_EQ(one.bytesAllocated(), 512);
    // The block remembers the size it was given, not the size requested, so freeing it returns all
    // 512 bytes.
    one.freeMemory(kBase);
    EXPECT_EQ(layout(one), (std::vector<Span>{{0, 512, true}}));
}

TEST(RemoteHeap, FreeingTheMiddleOfThreeAfterTheOuterTwoLeavesOneBlock) {
    CRemoteHeap heap;
    heap.init(kBase, 96, 32, 8);
    unsigned a = heap.allocMemory(32), b = heap.allocMemory(32), c = heap.allocMemory(32);
    ASSERT_EQ(heap.freeRoot(), 0);
    heap.freeMemory(a);
    heap.freeMemory(c);
    EXPECT_EQ(heap.freeBlockCount(), 2);
    // Three of the eight entries are in use here, which leaves five spares. Freeing b joins it
    // with both neighbours, one entry survives, and the count rises to seven.
    int sparesBefore = heap.spareEntryCount();
    heap.freeMemory(b);
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 96, true}}));
    EXPECT_EQ(heap.freeBlockCount(), 1);
    EXPECT_EQ(heap.spareEntryCount(), sparesBefore + 2);
    EXPECT_EQ(heap.allocationCount(), 0);
    EXPECT_TRUE(heapIsSound(heap));
}

TEST(RemoteHeap, FreeIgnoresAddressesThatStartNoAllocatedBlock) {
    CRemoteHeap heap;
    heap.init(kBase, 1024, 32, 8);
    unsigned a = heap.allocMemory(64), b = heap.allocMemory(64);
    heap.freeMemory(a);
    std::vector<Span> before = layout(heap);
    // In order: a block already freed, two addresses inside b, one below the range, one just past
    // its end, zero, and the address stored in the sentinel, which a search must not mistake for a
    // match.
    for (unsigned bad : {a, b + 32, b + 1, kBase - 32, kBase + 1024, 0u, 0xFFFFFFFFu}) {
        heap.freeMemory(bad);
        EXPECT_EQ(layout(heap), before) << std::hex << bad;
    }
    EXPECT_EQ(heap.allocationCount(), 1);
    EXPECT_TRUE(heapIsSound(heap));
}

TEST(RemoteHeap, ResetForgetsEveryAllocation) {
    CRemoteHeap heap;
    heap.init(kBase, 2048, 32, 6);
    // Each request takes 128 bytes. Five allocated blocks and the free tail use all six entries,
    // so reset has to rebuild the spare list as well as the block.
    for (int i = 0; i < 5; ++i) heap.allocMemory(100);
    heap.reset();
    EXPECT_EQ(layout(heap), (std::vector<Span>{{0, 2048, true}}));
    EXPECT_EQ(heap.spareEntryCount(), 5);
    EXPECT_EQ(heap.allocMemory(2048), kBase);
    EXPECT_TRUE(heapIsSound(heap));
}

TEST(RemoteHeapDeathTest, InitRefusesHeapsItCannotManage) {
    struct Case {
        unsigned base;
        int size, granularity, blocks;
    } cases[] = {
        {0, 1024, 32, 8},                   // 0 is the failure result
        {kBase, 0, 32, 8},                  // empty range
        {kBase, 1024, 0, 8},                // no granularity
        {kBase, 1024, 32, 0},               // no block
        {kBase, 1024, 32, 32768},           // links are 16-bit
        {0xFFFFF000u, 0x2000, 32, 8},       // passes the end of the address space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.base << " " << std::dec << c.size << " " << c.granularity
                                        << " " << c.blocks);
        CRemoteHeap heap;
        // The statement runs in a child process, so the exit with code 10 does not end the test
        // program. The pattern is matched against what the child writes to stderr.
        EXPECT_EXIT(heap.init(c.base, c.size, c.granularity, c.blocks), testing::ExitedWithCode(10),
                    "CRemoteHeap::init - invalid heap.*File: remheap");
    }
    // The limits themselves are fine.
    CRemoteHeap big;
    // The range ends exactly at the top of the 32-bit address space, where base + size wraps to 0.
    // The check in init must accept this and still refuse a range that goes further.
    big.init(0xFFFFF000u, 0x1000, 32, CRemoteHeap::kMaxBlocks);
    EXPECT_TRUE(heapIsSound(big));
}

// ---------------------------------------------------------------------------
// Random operation sequences against a plain model of the same policy.

class Model {
public:
    // maxBlocks counts usable entries without the sentinel, the same meaning as the last argument
    // of init. reset needs total_, so it runs after the members are set.
    Model(unsigned base, int total, int granularity, int maxBlocks)
        : base_(base), total_(total), granularity_(granularity), maxBlocks_(maxBlocks) {
        reset();
    }
    void reset() { spans_ = {{0, total_, true}}; }
    const std::vector<Span>& spans() const { return spans_; }
    // Sums are recomputed from the spans on each call, so they cannot share a bookkeeping error
    // with the counters the heap keeps up to date.
    int bytes(bool free) const {
        int n = 0;
        for (const Span& s : spans_)
            if (s.free == free) n += s.size;
        return n;
    }
    int count(bool free) const {
        return int(std::count_if(spans_.begin(), spans_.end(), [&](const Span& s) { return s.free == free; }));
    }
    // Each span, free or allocated, stands for one table entry.
    int spare() const { return maxBlocks_ - int(spans_.size()); }
    std::vector<unsigned> allocatedAddresses() const {
        std::vector<unsigned> out;
        for (const Span& s : spans_)
            if (!s.free) out.push_back(base_ + s.offset);
        return out;
    }
    std::vector<unsigned> freeAddresses() const {
        std::vector<unsigned> out;
        for (const Span& s : spans_)
            if (s.free) out.push_back(base_ + s.offset);
        return out;
    }

    // Checks the heap's answer to allocMemory(size) and applies it.
    testing::AssertionResult alloc(int size, unsigned got) {
        // These tests use the raw size, before rounding. A size that passes here can still fail
        // below, as 993 of 1000 bytes does with granularity 32.
        if (size <= 0 || size > total_ || size > bytes(true) || count(true) == 0) return expectZero(got);
        // Widened before the addition so that a size near the int limit cannot overflow. For 33
        // and granularity 32 it gives (33 + 31) / 32 * 32 = 64.
        long long request = (static_cast<long long>(size) + granularity_ - 1) / granularity_ * granularity_;
        int best = -1;
        // Looks for the best size, not for a position, because equally good holes leave the choice
        // to the heap.
        for (const Span& s : spans_)
            if (s.free && s.size >= request && (best < 0 || s.size < best)) best = s.size;
        if (best < 0) return expectZero(got);
        // The model adopts the address the heap returned once it proves to be a free span of the
        // best size. Following the heap's choice among ties keeps the two layouts in step.
        auto it = std::find_if(spans_.begin(), spans_.end(),
                               [&](const Span& s) { return base_ + s.offset == got; });
        if (it == spans_.end() || !it->free || it->size != best)
            return testing::AssertionFailure() << "allocMemory(" << size << ") gave 0x" << std::hex << got
                                               << ", not a free block of the best size " << std::dec << best;
        // An index is kept from here on, because inserting into the vector may invalidate the
        // iterator.
        size_t i = size_t(it - spans_.begin());
        int remainder = spans_[i].size - int(request);
        spans_[i].free = false;
        if (remainder > 0) {
            if (i + 1 < spans_.size() && spans_[i + 1].free) {
                spans_[i + 1].offset -= unsigned(remainder);
                spans_[i + 1].size += remainder;
                spans_[i].size = int(request);
            } else if (int(spans_.size()) < maxBlocks_) {
                // With no entry left this step is skipped and the allocated span keeps the
                // remainder. Otherwise 128 bytes from a 1024-byte span leave a free span of 896 at
                // offset 128.
                spans_.insert(spans_.begin() + long(i) + 1, Span{spans_[i].offset + unsigned(request), remainder, true});
                spans_[i].size = int(request);
            }
        }
        return testing::AssertionSuccess();
    }

    void free(unsigned address) {
        // Requiring an allocated span that starts at the address makes double frees and inner
        // addresses do nothing, which is what the heap is expected to do.
        auto it = std::find_if(spans_.begin(), spans_.end(),
                               [&](const Span& s) { return !s.free && base_ + s.offset == address; });
        if (it == spans_.end()) return;
        size_t i = size_t(it - spans_.begin());
        spans_[i].free = true;
        // The following span is merged first, as that leaves index i valid for the merge with the
        // one before. Freeing the middle of three 32-byte spans gives {32,64} and then {0,96}.
        if (i + 1 < spans_.size() && spans_[i + 1].free) {
            spans_[i].size += spans_[i + 1].size;
            spans_.erase(spans_.begin() + long(i) + 1);
        }
        if (i > 0 && spans_[i - 1].free) {
            spans_[i - 1].size += spans_[i].size;
            spans_.erase(spans_.begin() + long(i));
        }
    }

private:
    static testing::AssertionResult expectZero(unsigned got) {
        if (got == 0) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected 0, got 0x" << std::hex << got;
    }
    unsigned base_;
    int total_, granularity_, maxBlocks_;
    std::vector<Span> spans_;
};

// The layout is compared first, then the counters. heapIsSound comes last and ties both trees to
// the address list that has just been matched.
testing::AssertionResult sameAsModel(const CRemoteHeap& heap, const Model& model) {
    if (layout(heap) != model.spans()) return testing::AssertionFailure() << "layout differs from the model";
    if (heap.bytesFree() != model.bytes(true) || heap.bytesAllocated() != model.bytes(false) ||
        heap.freeBlockCount() != model.count(true) || heap.allocationCount() != model.count(false) ||
        heap.spareEntryCount() != model.spare())
        return testing::AssertionFailure() << "counters differ from the model";
    return heapIsSound(heap);
}

TEST(RemoteHeap, RandomSequencesMatchTheModelAndKeepTheTreesBalanced) {
    struct Config {
        int total, granularity, blocks, maxRequest;
    } configs[] = {
        {8192, 32, 16, 1200},       // few entries: remainders often stay with the block
        {1000, 1, 64, 120},         // byte granularity, size not a round number
        {7864320, 32, 600, 90000},  // the texture store's shape
        {65536, 32, 2048, 400},     // many small blocks: deep trees
    };
    for (const Config& config : configs) {
        // Fixed seeds make a failing sequence repeat on the same standard library, so the step
        // number in the message is enough to find it again.
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "total " << config.total << ", granularity " << config.granularity
                                            << ", blocks " << config.blocks << ", seed " << seed);
            std::mt19937 rng(seed);
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            CRemoteHeap heap;
            heap.init(kBase, config.total, config.granularity, config.blocks);
            Model model(kBase, config.total, config.granularity, config.blocks);
            for (int step = 0; step < 3000; ++step) {
                // Out of 1000 draws about 540 allocate, 455 free and 5 reset, so a run of 3000
                // steps sees roughly 15 resets and has time to fragment in between.
                int op = pick(0, 999);
                if (op < 540) {
                    // The first three groups aim at the edges: sizes of zero or less, sizes from
                    // half the range to 8 bytes past it, and exact multiples of the granularity.
                    // The rest are ordinary requests.
                    int size = op < 20 ? pick(-4, 0)
                               : op < 40 ? pick(config.total / 2, config.total + 8)
                               : op < 80 ? config.granularity * pick(1, 4)
                                         : pick(1, config.maxRequest);
                    unsigned got = heap.allocMemory(size);
                    // The heap must answer first, since the model takes that address as input.
                    // ASSERT ends the test at the first mismatch, because later steps would
                    // compare states that have already diverged.
                    ASSERT_TRUE(model.alloc(size, got)) << "step " << step;
                } else if (op < 995) {
                    std::vector<unsigned> used = model.allocatedAddresses();
                    unsigned address;
                    // With nothing allocated there is no block to pick, so the draw falls through
                    // to the other kind of address.
                    if (op < 940 && !used.empty()) {
                        address = used[size_t(pick(0, int(used.size()) - 1))];
                    } else {  // an address that starts no allocated block
                        std::vector<unsigned> frees = model.freeAddresses();
                        // Odd draws use the start of a free block when there is one. The random
                        // address may happen to start an allocated block, in which case heap and
                        // model both free it and stay equal.
                        address = !frees.empty() && op % 2 ? frees[0] : kBase + unsigned(pick(1, config.total));
                    }
                    heap.freeMemory(address);
                    model.free(address);
                } else {
                    heap.reset();
                    model.reset();
                }
                // Checking after every step pins a fault to the operation that caused it, before
                // later merges or rotations can hide it.
                ASSERT_TRUE(sameAsModel(heap, model)) << "step " << step;
            }
        }
    }
}

}  // namespace
