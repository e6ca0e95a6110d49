// The game sound manager: set-up, sound strings and their matching, the
// listener, the ambient loop and its fade, music, dynamic music with boss
// music and stingers, menu music, pause, start and stop, the sound list.
//
// Starts that change the next-sound options (channel, volume) push the
// option stack before and pop it after, so that no setting of the manager
// reaches a sound started later by someone else.
#include "sound/manager/sound.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/views/gameview.h"
#include "platform/os/clib.h"
#include "render/font/font.h"
#include "runtime/base/console.h"
#include "runtime/base/frametime.h"
#include "runtime/base/gtfo.h"
#include "runtime/base/screen.h"
#include "runtime/files/DOSIO.h"
#include "runtime/math/matrix.h"
#include "runtime/math/mathutil.h"
#include "game/loop/game.h"
#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"
#include "world/scene/vorakset.h"

// Turns sound strings into playing sounds and runs the music and ambience on top of the sound
// engine. A string passes through smartStartSfx, which parses it, matches its name against the
// sample table and starts one match under its owner's tag. Once per frame process() moves the
// listener, fades the ambient channel and steps the music state machine, all under the engine's
// lock. init() comes first, since matching needs the loaded tables; start() and pause() then set
// gameSoundsActive, which decides whether ambience restarts and how loud music is. Most of the
// state is static, including the one match list that every search overwrites.
CSound theSoundThingy;
CSound* gSound = &theSoundThingy;

char CSound::musicName[kSoundTrackNameSize];
int CSound::hMusic = 0;
char CSound::ambientSoundName[kSoundTrackNameSize];
int CSound::hAmbientSound = 0;
// The ambient loop has two separate volumes: ambientGain is the sound's own and is eased by
// process(), while ambientChannelVol scales channel 3 and is driven by fadeAmbientSound.
float CSound::ambientGain = 1.2f, CSound::maxAmbientGain = 1.2f;
float CSound::ambientChannelVol = 0.0f, CSound::ambientChannelGoalVol = 0.0f;
float CSound::ambientChannelFadeSecondsRemaining = 0.0f;
int CSound::gameSoundsActive = 0;
int CSound::resetDynamic = 0;
// 0 without boss music, 1 while it holds the music state, 2 from endBossDynamicMusic until the
// next processDynamicMusic turns it into a fade and back to 0.
int CSound::bossDynamic = 0;
CVector CSound::lastEarPos(0.0f, 0.0f, 0.0f);
int CSound::matchWavCount = 0;
char CSound::matchWavList[kSoundMaxMatches][kSoundMatchNameSize];
int CSound::currentMusicState = kMusicIdle, CSound::previousMusicState = kMusicIdle;
CHUDTimer CSound::musicPlayTimer(0.0f, 15.0f, 1.0f, kTimerHold);
CHUDTimer CSound::randomPlayTimer(0.0f, 15.0f, 1.0f, kTimerHold);
int CSound::hStingerSnd = 0;
int CSound::checkEvery15 = 0;
int CSound::actorCount = 0;
int CSound::lastAmmoCount = 0, CSound::lastGunType = 0;

namespace {

SSoundHooks hooks = {};

constexpr const char* kKelbBeat = "music_kelbbeatv2.wav";
constexpr const char* kMenuMusic = "music_splash-44.wav";
// The two ? stand for any two characters of the file name; "@ 1.0" is the volume.
constexpr const char* kStingers = "stinger-?? @ 1.0";
// Indexed by music state, in the same order as the volumes in processDynamicMusic; a new state
// needs an entry in both and a wider clamp there.
constexpr float kStateSeconds[7] = {10000.0f, 10.0f, 6.0f, 3.0f, 6.0f, 6.0f, 15.0f};
bool reverbRequested = false;

// Owners travel in the sounds' first user value as small tags: tag i + 1
// stands for ownerList[i]. A tag is given to a new owner only when no
// playing sound carries it, so 65 tags serve 64 slots.
constexpr int kOwnerTags = kSfxSlotCount + 1;
// Entries stay after their sounds end, until a new owner takes the tag over. The pointers are only
// compared, not followed, so an owner may be destroyed before its entry goes.
void* ownerList[kOwnerTags];

bool tagPlays(int tag) {
    for (const SfxSlot& s : sfxSlotList)
        if (s.uid && s.samplePtr && s.userData[0] == tag) return true;
    return false;
}

// Gives 0 for a null owner and -1 for one without a tag; callers must keep the two apart, because
// 0 is a value that sounds really carry.
int findOwnerTag(void* owner) {
    if (!owner) return 0;
    for (int i = 0; i < kOwnerTags; ++i)
        if (ownerList[i] == owner) return i + 1;
    return -1;
}

// Returns the owner's present tag if it has one, so all its sounds share it, and otherwise takes
// the first tag that is unused or silent. Nothing has to give a tag back: if the start then fails,
// no sound carries it and the next new owner can have it.
int ownerTag(void* owner) {
    int tag = findOwnerTag(owner);
    if (tag >= 0) return tag;
    for (int i = 0; i < kOwnerTags; ++i)
        if (!ownerList[i] || !tagPlays(i + 1)) {
            ownerList[i] = owner;
            return i + 1;
        }
    return 0;  // unreachable: more tags than slots
}

// Ten missions share five pairs of tracks. Mission 7 in combat gives level 2 and so
// "music_HVY_L03.wav"; an index outside 0..9, such as the -1 for no mission, takes level 1.
const char* missionTrack(int missionIndex, bool combat) {
    static const char* const amb[5] = {"music_AMB_L01.wav", "music_AMB_L02.wav", "music_AMB_L03.wav",
                                       "music_AMB_L04.wav", "music_AMB_L05.wav"};
    static const char* const hvy[5] = {"music_HVY_L01.wav", "music_HVY_L02.wav", "music_HVY_L03.wav",
                                       "music_HVY_L04.wav", "music_HVY_L05.wav"};
    int level;
    switch (missionIndex) {
    case 0: case 9: level = 0; break;
    case 2: case 6: level = 1; break;
    case 3: case 7: level = 2; break;
    case 5: case 8: level = 3; break;
    case 1: case 4: level = 4; break;
    default: level = 1; break;
    }
    return combat ? hvy[level] : amb[level];
}

// The terminating zero counts as an end, which keeps the scanning loops inside the string. The
// cast is needed because isspace is undefined for negative char values.
bool endsNamePart(char c) { return c == 0 || isspace((unsigned char)c) || c == '@' || c == '*'; }

// Copies at most 39 characters of name (null as "").
void storeTrackName(char* field, const char* name) {
    // The name must not point into the field itself, as snprintf may not copy between overlapping
    // buffers.
    snprintf(field, kSoundTrackNameSize, "%.39s", name ? name : "");
}

// The matches themselves stay in matchWavList until the next search.
int matchOrWarn(CSound& sound, const char* pattern) {
    int n = sound.findMatchingWavs(pattern);
    if (n == 0) debugPrintf("SOUND: **WARNING** No sound files found matching '%s'\n", pattern);
    return n;
}

}  // namespace

// Replaces the whole record, so an entry left null in the new one is switched off; each use in
// this code tests its entry first.
void setSoundHooks(const SSoundHooks& installed) { hooks = installed; }
const SSoundHooks& soundHooks() { return hooks; }

// ---------------------------------------------------------------------------
// Set-up.

void CSound::init() {
    sampleCacheKB = 4096;
    setNumberOfSfxChannels(3);
    // 4096 KB is 4,194,304 bytes, given as both the minimum and the maximum.
    setSampleCacheSize(4096 * 1024, 4096 * 1024);
    initSound();
    loadSampleTable("samplelist.txt");
    loadSampleTable("localized_samplelist.txt");
    openSoundDevice();
    slamSoundSettings();
    setSfxChannelVol(0, 0.335f);
    setSfxChannelVol(1, 0.201f);
    // Comes last because channels 2, 3 and 4 are computed from the volumes just given to channels
    // 0 and 1.
    setSfxChannelVols();
}

void CSound::kill() { killSound(); }

void CSound::slamSoundSettings() {
    // A negative index means that no device is selected, and asking for its details would be
    // fatal.
    if (getSelectedSoundDeviceIndex() < 0) return;
    SoundDeviceInfo info;
    getSoundDeviceInfo(getSelectedSoundDeviceIndex(), info);
    if (info.extra[1] >= 1) {
        if (getSoundAccelEnable() < 1) setSoundAccelEnable(kSoundAccelSome);
        // Fatal while sound is active, so these settings belong before startSound.
        setSoundOutputMode(16, 2, 44100);
    }
}

// Channels 2, 3 and 4 have no settings of their own, so this must run again after a change to
// channel 0, channel 1 or the ambient fade. With channel 0 at 0.335, channel 2 gets 7 * 0.335 +
// 0.25 = 2.595; with channel 1 at 0.201 and the fade halfway, channel 3 gets 0.1005.
void CSound::setSfxChannelVols() {
    enableSfxChannel(3, isSfxChannelEnabled(1));
    setSfxChannelVol(3, ambientChannelVol * getSfxChannelVol(1));
    setSfxChannelVol(2, 7.0f * getSfxChannelVol(0) + 0.25f);
    setSfxChannelVol(4, getSfxChannelVol(0));
}

// ---------------------------------------------------------------------------
// Sound strings.

int CSound::findMatchingWavs(const char* pattern) {
    // Cleared before the early returns, so a refused pattern leaves an empty list and not the
    // previous search's names.
    matchWavCount = 0;
    if (!pattern) return 0;
    char name[kFileNameSize];
    splitFilename(pattern, nullptr, nullptr, name, nullptr);
    const int prefix = (int)strcspn(name, "?*");
    if (prefix == 0) {
        debugPrintf("SOUND: **ERROR** Can't start a wav string with a wildcard: '%s'\n", pattern);
        return 0;
    }
    const int count = getSampleTableCount();
    // Binary search for the first entry whose leading characters are not below the prefix. It
    // needs the sample table sorted by name without regard to case.
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (strnicmp(getSampleTableEntryName(mid), name, prefix) < 0) lo = mid + 1;
        else hi = mid;
    }
    // Entries with the same prefix lie together, so the walk starts at the first one and ends at
    // the first entry beyond them. Matches past kSoundMaxMatches are left out.
    for (int i = lo; i < count && matchWavCount < kSoundMaxMatches; ++i) {
        const char* entry = getSampleTableEntryName(i);
        if (strnicmp(entry, name, prefix) > 0) break;
        if (simplePatternMatch(name, entry, false))
            snprintf(matchWavList[matchWavCount++], kSoundMatchNameSize, "%.63s", entry);
    }
    return matchWavCount;
}

// The string is a name, then optional "@ volume" and "* frequency" in either order, the last of a
// kind winning: "step[1,4] @ 0.5 *1.2" picks among step?.wav at volume 0.5 and frequency 1.2. The
// result is 0 when muted, for an empty string, without a match or when the engine starts nothing.
// A non-null pos takes precedence over x, y and z. A caller's channel or delay is left alone, but
// its volume, frequency, flags and position are replaced.
int CSound::smartStartSfx(void* owner, const char* sfx, float x, float y, float z, const CVector* pos, int flags) {
    if (getMute() || !sfx || !*sfx) return 0;
    // The name part, with its ranges turned into wildcards.
    const char* rest = sfx;
    char raw[kSoundNamePartMax + 1];
    int n = 0;
    while (!endsNamePart(*rest) && n < kSoundNamePartMax) raw[n++] = *rest++;
    raw[n] = 0;
    char name[kSoundNamePartMax + 8];
    int m = 0;
    for (int i = 0; raw[i];) {
        if (raw[i] != '[') {
            name[m++] = raw[i++];
            continue;
        }
        int a = 0, b = 0, used = -1;
        // %n is stored only after the closing bracket has matched, so a missing bracket leaves
        // used at -1. The shortest valid range, "[0,1]", has five characters.
        if (sscanf(raw + i, "[%d,%d]%n", &a, &b, &used) != 2 || used < 5 || a > b)
            GTFO("Invalid sfx string: %s", sfx);
        name[m++] = '?';
        if (b > 9) name[m++] = '?';
        i += used;
    }
    name[m] = 0;
    if (!strchr(name, '.')) strcat(name, ".wav");

    int count = 0;
    if (strchr(name, '!')) {
        char tried[sizeof name];
        // Every '!' takes the same digit, and the lowest digit with a match wins: if only
        // door2.wav exists, "door!" warns for 0 and 1 and then plays 2. Higher digits are not
        // tried after that.
        for (char digit = '0'; digit <= '4' && count == 0; ++digit) {
            snprintf(tried, sizeof tried, "%s", name);
            for (char* c = tried; *c; ++c)
                if (*c == '!') *c = digit;
            count = matchOrWarn(*this, tried);
        }
    } else {
        count = matchOrWarn(*this, name);
    }
    // Also keeps the remainder below from dividing by zero.
    if (count == 0) return 0;
    char chosen[kSoundMatchNameSize];
    snprintf(chosen, sizeof chosen, "%s", matchWavList[rand() % count]);

    float volume = 1.0f, frequency = 1.0f;
    for (;;) {
        while (isspace((unsigned char)*rest)) ++rest;
        if (!*rest) break;
        float value = 0.0f;
        int used = -1;
        if (*rest == '@') {
            // Written as !(value >= 0) so that a NaN is refused too, which value < 0 would let
            // through. A volume of 0 is allowed, while a frequency must be above 0.
            if (sscanf(rest, "@%f%n", &value, &used) != 1 || used < 0 || !(value >= 0.0f))
                GTFO("Invalid sfx string: %s", sfx);
            volume = value;
        } else if (*rest == '*') {
            if (sscanf(rest, "*%f%n", &value, &used) != 1 || used < 0 || !(value > 0.0f))
                GTFO("Invalid sfx string: %s", sfx);
            frequency = value;
        } else {
            GTFO("Invalid sfx string: %s", sfx);
        }
        rest += used;
    }

    // Pushed only after the whole string has been parsed, so every path from here reaches the
    // matching pop.
    pushSfxOptions();
    if (pos) setNextSfxPosPtrFloat(pos);
    else setNextSfxPos(x, y, z);
    setNextSfxFlags(flags);
    setNextSfxUserData(0, ownerTag(owner));
    setNextSfxVol(volume);
    setNextSfxFreq(frequency);
    // The :: is needed: inside the class, the member startSfx hides the engine's function.
    int handle = ::startSfx(chosen);
    popSfxOptions();
    return handle;
}

// The flag 1 is kSfxFlagNonSpatialized, so the zero position has no meaning here.
int CSound::startSfx(void* owner, const char* sfx) { return smartStartSfx(owner, sfx, 0.0f, 0.0f, 0.0f, nullptr, 1); }

int CSound::startSfx(void* owner, const char* sfx, const CVector& at) {
    return smartStartSfx(owner, sfx, at.x, at.y, at.z, nullptr, 0);
}

// Passes the address on instead of the coordinates, so the vector must stay valid for as long as
// the sound may play. A null pointer gives a spatial sound at 0, 0, 0.
int CSound::startSfx(void* owner, const char* sfx, const CVector* at) {
    return smartStartSfx(owner, sfx, 0.0f, 0.0f, 0.0f, at, 0);
}

// The delay is set outside smartStartSfx, which pushes the options again but does not touch the
// delay, so it reaches the sound. The outer pop keeps it from later sounds.
int CSound::queueSfx(void* owner, const char* sfx, const CVector& at, float delay) {
    pushSfxOptions();
    setNextSfxDelayRemaining(delay);
    int h = startSfx(owner, sfx, at);
    popSfxOptions();
    return h;
}

int CSound::queueSfx(void* owner, const char* sfx, const CVector* at, float delay) {
    pushSfxOptions();
    setNextSfxDelayRemaining(delay);
    int h = startSfx(owner, sfx, at);
    popSfxOptions();
    return h;
}

bool CSound::killSfx(int handle) { return ::killSfx(handle); }
bool CSound::isSfxActive(int handle) { return ::isSfxActive(handle); }

// The lock is required because killing a slot without it is fatal. A null owner has tag 0, so it
// stops the sounds that carry no owner; an owner without a tag stops nothing.
void CSound::killAllFor(void* owner) {
    lockSound();
    int tag = findOwnerTag(owner);
    if (tag >= 0)
        for (SfxSlot& s : sfxSlotList)
            if (s.uid && s.samplePtr && s.userData[0] == tag) s.kill();
    unlockSound();
}

// Takes a plain wildcard pattern: ranges, '!' and the volume and frequency options are understood
// by smartStartSfx alone.
void CSound::cacheSample(const char* pattern) {
    if (!pattern || !*pattern) return;
    int n = findMatchingWavs(pattern);
    for (int i = 0; i < n; ++i) touchSample(matchWavList[i], kTouchStatic);
}

// out needs room for kSoundMatchNameSize characters and is left empty when nothing matches. With
// several matches, each call may choose a different one.
void CSound::determineWavToUse(char* out, const char* pattern) {
    out[0] = 0;
    int n = findMatchingWavs(pattern);
    if (n == 0) {
        debugPrintf("SOUND: **WARNING** No sound files found matching '%s'\n", pattern ? pattern : "");
        return;
    }
    snprintf(out, kSoundMatchNameSize, "%s", matchWavList[rand() % n]);
}

// Reads the name part only and looks it up as it stands, without resolving wildcards or adding
// ".wav". The result is -1 for null, an unknown name or one too long for the buffer.
float CSound::getWavTime(const char* sfx) {
    if (!sfx) return -1.0f;
    SampleInfo info;
    int n = 0;
    while (!endsNamePart(sfx[n]) && n < kSampleNameSize - 1) {
        info.name[n] = sfx[n];
        ++n;
    }
    info.name[n] = 0;
    // The second test tells a complete name from one that was cut off at the buffer's size.
    if (!endsNamePart(sfx[n]) || !getSampleInfo(info)) return -1.0f;
    return info.lengthInSeconds();
}

// Measured from the main view's position, not from the ear that updateListener sets. Compare it
// with squared limits: 16 units is 256.
float CSound::distSqToEar(const CVector& p) {
    const CVector& eye = gMainView->position;
    float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
    return dx * dx + dy * dy + dz * dz;
}

// ---------------------------------------------------------------------------
// The listener, the ambient loop and the music.

void CSound::updateListener() {
    // Without a hero the listener stays where it was.
    CVector hero;
    if (!hooks.heroPosition || !hooks.heroPosition(&hero)) return;
    CVector ear(hero.x, hero.y + 5.0f, hero.z - 4.0f);
    float dx = ear.x - lastEarPos.x, dy = ear.y - lastEarPos.y, dz = ear.z - lastEarPos.z;
    // An ear that has not moved causes no new pending change for the device.
    if (sqrtf(dx * dx + dy * dy + dz * dz) < 0.0001f) return;
    setEarPos(ear.x, ear.y, ear.z);
    // A fixed orientation: pitch 0, heading 0, bank one radian.
    CMatrix m;
    m.genMatrix(CVector(0.0f, 0.0f, 1.0f));
    CVector r = m.xformB2I(CVector(1.0f, 0.0f, 0.0f));
    CVector u = m.xformB2I(CVector(0.0f, 1.0f, 0.0f));
    CVector f = m.xformB2I(CVector(0.0f, 0.0f, 1.0f));
    setEarOrient(r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z);
    lastEarPos = ear;
}

void CSound::checkStartMusic() {
    // Can be called at any time: it does nothing while the track plays. A track that failed to
    // start keeps its name, so a later call tries again.
    if (!soundIsActive() || ::isSfxActive(hMusic) || !musicName[0]) return;
    pushSfxOptions();
    setNextSfxChannel(1);
    if (stricmp(musicName, kKelbBeat) == 0) setNextSfxVol(3.0f);
    hMusic = startSfxNonSpatialized(musicName);
    popSfxOptions();
}

void CSound::restartAmbientSound() {
    if (!ambientSoundName[0] || ::isSfxActive(hAmbientSound)) return;
    // Cancels any fade in progress and puts the ambient channel at full volume.
    ambientChannelVol = ambientChannelGoalVol = 1.0f;
    ambientChannelFadeSecondsRemaining = 0.0f;
    // Channel 3 takes its new volume now, or the loop would not start on it.
    setSfxChannelVols();
    pushSfxOptions();
    setNextSfxChannel(3);
    setNextSfxVol(ambientGain);
    hAmbientSound = startSfxNonSpatialized(ambientSoundName);
    popSfxOptions();
}

void CSound::setMusic(const char* name) {
    if (!name) name = "";
    // Asking for the track already set leaves it playing; only a different name, ignoring case,
    // stops the old one.
    if (stricmp(name, musicName) != 0) {
        ::killSfx(hMusic);
        storeTrackName(musicName, name);
    }
    checkStartMusic();
}

// Stops the old loop even if the name is the same. While game sounds are off the name is only
// stored, and process() or restartAmbientSound starts it later.
void CSound::setAmbientSound(const char* name) {
    ::killSfx(hAmbientSound);
    storeTrackName(ambientSoundName, name);
    if (gameSoundsActive && ambientSoundName[0]) {
        pushSfxOptions();
        setNextSfxVol(2.0f);
        hAmbientSound = startSfxNonSpatialized(ambientSoundName);
        popSfxOptions();
    }
}

// Only records the request; process() does the moving. With seconds at 0 or below, the goal is
// reached at the next process().
void CSound::fadeAmbientSound(float goal, float seconds) {
    ambientChannelGoalVol = goal;
    ambientChannelFadeSecondsRemaining = seconds;
}

// The strongest request of a frame wins: 0.3 and 0.5 give 0.5. process() uses it once and clears
// it, so a caller must repeat it each frame for as long as it should last.
void CSound::attenuateAmbient(float amount) {
    float a = amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
    if (a > ambientAttenuation) ambientAttenuation = a;
}

const char* CSound::getAmbMusicStr(int missionIndex) { return missionTrack(missionIndex, false); }
const char* CSound::getCombatMusicStr(int missionIndex) { return missionTrack(missionIndex, true); }

// ---------------------------------------------------------------------------
// Dynamic music.

void CSound::setBossDynamicMusic() { bossDynamic = 1; }

void CSound::endBossDynamicMusic() {
    bossDynamic = 2;
    // The boss music's end sound would go on channel 1 at volume 4; with no
    // end sound to start, the settings stay inside their push and pop.
    pushSfxOptions();
    setNextSfxChannel(1);
    setNextSfxVol(4.0f);
    popSfxOptions();
}

// Runs the state machine at once, so the old music has been dealt with by the time this returns.
void CSound::resetDynamicMusic() {
    resetDynamic = 1;
    bossDynamic = 0;
    processDynamicMusic();
}

void CSound::processDynamicMusic() {
    // The music's full volume is 3.0 in play and 0.75 otherwise.
    const float v = gameSoundsActive ? 3.0f : 3.0f * 0.25f;
    const float vol[7] = {0.0f, v, v / 2.0f, v, v / 2.0f, 0.0f, 0.0f};
    auto clampState = [](int s) { return s < 0 || s > 6 ? (int)kMusicIdle : s; };
    currentMusicState = clampState(currentMusicState);
    previousMusicState = clampState(previousMusicState);

    // 1. The characters near the hero, every 15th call.
    if (++checkEvery15 >= 15 && !resetDynamic) {
        checkEvery15 = 0;
        actorCount = 0;
        int listed = gSet->nearCharacterCount < kMaxNearCharacters ? gSet->nearCharacterCount
                                                                       : kMaxNearCharacters;
        // Entry 0 is skipped and at most five are looked at, so actorCount lies in 0..5. The
        // distance limit is 16 units, squared.
        for (int i = 1; i <= 5 && i < listed; ++i)
            if (gSet->nearCharacterList[i].distanceSq < 256.0f) ++actorCount;
    }
    // 2. The state's timer. A state ends when its timer reaches its length;
    // every change of state (an end, the boss music ending, a reset, an
    // escalation) starts the new state's timer afresh.
    musicPlayTimer.end = kStateSeconds[currentMusicState];
    musicPlayTimer.update();
    const float f = musicPlayTimer.value / musicPlayTimer.end;
    bool ended = musicPlayTimer.value >= musicPlayTimer.end;
    bool changed = false;
    // Only notes the change; the timer is restarted at the end, since the current state's step may
    // still read it.
    auto goTo = [&](int state) {
        previousMusicState = currentMusicState;
        currentMusicState = state;
        changed = true;
    };
    // 3. The boss music ending.
    if (bossDynamic == 2) {
        bossDynamic = 0;
        // The previous state is set by hand so that the fade starts from the fading combat volume,
        // whatever state was in force. The timer's end belonged to the old state and is dropped.
        previousMusicState = kMusicCombatFading;
        currentMusicState = kMusicFading;
        ended = false;
        changed = true;
    }
    // 4. The cross-fade of the music.
    const float musicVol = vol[previousMusicState] + (vol[currentMusicState] - vol[previousMusicState]) * f;
    setSfxVol(hMusic, musicVol);
    // 5. A reset.
    if (resetDynamic) {
        // The idle step further down runs in this same call: it stops the music, clears its name
        // and brings the ambient loop back from 0 to ambientGain.
        currentMusicState = previousMusicState = kMusicIdle;
        ended = false;
        changed = true;
        setSfxVol(hAmbientSound, 0.0f);
        setSfxVol(hMusic, 0.0f);
        ::killSfx(hStingerSnd);
        resetDynamic = 0;
    }
    // 6. Stingers while calm or idle, four seconds after the last one ended.
    if (currentMusicState == kMusicIdle || currentMusicState == kMusicCalm) {
        if (::isSfxActive(hStingerSnd)) {
            randomPlayTimer.reset(false);
        } else {
            randomPlayTimer.end = 4.0f;
            randomPlayTimer.update();
            if (randomPlayTimer.value >= 4.0f) {
                pushSfxOptions();
                setNextSfxChannel(0);
                // The timer is not reset here; the next call that finds the stinger playing does
                // it.
                hStingerSnd = smartStartSfx(this, kStingers, 0.0f, 0.0f, 0.0f, nullptr, 1);
                popSfxOptions();
            }
        }
    }
    // 7. The state's own step.
    switch (currentMusicState) {
    case kMusicIdle:
        if (ended) goTo(kMusicCalm);
        if (musicName[0]) {
            ::killSfx(hMusic);
            // With the name cleared, the next setMusic sees a different track and starts it, even
            // if it is the one just stopped.
            musicName[0] = 0;
        }
        setSfxVol(hAmbientSound, ambientGain);
        break;
    case kMusicCalm: {
        bool fires = false;
        int type = 0, ammo = 0;
        bool trigger = false;
        if (hooks.heroGun && hooks.heroGun(&type, &ammo, &trigger)) {
            // A shot is seen as less ammunition in the same gun: 30 then 29 counts. Changing to a
            // gun that holds less does not, which is why the type is compared.
            fires = (type == lastGunType && ammo < lastAmmoCount) || trigger;
            lastAmmoCount = ammo;
            lastGunType = type;
        }
        // Combat music needs both a shot and at least two characters nearby.
        if (fires && actorCount > 1) {
            setMusic(getCombatMusicStr(hooks.currentMissionIndex ? hooks.currentMissionIndex() : -1));
            goTo(kMusicCombat);
        }
        setSfxVol(hAmbientSound, ambientGain);
        break;
    }
    case kMusicCombat:
        setSfxVol(hMusic, v);
        setSfxVol(hAmbientSound, 0.0f);
        // With all five counted characters near, combat cannot end and its timer is held at half
        // or less. Once some leave, at least half of the state's length still has to pass.
        if (actorCount > 4) {
            if (musicPlayTimer.value > musicPlayTimer.end / 2.0f) musicPlayTimer.value = musicPlayTimer.end / 2.0f;
            ended = false;
        }
        if (ended) {
            goTo(kMusicCombatFading);
            setSfxVol(hAmbientSound, ambientGain);
        }
        break;
    case kMusicCombatFading:
        if (ended) goTo(kMusicFading);
        break;
    case kMusicCombatRestart:
        if (ended) goTo(kMusicCombat);
        break;
    case kMusicFading:
        if (ended) goTo(kMusicFadingOut);
        break;
    case kMusicFadingOut:
        if (ended) {
            goTo(kMusicIdle);
            float full = v > 0.0f ? v : 1.0f;
            setSfxVol(hAmbientSound, ambientGain * (v - musicVol) / full);
        }
        break;
    }
    // 8. Escalation.
    bool crowded = actorCount > 3 && (currentMusicState == kMusicCombatFading ||
                                      currentMusicState == kMusicFading || currentMusicState == kMusicFadingOut);
    // Comes after the state's own step and so overrides its choice. Four near characters bring
    // fading music back to combat.
    if (crowded || (bossDynamic == 1 && currentMusicState != kMusicCombat)) {
        goTo(kMusicCombatRestart);
        setMusic(getCombatMusicStr(hooks.currentMissionIndex ? hooks.currentMissionIndex() : -1));
    }
    // 9. Boss music holds the state.
    if (bossDynamic == 1) musicPlayTimer.reset(false);
    // 10. A new state starts its timer.
    if (changed) {
        musicPlayTimer.end = kStateSeconds[currentMusicState];
        musicPlayTimer.reset(false);
    }
}

// ---------------------------------------------------------------------------
// Menu music, the frame's step, start, pause and stop.

void CSound::startMenuMusic(const char* name) {
    // The two volume limits apply even when muted, and stopMenuMusic does not lift them.
    emptySampleCache();
    if (getSfxChannelVol(1) > 0.3f) setSfxChannelVol(1, 0.3f);
    if (getSfxChannelVol(0) > 0.5f) setSfxChannelVol(0, 0.5f);
    if (getMute()) return;
    stop();
    setMasterReverb(0, 0.0f, 0);
    // Puts the listener at the origin with unrotated axes. lastEarPos is not touched; start()
    // invalidates it before the game's listener is placed again.
    setEarPos(0.0f, 0.0f, 0.0f);
    setEarOrient(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    setEarVel(0.0f, 0.0f, 0.0f);
    if (!soundIsActive()) startSound();
    pushSfxOptions();
    setNextSfxChannel(1);
    setNextSfxFlagsOn(kSfxFlagNonSpatialized);
    setNextSfxVol(2.0f);
    const float buffer = streamBufferSizeInSeconds;
    ::startSfx(name ? name : kMenuMusic);
    streamBufferSizeInSeconds = buffer;
    popSfxOptions();
}

// The menu track's handle is not kept, so it is stopped through its channel.
void CSound::stopMenuMusic() { stop(); }

// The lock spans the whole step, so its changes are not handed to the device halfway through.
void CSound::process() {
    lockSound();
    updateListener();
    const float dt = frameSeconds;
    if (ambientChannelFadeSecondsRemaining > dt) {
        // Covers the share dt / remaining of what is left, which makes the fade linear: from 0 to
        // 1 over one second in steps of 0.25, it reaches 0.25, then 0.5. The last step jumps to
        // the goal, which avoids overshooting and a division by zero.
        ambientChannelVol += (ambientChannelGoalVol - ambientChannelVol) * dt / ambientChannelFadeSecondsRemaining;
        ambientChannelFadeSecondsRemaining -= dt;
    } else {
        ambientChannelVol = ambientChannelGoalVol;
        ambientChannelFadeSecondsRemaining = 0.0f;
    }
    // After the fade, because channel 3 is computed from ambientChannelVol.
    setSfxChannelVols();
    if (ambientSoundName[0] && !::isSfxActive(hAmbientSound)) {
        ::killSfx(hAmbientSound);
        if (gameSoundsActive) {
            // On the ambient loop's own channel, like the other restarts.
            pushSfxOptions();
            setNextSfxChannel(3);
            setNextSfxVol(2.0f);
            hAmbientSound = startSfxNonSpatialized(ambientSoundName);
            popSfxOptions();
        }
    }
    if (!reverbRequested) {
        reverbRequested = true;
        setMasterReverb(0, 1.0f, 0);
    }
    processDynamicMusic();
    // The gain's share of its maximum moves 0.02 per call, not per second, towards 1 minus the
    // attenuation: from full to half takes about 25 calls. The new gain is heard from the next
    // call, as the music step has already run.
    const float target = 1.0f - ambientAttenuation;
    float r = maxAmbientGain != 0.0f ? ambientGain / maxAmbientGain : 0.0f;
    if (r > target) r -= 0.02f;
    else if (r < target) r += 0.02f;
    ambientGain = maxAmbientGain * r;
    ambientAttenuation = 0.0f;
    unlockSound();
}

void CSound::start(bool paused) {
    gameSoundsActive = 0;
    for (int c = 0; c <= 2; ++c) {
        enableSfxChannel(c, false);
        enableSfxChannel(c, true);
    }
    // A position far from any hero forces updateListener to send the ear again, even if the hero
    // has not moved.
    lastEarPos = CVector(1e10f, 1e10f, 1e10f);
    setEarVel(0.0f, 0.0f, 0.0f);
    updateListener();
    if (!soundIsActive()) {
        setMasterReverb(0, 0.0f, 0);
        startSound();
    }
    // start() and pause() call each other; this return ends the chain when the device does not
    // start.
    if (!soundIsActive()) return;
    pause(paused);
}

void CSound::pause(bool paused) {
    if (paused) {
        enableSfxChannel(0, false);
        enableSfxChannel(2, false);
        // Cleared before the music step, so that music, whose channel 1 stays on, drops to a
        // quarter of its volume.
        gameSoundsActive = 0;
        processDynamicMusic();
        setSfxChannelVols();
        checkStartMusic();
        return;
    }
    if (!soundIsActive()) start(false);
    enableSfxChannel(0, true);
    enableSfxChannel(2, true);
    if (hooks.restartEventSounds) hooks.restartEventSounds();
    gameSoundsActive = 1;
    // Channels 0 and 2 are back on by now, and the derived volumes are set again afterwards.
    restartAmbientSound();
    setSfxChannelVols();
    checkStartMusic();
}

void CSound::stop() {
    // The track names are kept, so a later start can bring the music and the ambient loop back.
    gameSoundsActive = 0;
    for (int c = 0; c <= 2; ++c) {
        enableSfxChannel(c, false);
        enableSfxChannel(c, true);
    }
}

void CSound::debug() {
    if (!gMediumFont) return;
    const int lineHeight = (int)((float)gMediumFont->lineHeight * gMediumFont->scale);
    const int left = gGame->getSafeAreaBorderX();
    const int top = gGame->getSafeAreaBorderY();
    const int bottom = PIXY - top;
    int x = left, y = top;
    for (int h = findFirstSfx(); h; h = findNextSfx(h)) {
        SampleInfo info;
        if (!getSfxSampleInfo(h, info)) continue;
        char letter = info.cacheControl == 1 ? 'F' : info.cacheControl == 2 ? 'S' : 'N';
        // A sample without a known length has no relative position and shows 0.
        float at = info.length > 0 ? getSfxPlaybackPos(h, kSamplePosRelative) : 0.0f;
        char line[96];
        snprintf(line, sizeof line, "%c %.2f %s", letter, (double)at, info.name);
        // Starts a new column half a screen to the right when the next line would cross the
        // bottom. The y > top test lets each column take at least one line, even if a line is
        // taller than the screen.
        if (y + lineHeight > bottom && y > top) {
            y = top;
            x += PIXX / 2;
        }
        gMediumFont->drawText(line, x, y, 0xFFFFFFFFu, 0xFF000000u);
        // Moves down by at least 1, so a font with zero height still advances.
        y += lineHeight > 0 ? lineHeight : 1;
    }
}
