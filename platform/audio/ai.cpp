// AI library stand-in: DMA blocks paced by the clock at the poll points.
#include "platform/audio/ai.h"

#include <cstdint>
#include <cstdio>

#include "platform/audio/audio_out.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/os.h"

namespace {

// Paces a block-based audio DMA from the host clock. AIStartDMA sets the first deadline, and
// pollHook, which AIInit registers with the host, hands the current block to audioOutWrite once
// its time is up. The callback then runs and may queue the next block through AIInitDMA. The
// functions share these file-level variables, so a callback can replace the block or stop the DMA
// while pollHook is still looping.
bool initialised = false;
bool hookAdded = false;
AIDCallback dmaCallback = nullptr;
const s16* playingBlock = nullptr;
u32 blockLength = 0;
bool running = false;
u32 dspRate = AI_SAMPLERATE_48KHZ;
s64 nextBlockEnd = 0;   // time-base tick at which the playing block is done
u32 blocksPlayed = 0;

u32 rateHz() { return dspRate == AI_SAMPLERATE_32KHZ ? 32000u : 48000u; }

// A stereo frame is 4 bytes, so 960 bytes are 240 frames, or OS_TIMER_CLOCK / 200 ticks at 48 kHz.
// Multiplying before dividing keeps the fraction that a rounded ticks-per-frame value would lose.
s64 blockTicks(u32 length) {
    u64 frames = length / 4;
    return static_cast<s64>(frames * OS_TIMER_CLOCK / rateHz());
}

void pollHook() {
    if (!running || !playingBlock || blockLength == 0) return;
    s64 now = hostClockNow();
    // After a long stall (a window that was dragged, a debugger) play on from
    // now rather than all the blocks missed.
    s64 span = blockTicks(blockLength);
    // A zero span would never move the deadline, and the loop below would not end.
    if (span <= 0) return;
    if (now - nextBlockEnd > OS_TIMER_CLOCK / 4) nextBlockEnd = now;
    // The conditions are tested again on each pass because the callback may stop or reset the DMA.
    while (running && playingBlock && now >= nextBlockEnd) {
        audioOutWrite(AUDIO_OUT_AI, playingBlock, blockLength / 4, rateHz());
        ++blocksPlayed;
        // The deadline advances from its old value, not from the clock, so late polls add no
        // drift. It moves before the callback, which may queue a block of another length.
        nextBlockEnd += blockTicks(blockLength);
        if (dmaCallback) dmaCallback();
    }
}

}  // namespace

void AIInit(u8* stack) {
    (void)stack;
    hostClockInit();
    initialised = true;
    blocksPlayed = 0;
    // The hook outlives AIReset, so a second AIInit must not add it again.
    if (!hookAdded) {
        hookAdded = true;
        hostAddPollHook(pollHook);
    }
}

BOOL AICheckInit() { return initialised ? TRUE : FALSE; }

AIDCallback AIRegisterDMACallback(AIDCallback callback) {
    BOOL level = OSDisableInterrupts();
    AIDCallback old = dmaCallback;
    dmaCallback = callback;
    OSRestoreInterrupts(level);
    return old;
}

// Keeps only the pointer; the samples are read when the block's time is up, so the buffer must
// stay valid until then. A refused block leaves the earlier one queued.
void AIInitDMA(void* start, u32 length) {
    if (!start || length == 0 || length % 32 != 0 || reinterpret_cast<uintptr_t>(start) % 32 != 0) {
        char text[128];
        snprintf(text, sizeof text, "AI: refused DMA block %p of %u bytes\n", start, length);
        hostDebugWrite(text);
        return;
    }
    playingBlock = static_cast<const s16*>(start);
    blockLength = length;
}

void AIStartDMA() {
    if (running) return;
    running = true;
    // With no block queued the deadline is now, so a block queued later is due at the next poll.
    nextBlockEnd = hostClockNow() + (blockLength ? blockTicks(blockLength) : 0);
}

void AIStopDMA() {
    if (!running) return;
    running = false;
    audioOutStop(AUDIO_OUT_AI);
}

BOOL AIGetDMAEnableFlag() { return running ? TRUE : FALSE; }
void* AIGetDMAStartAddr() { return const_cast<s16*>(playingBlock); }
u32 AIGetDMALength() { return blockLength; }

void AISetDSPSampleRate(u32 rate) {
    dspRate = rate == AI_SAMPLERATE_32KHZ ? AI_SAMPLERATE_32KHZ : AI_SAMPLERATE_48KHZ;
}
u32 AIGetDSPSampleRate() { return dspRate; }

void AIReset() {
    AIStopDMA();
    dmaCallback = nullptr;
    playingBlock = nullptr;
    blockLength = 0;
}

u32 AIHostBlocksPlayed() { return blocksPlayed; }
