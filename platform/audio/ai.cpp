// AI library stand-in: DMA blocks paced by the clock at the poll points.
#include "platform/audio/ai.h"

#include <cstdint>
#include <cstdio>

#include "platform/audio/audio_out.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

bool gInit = false;
bool gHookAdded = false;
AIDCallback gCallback = nullptr;
const s16* gBlock = nullptr;
u32 gBlockLength = 0;
bool gRunning = false;
u32 gRate = AI_SAMPLERATE_48KHZ;
s64 gNextBlockEnd = 0;   // time-base tick at which the playing block is done
u32 gBlocksPlayed = 0;

u32 rateHz() { return gRate == AI_SAMPLERATE_32KHZ ? 32000u : 48000u; }

s64 blockTicks(u32 length) {
    u64 frames = length / 4;
    return static_cast<s64>(frames * OS_TIMER_CLOCK / rateHz());
}

void pollHook() {
    if (!gRunning || !gBlock || gBlockLength == 0) return;
    s64 now = hostClockNow();
    // After a long stall (a window that was dragged, a debugger) play on from
    // now rather than all the blocks missed.
    s64 span = blockTicks(gBlockLength);
    if (span <= 0) return;
    if (now - gNextBlockEnd > OS_TIMER_CLOCK / 4) gNextBlockEnd = now;
    while (gRunning && gBlock && now >= gNextBlockEnd) {
        audioOutWrite(AUDIO_OUT_AI, gBlock, gBlockLength / 4, rateHz());
        ++gBlocksPlayed;
        gNextBlockEnd += blockTicks(gBlockLength);
        if (gCallback) gCallback();
    }
}

}  // namespace

void AIInit(u8* stack) {
    (void)stack;
    hostClockInit();
    gInit = true;
    gBlocksPlayed = 0;
    if (!gHookAdded) {
        gHookAdded = true;
        hostAddPollHook(pollHook);
    }
}

BOOL AICheckInit() { return gInit ? TRUE : FALSE; }

AIDCallback AIRegisterDMACallback(AIDCallback callback) {
    BOOL level = OSDisableInterrupts();
    AIDCallback old = gCallback;
    gCallback = callback;
    OSRestoreInterrupts(level);
    return old;
}

void AIInitDMA(void* start, u32 length) {
    if (!start || length == 0 || length % 32 != 0 || reinterpret_cast<uintptr_t>(start) % 32 != 0) {
        char text[128];
        snprintf(text, sizeof text, "AI: refused DMA block %p of %u bytes\n", start, length);
        hostDebugWrite(text);
        return;
    }
    gBlock = static_cast<const s16*>(start);
    gBlockLength = length;
}

void AIStartDMA() {
    if (gRunning) return;
    gRunning = true;
    gNextBlockEnd = hostClockNow() + (gBlockLength ? blockTicks(gBlockLength) : 0);
}

void AIStopDMA() {
    if (!gRunning) return;
    gRunning = false;
    audioOutStop(AUDIO_OUT_AI);
}

BOOL AIGetDMAEnableFlag() { return gRunning ? TRUE : FALSE; }
void* AIGetDMAStartAddr() { return const_cast<s16*>(gBlock); }
u32 AIGetDMALength() { return gBlockLength; }

void AISetDSPSampleRate(u32 rate) {
    gRate = rate == AI_SAMPLERATE_32KHZ ? AI_SAMPLERATE_32KHZ : AI_SAMPLERATE_48KHZ;
}
u32 AIGetDSPSampleRate() { return gRate; }

void AIReset() {
    AIStopDMA();
    gCallback = nullptr;
    gBlock = nullptr;
    gBlockLength = 0;
}

u32 AIHostBlocksPlayed() { return gBlocksPlayed; }
