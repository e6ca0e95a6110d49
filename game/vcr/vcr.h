// Recorded input: a mission can hand a character's controls to a recording
// instead of the pad or the AI. The player replays a file of timed control
// frames (analog values and button bits) into the character's control
// record, frame by frame, as if someone were holding the stick and pressing
// the buttons; buttons go through SGameButton::process, so a button recorded
// as held over several frames is one press and a continuous hold.
//
// Recordings live in the folder "data" (little-endian, version 1: the
// version, the frame count, then 24 bytes a frame; tools/lib/vcrwriter.h
// writes them). They are read once into a cache of 32 and shared by every
// later load of the same name until the mission resets the cache. Only one
// recording plays at a time. Every failure to read one is fatal.
#pragma once
#include "platform/os/types.h"

class CInStream;
class CVorakActor;
struct SControls;

// One control frame, in memory as in the file.
struct SVcrFrame {
    float duration;  // seconds the frame stays in force
    float move, turn, look, strafe;
    u32 buttons;     // bit i: logical button i held (0 to 27)
};

constexpr int kVcrFileVersion = 1;
constexpr int kVcrCacheSize = 32;
constexpr int kVcrNameSize = 64;  // names of at most 63 characters
constexpr int kVcrHeaderBytes = 8;
constexpr int kVcrFrameBytes = 24;

struct SVcrCacheEntry {
    char name[kVcrNameSize];
    int frameCount;
    SVcrFrame* frames;  // game heap, frameCount frames
};

class CVcr {
public:
    // The character whose controls the recording drives; null when none. The
    // one who starts a recording sets it after load.
    CVorakActor* character = nullptr;
    // 0 idle, 1 playing, 2 finished.
    int state = 0;
    int frameCount = 0;
    const SVcrFrame* frames = nullptr;  // the cache's
    int currentFrame = 0;               // the frame in force
    float frameTime = 0.0f;             // seconds spent in it

    SVcrCacheEntry cacheList[kVcrCacheSize] = {};
    int cacheCount = 0;

    // Both as resetCache. Neither can fail.
    void init();
    void kill();
    // Stops the player and frees every cached recording. Cannot fail.
    void resetCache();
    // Reads the recording "data\<name>" into the cache. Fatal as
    // loadIntoCache, and "Can't open %s" when the file cannot be opened.
    void cache(const char* name);
    // Reads a recording from the stream into the next cache entry; its index.
    // Fatal: "CVcr::load - cache full" with 32 in use; a name over 63
    // characters; "%s is corrupt" for a short read, a frame count of 0 or one
    // beyond the stream's length; "%s is version %d - must be version %d";
    // "Out of memory loading %s".
    int loadIntoCache(const char* name, CInStream& in);
    // Starts playing a recording from its first frame, loading it on a cache
    // miss (with a warning) as cache does, with its failures.
    void load(const char* name);
    // Stops the player: idle, no character. Cannot fail.
    void freeMemory();
    // Advances the recording by dt seconds and writes the frame then in force
    // into the record; false (the record untouched) when nothing plays or the
    // recording has just run out. The last frame only marks the end: its
    // values are never applied.
    bool playback(SControls& controls, float dt);
};

extern CVcr theVcr;
extern CVcr* gVcr;  // &theVcr
