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

s32 ring[kRingFrames][2];  // sums of the feeders, not yet sent
Feeder feederSlots[AUDIO_OUT_SOURCE_COUNT];
u64 flushed = 0;           // frames sent so far

FILE* wav = nullptr;
u64 wavFrames = 0;
bool wavFailed = false;
bool triedOption = false;
bool exitHandlerAdded = false;

bool sdlTried = false;
bool atExit = false;  // SDL may be gone: only the file is finished
SDL_AudioDeviceID sdlDevice = 0;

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
    atExit = true;
    audioOutCloseFile();
}

void openFromOptions() {
    if (triedOption) return;
    triedOption = true;
    const std::string& path = hostOptions().audioOut;
    if (!path.empty() && !wav) audioOutOpenFile(path.c_str());
}

void openSdl() {
    if (sdlTried) return;
    sdlTried = true;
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
    sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (sdlDevice == 0) {
        hostDebugWrite("audio: the SDL audio device did not open; sound goes nowhere\n");
        return;
    }
    SDL_PauseAudioDevice(sdlDevice, 0);
}

s16 clip(s32 v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<s16>(v);
}

// Sends the frames before target.
void flushTo(u64 target) {
    s16 block[256][2];
    while (flushed < target) {
        u32 n = 0;
        while (flushed < target && n < 256) {
            s32* slot = ring[flushed % kRingFrames];
            block[n][0] = clip(slot[0]);
            block[n][1] = clip(slot[1]);
            slot[0] = slot[1] = 0;
            ++n;
            ++flushed;
        }
        if (wav && !wavFailed) {
            u8 bytes[256 * 4];
            for (u32 i = 0; i < n; ++i) {
                byteorder::writeLE16(bytes + i * 4, static_cast<u16>(block[i][0]));
                byteorder::writeLE16(bytes + i * 4 + 2, static_cast<u16>(block[i][1]));
            }
            if (fwrite(bytes, 4, n, wav) != n) wavFailed = true;
            wavFrames += n;
        }
        if (sdlDevice && !atExit) {
            HostScope scope;
            // Drop rather than build an ever longer delay when the device lags.
            if (SDL_GetQueuedAudioSize(sdlDevice) < kAudioOutRate * 4 / 2)
                SDL_QueueAudio(sdlDevice, block, n * 4);
        }
    }
}

// The stream can be sent up to the slowest active feeder.
void flushReady() {
    bool any = false;
    u64 lowest = 0;
    for (const Feeder& f : feederSlots) {
        if (!f.active) continue;
        if (!any || f.cursor < lowest) lowest = f.cursor;
        any = true;
    }
    if (any) flushTo(lowest);
}

u64 streamEnd() {
    u64 end = flushed;
    for (const Feeder& f : feederSlots)
        if (f.active && f.cursor > end) end = f.cursor;
    return end;
}

void put(Feeder& f, s32 l, s32 r) {
    if (f.cursor < flushed) f.cursor = flushed;  // the stream was sent past it
    if (f.cursor >= flushed + kRingFrames) flushTo(f.cursor - kRingFrames + 1);
    s32* slot = ring[f.cursor % kRingFrames];
    slot[0] += l;
    slot[1] += r;
    ++f.cursor;
}

}  // namespace

void audioOutWrite(AudioOutSource source, const s16* frames, u32 frameCount, u32 sampleRate) {
    if (source < 0 || source >= AUDIO_OUT_SOURCE_COUNT || (!frames && frameCount)) return;
    openFromOptions();
    openSdl();
    Feeder& f = feederSlots[source];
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
    Feeder& f = feederSlots[source];
    if (!f.active) return;
    u64 end = f.cursor;
    f.active = false;
    bool others = false;
    for (const Feeder& g : feederSlots) others = others || g.active;
    if (others)
        flushReady();
    else
        flushTo(end);
}

bool audioOutOpenFile(const char* path) {
    audioOutCloseFile();
    triedOption = true;
    if (!path || !*path) return false;
    wav = fopen(path, "wb");
    if (!wav) {
        fprintf(stderr, "audio: cannot create %s\n", path);
        return false;
    }
    wavFrames = 0;
    wavFailed = false;
    u8 header[44];
    wavHeader(header, 0);
    if (fwrite(header, 1, sizeof header, wav) != sizeof header) wavFailed = true;
    if (!exitHandlerAdded) {
        exitHandlerAdded = true;
        // The stand-in's exits (frame limit, reset) and a plain return from main.
        hostAtExit(closeAtExit);
        atexit(closeAtExit);
    }
    return true;
}

bool audioOutCloseFile() {
    if (!wav) return true;
    flushTo(streamEnd());
    bool ok = !wavFailed;
    u8 header[44];
    wavHeader(header, wavFrames);
    if (fseek(wav, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, wav) != sizeof header)
        ok = false;
    if (fclose(wav) != 0) ok = false;
    wav = nullptr;
    return ok;
}

u64 audioOutFramesWritten() { return flushed; }
