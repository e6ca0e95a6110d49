// THP stand-in: movie files and the simple player that plays them.
//
// File layout (every field big-endian, as the console reads it):
//   header, 48 bytes at offset 0:
//     0  magic "THP\0"            4  version 0x00010000
//     8  bufSize: the largest frame in bytes (a multiple of 32)
//    12  audioMaxSamples: the most audio frames that one movie frame carries
//    16  frameRate (IEEE float)   20  numFrames
//    24  firstFrameSize           28  movieDataSize
//    32  compInfoDataOffsets      36  offsetDataOffsets (0: no frame table)
//    40  movieDataOffsets         44  finalFrameDataOffsets
//   component block at compInfoDataOffsets: numComponents (1..16), then 16
//     bytes of component kinds (THP_VIDEO_COMP, THP_AUDIO_COMP, THP_NOCOMP
//     for unused), then per component in order: video xSize, ySize (4 bytes
//     each); audio sndChannels (1 or 2), sndFrequency (48000), sndNumSamples
//     (the movie's total audio frames), sndNumTracks (1).
//   frames, the first at movieDataOffsets, each a multiple of 32 bytes:
//     nextTotalSize (the next frame's size; the last frame holds the first
//     frame's), prevTotalSize, one size word per component, then each
//     component's data padded to 4 bytes: video a baseline JPEG image of
//     xSize x ySize; audio a frame count followed by that many frames of
//     16-bit PCM samples, channels interleaved.
//
// The simple player keeps a ring of ten read buffers filled by a chain of
// asynchronous disc reads, three audio buffers that the audio DMA callback
// drains through THPSimpleAudioOutput, and the decoded image of the current
// frame. THPSimpleDrawCurrentFrame hands the decoded image to the draw
// function, by default the GX stand-in's (THPHostGXDraw).
#pragma once
#include "platform/dvd/dvd.h"
#include "platform/os/types.h"
#include "platform/vi/vi.h"

constexpr u32 THP_VERSION = 0x00010000;
constexpr int THP_READ_BUFFER_NUM = 10;
constexpr int THP_AUDIO_BUFFER_NUM = 3;
constexpr int THP_COMP_MAX = 16;

enum : u8 { THP_VIDEO_COMP = 0, THP_AUDIO_COMP = 1, THP_NOCOMP = 0xFF };

// Results of THPSimpleDecode.
enum {
    THP_DECODE_OK = 0,
    THP_DECODE_FAIL = 1,       // the frame's data could not be decoded
    THP_DECODE_NO_DATA = 2,    // the next frame has not been read yet
    THP_DECODE_AUDIO_BUSY = 3, // the audio buffer for the frame's sound still plays
};

struct THPHeader {
    char magic[4];
    u32 version;
    u32 bufSize;
    u32 audioMaxSamples;
    f32 frameRate;
    u32 numFrames;
    u32 firstFrameSize;
    u32 movieDataSize;
    u32 compInfoDataOffsets;
    u32 offsetDataOffsets;
    u32 movieDataOffsets;
    u32 finalFrameDataOffsets;
};
constexpr u32 THP_HEADER_SIZE = 48;

struct THPFrameCompInfo {
    u32 numComponents;
    u8 frameComp[THP_COMP_MAX];
};

struct THPVideoInfo {
    u32 xSize;
    u32 ySize;
};

struct THPAudioInfo {
    u32 sndChannels;
    u32 sndFrequency;
    u32 sndNumSamples;
    u32 sndNumTracks;
};

// Disc access of the player. The game installs its own disc-error-aware
// synchronous read and its disc-status check; without them the player reads
// through DVDReadPrio and checks nothing.
struct THPSimpleDiscHooks {
    // Synchronous read; returns the byte count or a negative value.
    s32 (*read)(DVDFileInfo* file, void* dest, s32 length, s32 offset);
    // Run at the start of every THPSimpleDecode.
    void (*decodeStarted)();
    // Given the movie file's command-block state when the next frame is late.
    void (*dataLate)(s32 state);
};
void THPSimpleSetDiscHooks(const THPSimpleDiscHooks* hooks);  // null: the defaults

// The drawing of a decoded frame: rgb holds width x height pixels of 3
// bytes, rows top to bottom; the frame fills the rectangle (x, y, drawWidth,
// drawHeight) of the frame buffer described by the render mode.
typedef void (*THPHostDrawFunction)(const GXRenderModeObj* rmode, const u8* rgb, u32 width, u32 height,
                                    s32 x, s32 y, u32 drawWidth, u32 drawHeight);
// The default: the GX stand-in scales the frame into the embedded frame
// buffer (clipped to the render mode's frame), for the next display copy.
void THPHostGXDraw(const GXRenderModeObj* rmode, const u8* rgb, u32 width, u32 height, s32 x, s32 y,
                   u32 drawWidth, u32 drawHeight);
// Replaces the drawing (null: back to THPHostGXDraw); returns the one before.
THPHostDrawFunction THPHostSetDrawFunction(THPHostDrawFunction draw);

BOOL THPInit();
BOOL THPSimpleInit();
void THPSimpleQuit();
// Opens the movie and checks its header, its component table and that its
// frames lie inside the file. FALSE when the file is missing, not a movie of
// this version, damaged or truncated (the reason goes to the debug output).
BOOL THPSimpleOpen(const char* path);
BOOL THPSimpleClose();
// Bytes of memory the open movie needs (32-byte aligned); 0 when none is open.
u32 THPSimpleCalcNeedMemory();
// Gives the player its memory: at least THPSimpleCalcNeedMemory bytes, 32-byte aligned.
BOOL THPSimpleSetBuffer(u8* buffer);
// Reads the first frames (up to ten) into the ring and starts the read
// chain. loop: start again at the first frame after the last.
BOOL THPSimplePreLoad(BOOL loop);
// Stops the read chain (cancels the read in flight).
void THPSimpleLoadStop();
// One of THP_DECODE_*.
s32 THPSimpleDecode();
// Draws the current frame; FALSE when no frame has been decoded.
BOOL THPSimpleDrawCurrentFrame(const GXRenderModeObj* rmode, s32 x, s32 y, u32 width, u32 height);
// Adds up to frames stereo frames of movie sound, scaled by volume (0..127),
// into dest; TRUE when any sound was added. Interrupt context.
BOOL THPSimpleAudioOutput(s16* dest, u32 frames, s32 volume);
BOOL THPSimpleAudioStart();
BOOL THPSimpleAudioStop();
BOOL THPSimpleGetVideoInfo(THPVideoInfo* info);
BOOL THPSimpleGetAudioInfo(THPAudioInfo* info);  // FALSE when the movie has no sound
u32 THPSimpleGetTotalFrame();
// Number of the frame the current image holds, -1 when none.
s32 THPSimpleGetCurrentFrame();
