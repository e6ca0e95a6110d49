// AX library stand-in: the voice pool and the software mixer, paced at the
// poll points.
#include "platform/ax/ax.h"

#include <cmath>
#include <cstring>

#include "platform/aram/ar.h"
#include "platform/audio/audio_out.h"
#include "platform/ax/adpcm.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"

namespace {

// Mixes a fixed table of voices, whose samples lie in ARAM, into short stereo frames. For each
// frame that is due, pollHook calls AXHostRenderFrame, which runs the user callback and then sums
// the running voices, and passes the result to audioOutWrite. A voice is acquired, set up through
// the setters, run, and freed or taken over by a higher priority. AXSetVoiceAddr clears the
// current ADPCM header, so AXSetVoiceAdpcm must come after it when playback starts inside a frame.
AXVPB voiceTable[AX_MAX_VOICES];
bool initialised = false;
bool hookAdded = false;
u32 outputMode = AX_MODE_STEREO;
AXUserCallback userCallback = nullptr;
s64 nextFrameEnd = 0;
u32 framesRendered = 0;

constexpr s64 kFrameTicks = static_cast<s64>(OS_TIMER_CLOCK) / 200;  // 5 ms

// The index is restored after the clearing because AXFreeVoice finds the table entry by it. Gains
// restart at zero, and ratio 1 takes one input sample per output sample.
void resetVoice(AXVPB& v, u32 index) {
    memset(&v, 0, sizeof v);
    v.index = index;
    v.srcRatio = 1.0f;
}

// Voice data in ARAM: one nibble, or one big-endian PCM sample.
u32 nibbleAt(u32 addr) {
    // Two nibbles share a byte, high one first: address 5 is the low nibble of byte 2. An address
    // outside ARAM reads as 0.
    const u8* p = ARHostPointer(addr >> 1, 1);
    if (!p) return 0;
    return (addr & 1) ? (*p & 15) : (*p >> 4);
}

// Reaches the end of the voice's data: loop or stop. Returns false when it
// stopped.
bool passEnd(AXVPB& v) {
    if (v.addr.loopFlag == AX_PB_LOOP_OFF) {
        v.state = AX_PB_STATE_STOP;
        return false;
    }
    v.addr.currentAddr = v.addr.loopAddr;
    // The decoder needs the header and the two previous samples as they stood at the loop point,
    // not those left from the end of the data. If loopAddr is on a frame boundary, nextSample
    // reads the header from ARAM again.
    if (v.addr.format == AX_PB_FORMAT_ADPCM) {
        v.predScaleNow = v.adpcmLoop.loopPredScale;
        v.adpcm.yn1 = v.adpcmLoop.loopYn1;
        v.adpcm.yn2 = v.adpcmLoop.loopYn2;
    }
    return true;
}

// The next input sample of a running voice; 0 once it has stopped.
s32 nextSample(AXVPB& v) {
    if (v.state != AX_PB_STATE_RUN) return 0;
    if (v.addr.format == AX_PB_FORMAT_PCM16) {
        // PCM16 addresses count samples, hence the doubling to get a byte offset.
        const u8* p = ARHostPointer(v.addr.currentAddr * 2, 2);
        s32 s = p ? static_cast<s16>(byteorder::readBE16(p)) : 0;
        // endAddr is inclusive: from 0 with endAddr 3, four samples play before the loop or stop.
        if (v.addr.currentAddr >= v.addr.endAddr)
            passEnd(v);
        else
            ++v.addr.currentAddr;
        return s;
    }
    // ADPCM: a frame boundary reads the header first.
    if ((v.addr.currentAddr & 15) == 0) {
        // Nibbles 16 and 17, for example, form a header, and the first sample is then at 18.
        v.predScaleNow = (nibbleAt(v.addr.currentAddr) << 4) | nibbleAt(v.addr.currentAddr + 1);
        v.addr.currentAddr += 2;
    } else if ((v.addr.currentAddr & 15) == 1) {
        ++v.addr.currentAddr;  // a stray odd start skips to the samples
    }
    s16 hist[2] = {v.adpcm.yn1, v.adpcm.yn2};
    s16 s = adpcmDecodeNibble(nibbleAt(v.addr.currentAddr), v.predScaleNow, v.adpcm.coef, hist);
    v.adpcm.yn1 = hist[0];
    v.adpcm.yn2 = hist[1];
    if (v.addr.currentAddr >= v.addr.endAddr)
        passEnd(v);
    else
        ++v.addr.currentAddr;
    return s;
}

void mixVoice(AXVPB& v, s32* acc) {
    // The step is 16.16 fixed point, rounded: ratio 1.0 gives 65536 and 0.5 gives 32768, which
    // fetches a new input sample on every second output sample.
    u32 step = static_cast<u32>(v.srcRatio * 65536.0f + 0.5f);
    f32 l0 = v.curL, r0 = v.curR;
    // The gain moves in equal steps from last frame's value to the target, which avoids a click
    // when the mix changes. A newly acquired voice therefore fades in from zero.
    f32 dl = (v.gainL - l0) / AX_FRAME_SAMPLES, dr = (v.gainR - r0) / AX_FRAME_SAMPLES;
    for (u32 i = 0; i < AX_FRAME_SAMPLES; ++i) {
        v.frac += step;
        while (v.frac >= 0x10000) {
            v.frac -= 0x10000;
            v.prev = v.cur;
            v.cur = nextSample(v);
        }
        // Interpolates between the last two input samples: 100 and 300 with frac 0x8000 give 200.
        // The product can pass 32 bits, so it is taken in 64.
        s32 s = v.prev + static_cast<s32>((static_cast<s64>(v.cur - v.prev) * v.frac) >> 16);
        f32 gl = l0 + dl * static_cast<f32>(i + 1), gr = r0 + dr * static_cast<f32>(i + 1);
        acc[2 * i] += static_cast<s32>(lrintf(static_cast<f32>(s) * gl));
        acc[2 * i + 1] += static_cast<s32>(lrintf(static_cast<f32>(s) * gr));
        // A stopped voice still plays out prev and cur; nextSample feeds zeros until both are 0.
        if (v.state != AX_PB_STATE_RUN && v.prev == 0 && v.cur == 0) break;
    }
    v.curL = v.gainL;
    v.curR = v.gainR;
}

void pollHook() {
    if (!initialised) return;
    s64 now = hostClockNow();
    // After a long stall of the real clock play on from now, not every frame missed.
    if (!hostClockIsVirtual() && now - nextFrameEnd > OS_TIMER_CLOCK / 4) nextFrameEnd = now;
    // The user callback may call AXQuit, so initialised is tested for each frame. On a virtual
    // clock every frame due is rendered, however many there are.
    while (initialised && now >= nextFrameEnd) {
        s16 frame[AX_FRAME_SAMPLES * 2];
        AXHostRenderFrame(frame);
        audioOutWrite(AUDIO_OUT_AX, frame, AX_FRAME_SAMPLES, AX_SAMPLE_RATE);
        ++framesRendered;
        nextFrameEnd += kFrameTicks;
    }
}

}  // namespace

void AXInit() {
    if (initialised) return;
    hostClockInit();
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) resetVoice(voiceTable[i], i);
    userCallback = nullptr;
    outputMode = AX_MODE_STEREO;
    framesRendered = 0;
    nextFrameEnd = hostClockNow() + kFrameTicks;
    initialised = true;
    // The hook stays registered after AXQuit and idles while initialised is false, so a later
    // AXInit must not add it again.
    if (!hookAdded) {
        hookAdded = true;
        hostAddPollHook(pollHook);
    }
}

void AXQuit() {
    if (!initialised) return;
    initialised = false;
    userCallback = nullptr;
    // Voices are cleared here without running their drop callbacks, unlike in AXHostDropVoice.
    for (u32 i = 0; i < AX_MAX_VOICES; ++i) resetVoice(voiceTable[i], i);
    audioOutStop(AUDIO_OUT_AX);
}

BOOL AXIsInit() { return initialised ? TRUE : FALSE; }
void AXSetMode(u32 mode) { outputMode = mode == AX_MODE_SURROUND ? AX_MODE_SURROUND : AX_MODE_STEREO; }
u32 AXGetMode() { return outputMode; }

AXUserCallback AXRegisterCallback(AXUserCallback callback) {
    BOOL level = OSDisableInterrupts();
    AXUserCallback old = userCallback;
    userCallback = callback;
    OSRestoreInterrupts(level);
    return old;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext) {
    if (!initialised || priority == AX_PRIORITY_FREE) return nullptr;
    if (priority > AX_PRIORITY_MAX) priority = AX_PRIORITY_MAX;
    AXVPB* pick = nullptr;
    for (AXVPB& v : voiceTable)
        if (v.priority == AX_PRIORITY_FREE) { pick = &v; break; }
    if (!pick) {
        // Takes the lowest priority strictly below the request, the first in the table on a tie.
        // With voices at 5, 3 and 3, a request at 4 takes the first 3, while a request at 3 gets
        // null.
        for (AXVPB& v : voiceTable)
            if (v.priority < priority && (!pick || v.priority < pick->priority)) pick = &v;
        if (!pick) return nullptr;
        // The loser's callback runs inside this call, before its voice is reset for the new owner.
        AXHostDropVoice(pick);
    }
    resetVoice(*pick, pick->index);
    pick->priority = priority;
    pick->callback = callback;
    pick->userContext = userContext;
    return pick;
}

// Accepts only a pointer to a table entry, and does not run the voice's callback.
void AXFreeVoice(AXVPB* voice) {
    if (!voice || voice->index >= AX_MAX_VOICES || voice != &voiceTable[voice->index]) return;
    resetVoice(*voice, voice->index);
}

void AXSetVoicePriority(AXVPB* voice, u32 priority) {
    // AX_PRIORITY_FREE is stored as 1, so this call cannot release a voice that is still held.
    if (voice && voice->priority != AX_PRIORITY_FREE)
        voice->priority = priority == AX_PRIORITY_FREE ? 1 : (priority > AX_PRIORITY_MAX ? AX_PRIORITY_MAX : priority);
}

void AXSetVoiceState(AXVPB* voice, u16 state) {
    if (voice) voice->state = state == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr) {
    if (!voice || !addr) return;
    // The resampler restarts with the new data, but the ADPCM history stays until AXSetVoiceAdpcm
    // replaces it.
    voice->addr = *addr;
    voice->frac = 0;
    voice->prev = voice->cur = 0;
    voice->predScaleNow = 0;
}

void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm) {
    if (!voice || !adpcm) return;
    voice->adpcm = *adpcm;
    voice->predScaleNow = adpcm->predScale;
}

void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop) {
    if (voice && loop) voice->adpcmLoop = *loop;
}

void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio) {
    if (!voice) return;
    if (!(ratio >= 0.0f)) ratio = 0.0f;  // NaN too
    // The cap limits mixVoice to eight input samples per output sample.
    if (ratio > 8.0f) ratio = 8.0f;
    voice->srcRatio = ratio;
}

void AXSetVoiceMix(AXVPB* voice, f32 left, f32 right) {
    if (!voice) return;
    // These are targets: mixVoice ramps to them over the next frame it mixes.
    voice->gainL = left;
    voice->gainR = right;
}

AXVPB* AXHostVoice(u32 index) { return index < AX_MAX_VOICES ? &voiceTable[index] : nullptr; }

void AXHostMixVoices(s16* out) {
    s32 acc[AX_FRAME_SAMPLES * 2] = {};
    for (AXVPB& v : voiceTable)
        if (v.priority != AX_PRIORITY_FREE && v.state == AX_PB_STATE_RUN) mixVoice(v, acc);
    // Clipping waits until all voices are summed, so opposite peaks can cancel: 30000 + 10000 -
    // 15000 gives 25000, not 17767.
    for (u32 i = 0; i < AX_FRAME_SAMPLES * 2; ++i) {
        s32 s = acc[i];
        out[i] = static_cast<s16>(s > 32767 ? 32767 : (s < -32768 ? -32768 : s));
    }
}

void AXHostRenderFrame(s16* out) {
    // The callback runs before the mix, so its voice changes are heard in this same frame.
    if (userCallback) {
        BOOL level = OSDisableInterrupts();
        userCallback();
        OSRestoreInterrupts(level);
    }
    AXHostMixVoices(out);
}

void AXHostDropVoice(AXVPB* voice) {
    if (!voice || voice->priority == AX_PRIORITY_FREE) return;
    // The callback sees the voice with its settings intact; AXFreeVoice clears them afterwards.
    AXVoiceCallback cb = voice->callback;
    if (cb) cb(voice);
    AXFreeVoice(voice);
}

u32 AXHostFramesRendered() { return framesRendered; }
