// Host audio output: mixes the feeders into one 48 kHz stereo stream and
// sends it to the WAV file of --audio-out and, in a window, to SDL2.
#include "platform/audio/audio_out.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "platform/os/byteorder.h"

namespace {

// Frames a feeder may run ahead of the other before the output stops waiting.
constexpr u32 kRingFrames = 2 * kAudioOutRate;

struct Feeder {
    bool active = false;
    u64 cursor = 0;      // next output frame this feeder writes
    s32 prevL = 0, prevR = 0;
    int phase3 = 0;      // 32 kHz resampling position, in thirds of an input frame
};

s32 gRing[kRingFrames][2];  // sums of the feeders, not yet sent
Feeder gFeeders[AUDIO_OUT_SOURCE_COUNT];
u64 gFlushed = 0;           // frames sent so far

FILE* gWav = nullptr;
u64 gWavFrames = 0;
bool gWavFailed = false;
bool gTriedOption = false;
bool gExitHandlerAdded = false;

bool gSdlTried = false;
bool gAtExit = false;  // SDL may be gone: only the file is finished
SDL_AudioDeviceID gSdlDevice = 0;

void wavHeader(u8* h, u64 frames) {
    u64 data = frames * 4;
    if (data > 0xFFFFFFFFull - 36) data = 0xFFFFFFFFull - 36;
    memcpy(h, "RIFF", 4);
    byteorder::writeLE32(h + 4, static_cast<u32>(36 + data));
    memcpy(h + 8, "WAVEfmt ", 8);
    byteorder::writeLE32(h + 16, 16);
    byteorder::writeLE16(h + 20, 1);  // PCM
    byteorder::writeLE16(h + 22, 2);  // stereo
    byteorder::writeLE32(h + 24, kAudioOutRate);
    byteorder::writeLE32(h + 28, kAudioOutRate * 4);
    byteorder::writeLE16(h + 32, 4);
    byteorder::writeLE16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    byteorder::writeLE32(h + 40, static_cast<u32>(data));
}

void closeAtExit() {
    gAtExit = true;
    audioOutCloseFile();
}

void openFromOptions() {
    if (gTriedOption) return;
    gTriedOption = true;
    const std::string& path = hostOptions().audioOut;
    if (!path.empty() && !gWav) audioOutOpenFile(path.c_str());
}

void openSdl() {
    if (gSdlTried) return;
    gSdlTried = true;
    if (hostOptions().headless) return;
    HostScope scope;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        hostDebugWrite("audio: no SDL audio; sound goes nowhere\n");
        return;
    }
    SDL_AudioSpec want;
    memset(&want, 0, sizeof want);
    want.freq = static_cast<int>(kAudioOutRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    gSdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (gSdlDevice == 0) {
        hostDebugWrite("audio: the SDL audio device did not open; sound goes nowhere\n");
        return;
    }
    SDL_PauseAudioDevice(gSdlDevice, 0);
}

s16 clip(s32 v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<s16>(v);
}

// Sends the frames before target.
void flushTo(u64 target) {
    s16 block[256][2];
    while (gFlushed < target) {
        u32 n = 0;
        while (gFlushed < target && n < 256) {
            s32* slot = gRing[gFlushed % kRingFrames];
            block[n][0] = clip(slot[0]);
            block[n][1] = clip(slot[1]);
            slot[0] = slot[1] = 0;
            ++n;
            ++gFlushed;
        }
        if (gWav && !gWavFailed) {
            u8 bytes[256 * 4];
            for (u32 i = 0; i < n; ++i) {
                byteorder::writeLE16(bytes + i * 4, static_cast<u16>(block[i][0]));
                byteorder::writeLE16(bytes + i * 4 + 2, static_cast<u16>(block[i][1]));
            }
            if (fwrite(bytes, 4, n, gWav) != n) gWavFailed = true;
            gWavFrames += n;
        }
        if (gSdlDevice && !gAtExit) {
            HostScope scope;
            // Drop rather than build an ever longer delay when the device lags.
            if (SDL_GetQueuedAudioSize(gSdlDevice) < kAudioOutRate * 4 / 2)
                SDL_QueueAudio(gSdlDevice, block, n * 4);
        }
    }
}

// The stream can be sent up to the slowest active feeder.
void flushReady() {
    bool any = false;
    u64 lowest = 0;
    for (const Feeder& f : gFeeders) {
        if (!f.active) continue;
        if (!any || f.cursor < lowest) lowest = f.cursor;
        any = true;
    }
    if (any) flushTo(lowest);
}

u64 streamEnd() {
    u64 end = gFlushed;
    for (const Feeder& f : gFeeders)
        if (f.active && f.cursor > end) end = f.cursor;
    return end;
}

void put(Feeder& f, s32 l, s32 r) {
    if (f.cursor < gFlushed) f.cursor = gFlushed;  // the stream was sent past it
    if (f.cursor >= gFlushed + kRingFrames) flushTo(f.cursor - kRingFrames + 1);
    s32* slot = gRing[f.cursor % kRingFrames];
    slot[0] += l;
    slot[1] += r;
    ++f.cursor;
}

}  // namespace

void audioOutWrite(AudioOutSource source, const s16* frames, u32 frameCount, u32 sampleRate) {
    if (source < 0 || source >= AUDIO_OUT_SOURCE_COUNT || (!frames && frameCount)) return;
    openFromOptions();
    openSdl();
    Feeder& f = gFeeders[source];
    if (!f.active) {
        f.cursor = streamEnd();
        f.active = true;
        f.prevL = f.prevR = 0;
        f.phase3 = 0;
    }
    if (sampleRate == kAudioOutRate) {
        for (u32 i = 0; i < frameCount; ++i) put(f, frames[2 * i], frames[2 * i + 1]);
    } else if (sampleRate == 32000) {
        // Two output frames for every three input frames, linear between them.
        for (u32 i = 0; i < frameCount; ++i) {
            s32 l = frames[2 * i], r = frames[2 * i + 1];
            while (f.phase3 < 3) {
                put(f, f.prevL + (l - f.prevL) * f.phase3 / 3, f.prevR + (r - f.prevR) * f.phase3 / 3);
                f.phase3 += 2;
            }
            f.phase3 -= 3;
            f.prevL = l;
            f.prevR = r;
        }
    } else {
        return;  // no other rate is fed
    }
    flushReady();
}

void audioOutStop(AudioOutSource source) {
    if (source < 0 || source >= AUDIO_OUT_SOURCE_COUNT) return;
    Feeder& f = gFeeders[source];
    if (!f.active) return;
    u64 end = f.cursor;
    f.active = false;
    bool others = false;
    for (const Feeder& g : gFeeders) others = others || g.active;
    if (others)
        flushReady();
    else
        flushTo(end);
}

bool audioOutOpenFile(const char* path) {
    audioOutCloseFile();
    gTriedOption = true;
    if (!path || !*path) return false;
    gWav = fopen(path, "wb");
    if (!gWav) {
        fprintf(stderr, "audio: cannot create %s\n", path);
        return false;
    }
    gWavFrames = 0;
    gWavFailed = false;
    u8 header[44];
    wavHeader(header, 0);
    if (fwrite(header, 1, sizeof header, gWav) != sizeof header) gWavFailed = true;
    if (!gExitHandlerAdded) {
        gExitHandlerAdded = true;
        // The stand-in's exits (frame limit, reset) and a plain return from main.
        hostAtExit(closeAtExit);
        atexit(closeAtExit);
    }
    return true;
}

bool audioOutCloseFile() {
    if (!gWav) return true;
    flushTo(streamEnd());
    bool ok = !gWavFailed;
    u8 header[44];
    wavHeader(header, gWavFrames);
    if (fseek(gWav, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, gWav) != sizeof header)
        ok = false;
    if (fclose(gWav) != 0) ok = false;
    gWav = nullptr;
    return ok;
}

u64 audioOutFramesWritten() { return gFlushed; }
