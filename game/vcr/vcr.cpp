// Recorded input: the recording cache and the player.
#include "game/vcr/vcr.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "game/controls/controlrecord.h"
#include "platform/os/byteorder.h"
#include "platform/os/clib.h"
#include "runtime/base/gtfo.h"
#include "runtime/files/stream.h"

// Replays timed control frames into a control record from a fixed table of recordings. load looks
// the name up in the table, or has loadIntoCache read the file into the next entry, and points the
// player at that entry's frames; playback then walks them by elapsed time. The table owns the
// frame arrays and the player only borrows one, so resetCache stops the player before it deletes
// them.
CVcr theVcr;
CVcr* gVcr = &theVcr;

namespace {

const char kVcrFolder[] = "data";

// The bytes left in the stream after its position; -1 when the stream
// cannot tell.
long bytesLeft(CInStream& in) {
    const int at = in.tell();
    if (at < 0 || in.seek(0, SEEK_FROM_END) != 1) return -1;
    const int end = in.tell();
    // The caller goes on to read the frames from here, so the measuring must leave the position
    // where it was.
    in.seek(at, SEEK_FROM_START);
    return end < at ? -1 : long(end) - at;
}

void openRecording(CInStreamFile& file, const char* name) {
    if (!file.open(kVcrFolder, name, FILE_MODE_BINARY)) GTFO("Can't open %s", name);
}

}  // namespace

void CVcr::init() { resetCache(); }

void CVcr::kill() { resetCache(); }

void CVcr::resetCache() {
    debugPrintf("VCR: resetCache\n");
    freeMemory();
    for (int i = 0; i < cacheCount; ++i) {
        delete[] cacheList[i].frames;
        cacheList[i] = SVcrCacheEntry{};
    }
    cacheCount = 0;
}

void CVcr::cache(const char* name) {
    debugPrintf("VCR: cache(%s)\n", name);
    CInStreamFile file;
    openRecording(file, name);
    loadIntoCache(name, file);
    file.close();
}

int CVcr::loadIntoCache(const char* name, CInStream& in) {
    if (cacheCount >= kVcrCacheSize) GTFO("CVcr::load - cache full");
    if (strlen(name) >= sizeof cacheList[0].name)
        GTFO("CVcr::load - file name %s is too long - max %d characters", name, kVcrNameSize - 1);

    u8 word[4];
    if (in.read(word, 4) != 4) GTFO("%s is corrupt", name);
    const u32 version = byteorder::readLE32(word);
    if (version != u32(kVcrFileVersion))
        GTFO("%s is version %d - must be version %d", name, int(version), kVcrFileVersion);

    if (in.read(word, 4) != 4) GTFO("%s is corrupt", name);
    const u32 count = byteorder::readLE32(word);
    // No frame to start from, more frames than an int counts in bytes, or
    // more than the stream holds: the file cannot be what it claims.
    const long left = bytesLeft(in);
    // With 48 bytes left a count of 2 passes and 3 fails, since 48 / 24 is 2; extra bytes after
    // the frames are accepted. When the length is unknown (-1), the read of each frame below
    // catches a short file.
    if (count == 0 || count > u32(INT_MAX / kVcrFrameBytes) ||
        (left >= 0 && long(count) > left / kVcrFrameBytes))
        GTFO("%s is corrupt", name);

    SVcrFrame* frames = new (std::nothrow) SVcrFrame[count];
    if (!frames) GTFO("Out of memory loading %s", name);
    for (u32 i = 0; i < count; ++i) {
        u8 b[kVcrFrameBytes];
        if (in.read(b, kVcrFrameBytes) != kVcrFrameBytes) {
            // No cache entry owns the array yet, so resetCache would not find it.
            delete[] frames;
            GTFO("%s is corrupt", name);
        }
        SVcrFrame& f = frames[i];
        f.duration = byteorder::readLEFloat(b + 0);
        f.move = byteorder::readLEFloat(b + 4);
        f.turn = byteorder::readLEFloat(b + 8);
        f.look = byteorder::readLEFloat(b + 12);
        f.strafe = byteorder::readLEFloat(b + 16);
        f.buttons = byteorder::readLE32(b + 20);
    }

    // The entry is taken only once every frame has been read, so cacheCount covers complete
    // recordings only.
    const int index = cacheCount++;
    SVcrCacheEntry& e = cacheList[index];
    snprintf(e.name, sizeof e.name, "%s", name);
    e.frameCount = int(count);
    e.frames = frames;
    return index;
}

void CVcr::load(const char* name) {
    debugPrintf("VCR: prepareing to play '%s'\n", name);
    freeMemory();
    int index = -1;
    // The comparison ignores case and the first match wins, so a name cached twice plays from the
    // earlier entry.
    for (int i = 0; i < cacheCount && index < 0; ++i)
        if (stricmp(cacheList[i].name, name) == 0) index = i;
    if (index < 0) {
        debugPrintf("VCR: **WARNING** cache miss on VCR file '%s'.\n", name);
        debugPrintf("VCR:             Please call cacheVcrFile(%s) in the initSection of the script\n", name);
        CInStreamFile file;
        openRecording(file, name);
        index = loadIntoCache(name, file);
        file.close();
    }
    // Later loads fill other entries and leave this array in place, so the pointer holds until
    // resetCache.
    frames = cacheList[index].frames;
    frameCount = cacheList[index].frameCount;
    state = 1;
    currentFrame = 0;
    frameTime = 0.0f;
}

// Despite the name nothing is deleted here: the frames stay in the cache for the next load. Since
// load calls this too, a character set before load is lost.
void CVcr::freeMemory() {
    character = nullptr;
    state = 0;
    frameCount = 0;
    frames = nullptr;
    currentFrame = 0;
    frameTime = 0.0f;
}

bool CVcr::playback(SControls& controls, float dt) {
    // Idle has no frames to read, finished none left to apply.
    if (state != 1 || !frames || currentFrame < 0 || currentFrame >= frameCount) return false;
    // Taken before the frame advances, so that process can compare the buttons of the last call
    // with those in force now.
    const u32 previous = frames[currentFrame].buttons;
    frameTime += dt;
    for (;;) {
        // Tested before the duration, so a recording of one frame finishes on its first call.
        if (currentFrame >= frameCount - 1) {
            state = 2;
            return false;
        }
        // One call can pass several frames and carries the remainder over: with durations of 0.1
        // and a dt of 0.15, frame 1 is in force with 0.05 spent. The negated test also leaves the
        // loop when the time is not a number.
        if (!(frameTime >= frames[currentFrame].duration)) break;
        frameTime -= frames[currentFrame].duration;
        ++currentFrame;
    }
    const SVcrFrame& f = frames[currentFrame];
    controls.move = f.move;
    controls.turn = f.turn;
    controls.look = f.look;
    controls.strafe = f.strafe;
    for (int i = 0; i < kLogicalButtonCount; ++i)
        controls.buttons[i].process((f.buttons >> i) & 1, (previous >> i) & 1, dt);
    return true;
}
