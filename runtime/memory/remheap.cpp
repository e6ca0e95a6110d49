// Remote heap: best-fit allocation over an external block table.
#include "runtime/memory/remheap.h"

#include <new>
#include <climits>
#include <cstdint>

#include "runtime/base/gtfo.h"

namespace {
// Two families of links share one entry and use different end marks. Address-order and spare-list
// links end in -1, while tree links end in 0, because entry 0 is a real, black entry that the tree
// code may read without a null test. Entry 0 never stands for a block, so the tests `next > 0` and
// `prev > 0` accept real blocks only.
constexpr s16 kNoLink = -1;  // address-order and spare-list links
constexpr int kNoNode = 0;   // tree links: entry 0 is the sentinel

// The two sides of a tree node.
constexpr int kLeftSide = 0;
constexpr int kRightSide = 1;
int otherSide(int side) { return side == kLeftSide ? kRightSide : kLeftSide; }
// Returns a reference, so callers can assign through it to relink a node on either side.
s16& child(CRemoteHeap::SBlock& b, int side) { return side == kLeftSide ? b.left : b.right; }
}  // namespace

// The same empty state that kill() leaves: with a total size of 0 every allocation returns 0, and
// with no table a release does nothing.
CRemoteHeap::CRemoteHeap()
    : mGranularity(1),
      mEntryCount(0),
      mBase(0),
      mTotalSize(0),
      mBlocks(nullptr),
      mFirstBlock(kNoLink),
      mSpareEntries(kNoLink),
      mBytesAllocated(0),
      mAllocationCount(0),
      mBytesFree(0),
      mFreeBlockCount(0),
      mSpareEntryCount(0),
      mAllocatedRoot(kNoNode),
      mFreeRoot(kNoNode) {}

CRemoteHeap::~CRemoteHeap() { kill(); }

void CRemoteHeap::kill() {
    delete[] mBlocks;
    mBlocks = nullptr;
    mGranularity = 1;
    mEntryCount = 0;
    mBase = 0;
    mTotalSize = 0;
    mFirstBlock = kNoLink;
    mSpareEntries = kNoLink;
    mBytesAllocated = 0;
    mAllocationCount = 0;
    mBytesFree = 0;
    mFreeBlockCount = 0;
    mSpareEntryCount = 0;
    mAllocatedRoot = kNoNode;
    mFreeRoot = kNoNode;
}

void CRemoteHeap::init(unsigned base, int size, int granularity, int maxBlocks) {
    // Address 0 is the failure result, the links are 16-bit and the range
    // must stay inside the 32-bit address space.
    if (base == 0 || size <= 0 || granularity <= 0 || maxBlocks < 1 || maxBlocks > kMaxBlocks ||
        u64(base) + u64(size) > u64(UINT32_MAX) + 1)
        GTFO("CRemoteHeap::init - invalid heap (base 0x%08x, size %d, granularity %d, blocks %d)", base, size,
             granularity, maxBlocks);
    // The old table goes first, so every address handed out from it is forgotten. kill() also
    // clears the fields, which is why they are set only after it.
    kill();
    mBlocks = new (std::nothrow) SBlock[maxBlocks + 1];
    if (!mBlocks) GTFO("out of memory");
    mEntryCount = maxBlocks + 1;
    mBase = base;
    mTotalSize = size;
    mGranularity = granularity;
    reset();
}

void CRemoteHeap::reset() {
    if (!mBlocks) return;
    // The sentinel must stay black, since the fix-up loops read its colour as that of a missing
    // child or of the root's parent.
    mBlocks[0] = SBlock{0xFFFFFFFFu, 0, kNoLink, kNoLink, kNoNode, kNoNode, kNoNode, kBlack};
    mBlocks[1] = SBlock{mBase, mTotalSize | kFreeBit, kNoLink, kNoLink, kNoNode, kNoNode, kNoNode, kBlack};
    // Entries from 2 up form the spare list: 2 leads to 3 and so on, and the last holds -1. With
    // maxBlocks 1 there are only entries 0 and 1, so the list is empty and no block can be split.
    for (int i = 2; i < mEntryCount; ++i)
        mBlocks[i] = SBlock{0, 0, s16(i + 1 < mEntryCount ? i + 1 : kNoLink), kNoLink, kNoNode, kNoNode, kNoNode, kBlack};
    mFirstBlock = 1;
    mSpareEntries = mEntryCount > 2 ? 2 : kNoLink;
    mBytesAllocated = 0;
    mAllocationCount = 0;
    mBytesFree = mTotalSize;
    mFreeBlockCount = 1;
    mSpareEntryCount = mEntryCount - 2;
    mAllocatedRoot = kNoNode;
    mFreeRoot = 1;
}

unsigned CRemoteHeap::allocMemory(int size) {
    if (size <= 0 || size > mTotalSize || size > mBytesFree || mFreeRoot == kNoNode) return 0;
    // Rounds up to the granularity: with 32, a request of 40 gives (40 + 31) / 32 * 32 = 64. The
    // sum is 64-bit because a size near INT_MAX would overflow an int. The result can exceed the
    // range even when size did not: 97 in a range of 100 becomes 128 and is refused.
    s64 rounded = (s64(size) + mGranularity - 1) / mGranularity * mGranularity;
    if (rounded > mTotalSize) return 0;
    int request = int(rounded);

    int block = findBestFit(request);
    if (block == kNoNode) return 0;
    SBlock& b = mBlocks[block];
    // The block leaves the free tree before its size, the key of that tree, changes.
    treeRemove(mFreeRoot, block);
    int whole = blockSize(b);
    b.size = whole;
    --mFreeBlockCount;
    // The whole block is counted as allocated first, and a split below moves the remainder back.
    // If no split is possible, these totals are already right.
    mBytesFree -= whole;
    mBytesAllocated += whole;
    ++mAllocationCount;

    int remainder = whole - request;
    if (remainder > 0) {
        int next = b.next;
        if (next > 0 && isFree(mBlocks[next])) {
            // The following free block grows down over the remainder.
            treeRemove(mFreeRoot, next);
            mBlocks[next].address -= unsigned(remainder);
            mBlocks[next].size = (blockSize(mBlocks[next]) + remainder) | kFreeBit;
            treeInsert(mFreeRoot, kBySize, next);
            b.size = request;
            mBytesFree += remainder;
            mBytesAllocated -= remainder;
        } else if (int spare = takeSpareEntry(); spare != kNoNode) {
            // The remainder becomes a free block of its own after this one.
            SBlock& r = mBlocks[spare];
            // The caller gets the front of the block and the remainder follows it. A request of 64
            // from a free block of 256 at 0x1000 leaves 192 bytes free at 0x1040.
            r.address = b.address + unsigned(request);
            r.size = remainder | kFreeBit;
            r.prev = s16(block);
            r.next = b.next;
            if (b.next > 0) mBlocks[b.next].prev = s16(spare);
            b.next = s16(spare);
            treeInsert(mFreeRoot, kBySize, spare);
            b.size = request;
            ++mFreeBlockCount;
            mBytesFree += remainder;
            mBytesAllocated -= remainder;
        }
        // Otherwise every entry is in use: the block keeps the remainder.
    }

    // Both trees use the same parent, left and right fields, so a block can be in only one of them
    // at a time; it enters this one after leaving the free tree.
    treeInsert(mAllocatedRoot, kByAddress, block);
    return b.address;
}

void CRemoteHeap::freeMemory(unsigned address) {
    if (!mBlocks) return;
    // Only the exact start of an allocated block matches. An address inside a block, or one
    // already released and not handed out again, finds nothing.
    int block = findAllocated(address);
    if (block == kNoNode) return;
    treeRemove(mAllocatedRoot, block);
    SBlock& b = mBlocks[block];
    int size = blockSize(b);
    mBytesAllocated -= size;
    --mAllocationCount;
    // Only this block's bytes are added, as free neighbours were counted when they became free.
    // The block count goes up by one here and down by one for each neighbour merged below, so
    // filling a gap between two free blocks lowers it by one overall.
    mBytesFree += size;
    ++mFreeBlockCount;

    int next = b.next;
    if (next > 0 && isFree(mBlocks[next])) {
        treeRemove(mFreeRoot, next);
        size += blockSize(mBlocks[next]);
        // Unlinking must come before the release, which overwrites the entry's next link with the
        // spare-list link.
        unlinkBlock(next);
        releaseEntry(next);
        --mFreeBlockCount;
    }
    int prev = b.prev;
    if (prev > 0 && isFree(mBlocks[prev])) {
        treeRemove(mFreeRoot, prev);
        size += blockSize(mBlocks[prev]);
        // The freed entry survives the merge and takes over the lower start address of its
        // predecessor.
        b.address = mBlocks[prev].address;
        unlinkBlock(prev);
        releaseEntry(prev);
        --mFreeBlockCount;
    }
    b.size = size | kFreeBit;
    // Inserted only now, when the merged size is final, because the tree is ordered by it.
    treeInsert(mFreeRoot, kBySize, block);
}

// ---------------------------------------------------------------------------
// Block table: address order and spare entries.

int CRemoteHeap::takeSpareEntry() {
    // Returns 0 rather than -1 when the table is full, so callers test the result like a tree
    // node.
    if (mSpareEntries == kNoLink) return kNoNode;
    int index = mSpareEntries;
    mSpareEntries = mBlocks[index].next;
    --mSpareEntryCount;
    mBlocks[index] = SBlock{0, 0, kNoLink, kNoLink, kNoNode, kNoNode, kNoNode, kBlack};
    return index;
}

void CRemoteHeap::releaseEntry(int index) {
    // The entry goes to the front of the spare list, so the one released last is taken first.
    mBlocks[index] = SBlock{0, 0, s16(mSpareEntries), kNoLink, kNoNode, kNoNode, kNoNode, kBlack};
    mSpareEntries = index;
    ++mSpareEntryCount;
}

void CRemoteHeap::unlinkBlock(int index) {
    SBlock& b = mBlocks[index];
    if (b.prev > 0)
        mBlocks[b.prev].next = b.next;
    else
        mFirstBlock = b.next;
    if (b.next > 0) mBlocks[b.next].prev = b.prev;
    b.next = b.prev = kNoLink;
}

// ---------------------------------------------------------------------------
// Searches.

int CRemoteHeap::findAllocated(unsigned address) const {
    int node = mAllocatedRoot;
    while (node != kNoNode) {
        const SBlock& b = mBlocks[node];
        if (address == b.address) return node;
        node = address < b.address ? b.left : b.right;
    }
    return kNoNode;
}

// The smallest free block of at least `size` bytes; of equal sizes the first
// met on the way down.
int CRemoteHeap::findBestFit(int size) const {
    int best = kNoNode;
    int bestSize = INT_MAX;
    int node = mFreeRoot;
    while (node != kNoNode) {
        const SBlock& b = mBlocks[node];
        int s = blockSize(b);
        if (s >= size && (best == kNoNode || s < bestSize)) {
            best = node;
            bestSize = s;
        }
        // A block that is too large may have a tighter fit on its left, and one that is too small
        // sends the search right. An exact fit ends it. For a request of 64, meeting 128, then 32,
        // then 96 goes left, right, left and returns 96 if nothing lies below it.
        if (s > size)
            node = b.left;
        else if (best == kNoNode || s < bestSize)
            node = b.right;
        else
            break;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Red-black trees over the table. Entry 0 is the shared leaf; its parent
// link is scratch during removal.

bool CRemoteHeap::keyLess(TreeKey key, int a, int b) const {
    if (key == kByAddress) return mBlocks[a].address < mBlocks[b].address;
    return blockSize(mBlocks[a]) < blockSize(mBlocks[b]);
}

int CRemoteHeap::treeMinimum(int node) const {
    while (mBlocks[node].left != kNoNode) node = mBlocks[node].left;
    return node;
}

// Rotation and the fix-ups are written for one side and serve the mirror
// image through the side they are given.
void CRemoteHeap::rotate(int& root, int x, int down) {
    // The child on the side opposite `down` must be a real node. The sentinel's parent is
    // deliberately left alone here, because a removal may be using it to remember where its fix-up
    // stands.
    SBlock* t = mBlocks;
    int up = otherSide(down);
    int y = child(t[x], up);
    child(t[x], up) = child(t[y], down);
    if (child(t[y], down) != kNoNode) t[child(t[y], down)].parent = s16(x);
    t[y].parent = t[x].parent;
    if (t[x].parent == kNoNode)
        root = y;
    else if (x == t[t[x].parent].left)
        t[t[x].parent].left = s16(y);
    else
        t[t[x].parent].right = s16(y);
    child(t[y], down) = s16(x);
    t[x].parent = s16(y);
}

void CRemoteHeap::treeInsert(int& root, TreeKey key, int node) {
    SBlock* t = mBlocks;
    int parent = kNoNode;
    int at = root;
    while (at != kNoNode) {
        parent = at;
        // Equal keys go right, so free blocks of the same size can share the tree.
        at = keyLess(key, node, at) ? t[at].left : t[at].right;
    }
    t[node].parent = s16(parent);
    if (parent == kNoNode)
        root = node;
    else if (keyLess(key, node, parent))
        t[parent].left = s16(node);
    else
        t[parent].right = s16(node);
    t[node].left = t[node].right = kNoNode;
    // A red node leaves the number of black nodes on each path unchanged; the only rule it can
    // break is that a red node has no red child.
    t[node].colour = kRed;
    treeInsertFixup(root, node);
}

void CRemoteHeap::treeInsertFixup(int& root, int z) {
    SBlock* t = mBlocks;
    // Ends at the root too, whose parent is the black sentinel. A red parent cannot be the root,
    // so the grandparent is a real node.
    while (t[t[z].parent].colour == kRed) {
        int p = t[z].parent;
        int g = t[p].parent;
        int side = p == t[g].left ? kLeftSide : kRightSide;  // the parent's side under g
        int other = otherSide(side);
        int uncle = child(t[g], other);
        // With a red uncle, recolouring is enough here, but the grandparent is now red and may
        // clash with its own parent, so the check moves up two levels.
        if (t[uncle].colour == kRed) {
            t[p].colour = kBlack;
            t[uncle].colour = kBlack;
            t[g].colour = kRed;
            z = g;
        } else {
            // An inner grandchild is first turned into an outer one, so that the single rotation
            // about the grandparent settles the clash.
            if (z == child(t[p], other)) {
                z = p;
                rotate(root, z, side);
                p = t[z].parent;
                g = t[p].parent;
            }
            t[p].colour = kBlack;
            t[g].colour = kRed;
            rotate(root, g, other);
        }
    }
    t[root].colour = kBlack;
}

void CRemoteHeap::treeTransplant(int& root, int u, int v) {
    SBlock* t = mBlocks;
    int p = t[u].parent;
    if (p == kNoNode)
        root = v;
    else if (u == t[p].left)
        t[p].left = s16(v);
    else
        t[p].right = s16(v);
    // Written even when v is the sentinel: treeRemoveFixup reads this parent to find the place of
    // a missing child.
    t[v].parent = s16(p);
}

void CRemoteHeap::treeRemove(int& root, int z) {
    SBlock* t = mBlocks;
    int y = z;
    s16 removedColour = t[y].colour;
    int x;
    if (t[z].left == kNoNode) {
        x = t[z].right;
        treeTransplant(root, z, t[z].right);
    } else if (t[z].right == kNoNode) {
        x = t[z].left;
        treeTransplant(root, z, t[z].left);
    } else {
        // With two children, the successor y takes over z's place and colour. What the tree really
        // loses is y's old colour at y's old place, so that is the colour kept for the test below.
        y = treeMinimum(t[z].right);
        removedColour = t[y].colour;
        x = t[y].right;
        if (t[y].parent == z) {
            t[x].parent = s16(y);
        } else {
            treeTransplant(root, y, t[y].right);
            t[y].right = t[z].right;
            t[t[y].right].parent = s16(y);
        }
        treeTransplant(root, z, y);
        t[y].left = t[z].left;
        t[t[y].left].parent = s16(y);
        t[y].colour = t[z].colour;
    }
    // Losing a red node changes no black count; losing a black one leaves the paths through x one
    // short.
    if (removedColour == kBlack) treeRemoveFixup(root, x);
    t[kNoNode].parent = kNoNode;
    t[z].parent = t[z].left = t[z].right = kNoNode;
    t[z].colour = kBlack;
}

void CRemoteHeap::treeRemoveFixup(int& root, int x) {
    SBlock* t = mBlocks;
    // x stands for a subtree one black node short. It may be the sentinel, so its parent is read
    // from the scratch link.
    while (x != root && t[x].colour == kBlack) {
        int p = t[x].parent;
        int side = x == t[p].left ? kLeftSide : kRightSide;  // x's side under p
        int other = otherSide(side);
        int w = child(t[p], other);
        // A red sibling is rotated above the parent, which gives x a black sibling for the cases
        // below.
        if (t[w].colour == kRed) {
            t[w].colour = kBlack;
            t[p].colour = kRed;
            rotate(root, p, side);
            w = child(t[p], other);
        }
        if (t[child(t[w], side)].colour == kBlack && t[child(t[w], other)].colour == kBlack) {
            // Making the sibling red takes one black from its side as well, so the shortage moves
            // up to the parent.
            t[w].colour = kRed;
            x = p;
        } else {
            if (t[child(t[w], other)].colour == kBlack) {
                t[child(t[w], side)].colour = kBlack;
                t[w].colour = kRed;
                rotate(root, w, other);
                w = child(t[p], other);
            }
            t[w].colour = t[p].colour;
            t[p].colour = kBlack;
            t[child(t[w], other)].colour = kBlack;
            rotate(root, p, side);
            // The last rotation has made up the missing black node, and setting x to the root ends
            // the loop.
            x = root;
        }
    }
    t[x].colour = kBlack;
}
