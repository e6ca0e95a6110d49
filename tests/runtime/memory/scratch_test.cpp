// Scratch stack: block sizes and alignment, last-in first-out use, and the
// three fatal checks (overflow, overrun, imbalance).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/os/os.h"
#include "runtime/memory/aram.h"

namespace {

// Checks the scratch stack by calling push and pop and comparing the pointers to its base and top.
// The fixture gives each test a fresh, empty stack and releases it afterwards, so a test may end
// with blocks still on it. The plain tests measure distances, where a block takes its size rounded
// up to 16 plus a 16-byte guard. The fatal cases run in child processes, so their pushes do not
// move the parent's stack.
class ScratchStack : public testing::Test {
protected:
    void SetUp() override {
        OSInit();  // the scratch stack lives in the game heap
        initScratchMemory();
    }
    void TearDown() override { killScratchMemory(); }
    static long depth() { return long(gScratchMemoryStackPtr - gScratchMemory); }
};
using ScratchStackDeathTest = ScratchStack;

TEST_F(ScratchStack, BaseIsAlignedInsideTheHeapBlock) {
    ASSERT_NE(gScratchMemoryAlloc, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(gScratchMemory) % 16, 0u);
    EXPECT_GE(gScratchMemory, gScratchMemoryAlloc);
    EXPECT_LE(gScratchMemory + kScratchMemorySize, gScratchMemoryAlloc + kScratchMemorySize + 16);
    EXPECT_EQ(gScratchMemoryStackPtr, gScratchMemory);
    killScratchMemory();
    EXPECT_EQ(gScratchMemoryAlloc, nullptr);
    EXPECT_EQ(gScratchMemory, nullptr);
    EXPECT_EQ(gScratchMemoryStackPtr, nullptr);
    // TearDown releases the stack again, so the test puts a live one back.
    initScratchMemory();
}

TEST_F(ScratchStack, PushMovesTheTopBySizeRoundedTo16PlusTheGuard) {
    // A size of 17 rounds up to 32 and the guard adds 16, giving 48; a size of 0 still costs the
    // 16 guard bytes.
    struct Case {
        int size;
        long step;
    } cases[] = {{0, 16}, {1, 32}, {15, 32}, {16, 32}, {17, 48}, {100, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        unsigned char* before = gScratchMemoryStackPtr;
        void* block = pushScratchMemory(c.size);
        EXPECT_EQ(block, before);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(gScratchMemoryStackPtr - before, c.step);
        popScratchMemory(c.size);
        EXPECT_EQ(gScratchMemoryStackPtr, before);
    }
}

TEST_F(ScratchStack, NestedBlocksKeepTheirContents) {
    auto* a = static_cast<unsigned char*>(pushScratchMemory(40));
    memset(a, 0xA5, 48);  // the whole rounded block is the caller's
    auto* b = static_cast<unsigned char*>(pushScratchMemory(7));
    memset(b, 0x5A, 16);
    // 40 rounds up to 48, and the 16 guard bytes put the next block at 64.
    EXPECT_EQ(b, a + 64);
    popScratchMemory(7);
    for (int i = 0; i < 48; ++i) ASSERT_EQ(a[i], 0xA5) << i;
    popScratchMemory(40);
    EXPECT_EQ(depth(), 0);

    // The stack fills exactly to its capacity.
    void* all = pushScratchMemory(kScratchMemorySize - 16);
    EXPECT_EQ(all, gScratchMemory);
    EXPECT_EQ(depth(), kScratchMemorySize);
    popScratchMemory(kScratchMemorySize - 16);
    EXPECT_EQ(depth(), 0);
}

TEST_F(ScratchStackDeathTest, OverflowIsFatal) {
    // One byte more than the largest block rounds up to the full capacity, which leaves no room
    // for the guard.
    EXPECT_EXIT(pushScratchMemory(kScratchMemorySize - 15), testing::ExitedWithCode(10),
                "pushScratchMemory - stack overflow.*File: scratch");
    EXPECT_EXIT(
        {
            pushScratchMemory(kScratchMemorySize - 16);
            pushScratchMemory(0);
        },
        testing::ExitedWithCode(10), "pushScratchMemory - stack overflow");
    // Rounding up a size this close to the largest int must not wrap to a step that would pass the
    // check.
    EXPECT_EXIT(pushScratchMemory(0x7FFFFFFF), testing::ExitedWithCode(10), "pushScratchMemory - stack overflow");
    EXPECT_EXIT(pushScratchMemory(-1), testing::ExitedWithCode(10), "pushScratchMemory - invalid size -1");
}

TEST_F(ScratchStackDeathTest, AWritePastTheBlockIsCaughtAtItsPop) {
    // Writing the rounding slack is allowed; the first guard byte is not.
    auto* p = static_cast<unsigned char*>(pushScratchMemory(20));
    memset(p + 20, 0, 12);
    popScratchMemory(20);
    // 20 rounds up to 32, so q[32] is the first guard byte; the test relies on that byte not being
    // 0 already.
    EXPECT_EXIT(
        {
            auto* q = static_cast<unsigned char*>(pushScratchMemory(20));
            q[32] = 0;
            popScratchMemory(20);
        },
        testing::ExitedWithCode(10), "popScratchMemory - Overrun detected.*File: scratch");
    EXPECT_EXIT(
        {
            auto* q = static_cast<unsigned char*>(pushScratchMemory(16));
            q[31] ^= 1;  // last byte of the last guard word
            popScratchMemory(16);
        },
        testing::ExitedWithCode(10), "popScratchMemory - Overrun detected");
}

TEST_F(ScratchStackDeathTest, PoppingMoreThanWasPushedIsFatal) {
    // The push leaves the top at 32, while popping 32 takes back 48, which would end 16 below the
    // base.
    EXPECT_EXIT(
        {
            pushScratchMemory(16);
            popScratchMemory(32);
        },
        testing::ExitedWithCode(10), "popScratchMemory - stack imbalance.*File: scratch");
    EXPECT_EXIT(popScratchMemory(0), testing::ExitedWithCode(10), "popScratchMemory - stack imbalance");
    EXPECT_EXIT(
        {
            pushScratchMemory(8);
            popScratchMemory(-1);
        },
        testing::ExitedWithCode(10), "popScratchMemory - stack imbalance");
    // A size mismatch that stays above the base goes unnoticed, as it does
    // on the console: only the guard words and the base are checked.
    pushScratchMemory(64);
    pushScratchMemory(16);
    // The two pushes take 80 and 32, so the top is at 112; popping 48 takes back 64 and leaves 48,
    // still above the base.
    popScratchMemory(48);
    EXPECT_EQ(depth(), 80 + 32 - 64);
}

}  // namespace
