// OS library stand-in: arena and OS heaps, time base, calendar, settings,
// interrupts, reset switch and reset.
#include "platform/os/os.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/input_script.h"
#include "platform/vi/vi.h"

namespace {

// --- calendar arithmetic (proleptic Gregorian, days from 1970-01-01) --------

s64 daysFromCivil(s64 y, unsigned m, unsigned d) {
    // Years are counted from 1 March here, so January and February belong to the year before and a
    // leap day is the last day of its year.
    y -= m <= 2;
    // Subtracting 399 first makes the truncating division round down for negative years: -1 gives
    // era -1, not 0.
    const s64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // March counts as month 0. (153 * month + 2) / 5 is the number of days before that month: 31
    // for April, 306 for January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-01-01, era is 4, yoe
    // 399 and doe 146037, which gives day 10957.
    return era * 146097 + static_cast<s64>(doe) - 719468;
}

// Inverse of daysFromCivil, with the same March-based years and 400-year eras.
void civilFromDays(s64 z, s64* y, unsigned* m, unsigned* d) {
    z += 719468;
    const s64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. The last one keeps day
    // 146096, the closing 29 February of an era, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<s64>(yoe) + era * 400 + (*m <= 2);
}

// Division that rounds down, so times before the epoch split properly: -1 second is day -1 with a
// remainder of 86399.
s64 floorDiv(s64 a, s64 b) {
    s64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The time base counts from 2000-01-01 00:00:00.
const s64 kEpochDays = daysFromCivil(2000, 1, 1);

// Headless runs start at 2001-11-18 12:00:00.
s64 headlessStartTicks() {
    // The start lies 687 days and 12 hours after the epoch, which is 59400000 seconds.
    s64 days = daysFromCivil(2001, 11, 18) - kEpochDays;
    return (days * 86400 + 12 * 3600) * static_cast<s64>(OS_TIMER_CLOCK);
}

// --- clock -----------------------------------------------------------------

bool clockReady = false;
// Only a placeholder until hostClockInit replaces it with the headless option.
bool clockVirtual = true;
// Virtual clock in half ticks: one microsecond is 40.5 ticks.
s64 virtualHalfTicks = 0;
// Local time in ticks at start-up. realStart is the monotonic reading taken at about the same
// moment, and later times are this base plus the monotonic time elapsed.
s64 realBaseTicks = 0;
timespec realStart = {};

s64 realElapsedTicks() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    s64 ns = static_cast<s64>(now.tv_sec - realStart.tv_sec) * 1000000000 +
             (now.tv_nsec - realStart.tv_nsec);
    // 2000 ns are exactly 81 ticks. Splitting off the whole 2000 ns steps keeps the product small
    // without losing precision: 5000 ns gives 162 + 40 = 202 ticks.
    return ns / 2000 * 81 + ns % 2000 * 81 / 2000;  // 40.5 ticks per microsecond
}

// --- arena and OS heaps ----------------------------------------------------

bool osInitDone = false;
// The allocation itself. arenaLo and arenaHi start as its two ends, but the setters may move them.
char* arenaMemory = nullptr;
void* arenaLo = nullptr;
void* arenaHi = nullptr;

// A heap covers start up to but not including end, both on 32-byte boundaries. An entry with used
// 0 can be taken by OSCreateHeap.
struct HeapDesc {
    char* start;
    char* end;
    int used;
};
// Header in front of each payload. The blocks fill a heap without gaps, so the following block is
// found through size and the one before through prevPhys; whoever splits or merges blocks must
// keep both right.
struct Block {
    u32 magic;
    u32 allocated;
    u64 size;        // payload bytes, a multiple of 32
    Block* prevPhys;  // the block before this one, null for the first
    u64 reserved;
};
// Headers of 32 bytes, payloads in multiples of 32 and an aligned heap start together keep each
// returned pointer 32-byte aligned.
static_assert(sizeof(Block) == 32, "OS heap block headers are 32 bytes");
// Marks a live header. Merging clears it in the swallowed header, so a stale pointer to that block
// is refused by OSFreeToHeap.
constexpr u32 kBlockMagic = 0x4F534850u;  // "OSHP"
constexpr u64 kHeaderBytes = sizeof(Block);

HeapDesc* heapTable = nullptr;
int heapTableSize = 0;
OSHeapHandle currentHeap = -1;

uintptr_t roundUp32(uintptr_t v) { return (v + 31) & ~static_cast<uintptr_t>(31); }
uintptr_t roundDown32(uintptr_t v) { return v & ~static_cast<uintptr_t>(31); }

// Turns a handle into its descriptor. A bad handle, or a call before OSInitAlloc, writes a message
// naming the caller and gives null.
HeapDesc* heapFor(OSHeapHandle heap, const char* caller) {
    if (!heapTable || heap < 0 || heap >= heapTableSize || !heapTable[heap].used) {
        char text[128];
        snprintf(text, sizeof text, "%s: %d is not a heap\n", caller, heap);
        hostDebugWrite(text);
        return nullptr;
    }
    return &heapTable[heap];
}

// The header directly after b's payload, or null when b is the last block. It relies on b->size
// being intact, so OSCheckHeap tests the size before stepping on.
Block* nextBlock(const HeapDesc& h, Block* b) {
    char* next = reinterpret_cast<char*>(b) + kHeaderBytes + b->size;
    return next >= h.end ? nullptr : reinterpret_cast<Block*>(next);
}

// --- interrupts and reset --------------------------------------------------

bool interruptsEnabled = true;
OSResetCallback resetCallback = nullptr;
// Switch state at the last poll, so that holding the switch down counts as one press.
bool resetWasDown = false;

}  // namespace

// --- clock -----------------------------------------------------------------

void hostClockInit() {
    // Runs once. The other clock functions call it themselves, so the clock works whichever of
    // them comes first.
    if (clockReady) return;
    clockReady = true;
    clockVirtual = hostOptions().headless;
    virtualHalfTicks = 2 * headlessStartTicks();
    clock_gettime(CLOCK_MONOTONIC, &realStart);
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    tm local;
    time_t secs = wall.tv_sec;
    localtime_r(&secs, &local);
    // tm_gmtoff is the offset from UTC in seconds. Adding it here makes OSGetTime count local
    // time, since OSTicksToCalendarTime applies no time zone.
    s64 localSecs = static_cast<s64>(wall.tv_sec) + local.tm_gmtoff - kEpochDays * 86400;
    realBaseTicks = localSecs * static_cast<s64>(OS_TIMER_CLOCK) +
                     static_cast<s64>(wall.tv_nsec) / 2000 * 81;
}

bool hostClockIsVirtual() {
    hostClockInit();
    return clockVirtual;
}

s64 hostClockNow() {
    hostClockInit();
    if (clockVirtual) return virtualHalfTicks / 2;
    return realBaseTicks + realElapsedTicks();
}

// Moves the virtual clock only. Zero and negative steps are ignored, so that clock cannot run
// backwards.
void hostClockAdvance(s64 ticks) {
    hostClockInit();
    if (clockVirtual && ticks > 0) virtualHalfTicks += 2 * ticks;
}

s64 hostFieldTicks() {
    // PAL shows 50 fields a second; NTSC and MPAL 60000/1001 (59.94).
    if (hostOptions().tvFormat == VI_PAL) return OS_TIMER_CLOCK / 50;
    // 40500000 * 1001 / 60000 is exactly 675675 ticks. The product needs 64 bits. A PAL field is
    // 810000 ticks.
    return static_cast<s64>(OS_TIMER_CLOCK) * 1001 / 60000;
}

OSTime OSGetTime() {
    hostClockInit();
    // Without this step, a loop that waits by polling the time would never end on the virtual
    // clock. 81 half ticks keep the step exact: readings grow by 40 and 41 ticks in turn.
    if (clockVirtual) virtualHalfTicks += 81;  // one microsecond per call
    return hostClockNow();
}

// The low 32 bits of the time, which wrap after about 106 seconds. Compare ticks by unsigned
// difference.
OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out) {
    if (!out) return;
    const s64 clock = OS_TIMER_CLOCK;
    // Rounding down keeps the remainder non-negative before 2000: tick -1 is second -1 with
    // remainder clock - 1.
    s64 secs = floorDiv(ticks, clock);
    s64 rem = ticks - secs * clock;  // 0 .. clock-1
    // A millisecond is 40500 ticks. The rest, at most 40499, times 2 / 81 gives 0 to 999
    // microseconds.
    out->msec = static_cast<int>(rem / (clock / 1000));
    out->usec = static_cast<int>(rem % (clock / 1000) * 2 / 81);
    s64 days = floorDiv(secs, 86400);
    s64 sod = secs - days * 86400;
    out->hour = static_cast<int>(sod / 3600);
    out->min = static_cast<int>(sod / 60 % 60);
    out->sec = static_cast<int>(sod % 60);
    s64 y;
    unsigned m, d;
    s64 absDays = days + kEpochDays;
    civilFromDays(absDays, &y, &m, &d);
    out->year = static_cast<int>(y);
    out->mon = static_cast<int>(m) - 1;
    out->mday = static_cast<int>(d);
    // Day 0 gives 4, Thursday. Adding 7 before the second remainder keeps days before 1970 in 0 to
    // 6. 2000-01-01 is day 10957 and gives 6, Saturday.
    out->wday = static_cast<int>(((absDays + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
    out->yday = static_cast<int>(absDays - daysFromCivil(y, 1, 1));
}

// --- start-up and arena ----------------------------------------------------

void OSInit() {
    if (osInitDone) return;
    osInitDone = true;
    hostClockInit();
    double bytes = hostOptions().arenaMB * 1048576.0;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded down
    // to 32 bytes, with 32 as the minimum.
    size_t size = bytes >= 32.0 ? static_cast<size_t>(bytes) & ~static_cast<size_t>(31) : 32;
    arenaMemory = static_cast<char*>(aligned_alloc(32, size));
    if (!arenaMemory) {
        fprintf(stderr, "quillor: cannot allocate an arena of %g MiB\n", hostOptions().arenaMB);
        hostExit(2);
    }
    arenaLo = arenaMemory;
    arenaHi = arenaMemory + size;
    hostMarkOsInitialised();
}

// Before OSInit there is no arena: both bounds read null.
void* OSGetArenaLo() { return arenaLo; }
void* OSGetArenaHi() { return arenaHi; }
void OSSetArenaLo(void* lo) { arenaLo = lo; }
void OSSetArenaHi(void* hi) { arenaHi = hi; }

// Sets up the heap table and returns the first address after it. Heaps must be created from that
// address up, or they would overwrite the table.
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps) {
    uintptr_t start = roundUp32(reinterpret_cast<uintptr_t>(arenaStart));
    uintptr_t end = reinterpret_cast<uintptr_t>(arenaEnd);
    uintptr_t tableBytes = roundUp32(sizeof(HeapDesc) * static_cast<uintptr_t>(maxHeaps > 0 ? maxHeaps : 0));
    // Checked before anything is written. start >= end must be tested before end - start, because
    // the unsigned difference would wrap.
    if (maxHeaps < 1 || maxHeaps > 1024 || start >= end || end - start < tableBytes) {
        hostDebugWrite("OSInitAlloc: bad arena range or heap count\n");
        return nullptr;
    }
    // The heap table lives at the start of the range, as on the console.
    heapTable = reinterpret_cast<HeapDesc*>(start);
    heapTableSize = maxHeaps;
    // A repeated call forgets all earlier heaps, and their handles become invalid.
    for (int i = 0; i < maxHeaps; ++i) heapTable[i] = HeapDesc{nullptr, nullptr, 0};
    currentHeap = -1;
    return reinterpret_cast<void*>(start + tableBytes);
}

OSHeapHandle OSCreateHeap(void* start, void* end) {
    if (!heapTable) {
        hostDebugWrite("OSCreateHeap: OSInitAlloc has not run\n");
        return -1;
    }
    // Rounding the start up and the end down keeps the heap inside the caller's range.
    uintptr_t s = roundUp32(reinterpret_cast<uintptr_t>(start));
    uintptr_t e = roundDown32(reinterpret_cast<uintptr_t>(end));
    // A heap needs room for one header and a payload of at least 32 bytes.
    if (e <= s || e - s < 2 * kHeaderBytes) {
        hostDebugWrite("OSCreateHeap: range too small\n");
        return -1;
    }
    for (int i = 0; i < heapTableSize; ++i) {
        if (heapTable[i].used) continue;
        heapTable[i] = HeapDesc{reinterpret_cast<char*>(s), reinterpret_cast<char*>(e), 1};
        // The new heap is one free block: a range of 1024 bytes gives a payload of 992. The table
        // index serves as the handle.
        Block* first = reinterpret_cast<Block*>(s);
        *first = Block{kBlockMagic, 0, (e - s) - kHeaderBytes, nullptr, 0};
        return i;
    }
    hostDebugWrite("OSCreateHeap: no free heap descriptor\n");
    return -1;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap) {
    OSHeapHandle previous = currentHeap;
    currentHeap = heap;
    return previous;
}

// Walks the blocks in address order and adds up the free payloads. Headers are not counted, and
// the sum may be spread over several blocks, so one allocation of that size can still fail.
long OSCheckHeap(OSHeapHandle heap) {
    HeapDesc* h = heapFor(heap, "OSCheckHeap");
    if (!h) return -1;
    u64 freeBytes = 0;
    Block* prev = nullptr;
    for (Block* b = reinterpret_cast<Block*>(h->start); b; b = nextBlock(*h, b)) {
        char* p = reinterpret_cast<char*>(b);
        // The order matters: the header must lie inside the heap before its fields are read, and
        // the size must fit before nextBlock uses it.
        if (p + kHeaderBytes > h->end || b->magic != kBlockMagic || b->prevPhys != prev ||
            b->size % 32 != 0 || b->size > static_cast<u64>(h->end - p) - kHeaderBytes)
            return -1;
        if (!b->allocated) freeBytes += b->size;
        prev = b;
    }
    return static_cast<long>(freeBytes);
}

// First fit: takes the lowest free block that is large enough. Size 0 and a full heap give null.
void* OSAllocFromHeap(OSHeapHandle heap, u32 size) {
    HeapDesc* h = heapFor(heap, "OSAllocFromHeap");
    if (!h || size == 0) return nullptr;
    // Widened to 64 bits before rounding, so a size near the 32-bit limit cannot wrap to 0. 100
    // becomes 128.
    u64 need = (static_cast<u64>(size) + 31) & ~static_cast<u64>(31);
    for (Block* b = reinterpret_cast<Block*>(h->start); b; b = nextBlock(*h, b)) {
        if (b->allocated || b->size < need) continue;
        // Splits only if the remainder holds a header and 32 bytes. A 992-byte block asked for 128
        // leaves a free block of 832; a 160-byte block is handed out whole.
        if (b->size - need >= 2 * kHeaderBytes) {
            Block* rest = reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + kHeaderBytes + need);
            *rest = Block{kBlockMagic, 0, b->size - need - kHeaderBytes, b, 0};
            // The block after the old one must now point back to the remainder. b->size shrinks
            // last because the remainder's size is computed from the old value.
            if (Block* after = nextBlock(*h, rest)) after->prevPhys = rest;
            b->size = need;
        }
        b->allocated = 1;
        return reinterpret_cast<char*>(b) + kHeaderBytes;
    }
    return nullptr;
}

// Frees a block and merges it with free neighbours on both sides, so two free blocks never lie
// next to each other.
void OSFreeToHeap(OSHeapHandle heap, void* ptr) {
    HeapDesc* h = heapFor(heap, "OSFreeToHeap");
    if (!h || !ptr) return;
    char* p = static_cast<char*>(ptr);
    Block* b = reinterpret_cast<Block*>(p - kHeaderBytes);
    // The range and alignment tests come first, so the header is read only when it lies inside the
    // heap. A block already freed fails the last tests.
    if (p < h->start + kHeaderBytes || p >= h->end ||
        (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(h->start)) % 32 != 0 ||
        b->magic != kBlockMagic || !b->allocated) {
        char text[128];
        snprintf(text, sizeof text, "OSFreeToHeap: %p is not an allocated block of heap %d\n", ptr, heap);
        hostDebugWrite(text);
        return;
    }
    b->allocated = 0;
    Block* next = nextBlock(*h, b);
    if (next && !next->allocated) {
        // Takes in the next block's header as well as its payload: 128 + 32 + 832 gives back 992.
        // With the new size, nextBlock finds the block behind the swallowed one.
        b->size += kHeaderBytes + next->size;
        next->magic = 0;
        if (Block* after = nextBlock(*h, b)) after->prevPhys = b;
    }
    // Done after the forward merge, so prev receives b together with whatever b has just absorbed.
    Block* prev = b->prevPhys;
    if (prev && !prev->allocated) {
        prev->size += kHeaderBytes + b->size;
        b->magic = 0;
        if (Block* after = nextBlock(*h, prev)) after->prevPhys = prev;
    }
}

// --- interrupts ------------------------------------------------------------

bool hostInterruptsEnabled() { return interruptsEnabled; }

BOOL OSDisableInterrupts() {
    BOOL previous = interruptsEnabled;
    interruptsEnabled = false;
    return previous;
}

BOOL OSEnableInterrupts() {
    BOOL previous = interruptsEnabled;
    interruptsEnabled = true;
    return previous;
}

// Takes the value an earlier OSDisableInterrupts returned. In nested pairs the inner one saves
// FALSE and restores FALSE, so only the outermost turns interrupts back on.
BOOL OSRestoreInterrupts(BOOL level) {
    BOOL previous = interruptsEnabled;
    interruptsEnabled = level != FALSE;
    return previous;
}

// --- settings --------------------------------------------------------------

u8 OSGetLanguage() { return static_cast<u8>(hostOptions().language); }
u16 OSGetFontEncode() { return static_cast<u16>(hostOptions().fontEncoding); }
u32 OSGetSoundMode() { return OS_SOUND_MODE_STEREO; }

// --- reset -----------------------------------------------------------------

u32 OSGetResetSwitchState() {
    bool down = hostResetKeyDown();
    // The switch also counts as down when the input script says so for the current presented
    // frame.
    if (inputScriptActive() && inputScriptAt(hostPresentedFrameCount()).resetDown) down = true;
    return down ? 1u : 0u;
}

OSResetCallback OSSetResetCallback(OSResetCallback callback) {
    OSResetCallback previous = resetCallback;
    resetCallback = callback;
    return previous;
}

// Calls the callback once per press, on the change from up to down. A press without a callback set
// is used up and not delivered later.
void osPollResetSwitch() {
    bool down = OSGetResetSwitchState() != 0;
    bool pressed = down && !resetWasDown;
    // Stored before the callback runs, so a poll made from inside it does not see the same press
    // again.
    resetWasDown = down;
    if (pressed && resetCallback) {
        BOOL level = OSDisableInterrupts();
        resetCallback();
        OSRestoreInterrupts(level);
    }
}

void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu) {
    (void)resetCode;
    // Flushing first puts earlier output ahead of the RESET line when both streams go to one
    // place.
    fflush(stdout);
    fflush(stderr);
    fprintf(stderr, "RESET kind=%d\n", reset);
    fflush(stderr);
    // forceMenu turns a restart into the other kind of exit: the line still prints kind=0, but the
    // exit code is 11.
    const bool restart = reset == OS_RESET_RESTART && !forceMenu;
    if (restart && !hostOptions().headless) hostRestartProgram();
    hostExit(restart ? 10 : 11);
}

// --- debug report ----------------------------------------------------------

void OSReport(const char* fmt, ...) {
    if (!hostDebugOutputEnabled()) return;
    char text[1024];
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the arguments needs its own copy.
    va_copy(again, args);
    int n = vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    // n is the full length without the terminator: 1023 characters fit, 1024 do not. If the larger
    // buffer cannot be had, the truncated text is written instead.
    if (n >= static_cast<int>(sizeof text)) {
        char* longer = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
        if (longer) {
            vsnprintf(longer, static_cast<size_t>(n) + 1, fmt, again);
            hostDebugWrite(longer);
            free(longer);
            va_end(again);
            return;
        }
    }
    va_end(again);
    if (n >= 0) hostDebugWrite(text);
}
