// OS and VI stand-ins: the virtual clock, calendar, OS heaps, arena, reset
// switch and the frames shown at each retrace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/input_script.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"

namespace {

// Drives the OS and video functions without waiting for real time: clock reads and retrace waits
// move a virtual clock, which the tests measure in ticks of 40.5 MHz. Much of the tested state
// belongs to the whole process, so the TV format, reset callback and present hook are saved first
// and put back. The heap tests share a fixture that builds a new heap table each time, while the
// arena test needs an OS not yet started and runs in a child process. Reset presses are noticed by
// hostPoll, flushed frames by VIWaitForRetrace.
constexpr s64 kNtscField = 675675;  // 40.5 MHz * 1001 / 60000
constexpr s64 kPalField = 810000;   // 40.5 MHz / 50

TEST(VirtualClock, EachCallIsOneMicrosecond) {
    ASSERT_TRUE(hostOptions().headless);
    OSTime t0 = OSGetTime();
    OSTime t1 = OSGetTime();
    OSTime t2 = OSGetTime();
    // 40.5 ticks a microsecond: two calls make exactly 81 ticks.
    EXPECT_EQ(t2 - t0, 81);
    // The half tick is carried over, so steps take turns at 40 and 41; which comes first depends
    // on the calls made before.
    EXPECT_TRUE(t1 - t0 == 40 || t1 - t0 == 41) << t1 - t0;
    OSTick k0 = OSGetTick();
    OSTick k1 = OSGetTick();
    OSTick k2 = OSGetTick();
    EXPECT_EQ(static_cast<OSTick>(k2 - k0), 81u);
    EXPECT_TRUE(k1 - k0 == 40 || k1 - k0 == 41);
}

TEST(VirtualClock, EachRetraceWaitIsOneField) {
    struct Case {
        int tv;
        s64 field;
    };
    const Case cases[] = {{VI_NTSC, kNtscField}, {VI_PAL, kPalField}, {VI_MPAL, kNtscField}};
    int savedTv = hostOptions().tvFormat;
    VIInit();
    for (const Case& c : cases) {
        hostOptions().tvFormat = c.tv;
        EXPECT_EQ(VIGetTvFormat(), static_cast<u32>(c.tv));
        VIWaitForRetrace();  // settle on the new field length
        // Reading the counter also moves the clock, as the next test relies on, so both reads stay
        // outside the span from t0 to t1.
        u32 count0 = VIGetRetraceCount();
        OSTime t0 = OSGetTime();
        for (int i = 0; i < 10; ++i) VIWaitForRetrace();
        OSTime t1 = OSGetTime();
        u32 count1 = VIGetRetraceCount();
        // Ten fields plus the microsecond of the second OSGetTime call.
        EXPECT_TRUE(t1 - t0 == 10 * c.field + 40 || t1 - t0 == 10 * c.field + 41) << "tv " << c.tv;
        EXPECT_EQ(count1 - count0, 10u) << "tv " << c.tv;
    }
    hostOptions().tvFormat = savedTv;
}

TEST(VirtualClock, LoopsWaitingForTheRetraceCounterEnd) {
    VIInit();
    // An NTSC field is 675675 / 40.5, about 16683.3 microseconds, which gives the limit of 16684
    // calls; a PAL field would need 20000. The cap of ten million makes a stuck counter fail
    // rather than hang.
    u32 start = VIGetRetraceCount();
    long calls = 0;
    while (VIGetRetraceCount() == start && calls < 10000000) ++calls;
    EXPECT_NE(VIGetRetraceCount(), start);
    // At most one field of microsecond steps.
    EXPECT_LE(calls, 16684);

    OSTime t0 = OSGetTime();
    while (OSGetTime() - t0 < OS_TIMER_CLOCK / 1000) {
    }  // a millisecond's busy wait ends
}

TEST(Calendar, TicksFromTheYear2000) {
    struct Case {
        s64 seconds;  // from 2000-01-01 00:00:00
        s64 extraTicks;
        int year, mon, mday, hour, min, sec, wday, yday, msec, usec;
    };
    // Months, weekdays (Sunday is 0) and days of the year count from 0. 40500 * 3 + 405 ticks are
    // 3 ms and 10 us. Day 366 + 321 is 18 November 2001; 687 days are 98 weeks and one day, so the
    // starting Saturday becomes a Sunday. One second before the start must borrow through the
    // fields to 31 December 1999.
    const Case cases[] = {
        {0, 0, 2000, 0, 1, 0, 0, 0, 6, 0, 0, 0},  // a Saturday
        {59, OS_TIMER_CLOCK / 2, 2000, 0, 1, 0, 0, 59, 6, 0, 500, 0},
        {0, 81, 2000, 0, 1, 0, 0, 0, 6, 0, 0, 2},
        {0, 40500 * 3 + 405, 2000, 0, 1, 0, 0, 0, 6, 0, 3, 10},
        {(31 + 28) * 86400, 0, 2000, 1, 29, 0, 0, 0, 2, 59, 0, 0},  // leap day, Tuesday
        {365 * 86400 + 86399, 0, 2000, 11, 31, 23, 59, 59, 0, 365, 0, 0},
        {(366 + 321) * 86400 + 43200, 0, 2001, 10, 18, 12, 0, 0, 0, 321, 0, 0},
        {-1, 0, 1999, 11, 31, 23, 59, 59, 5, 364, 0, 0},
        {(4 * 365 + 1 + 31 + 28) * 86400, 0, 2004, 1, 29, 0, 0, 0, 0, 59, 0, 0},
    };
    for (const Case& c : cases) {
        OSCalendarTime t;
        // A field the call left unset would keep its 0x55 bytes and fail its check.
        memset(&t, 0x55, sizeof t);
        OSTicksToCalendarTime(c.seconds * OS_TIMER_CLOCK + c.extraTicks, &t);
        SCOPED_TRACE(std::to_string(c.seconds) + " s");
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.mon, c.mon);
        EXPECT_EQ(t.mday, c.mday);
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.min, c.min);
        EXPECT_EQ(t.sec, c.sec);
        EXPECT_EQ(t.wday, c.wday);
        EXPECT_EQ(t.yday, c.yday);
        EXPECT_EQ(t.msec, c.msec);
        EXPECT_EQ(t.usec, c.usec);
    }
}

TEST(Calendar, HeadlessRunsStartOnAFixedDay) {
    OSCalendarTime t;
    OSTicksToCalendarTime(OSGetTime(), &t);
    EXPECT_EQ(t.year, 2001);
    EXPECT_EQ(t.mon, 10);
    EXPECT_EQ(t.mday, 18);
    EXPECT_EQ(t.hour, 12);  // the suite runs for far less than an hour of fields
}

// --- OS heaps ------------------------------------------------------------------

// The heap table is the OS allocator's single state; tests keep operator new
// off the game heap (host scope) so that nothing else sets it up meanwhile.
class OsHeapTest : public testing::Test {
protected:
    void SetUp() override {
        memory = static_cast<char*>(aligned_alloc(32, kBytes));
        ASSERT_NE(memory, nullptr);
        char* lo = memory + 5;  // unaligned on purpose
        // Makes room for four heaps. The table is taken from the start of the block, and the
        // returned address is where heap memory may begin, so this call has to come before
        // OSCreateHeap.
        char* afterTable = static_cast<char*>(OSInitAlloc(lo, memory + kBytes, 4));
        ASSERT_NE(afterTable, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(afterTable) % 32, 0u);
        heap = OSCreateHeap(afterTable, memory + kBytes - 3);
        ASSERT_GE(heap, 0);
    }
    void TearDown() override { free(memory); }
    static constexpr size_t kBytes = 64 * 1024;
    HostScope scope;
    char* memory = nullptr;
    OSHeapHandle heap = -1;
};

TEST_F(OsHeapTest, TheFreeSizeCanBeTakenAsOneBlock) {
    long freeBytes = OSCheckHeap(heap);
    ASSERT_GT(freeBytes, 60 * 1024);
    EXPECT_EQ(freeBytes % 32, 0);
    // What the game heap asks: the free size minus 1 rounded down to 32, plus 31.
    u32 ask = static_cast<u32>(((freeBytes - 1) & ~31L) + 31);
    // With 65440 bytes free, ask is 65408 + 31 = 65439, which rounds up to 65440 again and takes
    // the whole heap.
    void* region = OSAllocFromHeap(heap, ask);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % 32, 0u);
    EXPECT_EQ(OSCheckHeap(heap), 0);
    EXPECT_EQ(OSAllocFromHeap(heap, 1), nullptr);
    OSFreeToHeap(heap, region);
    EXPECT_EQ(OSCheckHeap(heap), freeBytes);
    EXPECT_NE(OSAllocFromHeap(heap, static_cast<u32>(freeBytes)), nullptr);
}

TEST_F(OsHeapTest, FreedNeighboursMergeInAnyOrder) {
    const long whole = OSCheckHeap(heap);
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}, {1, 2, 0}};
    for (const auto& order : orders) {
        // The sizes round up to multiples of 32, and the remaining free space is a fourth
        // neighbour that has to merge as well.
        void* p[3] = {OSAllocFromHeap(heap, 100), OSAllocFromHeap(heap, 1), OSAllocFromHeap(heap, 4000)};
        for (void* q : p) {
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 32, 0u);
        }
        memset(p[0], 1, 100);
        memset(p[1], 2, 1);
        memset(p[2], 3, 4000);
        for (int i : order) OSFreeToHeap(heap, p[i]);
        EXPECT_EQ(OSCheckHeap(heap), whole) << order[0] << order[1] << order[2];
    }
    // The total alone might be spread over several pieces; only a single merged block can serve
    // this request.
    EXPECT_NE(OSAllocFromHeap(heap, static_cast<u32>(whole)), nullptr);
}

TEST_F(OsHeapTest, BadRequestsAreRefusedWithoutDamage) {
    const long whole = OSCheckHeap(heap);
    EXPECT_EQ(OSAllocFromHeap(heap, 0), nullptr);
    // Adding 31 to this size in 32 bits wraps to 30, which would round down to 0, so the request
    // must be refused before any such rounding.
    EXPECT_EQ(OSAllocFromHeap(heap, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(OSAllocFromHeap(7, 32), nullptr);
    EXPECT_EQ(OSAllocFromHeap(-1, 32), nullptr);
    EXPECT_EQ(OSCheckHeap(3), -1);
    void* p = OSAllocFromHeap(heap, 64);
    ASSERT_NE(p, nullptr);
    char outside[64];
    OSFreeToHeap(heap, outside);                    // not from this heap
    OSFreeToHeap(heap, static_cast<char*>(p) + 8);  // not a block start
    OSFreeToHeap(heap, p);
    OSFreeToHeap(heap, p);  // twice
    EXPECT_EQ(OSCheckHeap(heap), whole);
}

TEST_F(OsHeapTest, ADamagedHeapIsReportedBroken) {
    char* p = static_cast<char*>(OSAllocFromHeap(heap, 64));
    ASSERT_NE(p, nullptr);
    memset(p, 0, 64 + 32);  // runs over the next block's header
    EXPECT_EQ(OSCheckHeap(heap), -1);
}

TEST(Arena, OSInitTakesTheArenaSizeAndRunsOnce) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style starts the test binary again and that child inherits the environment,
    // so the flag and the variable must both be set before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
    setenv("QUILLOR_TEST_BARE_OS", "1", 1);         // whose test entry leaves the OS down
    // 1.5 MB is 1536 * 1024 bytes. The exit code tells the failing step: 3 for an arena before
    // OSInit, 4 for its alignment or size, 5 for bounds moved by a second OSInit.
    EXPECT_EXIT(
        {
            hostOptions().arenaMB = 1.5;
            if (OSGetArenaLo() != nullptr) exit(3);  // no arena before OSInit
            OSInit();
            char* lo = static_cast<char*>(OSGetArenaLo());
            char* hi = static_cast<char*>(OSGetArenaHi());
            if (reinterpret_cast<uintptr_t>(lo) % 32 != 0 || hi - lo != 1536 * 1024) exit(4);
            OSInit();
            if (OSGetArenaLo() != lo || OSGetArenaHi() != hi) exit(5);
            exit(0);
        },
        testing::ExitedWithCode(0), "");
    unsetenv("QUILLOR_TEST_BARE_OS");
    GTEST_FLAG_SET(death_test_style, style);
}

// --- reset switch ----------------------------------------------------------------

int resetCalls = 0;
void onReset() { ++resetCalls; }

void scriptReset(const char* state) {
    std::string error;
    // A single-frame line holds from its frame on, so naming the current frame makes the state
    // take effect at once and last until the next script replaces it.
    std::string line = std::to_string(hostPresentedFrameCount()) + " reset " + state + "\n";
    ASSERT_TRUE(inputScriptParse(line, &error)) << error;
}

TEST(ResetSwitch, TheCallbackRunsOncePerPress) {
    resetCalls = 0;
    OSResetCallback previous = OSSetResetCallback(onReset);
    EXPECT_EQ(OSGetResetSwitchState(), 0u);
    scriptReset("down");
    EXPECT_NE(OSGetResetSwitchState(), 0u);
    // The switch is still held at the second poll; only the change from up to down counts as a
    // press.
    hostPoll();
    hostPoll();
    EXPECT_EQ(resetCalls, 1);
    scriptReset("up");
    hostPoll();
    EXPECT_EQ(OSGetResetSwitchState(), 0u);

    // A press while interrupts are masked is seen once they are enabled.
    BOOL level = OSDisableInterrupts();
    // The script still says up here, so the key alone is enough to press the switch.
    hostSetResetKeyDown(true);
    hostPoll();
    EXPECT_EQ(resetCalls, 1);
    OSRestoreInterrupts(level);
    hostPoll();
    EXPECT_EQ(resetCalls, 2);
    hostSetResetKeyDown(false);
    hostPoll();

    EXPECT_EQ(OSSetResetCallback(previous), onReset);
    inputScriptClear();
}

// --- frames at the retrace ------------------------------------------------------

struct Shown {
    const void* xfb;
    u32 width, height;
};
// Points at the vector of the running test, since the hook is a plain function and gets no context
// argument; recordFrame must not run while it is null.
std::vector<Shown>* shownText = nullptr;
void recordFrame(const void* xfb, u32 width, u32 height) { shownText->push_back({xfb, width, height}); }

TEST(Retrace, AFlushedBufferIsShownOnceAtTheNextRetrace) {
    std::vector<Shown> shown;
    shownText = &shown;
    HostPresentHook previous = hostGetPresentHook();
    hostSetPresentHook(recordFrame);
    VIInit();
    GXRenderModeObj mode = *VIHostGetMode();
    mode.fbWidth = 512;
    mode.xfbHeight = 448;
    VIConfigure(&mode);
    alignas(32) static u8 bufferA[64], bufferB[64];

    VIWaitForRetrace();  // nothing flushed: nothing shown
    EXPECT_TRUE(shown.empty());
    u64 frames = hostPresentedFrameCount();
    VISetNextFrameBuffer(bufferA);
    VISetBlack(FALSE);
    VIFlush();
    EXPECT_TRUE(shown.empty()) << "shown before the retrace";
    VIWaitForRetrace();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].xfb, bufferA);
    EXPECT_EQ(shown[0].width, 512u);
    EXPECT_EQ(shown[0].height, 448u);
    EXPECT_EQ(hostPresentedFrameCount(), frames + 1);
    VIWaitForRetrace();
    EXPECT_EQ(shown.size(), 1u) << "a flush shows once";

    // The last flush before a retrace wins; blanked video shows no buffer.
    VISetNextFrameBuffer(bufferA);
    VIFlush();
    VISetNextFrameBuffer(bufferB);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].xfb, bufferB);
    EXPECT_FALSE(VIHostIsBlack());
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    ASSERT_EQ(shown.size(), 3u);
    // Blanked video still presents a frame, with a null buffer, so the counter goes up too: A, B
    // and black make three.
    EXPECT_EQ(shown[2].xfb, nullptr);
    EXPECT_TRUE(VIHostIsBlack());
    VISetBlack(FALSE);
    EXPECT_EQ(hostPresentedFrameCount(), frames + 3);

    // The hook is put back first, as recordFrame would write through a null shownText.
    hostSetPresentHook(previous);
    shownText = nullptr;
}

}  // namespace
