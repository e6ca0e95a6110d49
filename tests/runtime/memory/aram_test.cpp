// Auxiliary memory: the AR/ARQ stand-in (bump allocation, transfers that
// complete at the poll point, DMA rules) and the game's set-up, allocation
// and synchronous copies on top of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/aram/ar.h"
#include "platform/host/host.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/memory/aram.h"
#include "tests/support/imports_fixture.h"

namespace {

// Exercises the auxiliary-memory layer from the bottom up: first the AR allocator and the ARQ
// transfer queue, then aramInit, aramAlloc and the synchronous copies built on them. The
// allocator, the queue and the emulated memory are process-wide state, so the fixture resets them
// before and after each test. A test that calls the lower layer directly has to run ARInit, then
// ARQInit before it posts anything. Posted data moves at once, but requests stay pending until a
// poll, and the tests check both halves separately. Broken rules are checked in child processes,
// which leave the parent's state alone.
class Aram : public testing::Test {
protected:
    void SetUp() override { ARHostReset(); }
    void TearDown() override { ARHostReset(); }
};
using AramDeathTest = Aram;

TEST_F(Aram, AllocationBumpsThroughTheCallersStack) {
    // Zero is the failure result, which cannot be confused with a block because the first one
    // starts at AR_USER_BASE.
    EXPECT_EQ(ARAlloc(32), 0u);  // before ARInit
    EXPECT_FALSE(ARCheckInit());
    u32 stack[3] = {};
    EXPECT_EQ(ARInit(stack, 3), AR_USER_BASE);
    EXPECT_TRUE(ARCheckInit());
    EXPECT_EQ(ARGetSize(), 16u * 1024 * 1024);

    EXPECT_EQ(ARAlloc(64), AR_USER_BASE);
    EXPECT_EQ(ARAlloc(0x1000), AR_USER_BASE + 64);
    // The caller's array receives the length of each block, one entry per allocation, so its three
    // entries also limit the number of blocks to three.
    EXPECT_EQ(stack[0], 64u);
    EXPECT_EQ(stack[1], 0x1000u);
    // Setting up again changes nothing.
    u32 other[8] = {};
    // The second array is not adopted: later lengths still go to the first one, and other[0] stays
    // zero.
    EXPECT_EQ(ARInit(other, 8), AR_USER_BASE);
    // More than is left fails and leaves the rest usable.
    u32 left = AR_SIZE - (AR_USER_BASE + 64 + 0x1000);
    EXPECT_EQ(ARAlloc(left + 32), 0u);
    EXPECT_EQ(ARAlloc(left), AR_USER_BASE + 64 + 0x1000);
    EXPECT_EQ(stack[2], left);
    EXPECT_EQ(other[0], 0u);
    // The stack is full now.
    EXPECT_EQ(ARAlloc(0), 0u);
}

TEST_F(AramDeathTest, AllocationLengthMustBeAMultipleOf32) {
    u32 stack[4];
    ARInit(stack, 4);
    EXPECT_DEATH(ARAlloc(33), "ARAlloc: length 33 is not a multiple of 32");
}

TEST_F(Aram, HostPointerCoversExactlyTheARAMRange) {
    EXPECT_NE(ARHostPointer(0, AR_SIZE), nullptr);
    EXPECT_EQ(ARHostPointer(AR_SIZE - 32, 32), ARHostPointer(0, 1) + AR_SIZE - 32);
    EXPECT_EQ(ARHostPointer(AR_SIZE - 32, 33), nullptr);
    // In 32 bits 0xFFFFFFE0 + 64 wraps to 0x20, which would look in range, so a check on the end
    // address alone is not enough.
    EXPECT_EQ(ARHostPointer(0xFFFFFFE0u, 64), nullptr);
    EXPECT_EQ(ARHostPointer(0, AR_SIZE + 1), nullptr);
}

// The completion callback receives nothing but the request, so a static pointer leads it to the
// log of the running test. It must be set before any callback can run.
struct Completions {
    std::vector<ARQRequest*> done;
    static Completions* current;
    static void record(ARQRequest* r) { current->done.push_back(r); }
};
Completions* Completions::current = nullptr;

TEST_F(Aram, TransfersCopyAtOnceAndCompleteAtThePoll) {
    u32 stack[4];
    ARInit(stack, 4);
    ARQInit();
    Completions log;
    Completions::current = &log;

    alignas(32) u8 src[64], back[64] = {};
    // The 64 values are all distinct and nonzero (i = 37 gives 260, stored as 4), so no byte of
    // the zeroed destination matches by accident.
    for (int i = 0; i < 64; ++i) src[i] = u8(i * 7 + 1);
    ARQRequest up = {}, down = {};
    // Source and destination swap meaning with the type: here the source is a host pointer and
    // 0x8000 an ARAM offset, and in the next request it is the other way round.
    ARQPostRequest(&up, 5, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, uintptr_t(src), 0x8000, 64, Completions::record);
    EXPECT_EQ(memcmp(ARHostPointer(0x8000, 64), src, 64), 0);
    ARQPostRequest(&down, 6, ARQ_TYPE_ARAM_TO_MRAM, ARQ_PRIORITY_HIGH, 0x8000, uintptr_t(back), 64,
                   Completions::record);
    EXPECT_EQ(memcmp(back, src, 64), 0);
    EXPECT_TRUE(log.done.empty());
    EXPECT_TRUE(up.hostPending);

    hostPoll();
    ASSERT_EQ(log.done.size(), 2u);
    // The low-priority request was posted first and completes first; priority does not reorder
    // them.
    EXPECT_EQ(log.done[0], &up);  // in the order posted
    EXPECT_EQ(log.done[1], &down);
    EXPECT_EQ(up.owner, 5u);
    EXPECT_FALSE(up.hostPending);
    EXPECT_EQ(ARGetDMAStatus(), 0u);

    // Posted again from nothing pending: the status poll completes it.
    ARQPostRequest(&up, 5, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, uintptr_t(src), 0x8020, 32, nullptr);
    EXPECT_EQ(ARGetDMAStatus(), 0u);
    EXPECT_FALSE(up.hostPending);
    EXPECT_EQ(log.done.size(), 2u);  // no callback given
    // The log is a local, so the static pointer must not outlive it.
    Completions::current = nullptr;
}

TEST_F(AramDeathTest, TransfersBreakingTheRulesAreRefused) {
    u32 stack[4];
    ARInit(stack, 4);
    alignas(32) static u8 buf[128];
    uintptr_t main = uintptr_t(buf);
    // Each row breaks one rule of an otherwise valid request. AR_SIZE - 32 with length 64 ends 32
    // bytes too far, and 0x100000000 would become offset 0 if it were cut to 32 bits.
    struct Case {
        u32 type;
        uintptr_t source, dest;
        u32 length;
        const char* message;
    } cases[] = {
        {ARQ_TYPE_MRAM_TO_ARAM, main + 4, 0x8000, 32, "not 32-byte aligned"},
        {ARQ_TYPE_MRAM_TO_ARAM, main, 0x8010, 32, "not 32-byte aligned"},
        {ARQ_TYPE_ARAM_TO_MRAM, 0x8000, main, 48, "not 32-byte aligned"},
        {ARQ_TYPE_ARAM_TO_MRAM, 0x8000, main + 1, 32, "not 32-byte aligned"},
        {ARQ_TYPE_MRAM_TO_ARAM, main, AR_SIZE - 32, 64, "passes the end of ARAM"},
        {ARQ_TYPE_ARAM_TO_MRAM, 0x100000000ull, main, 32, "passes the end of ARAM"},
        {ARQ_TYPE_MRAM_TO_ARAM, 0, 0x8000, 32, "null main-memory address"},
        {7, main, 0x8000, 32, "unknown transfer type 7"},
    };
    // The request itself is valid, so the missing ARQInit is the only reason to refuse it. This
    // has to come before the ARQInit below.
    EXPECT_DEATH(
        {
            ARQRequest r = {};
            ARQPostRequest(&r, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, main, 0x8000, 32, nullptr);
        },
        "ARQPostRequest: ARQInit has not run");
    ARQInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ARQRequest r = {};
        EXPECT_DEATH(ARQPostRequest(&r, 0, c.type, ARQ_PRIORITY_LOW, c.source, c.dest, c.length, nullptr),
                     std::string("ARQPostRequest: .*") + c.message);
    }
    ARQRequest pending = {};
    // Posted in the parent process, so the child of the next check inherits it still pending.
    ARQPostRequest(&pending, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, main, 0x8000, 32, nullptr);
    EXPECT_DEATH(ARQPostRequest(&pending, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, main, 0x8000, 32, nullptr),
                 "posted again before it completed");
    hostPoll();
}

TEST_F(Aram, InitReservesTheZeroBufferAndAllocRoundsUp) {
    aramInit();
    EXPECT_TRUE(ARCheckInit());
    EXPECT_EQ(aramTotal, ARGetSize() - AR_USER_BASE);
    EXPECT_EQ(aramZeroBuffer, AR_USER_BASE);
    ASSERT_GE(aramAllocated, 256u);

    unsigned used = aramAllocated;
    unsigned a = aramAlloc(1);
    unsigned b = aramAlloc(33);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(b, a + 32);
    // 1 rounds up to 32 and 33 to 64, so the counter grows by 96.
    EXPECT_EQ(aramAllocated, used + 32 + 64);
    EXPECT_EQ(aramAlloc(100), b + 64);

    unsigned left = aramTotal - aramAllocated;
    EXPECT_EQ(aramAlloc(left + 1), 0u);  // rounds up past the end
    // A refused request leaves the counter as it was, so the exact remainder can still be taken.
    EXPECT_EQ(aramAllocated, aramTotal - left);
    EXPECT_NE(aramAlloc(left), 0u);
    EXPECT_EQ(aramAllocated, aramTotal);
    EXPECT_EQ(aramAlloc(1), 0u);
    // Rounding up in 32 bits would wrap this length to 0 and make it look like an empty request.
    EXPECT_EQ(aramAlloc(0xFFFFFFFFu), 0u);
}

// The set-up hands what is left to the owners of the heaps over ARAM, which
// are recording fakes here.
std::vector<std::string> heapOwners;
// Global because the owners are plain function pointers: a lambda converts to one only without
// captures, so it cannot reach fixture members.
unsigned allocatedBeforeTheHeaps = 0;

class AramHeaps : public Aram {
protected:
    void SetUp() override {
        // The override replaces the base set-up, so the ARAM reset has to be called explicitly.
        Aram::SetUp();
        heapOwners.clear();
        allocatedBeforeTheHeaps = 0;
    }
    // The heap owners of the record, the rest of it as it is.
    static void setOwners(void (*audio)(), void (*texture)()) {
        SRuntimeImports imports = runtimeImports();
        imports.initAudioHeap = audio;
        imports.initTextureHeap = texture;
        setRuntimeImports(imports);
    }

private:
    ScopedImports<SRuntimeImports, runtimeImports, setRuntimeImports> imports_;
};

TEST_F(AramHeaps, TheSoundStoreComesFirstThenTheTextureHeapsAfterTheZeroBuffer) {
    setOwners(
        [] {
            heapOwners.push_back("sound");
            allocatedBeforeTheHeaps = aramAllocated;
        },
        [] { heapOwners.push_back("texture"); });
    aramInit();
    EXPECT_EQ(heapOwners, (std::vector<std::string>{"sound", "texture"}));
    EXPECT_EQ(allocatedBeforeTheHeaps, 256u);  // only the zero buffer
}

TEST_F(AramHeaps, WithoutOwnersOnlyTheZeroBufferIsTaken) {
    setOwners(SRuntimeImports().initAudioHeap, SRuntimeImports().initTextureHeap);
    aramInit();
    EXPECT_EQ(aramAllocated, 256u);
}

TEST_F(Aram, SynchronousCopiesRoundTripAndWaitForTheTransfer) {
    u32 stack[4];
    ARInit(stack, 4);
    ARQInit();
    u32 region = ARAlloc(1024);
    alignas(32) static u8 src[1024], dst[1024];
    // Mixing in i >> 3 keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 32. A copy displaced by 256 bytes would therefore show.
    for (int i = 0; i < 1024; ++i) src[i] = u8(i ^ (i >> 3));

    mainMemToAramSync(region, src, sizeof src);
    EXPECT_EQ(dmaCopyInProgress, 0);
    EXPECT_EQ(ARGetDMAStatus(), 0u);
    EXPECT_EQ(memcmp(ARHostPointer(region, 1024), src, 1024), 0);
    aramToMainMemSync(dst, region, sizeof dst);
    EXPECT_EQ(dmaCopyInProgress, 0);
    EXPECT_EQ(memcmp(dst, src, 1024), 0);

    // The pointer-sized forms carry the same ARAM address.
    memset(dst, 0, sizeof dst);
    mainMemToAramSync(reinterpret_cast<void*>(uintptr_t(region + 512)), src, 256);
    aramToMainMemSync(dst, reinterpret_cast<void*>(uintptr_t(region + 512)), 256);
    EXPECT_EQ(memcmp(dst, src, 256), 0);
    // src[256] is 32, so a copy running past the 256 bytes asked for would leave a nonzero byte
    // here.
    EXPECT_EQ(dst[256], 0);
}

TEST_F(AramDeathTest, SynchronousCopiesCheckTheDMARules) {
    u32 stack[4];
    ARInit(stack, 4);
    ARQInit();
    alignas(32) static u8 buf[128];
    // Unlike the ARQ checks, these failures are matched by exit code 10 as well as by message.
    EXPECT_EXIT(mainMemToAramSync(0x8000u, buf + 8, 32), testing::ExitedWithCode(10),
                "mainMemToAramSync - transfer not 32-byte aligned.*File: aram");
    EXPECT_EXIT(aramToMainMemSync(buf, 0x8004u, 32), testing::ExitedWithCode(10),
                "aramToMainMemSync - transfer not 32-byte aligned");
    EXPECT_EXIT(aramToMainMemSync(buf, 0x8000u, 40), testing::ExitedWithCode(10),
                "aramToMainMemSync - transfer not 32-byte aligned");
    EXPECT_EXIT(mainMemToAramSync(AR_SIZE - 32, buf, 64), testing::ExitedWithCode(10),
                "mainMemToAramSync - transfer outside auxiliary memory");
    // Cut to 32 bits this length would be 0 and pass as an empty copy, so the full width has to be
    // checked.
    EXPECT_EXIT(aramToMainMemSync(buf, 0x8000u, 0x100000000ul), testing::ExitedWithCode(10),
                "aramToMainMemSync - transfer outside auxiliary memory");
    EXPECT_EXIT(mainMemToAramSync(reinterpret_cast<void*>(uintptr_t(0x100000000ull)), buf, 32),
                testing::ExitedWithCode(10), "mainMemToAramSync - ARAM address .* out of range");
}

}  // namespace
