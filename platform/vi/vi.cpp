// VI library stand-in: television format, retrace counter and waits, and the
// frame buffer shown at each retrace.
#include "platform/vi/vi.h"

#include <time.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

bool viReady = false;
u32 retraceCount = 0;
s64 nextRetrace = 0;  // time-base tick of the next retrace

GXRenderModeObj renderMode = {
    VI_NTSC, 640, 480, 480, 0, 0, 640, 480, 0, 0, 0, {}, {},
};

void* nextBuffer = nullptr;  // VISetNextFrameBuffer, taken by VIFlush
bool nextBlack = true;       // VISetBlack, taken by VIFlush
bool shownBlack = true;
bool flushPending = false;   // a flushed buffer waits for the next retrace
void* flushedBuffer = nullptr;
bool flushedBlack = true;

void ensureInit() {
    if (viReady) return;
    viReady = true;
    hostClockInit();
    nextRetrace = hostClockNow() + hostFieldTicks();
}

// Counts the retraces the clock has passed; a flushed frame is shown at the
// first of them.
void catchUp() {
    s64 now = hostClockNow();
    while (now >= nextRetrace) {
        ++retraceCount;
        nextRetrace += hostFieldTicks();
        if (flushPending) {
            flushPending = false;
            shownBlack = flushedBlack;
            hostFramePresented(flushedBlack ? nullptr : flushedBuffer);
        }
    }
}

void sleepUntil(s64 tick) {
    // The real clock runs at OS_TIMER_CLOCK from the moment hostClockInit ran.
    for (;;) {
        s64 now = hostClockNow();
        if (now >= tick) return;
        s64 ns = (tick - now) * 2000 / 81;
        if (ns > 1000000000) ns = 1000000000;
        timespec ts = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        nanosleep(&ts, nullptr);
    }
}

}  // namespace

void VIInit() { ensureInit(); }

void VIConfigure(const GXRenderModeObj* mode) {
    ensureInit();
    if (mode) renderMode = *mode;
}

const GXRenderModeObj* VIHostGetMode() { return &renderMode; }

void VISetNextFrameBuffer(void* xfb) {
    ensureInit();
    nextBuffer = xfb;
}

void VISetBlack(BOOL black) {
    ensureInit();
    nextBlack = black != FALSE;
}

void VIFlush() {
    ensureInit();
    // Shown at the next retrace; a later flush before it replaces this one.
    if (!nextBuffer && !nextBlack) return;
    flushPending = true;
    flushedBuffer = nextBuffer;
    flushedBlack = nextBlack;
}

BOOL VIHostIsBlack() { return shownBlack ? TRUE : FALSE; }

void VIWaitForRetrace() {
    ensureInit();
    if (hostClockIsVirtual()) {
        // Exactly one field per wait, so headless runs repeat exactly.
        hostClockAdvance(hostFieldTicks());
    } else {
        catchUp();  // retraces already passed do not end this wait
        sleepUntil(nextRetrace);
    }
    catchUp();
    hostPoll();
}

u32 VIGetRetraceCount() {
    ensureInit();
    // Each call is a microsecond of the virtual clock, so that a loop that
    // waits for the counter to move ends.
    if (hostClockIsVirtual()) OSGetTime();
    catchUp();
    return retraceCount;
}

u32 VIGetTvFormat() {
    int tv = hostOptions().tvFormat;
    return tv == VI_PAL || tv == VI_MPAL ? static_cast<u32>(tv) : static_cast<u32>(VI_NTSC);
}

u32 VIGetNextField() {
    ensureInit();
    return (retraceCount + 1) & 1;
}
