// VI library stand-in: television format, retrace counter and waits, and the
// frame buffer shown at each retrace.
#include "platform/vi/vi.h"

#include <time.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

bool gViReady = false;
u32 gRetraceCount = 0;
s64 gNextRetrace = 0;  // time-base tick of the next retrace

GXRenderModeObj gMode = {
    VI_NTSC, 640, 480, 480, 0, 0, 640, 480, 0, 0, 0, {}, {},
};

void* gNextBuffer = nullptr;  // VISetNextFrameBuffer, taken by VIFlush
bool gNextBlack = true;       // VISetBlack, taken by VIFlush
bool gShownBlack = true;
bool gFlushPending = false;   // a flushed buffer waits for the next retrace
void* gFlushedBuffer = nullptr;
bool gFlushedBlack = true;

void ensureInit() {
    if (gViReady) return;
    gViReady = true;
    hostClockInit();
    gNextRetrace = hostClockNow() + hostFieldTicks();
}

// Counts the retraces the clock has passed; a flushed frame is shown at the
// first of them.
void catchUp() {
    s64 now = hostClockNow();
    while (now >= gNextRetrace) {
        ++gRetraceCount;
        gNextRetrace += hostFieldTicks();
        if (gFlushPending) {
            gFlushPending = false;
            gShownBlack = gFlushedBlack;
            hostFramePresented(gFlushedBlack ? nullptr : gFlushedBuffer);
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
    if (mode) gMode = *mode;
}

const GXRenderModeObj* VIHostGetMode() { return &gMode; }

void VISetNextFrameBuffer(void* xfb) {
    ensureInit();
    gNextBuffer = xfb;
}

void VISetBlack(BOOL black) {
    ensureInit();
    gNextBlack = black != FALSE;
}

void VIFlush() {
    ensureInit();
    // Shown at the next retrace; a later flush before it replaces this one.
    if (!gNextBuffer && !gNextBlack) return;
    gFlushPending = true;
    gFlushedBuffer = gNextBuffer;
    gFlushedBlack = gNextBlack;
}

BOOL VIHostIsBlack() { return gShownBlack ? TRUE : FALSE; }

void VIWaitForRetrace() {
    ensureInit();
    if (hostClockIsVirtual()) {
        // Exactly one field per wait, so headless runs repeat exactly.
        hostClockAdvance(hostFieldTicks());
    } else {
        catchUp();  // retraces already passed do not end this wait
        sleepUntil(gNextRetrace);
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
    return gRetraceCount;
}

u32 VIGetTvFormat() {
    int tv = hostOptions().tvFormat;
    return tv == VI_PAL || tv == VI_MPAL ? static_cast<u32>(tv) : static_cast<u32>(VI_NTSC);
}

u32 VIGetNextField() {
    ensureInit();
    return (gRetraceCount + 1) & 1;
}
