// AI library stand-in: the audio interface's DMA, which plays a buffer of
// stereo 16-bit samples and asks for the next one from its callback. Our own
// declarations and values.
//
// A DMA block is a run of stereo frames (left, right interleaved) of 16-bit
// samples in host order, 32-byte aligned, its length a multiple of 32 bytes.
// While the DMA runs, each block takes its playing time on the clock (240
// frames at 48 kHz: 5 ms); at the first poll point after a block's time has
// passed the stand-in sends the block last queued with AIInitDMA to the host
// audio output (platform/audio/audio_out.h) and then runs the DMA callback, which
// queues the next one. A block that is not replaced plays again.
#pragma once
#include "platform/os/types.h"

typedef void (*AIDCallback)();

enum { AI_SAMPLERATE_32KHZ = 0, AI_SAMPLERATE_48KHZ = 1 };

// stack: unused by the stand-in (the console takes a stack for its callbacks).
void AIInit(u8* stack);
BOOL AICheckInit();
// Returns the previous callback.
AIDCallback AIRegisterDMACallback(AIDCallback callback);
// Queues the block for the next DMA. A misaligned or empty block is refused
// (reported on the debug output).
void AIInitDMA(void* start, u32 length);
void AIStartDMA();
void AIStopDMA();
BOOL AIGetDMAEnableFlag();
void* AIGetDMAStartAddr();
u32 AIGetDMALength();
void AISetDSPSampleRate(u32 rate);
u32 AIGetDSPSampleRate();
// Stops the DMA and forgets the callback and the queued block.
void AIReset();

// Stand-in extra (not SDK): blocks played since AIInit.
u32 AIHostBlocksPlayed();
