// Movie playback over the THP simple player, with the movie's sound fed to
// the audio DMA from its callback.
#include "runtime/movie/movie.h"

#include <cstdio>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/os/os.h"
#include "platform/thp/thp.h"
#include "platform/vi/vi.h"
#include "platform/gx/gx.h"
#include "runtime/base/console.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/discread.h"
#include "runtime/imports/runtimeimports.h"
#include "runtime/input/controls.h"
#include "runtime/memory/heap.h"

alignas(32) short soundBuffer[2][kMovieSoundFrames * 2];
int soundBufferNumber = 0;

namespace {

void* buffer = nullptr;
const GXRenderModeObj* rmode = nullptr;
THPVideoInfo videoInfo;

// Buttons that end a movie, in the order they are looked at: Start, A, B, X, Y.
constexpr int kSkipButtons[] = {5, 0, 1, 2, 3};

s32 movieRead(DVDFileInfo* file, void* dest, s32 length, s32 offset) {
    return errorCheckDVDRead(file, dest, length, offset);
}
void movieDecodeStarted() { dvdErrorOccured = 0; }
void movieDataLate(s32 state) { checkDVDStatusCode(state); }

const THPSimpleDiscHooks kMovieDiscHooks = {movieRead, movieDecodeStarted, movieDataLate};

// Start, A, B, X or Y pressed on any pad: clears each event looked at and
// stops at the first press.
bool skipRequested() {
    for (int port = 0; port < 4; ++port) {
        for (int button : kSkipButtons) {
            int event = gController[port].buttonEvents[button];
            gController[port].buttonEvents[button] = 0;
            if (event) return true;
        }
    }
    return false;
}

}  // namespace

void AudioCallback() {
    BOOL level = OSEnableInterrupts();
    soundBufferNumber ^= 1;
    short* next = soundBuffer[soundBufferNumber];
    memset(next, 0, kMovieSoundBytes);
    THPSimpleAudioOutput(next, kMovieSoundFrames, 127);
    // The host has no data cache to write back before the DMA reads the buffer.
    AIInitDMA(next, kMovieSoundBytes);
    OSRestoreInterrupts(level);
}

int playVideo(const char* name) {
    if (!name) return 0;
    const SRuntimeImports& imports = runtimeImports();
    float winLeft, winTop, winRight, winBottom;
    imports.renderWindow(&winLeft, &winTop, &winRight, &winBottom);

    // 1. Find the file.
    char drive[kFileNameSize], dir[kFileNameSize], file[kFileNameSize], ext[kFileNameSize];
    splitFilename(name, drive, dir, file, ext);
    char folder[kFileNameSize];
    if (snprintf(folder, sizeof folder, "%s%s", drive, dir) >= static_cast<int>(sizeof folder)) return 0;
    size_t folderLength = strlen(folder);
    while (folderLength > 0 && folder[folderLength - 1] == '\\') folder[--folderLength] = '\0';
    char fileName[kFileNameSize];
    int written = snprintf(fileName, sizeof fileName, "%s%s.thp", file, ext);
    if (written < 0 || written >= static_cast<int>(sizeof fileName)) return 0;
    SFileInfo info;
    info.setName(folder, fileName);
    if (!getFileInfo(&info)) return 0;

    // 2. Sound device off, movie sound on through the audio DMA.
    const int soundDevice = imports.closeSoundDevice();
    AIInit(nullptr);
    AIRegisterDMACallback(AudioCallback);
    memset(soundBuffer[soundBufferNumber], 0, kMovieSoundBytes);
    AIInitDMA(soundBuffer[soundBufferNumber], kMovieSoundBytes);
    AIStartDMA();
    THPSimpleInit();
    THPSimpleSetDiscHooks(&kMovieDiscHooks);
    AISetDSPSampleRate(AI_SAMPLERATE_48KHZ);

    // 3. The path with forward slashes; display and texture set-up.
    char path[kFileNameSize];
    written = snprintf(path, sizeof path, "%s.thp", name);
    if (written < 0 || written >= static_cast<int>(sizeof path)) path[0] = '\0';
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = '/';
    GXSetDispCopyGamma(GX_GM_1_0);
    rmode = imports.renderMode();
    debugPrintf("GCVIDEO: Clearing Texture Cache\n");
    imports.flushTextureCache();

    // 4. Open and pre-load.
    if (!THPSimpleOpen(path)) {
        gtfoSourceFile = "gcvideo";
        gtfoSourceLine = __LINE__;
        reallyGTFO("THPSimpleOpen fail");
    }
    THPSimpleGetVideoInfo(&videoInfo);
    buffer = ourMalloc(static_cast<int>(THPSimpleCalcNeedMemory()));
    if (!buffer) {
        gtfoSourceFile = "gcvideo";
        gtfoSourceLine = __LINE__;
        reallyGTFO("Can't allocate the memory\n");
    }
    THPSimpleSetBuffer(static_cast<u8*>(buffer));
    if (!THPSimplePreLoad(FALSE)) {
        gtfoSourceFile = "gcvideo";
        gtfoSourceLine = __LINE__;
        reallyGTFO("THPSimplePreLoad fail");
    }

    // 5-6. Frames until the last one or a skip.
    const s32 last = static_cast<s32>(THPSimpleGetTotalFrame()) - 1;
    bool first = true;
    const u32 retraceBefore = VIGetRetraceCount();
    s32 drawn = -1;
    bool skip = false;
    while (!skip && drawn != last) {
        imports.beginClearedFrame();
        s32 result = THPSimpleDecode();
        if (result == THP_DECODE_FAIL) {
            gtfoSourceFile = "gcvideo";
            gtfoSourceLine = __LINE__;
            reallyGTFO("Fail to decode video data");
        }
        if (result == THP_DECODE_NO_DATA) {
            // Nothing to show: the renderer's state as the movie found it.
            imports.resetRenderState(winLeft, winTop, winRight, winBottom);
            debugPrintf("No Read buffer\n");
        } else {
            THPSimpleDrawCurrentFrame(rmode, 0, 0, rmode->fbWidth, rmode->efbHeight);
            drawn = THPSimpleGetCurrentFrame();
        }
        while (static_cast<s32>(VIGetRetraceCount() - retraceBefore) <= 0) VIWaitForRetrace();
        imports.presentFrame();
        if (first) {
            THPSimpleAudioStart();
            first = false;
        }
        skip = skipRequested();
    }

    // 7. Stop and give everything back.
    THPSimpleAudioStop();
    THPSimpleLoadStop();
    THPSimpleClose();
    ourFree(buffer);
    buffer = nullptr;
    AIReset();
    THPSimpleQuit();
    THPSimpleSetDiscHooks(nullptr);
    VIWaitForRetrace();
    VIFlush();
    GXSetNumChans(1);
    imports.restoreRenderer();

    // 8. Two blank frames.
    for (int i = 0; i < 2; ++i) imports.presentBlankFrame();

    // 9. Textures out, the game's sound back.
    imports.flushTextureCache();
    imports.openSoundDevice(soundDevice);
    return 1;
}
