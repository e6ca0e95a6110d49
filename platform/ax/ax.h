// AX library stand-in: the audio DSP's 64 voices and its software mixer.
// Our own declarations and values, after what the sound device expects.
//
// The mixer runs at 32 kHz stereo in audio frames of 5 ms (160 samples).
// Headless and in a window alike the frames are paced by the time base: at
// each poll point (platform/host/host.h) every frame whose time has passed is
// rendered: first the callback registered with AXRegisterCallback runs (as
// the console runs it, in interrupt context), then each running voice is
// decoded from ARAM (ADPCM, platform/ax/adpcm.h, or big-endian 16-bit PCM),
// resampled by its ratio (linear interpolation), scaled by its left and
// right gains (ramped across the frame from the previous ones) and added in;
// the frame goes to the host audio output (platform/audio/audio_out.h). While
// interrupts are masked no frame is rendered: they wait for the next poll.
// A one-shot voice stops after its end address; a looped one jumps to its
// loop address and takes the loop's predictor/scale and history.
#pragma once
#include "platform/os/types.h"

constexpr u32 AX_MAX_VOICES = 64;
constexpr u32 AX_SAMPLE_RATE = 32000;
constexpr u32 AX_FRAME_SAMPLES = 160;  // one 5 ms audio frame

enum { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1 };
enum { AX_PB_STATE_STOP = 0, AX_PB_STATE_RUN = 1 };
enum { AX_PB_FORMAT_ADPCM = 0, AX_PB_FORMAT_PCM16 = 10 };
enum { AX_PB_LOOP_OFF = 0, AX_PB_LOOP_ON = 1 };
constexpr u32 AX_PRIORITY_FREE = 0;
constexpr u32 AX_PRIORITY_MAX = 31;

// Addresses: ADPCM in nibbles, PCM16 in samples, both of ARAM.
struct AXPBADDR {
    u16 loopFlag;
    u16 format;
    u32 loopAddr;
    u32 endAddr;
    u32 currentAddr;
};
struct AXPBADPCM {
    u16 coef[16];
    u16 gain;
    u16 predScale;
    s16 yn1;
    s16 yn2;
};
struct AXPBADPCMLOOP {
    u16 loopPredScale;
    s16 loopYn1;
    s16 loopYn2;
};

struct AXVPB;
typedef void (*AXVoiceCallback)(void* voice);
typedef void (*AXUserCallback)();

// One voice. Fields after `index` are the mixer's own.
struct AXVPB {
    u32 index;
    u32 priority;  // AX_PRIORITY_FREE while not acquired
    u32 state;     // AX_PB_STATE_*
    AXVoiceCallback callback;
    u32 userContext;
    AXPBADDR addr;
    AXPBADPCM adpcm;
    AXPBADPCMLOOP adpcmLoop;
    f32 srcRatio;       // input samples per output sample
    f32 gainL, gainR;   // targets, reached at the end of the next frame
    f32 curL, curR;     // gains at the end of the last frame
    u32 frac;           // 16.16 position between prev and cur
    s32 prev, cur;      // the two decoded samples interpolated between
    u32 predScaleNow;   // header of the frame being decoded
};

void AXInit();
void AXQuit();
BOOL AXIsInit();
void AXSetMode(u32 mode);
u32 AXGetMode();
// Returns the previous callback.
AXUserCallback AXRegisterCallback(AXUserCallback callback);
// A free voice, else the lowest-priority voice below `priority` (its owner's
// callback is told it was dropped), else null.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
// Returns the voice to the pool, stopped. Null is ignored.
void AXFreeVoice(AXVPB* voice);
void AXSetVoicePriority(AXVPB* voice, u32 priority);
void AXSetVoiceState(AXVPB* voice, u16 state);
void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop);
// Ratio of input to output samples (1.0 plays a 32 kHz sample at its rate);
// clamped to 0 .. 8.
void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio);
// Linear gains of the two output channels (the mixer library sets them).
void AXSetVoiceMix(AXVPB* voice, f32 left, f32 right);

// Host side (not SDK).
// The voice of that index (0..63), or null.
AXVPB* AXHostVoice(u32 index);
// Runs one audio frame (the callback, then the voices) into out (160 stereo
// frames, left and right interleaved); it is not sent to the audio output.
void AXHostRenderFrame(s16* out);
// Renders only the voices, without the callback (benchmarks, tests).
void AXHostMixVoices(s16* out);
// The library takes the voice away as when a higher priority needs it: its
// callback is told, then it is freed. For tests.
void AXHostDropVoice(AXVPB* voice);
// Audio frames rendered by the pacing since AXInit.
u32 AXHostFramesRendered();
