// The game-level sound manager: the face of the sound engine for the game.
// It brings the engine up (cache size, sample tables, device, output mode,
// channel volumes), turns sound strings into started sounds, keeps the
// listener on the hero, plays and fades the level's ambient loop on
// channel 3, runs the dynamic combat music on channel 1 (with boss music and
// random stingers), plays the menu music, and stops, pauses and resumes the
// game's sounds.
//
// A sound string is a sample name part and modifiers: in the name '?' is any
// one character, "[a,b]" is one wildcard character (b <= 9) or two (b > 9),
// and each '!' a digit 0 to 4 tried in turn; ".wav" is appended to a name
// without an extension. "@ v" sets the volume (v >= 0) and "* f" the
// frequency factor (f > 0). The sample is chosen at random among the
// matching names of the sample table. A malformed string is fatal
// "Invalid sfx string: %s"; one that matches nothing starts nothing.
//
// A handle is the slot in its low 6 bits and a unique id above; 0 means
// nothing started. Every start returns 0 while sound is muted.
//
// Channels: 0 effects and stingers, 1 music, 2 dialogue, 3 the ambient loop,
// 4 the front end's sounds; 2, 3 and 4 follow the volumes of 0 and 1.
//
// What it reads of the game above it (the hero, the mission, the main view,
// the event list's looping sounds, the safe area) comes through the world's
// import record (the hero's position) and the sound layer's own
// (sound/imports/soundimports.h); the frame time is the frame clock's
// (runtime/base/frametime.h).
#pragma once
#include "runtime/math/hudtimer.h"
#include "runtime/math/vector.h"

constexpr int kSoundMaxMatches = 40;
constexpr int kSoundMatchNameSize = 64;  // names of at most 63 characters
constexpr int kSoundTrackNameSize = 40;  // names of at most 39 characters
constexpr int kSoundNamePartMax = 95;    // the name part of a sound string

// Dynamic music states.
enum EMusicState {
    kMusicCalm = 0,
    kMusicCombat = 1,
    kMusicCombatFading = 2,
    kMusicCombatRestart = 3,
    kMusicFading = 4,
    kMusicFadingOut = 5,
    kMusicIdle = 6,
};

class CSound {
public:
    int sampleCacheKB;         // the sample cache in KiB (4096)
    float ambientAttenuation;  // largest attenuation asked this frame, 0..1

    // Static state of the manager.
    static char musicName[kSoundTrackNameSize];
    static int hMusic;
    static char ambientSoundName[kSoundTrackNameSize];
    static int hAmbientSound;
    static float ambientGain, maxAmbientGain;
    static float ambientChannelVol, ambientChannelGoalVol, ambientChannelFadeSecondsRemaining;
    static int gameSoundsActive;
    static int resetDynamic;
    static int bossDynamic;  // 0 none, 1 boss music, 2 boss music ending
    static CVector lastEarPos;
    static int matchWavCount;
    static char matchWavList[kSoundMaxMatches][kSoundMatchNameSize];
    static int currentMusicState, previousMusicState;
    static CHUDTimer musicPlayTimer, randomPlayTimer;
    static int hStingerSnd;
    static int checkEvery15;
    static int actorCount;
    static int lastAmmoCount, lastGunType;

    // Engine set-up at program start; a missing sample table leaves every
    // sound string matching nothing. Cannot fail.
    void init();
    // Shuts the engine down; safe without init.
    void kill();
    // Re-applies the acceleration setting and the output mode of init.
    void slamSoundSettings();
    // Derives channels 2, 3 and 4 from channels 0 and 1.
    void setSfxChannelVols();

    // A sound string without a position (non-positional), at a copy of a
    // position, or following the position at (re-read at every update); the
    // handle, 0 when nothing started.
    int startSfx(void* owner, const char* sfx);
    int startSfx(void* owner, const char* sfx, const CVector& at);
    int startSfx(void* owner, const char* sfx, const CVector* at);
    // As the positioned startSfx, held back by delay seconds.
    int queueSfx(void* owner, const char* sfx, const CVector& at, float delay);
    int queueSfx(void* owner, const char* sfx, const CVector* at, float delay);
    // The common start: at (x, y, z), or following pos when it is not null,
    // with the sfx flags. Fatal on a malformed string.
    int smartStartSfx(void* owner, const char* sfx, float x, float y, float z, const CVector* pos, int flags);
    bool killSfx(int handle);
    // True while the sound of the handle plays.
    bool isSfxActive(int handle);
    // Stops every sound started for the owner.
    void killAllFor(void* owner);
    // Keeps every sample matching the pattern loaded, for good; null or ""
    // does nothing.
    void cacheSample(const char* pattern);
    // out (64 characters) = one matching sample name chosen at random, or ""
    // with a warning to the debug output.
    void determineWavToUse(char* out, const char* pattern);
    // Fills matchWavList with the table's names matching the pattern
    // (at most 40, in table order); the count. A pattern that begins with a
    // wildcard matches nothing.
    int findMatchingWavs(const char* pattern);
    // Length in seconds of the sample the string's name part names (no
    // wildcards); -1 when it cannot be described.
    float getWavTime(const char* sfx);
    // Squared distance from p to the main view's camera (to the origin
    // without a view).
    float distSqToEar(const CVector& p);

    // Music and ambience.
    void setMusic(const char* name);
    void setAmbientSound(const char* name);
    // Fades channel 3's volume factor to goal over seconds.
    void fadeAmbientSound(float goal, float seconds);
    // Asks for the ambient loop to be lowered by amount (0..1) this frame.
    void attenuateAmbient(float amount);
    // The ambient loop of a mission index ("music_AMB_L02.wav" for others).
    static const char* getAmbMusicStr(int missionIndex);
    // The combat music of a mission index ("music_HVY_L02.wav" for others).
    static const char* getCombatMusicStr(int missionIndex);

    // Dynamic music.
    void setBossDynamicMusic();
    void endBossDynamicMusic();
    void resetDynamicMusic();
    void processDynamicMusic();

    // The front end's music ("music_splash-44.wav" for null) on channel 1,
    // after the game's sounds and the sample cache are cleared.
    void startMenuMusic(const char* name);
    void stopMenuMusic();

    // Once per frame of play, under the sound lock.
    void process();
    // Starts the game's sounds (on a level's first frame), then pauses or
    // resumes them.
    void start(bool paused);
    // true kills effects and dialogue (channels 0 and 2) and lowers the
    // music to a quarter; the ambient loop and the music streams play on
    // over the pause, and so do the menus' own sounds (channel 4). false
    // brings the effects back with the ambient loop and the music.
    void pause(bool paused);
    // Kills every sound of channels 0, 1 and 2; the ambient loop plays on.
    void stop();
    // Draws the list of playing sounds from the top left of the safe area.
    void debug();

private:
    void updateListener();
    void checkStartMusic();
    void restartAmbientSound();
};

extern CSound theSoundThingy;
extern CSound* gSound;  // &theSoundThingy

// The named reverb environments: a level of the reflected sound (0 to 1),
// its decay time in seconds and the damping of its high frequencies (0 to
// 2, 1 neutral). The console device applies no reverb, so nothing reads the
// table; it is kept with the manager for a device that would.
struct SReverbPreset {
    const char* name;
    float level;
    float decaySeconds;
    float damping;
};
constexpr int kReverbPresetCount = 27;
extern const SReverbPreset presetList[kReverbPresetCount];
