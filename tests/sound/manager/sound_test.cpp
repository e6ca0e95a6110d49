// The game sound manager: sound strings and their matching, the listener on
// the hero, the next-sound options that its own starts leave behind, pause
// and resume with the game, the dynamic music's states for the hero's
// shooting and the characters near him, boss music, owners and menu music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/os/clib.h"
#include "runtime/base/frametime.h"
#include "runtime/files/pod.h"
#include "sound/imports/soundimports.h"
#include "sound/manager/sound.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/sound_fixture.h"
#include "world/imports/worldimports.h"
#include "world/scene/vorakset.h"

namespace {

// The game above the engine, as the manager sees it through the import
// records (the world's for the hero's position, its own for the rest): the
// hero's position and gun, the mission; each query is recorded.
struct FakeGame {
    // Without a hero neither the position nor the gun can be had. mainCharacter holds back the gun
    // alone: both flags must be set before the manager can see any shooting.
    bool hero = false;
    CVector position{0, 0, 0};
    bool mainCharacter = false;
    int gunType = 0, ammo = 0;
    bool triggerHeld = false;
    int missionIndex = -1;
    int gunQueries = 0, eventRestarts = 0;
};
// The import records take plain functions, which cannot carry an object, so the fakes reach the
// running test's game through this pointer. It is set in SetUp and must be valid before the
// manager makes its first query.
FakeGame* fakeGame = nullptr;

// On false the output is left as the caller had it.
bool fakeHeroPosition(CVector* out) {
    if (!fakeGame->hero) return false;
    *out = fakeGame->position;
    return true;
}
// The query is counted before the hero is checked, so refused queries count too.
bool fakeHeroGun(int* type, int* ammo, bool* trigger) {
    ++fakeGame->gunQueries;
    if (!fakeGame->hero || !fakeGame->mainCharacter) return false;
    *type = fakeGame->gunType;
    *ammo = fakeGame->ammo;
    *trigger = fakeGame->triggerHeld;
    return true;
}
int fakeMissionIndex() { return fakeGame->missionIndex; }
void fakeRestartEventSounds() { ++fakeGame->eventRestarts; }

class SoundManagerTest : public testing::Test {
protected:
    // The order matters: the samples and the import records must be in place before the manager is
    // initialised and started, since from then on it may ask for both. The test body begins with
    // the manager running and no hero.
    void SetUp() override {
        installLookupHooks();
        bringUpSampleStore();
        ASSERT_EQ(lockCount, 0);
        std::vector<podwriter::PodEntry> entries;
        std::vector<soundwriter::SampleRow> rows;
        // The pod entry and the table row come from the same tone, so their lengths agree and the
        // load is not refused. Each sample is 0.07 s at 32000, or 2240 samples.
        auto add = [&](const std::string& name, bool loop) {
            soundwriter::Adpcm a = soundwriter::encodeAdpcm(soundwriter::synthTone(700, 0.07, 32000, 0.5, 0.0, loop));
            entries.push_back({"sound\\" + name + ".gca", soundwriter::writeGca(a, 32000)});
            rows.push_back(soundwriter::rowFor(name, a, 32000, loop));
        };
        // The names are picked for the grammar tests: "doorx" shows that a range does not look at
        // the character itself, "door12" has two characters in that place, and there is no
        // "step_0x", so counting up from 0 has a miss first.
        for (const char* n : {"ping_a", "ping_b", "door1", "doorx", "door12", "step_1x", "step_2x", "stinger-01",
                              "stinger-02", "talk"})
            add(n, false);
        // 45 names, many00 to many44, are five more than the list of matches takes.
        for (int i = 0; i < 45; ++i) add("many" + std::to_string(i / 10) + std::to_string(i % 10), false);
        for (const char* n : {"music_HVY_L01", "music_HVY_L02", "music_AMB_L02", "music_kelbbeatv2",
                              "music_splash-44", "amb_loop"})
            add(n, true);
        disc.put("sound/samplelist.txt", soundwriter::writeSampleList(rows));
        ASSERT_NO_FATAL_FAILURE(mountSoundPod(disc, "TSND.POD", entries));

        // The manager's state is static and outlives the fixture, so what the previous test left
        // has to be cleared before init.
        resetManager();
        fakeGame = &fake;
        // The record is copied, changed in one place and set again, so its other functions stay as
        // they were.
        SWorldImports world = worldImports();
        world.heroPosition = fakeHeroPosition;
        setWorldImports(world);
        SSoundImports sound = soundImports();
        sound.heroGun = fakeHeroGun;
        sound.currentMissionIndex = fakeMissionIndex;
        sound.restartEventSounds = fakeRestartEventSounds;
        setSoundImports(sound);
        savedDeltaT = deltaT;
        savedFrameSeconds = frameSeconds;
        // Both frame times describe the same step of 1/30 s, one as the integer 65536 / 30 = 2184,
        // the other as a float. The tests count on 30 frames to the second.
        deltaT = 65536 / 30;
        frameSeconds = 1.0f / 30.0f;
        gSound->init();
        gSound->start(false);
        ASSERT_TRUE(soundIsActive());
        // Restarts counted while the manager was brought up are dropped, so each test counts from
        // 0.
        fake.eventRestarts = 0;
    }
    void TearDown() override {
        // The manager stops its sounds while the pod that holds their samples is still mounted.
        gSound->kill();
        gPod->unmountPodVolume("TSND.POD");
        fakeGame = nullptr;
        deltaT = savedDeltaT;
        frameSeconds = savedFrameSeconds;
        while (sfxOptionsStackPtr > 0) popSfxOptions();
        // The bottom level cannot be popped, as that is fatal, so it is overwritten with the
        // defaults. Otherwise a channel or volume set in one test would apply to the first sound
        // of the next.
        sfxOptionsStack[0] = SfxOptions();
        gSet->nearCharacterCount = 0;
        EXPECT_EQ(lockCount, 0);
    }
    static void resetManager() {
        CSound::musicName[0] = CSound::ambientSoundName[0] = 0;
        CSound::hMusic = CSound::hAmbientSound = CSound::hStingerSnd = 0;
        CSound::ambientGain = CSound::maxAmbientGain = 1.2f;
        CSound::ambientChannelVol = CSound::ambientChannelGoalVol = CSound::ambientChannelFadeSecondsRemaining = 0;
        CSound::gameSoundsActive = CSound::resetDynamic = CSound::bossDynamic = 0;
        CSound::currentMusicState = CSound::previousMusicState = kMusicIdle;
        // 15 is the length of the idle state in seconds, which the test of the music's states
        // relies on.
        CSound::musicPlayTimer.end = 15.0f;
        CSound::musicPlayTimer.reset(false);
        CSound::randomPlayTimer.reset(false);
        CSound::checkEvery15 = CSound::actorCount = CSound::lastAmmoCount = CSound::lastGunType = 0;
        gSound->ambientAttenuation = 0;
    }
    // n characters near the hero (within 16 units) and far ones after them.
    static void charactersNear(int n) {
        // The list holds squared distances: 16 units are 256, so 100 (10 units) counts as near and
        // 400 (20 units) does not. Entry 0, at distance 0, is not one of the n, which therefore
        // runs from 0 to 5.
        gSet->nearCharacterCount = 6;
        gSet->nearCharacterList[0] = {nullptr, 0.0f};
        for (int i = 1; i < 6; ++i) gSet->nearCharacterList[i] = {nullptr, i <= n ? 100.0f : 400.0f};
    }
    // A dead handle gives an empty name, which equals no sample, so a comparison with the expected
    // name fails cleanly.
    static std::string sampleOf(int handle) {
        SampleInfo info;
        return getSfxSampleInfo(handle, info) ? info.name : "";
    }
    // The handle must be live: a dead one fails the test and gives back the options as
    // constructed.
    static SfxOptions optionsOf(int handle) {
        SfxOptions o;
        EXPECT_TRUE(getSfxOptions(handle, o));
        return o;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) gSound->process();
    }
    FakeGame fake;
    ScopedImports<SWorldImports, worldImports, setWorldImports> worldRecord;
    ScopedImports<SSoundImports, soundImports, setSoundImports> soundRecord;
    int savedDeltaT = 0;
    float savedFrameSeconds = 0.0f;
    ScratchDisc disc;
};

TEST_F(SoundManagerTest, SoundStringsMatchTheTableByTheirGrammar) {
    struct Case {
        const char* sfx;
        // The set lists every sample the string may pick, not just the one that is started. For
        // "step_!x" the number is tried from 0 upwards and the first hit ends the search, so
        // "step_2x" is not in it.
        std::set<std::string> matches;  // empty: nothing starts
        float vol, freq;
    };
    // many00 to many39 are expected; many40 to many44 also fit the pattern but fall beyond the
    // limit of 40.
    std::set<std::string> first40;
    for (int i = 0; i < 40; ++i) first40.insert("many" + std::to_string(i / 10) + std::to_string(i % 10));
    const Case cases[] = {
        {"ping_a", {"ping_a"}, 1.0f, 1.0f},
        {"PING_A.wav", {"ping_a"}, 1.0f, 1.0f},
        {"ping_?", {"ping_a", "ping_b"}, 1.0f, 1.0f},
        {"ping_? @ 5.0", {"ping_a", "ping_b"}, 5.0f, 1.0f},
        {"ping_a @0.5 *1.2", {"ping_a"}, 0.5f, 1.2f},
        {"ping_a*2@3", {"ping_a"}, 3.0f, 2.0f},
        {"ping_a\t@ 0.25 \t", {"ping_a"}, 0.25f, 1.0f},
        {"door[1,3]", {"door1", "doorx"}, 1.0f, 1.0f},    // one character, whatever it is
        {"door[1,12]", {"door12"}, 1.0f, 1.0f},          // two characters
        {"door[7,7] @ 2", {"door1", "doorx"}, 2.0f, 1.0f},
        {"step_!x", {"step_1x"}, 1.0f, 1.0f},            // 0 matches nothing, 1 does
        {"none_!", {}, 1.0f, 1.0f},
        {"many??", first40, 1.0f, 1.0f},                 // the first 40 in table order
        {"?ing_a", {}, 1.0f, 1.0f},                      // begins with a wildcard
        {" ping_a", {}, 1.0f, 1.0f},                     // begins with white space
        {"nosuch @ -1", {}, 1.0f, 1.0f},                 // nothing matches: not parsed further
        {"", {}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sfx);
        std::set<std::string> chosen;
        // The pick is random, so one start proves little. With two matches and an even choice, 30
        // starts that all pick the same one would happen about once in 2^29 runs.
        for (int i = 0; i < 30; ++i) {
            int h = gSound->startSfx(nullptr, c.sfx);
            if (c.matches.empty()) {
                EXPECT_EQ(h, 0);
                break;
            }
            ASSERT_NE(h, 0);
            // The static match list belongs to the latest start, so it is read before anything
            // else is started.
            std::set<std::string> listed(CSound::matchWavList, CSound::matchWavList + CSound::matchWavCount);
            EXPECT_EQ(listed, c.matches);
            chosen.insert(sampleOf(h));
            SfxOptions o = optionsOf(h);
            EXPECT_FLOAT_EQ(o.vol, c.vol);
            EXPECT_FLOAT_EQ(o.freq, c.freq);
            EXPECT_EQ(o.flags, kSfxFlagNonSpatialized);
            // The options are read from the live sound, so the kill comes last; it also gives the
            // next try an empty set of slots.
            killAllSfx();
        }
        for (const std::string& s : chosen) EXPECT_TRUE(c.matches.count(s)) << s;
        if (c.matches.size() == 2) {
            EXPECT_EQ(chosen.size(), 2u);  // the choice is random
        }
    }
    EXPECT_EQ(sfxOptionsStackPtr, 0);
    // A volume of 0 is a valid string that plays nothing.
    EXPECT_EQ(gSound->startSfx(nullptr, "ping_a @ 0"), 0);
}

TEST_F(SoundManagerTest, MalformedSoundStringsAreFatal) {
    for (const char* sfx : {"door[3,1]", "door[1,3", "door[1]", "ping_a [1,3]", "ping_a @ -1", "ping_a * 0",
                            "ping_a @", "ping_a junk", "ping_a @ 1 x"}) {
        SCOPED_TRACE(sfx);
        // The expected message is matched as a regular expression, so the brackets, stars and
        // question marks of the sound string need a backslash. "door[3,1]" becomes "door\[3,1\]".
        std::string message = std::string("Invalid sfx string: ") + sfx;
        for (char* special = (char*)"[]*?"; *special; ++special) {
            // After an insertion the search goes on two characters further, past the backslash and
            // the character it protects; a step of one would find the same character again and
            // never end.
            for (size_t at = message.find(*special); at != std::string::npos; at = message.find(*special, at + 2))
                message.insert(at, "\\");
        }
        EXPECT_EXIT(gSound->startSfx(nullptr, sfx), testing::ExitedWithCode(10), message);
    }
}

TEST_F(SoundManagerTest, PositionsFlagsAndDelaysOfTheStarts) {
    // One sound takes a copy of its position, one follows a vector through its address, and one is
    // queued with a delay. Only the second may notice when the vector changes.
    CVector at(1, 2, 3), follow(4, 5, 6);
    int fixed = gSound->startSfx(nullptr, "ping_a", at);
    int followed = gSound->startSfx(nullptr, "ping_b", &follow);
    int queued = gSound->queueSfx(nullptr, "ping_a", at, 0.5f);
    SfxOptions f = optionsOf(fixed), g = optionsOf(followed), q = optionsOf(queued);
    EXPECT_EQ(f.flags, 0);
    EXPECT_EQ(f.pos[0], 1.0f);
    EXPECT_EQ(f.pos[2], 3.0f);
    EXPECT_EQ(g.posPtr, &follow);
    // The vector moves and no frame is run: the options already give y = 8, because the position
    // is read through the pointer.
    follow = CVector(7, 8, 9);
    EXPECT_EQ(optionsOf(followed).pos[1], 8.0f);
    EXPECT_FLOAT_EQ(q.delayRemaining, 0.5f);
    EXPECT_EQ(sfxOptionsStackPtr, 0);
    // The queued sound's delay of 0.5 must not be left for the next sound; -1 is the value of an
    // option level on which no delay was set.
    EXPECT_FLOAT_EQ(sfxOptionsStack[0].delayRemaining, -1.0f);
    // The volume part of the string is skipped for the length: 2240 samples at 32000 a second are
    // 0.07 s. A string with a wildcard has no single length and gives -1.
    EXPECT_NEAR(gSound->getWavTime("ping_a @ 3"), 2240.0 / 32000.0, 1e-6);
    EXPECT_EQ(gSound->getWavTime("ping_?"), -1.0f);
    char out[kSoundMatchNameSize];
    // Two question marks stand for exactly two characters, so "door12" is the only candidate and
    // the random choice has no say. When nothing matches, the buffer is set to an empty string
    // rather than left with the old name.
    gSound->determineWavToUse(out, "door??");
    EXPECT_STREQ(out, "door12");
    gSound->determineWavToUse(out, "nosuch");
    EXPECT_STREQ(out, "");
}

TEST_F(SoundManagerTest, KillAllForStopsOnlyThatOwnersSounds) {
    // An owner is nothing but an address, so the address of any variable will do. The sound
    // started with a null owner belongs to nobody and must survive too.
    int mine = 0, other = 0;
    int a = gSound->startSfx(&mine, "ping_a"), b = gSound->startSfx(&other, "ping_b"),
        c = gSound->startSfx(&mine, "door1"), d = gSound->startSfx(nullptr, "doorx");
    gSound->killAllFor(&mine);
    EXPECT_FALSE(gSound->isSfxActive(a));
    EXPECT_FALSE(gSound->isSfxActive(c));
    EXPECT_TRUE(gSound->isSfxActive(b));
    EXPECT_TRUE(gSound->isSfxActive(d));
    int stranger = 0;
    gSound->killAllFor(&stranger);  // an owner that never played anything
    EXPECT_TRUE(gSound->isSfxActive(b));
}

TEST_F(SoundManagerTest, TheListenerFollowsTheHeroWithAFixedOrientation) {
    fake.hero = true;
    fake.position = CVector(10, 2, 30);
    // SetUp started the manager without a hero, so it is started again to place the listener. The
    // ear sits 5 above and 4 behind in z: (10, 2, 30) gives (10, 7, 26).
    gSound->start(false);
    EXPECT_FLOAT_EQ(earPosX[0], 10.0f);
    EXPECT_FLOAT_EQ(earPosY[0], 7.0f);
    EXPECT_FLOAT_EQ(earPosZ[0], 26.0f);
    // Bank of one radian: not the identity.
    EXPECT_NEAR(earRX[0], std::cos(1.0), 1e-6);
    EXPECT_NEAR(earRY[0], std::sin(1.0), 1e-6);
    EXPECT_NEAR(earUX[0], -std::sin(1.0), 1e-6);
    EXPECT_NEAR(earUY[0], std::cos(1.0), 1e-6);
    EXPECT_NEAR(earFZ[0], 1.0, 1e-6);
    // Sent again only when the hero moved.
    applyPendingSoundChangesNow(true);
    // The pending changes were just applied, so a set position bit could only come from this
    // frame. A move of about 0.00002 is too small to send the listener again; the move to 12 is
    // not.
    fake.position = CVector(10.00002f, 2, 30);
    gSound->process();
    EXPECT_EQ(pendingEarOptions & kSfxOptPos, 0);
    fake.position = CVector(12, 2, 30);
    gSound->process();
    EXPECT_FLOAT_EQ(earPosX[0], 12.0f);
}

TEST_F(SoundManagerTest, TheManagersOwnStartsLeaveNoNextSoundOptionsBehind) {
    struct Case {
        const char* what;
        // The actions capture nothing and so fit a plain function pointer; they work through
        // gSound and the manager's static state.
        void (*act)();
    };
    const Case cases[] = {
        {"the boss music ends", [] { gSound->endBossDynamicMusic(); }},
        {"the ambient sound is set", [] { gSound->setAmbientSound("amb_loop"); }},
        {"a stinger starts", [] {
             // Setting the timer to 4 seconds brings the stinger in this very call, without
             // running 120 frames.
             CSound::randomPlayTimer.value = 4.0f;
             gSound->processDynamicMusic();
             EXPECT_NE(CSound::hStingerSnd, 0);
         }},
        {"the ambient loop is restarted by the frame", [] {
             gSound->setAmbientSound("amb_loop");
             // The loop is killed behind the manager's back while its channel volume is 1, so the
             // next frame finds it missing and has to start it again on channel 3.
             killSfx(CSound::hAmbientSound);
             CSound::ambientChannelVol = CSound::ambientChannelGoalVol = 1.0f;
             gSound->process();
             EXPECT_EQ(optionsOf(CSound::hAmbientSound).channel, 3);
         }},
        {"the music starts", [] { gSound->setMusic("music_kelbbeatv2.wav"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSound->pause(false);
        c.act();
        EXPECT_EQ(sfxOptionsStackPtr, 0);
        EXPECT_EQ(sfxOptionsStack[0].channel, 0);
        EXPECT_FLOAT_EQ(sfxOptionsStack[0].vol, 1.0f);
        // An effect started next is an effect: channel 0, its own volume,
        // and the pause stops it.
        int effect = gSound->smartStartSfx(nullptr, "ping_a", 0, 0, 0, nullptr, 1);
        ASSERT_NE(effect, 0);
        EXPECT_EQ(optionsOf(effect).channel, 0);
        EXPECT_FLOAT_EQ(optionsOf(effect).vol, 1.0f);
        // A pause kills effects but spares the music and ambient channels. An effect that had
        // picked up a leftover channel from the manager's own start would live through it.
        gSound->pause(true);
        EXPECT_FALSE(gSound->isSfxActive(effect));
        gSound->resetDynamicMusic();
    }
}

TEST_F(SoundManagerTest, PauseAndResumeWithTheGame) {
    // A level starts as the game starts it.
    gSound->pause(true);
    // The level is set up while paused, and the ambient loop must be heard once the pause ends.
    gSound->resetDynamicMusic();
    gSound->setAmbientSound("amb_loop");
    gSound->pause(false);
    EXPECT_EQ(fake.eventRestarts, 1);
    // Putting the state to calm by hand saves the 15 seconds of idle music that would come first.
    CSound::currentMusicState = CSound::previousMusicState = kMusicCalm;
    EXPECT_EQ(CSound::gameSoundsActive, 1);
    ASSERT_TRUE(gSound->isSfxActive(CSound::hAmbientSound));
    EXPECT_EQ(optionsOf(CSound::hAmbientSound).channel, 3);
    EXPECT_FLOAT_EQ(getSfxChannelVol(3), getSfxChannelVol(1));
    // Into combat: the hero shoots with two characters near.
    fake.hero = fake.mainCharacter = true;
    fake.ammo = 10;
    charactersNear(2);
    // The number of characters near is taken only every 15th frame, so these frames let the
    // manager see the two. Only then does the drop from 10 to 9 rounds count as a shot in their
    // presence.
    frames(15);
    fake.ammo = 9;
    frames(2);
    ASSERT_EQ(CSound::currentMusicState, kMusicCombat);
    ASSERT_TRUE(gSound->isSfxActive(CSound::hMusic));
    EXPECT_FLOAT_EQ(optionsOf(CSound::hMusic).vol, 3.0f);
    int effect = gSound->startSfx(nullptr, "ping_a");
    // The dialogue and menu channels are chosen on a pushed level, so the pop returns to the
    // options that effects use.
    pushSfxOptions();
    setNextSfxChannel(2);
    int dialogue = gSound->startSfx(nullptr, "talk");
    setNextSfxChannel(4);
    int menuSound = gSound->startSfx(nullptr, "ping_a");
    popSfxOptions();
    ASSERT_NE(effect, 0);
    ASSERT_NE(dialogue, 0);
    ASSERT_NE(menuSound, 0);

    gSound->pause(true);
    EXPECT_FALSE(gSound->isSfxActive(effect));
    EXPECT_FALSE(gSound->isSfxActive(dialogue));
    EXPECT_TRUE(gSound->isSfxActive(menuSound));  // the menus' own channel plays over the pause
    EXPECT_TRUE(gSound->isSfxActive(CSound::hMusic));
    EXPECT_TRUE(gSound->isSfxActive(CSound::hAmbientSound));
    EXPECT_FLOAT_EQ(optionsOf(CSound::hMusic).vol, 0.75f);  // a quarter
    EXPECT_EQ(gSound->startSfx(nullptr, "ping_a"), 0);      // effects wait for the game
    EXPECT_EQ(CSound::gameSoundsActive, 0);

    gSound->pause(false);
    EXPECT_EQ(fake.eventRestarts, 2);
    EXPECT_NE(gSound->startSfx(nullptr, "ping_a"), 0);
    // The music gets its full volume of 3 back in a frame's processing, so one frame is run before
    // it is checked.
    frames(1);
    EXPECT_FLOAT_EQ(optionsOf(CSound::hMusic).vol, 3.0f);

    // The level ends: everything but the ambient loop and the menus' channel
    // stops.
    gSound->stop();
    EXPECT_FALSE(gSound->isSfxActive(CSound::hMusic));
    EXPECT_TRUE(gSound->isSfxActive(CSound::hAmbientSound));
    EXPECT_TRUE(gSound->isSfxActive(menuSound));
    EXPECT_EQ(getActiveSfxCount(), 2);
}

TEST_F(SoundManagerTest, TheDynamicMusicFollowsTheHerosShootingAndTheCharactersNearHim) {
    struct Case {
        const char* what;
        int near;
        bool typeChanges, ammoDrops, trigger;
        // expected is the state one frame after the change. Combat needs both signs at once: a
        // shot, seen as fewer rounds with the same gun or as a held trigger, and at least two
        // characters near.
        int expected;
    };
    const Case cases[] = {
        {"shooting with one character near", 1, false, true, false, kMusicCalm},
        {"shooting with two characters near", 2, false, true, false, kMusicCombat},
        {"the trigger held with two near", 2, false, false, true, kMusicCombat},
        {"another gun taken (less ammunition, a new type)", 2, true, true, false, kMusicCalm},
        {"not shooting with five near", 5, false, false, false, kMusicCalm},
    };
    fake.hero = fake.mainCharacter = true;
    fake.missionIndex = 9;
    gSound->pause(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from calm with a fresh timer, or a combat state from the case before
        // would carry over.
        gSound->resetDynamicMusic();
        CSound::currentMusicState = CSound::previousMusicState = kMusicCalm;
        fake.gunType = 2;
        fake.ammo = 50;
        fake.triggerHeld = false;
        charactersNear(c.near);
        frames(15);  // the count of characters near is taken every 15th frame
        // The changes come after the counting frames, so the single frame below compares them with
        // the previous one. Going from 50 to 49 rounds is a shot for gun type 2, but not when the
        // type becomes 3 in the same frame.
        if (c.typeChanges) fake.gunType = 3;
        if (c.ammoDrops) fake.ammo = 49;
        fake.triggerHeld = c.trigger;
        frames(1);
        EXPECT_EQ(CSound::currentMusicState, c.expected);
        if (c.expected == kMusicCombat) {
            EXPECT_STREQ(CSound::musicName, "music_HVY_L01.wav");  // mission 9's combat music
            EXPECT_EQ(sampleOf(CSound::hMusic), "music_HVY_L01");
            EXPECT_EQ(optionsOf(CSound::hMusic).channel, 1);
        }
    }
}

TEST_F(SoundManagerTest, TheStatesOfTheDynamicMusicInTime) {
    fake.hero = fake.mainCharacter = true;
    gSound->pause(false);
    // Half a frame is added so that the cast rounds to the nearest frame: 14.5 s is 435 frames.
    auto seconds = [](double s) { frames(int(s * 30 + 0.5)); };
    // Idle: silent, no music name, then calm after 15 seconds.
    gSound->resetDynamicMusic();
    // The idle state silences even a track that was set explicitly; the next frame clears its
    // name.
    gSound->setMusic("music_AMB_L02.wav");
    frames(1);
    EXPECT_STREQ(CSound::musicName, "");
    EXPECT_FALSE(gSound->isSfxActive(CSound::hMusic));
    // With the frame above this makes 436 frames, just under 15 s at 14.53; one more second passes
    // the limit.
    seconds(14.5);
    EXPECT_EQ(CSound::currentMusicState, kMusicIdle);
    seconds(1.0);
    EXPECT_EQ(CSound::currentMusicState, kMusicCalm);

    // Combat with five near does not end; with two it ends after 10 s and
    // fades through 2 (6 s), 4 (6 s) and 5 (6 s) back to idle.
    fake.ammo = 5;
    charactersNear(5);
    // One second holds two of the 15-frame counts, so the five characters are known before the
    // shot.
    seconds(1);
    fake.ammo = 4;
    frames(1);
    ASSERT_EQ(CSound::currentMusicState, kMusicCombat);
    seconds(30);
    EXPECT_EQ(CSound::currentMusicState, kMusicCombat);
    charactersNear(2);
    // Once fewer characters are near, the 10 s of combat run on from the middle, so 5 s remain and
    // 6 are enough.
    seconds(6);  // from half the state's length
    EXPECT_EQ(CSound::currentMusicState, kMusicCombatFading);
    seconds(6);
    EXPECT_EQ(CSound::currentMusicState, kMusicFading);
    // Four characters near while fading: combat again, through the restart.
    charactersNear(4);
    seconds(1);
    EXPECT_EQ(CSound::currentMusicState, kMusicCombatRestart);
    seconds(3);
    EXPECT_EQ(CSound::currentMusicState, kMusicCombat);
    charactersNear(0);
    // Ten seconds of combat and three fading states of six each add up to 28; the extra second
    // absorbs rounding at the changes.
    seconds(10 + 6 + 6 + 6 + 1);
    EXPECT_EQ(CSound::currentMusicState, kMusicIdle);

    // Boss music: combat at once, held while it lasts, then fading.
    seconds(16);
    ASSERT_EQ(CSound::currentMusicState, kMusicCalm);
    gSound->setBossDynamicMusic();
    frames(1);
    EXPECT_EQ(CSound::currentMusicState, kMusicCombatRestart);
    // Without a boss the restart would have become plain combat within 3 s, as above. After a
    // minute it still holds.
    seconds(60);
    EXPECT_EQ(CSound::currentMusicState, kMusicCombatRestart);
    EXPECT_TRUE(gSound->isSfxActive(CSound::hMusic));
    gSound->endBossDynamicMusic();
    frames(1);
    EXPECT_EQ(CSound::currentMusicState, kMusicFading);
    EXPECT_EQ(CSound::bossDynamic, 0);
}

TEST_F(SoundManagerTest, StingersFollowFourSecondsAfterTheLastOneInTheCalm) {
    gSound->pause(false);
    gSound->resetDynamicMusic();
    // 118 frames are 3.93 s, just short of the four seconds; three more make 4.03 s.
    frames(4 * 30 - 2);
    EXPECT_EQ(CSound::hStingerSnd, 0);
    frames(3);
    ASSERT_TRUE(gSound->isSfxActive(CSound::hStingerSnd));
    std::string s = sampleOf(CSound::hStingerSnd);
    EXPECT_TRUE(s == "stinger-01" || s == "stinger-02") << s;
    EXPECT_EQ(optionsOf(CSound::hStingerSnd).channel, 0);
}

TEST_F(SoundManagerTest, TheAmbientLoopFadesOnChannelThreeAndGivesWayToSpawns) {
    gSound->pause(true);
    gSound->setAmbientSound("amb_loop");
    gSound->pause(false);
    ASSERT_TRUE(gSound->isSfxActive(CSound::hAmbientSound));
    EXPECT_FLOAT_EQ(CSound::ambientChannelVol, 1.0f);
    gSound->fadeAmbientSound(0.0f, 1.0f);
    frames(15);
    EXPECT_NEAR(CSound::ambientChannelVol, 0.5f, 0.01f);
    // Channel 3 has no level of its own: it is the fade's factor times the volume of the music
    // channel.
    EXPECT_NEAR(getSfxChannelVol(3), 0.5f * getSfxChannelVol(1), 0.01f);
    // Together with the 15 frames above this is 31, one more than the second the fade takes, so
    // rounding cannot leave a rest.
    frames(16);
    EXPECT_FLOAT_EQ(CSound::ambientChannelVol, 0.0f);
    // A spawn trigger lowers the loop by 2 % of its full gain a frame.
    for (int i = 0; i < 10; ++i) {
        // Two triggers in one frame lower the gain by a single step, whatever their strengths. Ten
        // frames of 2 % are 20 %, so 1.2 becomes 0.96.
        gSound->attenuateAmbient(0.5f);
        gSound->attenuateAmbient(0.2f);
        gSound->process();
    }
    EXPECT_NEAR(CSound::ambientGain, 1.2f * 0.8f, 1e-4);
    // With no trigger calling, the gain climbs back at the same pace and is full again after ten
    // frames.
    frames(10);
    EXPECT_NEAR(CSound::ambientGain, 1.2f, 1e-4);
}

TEST_F(SoundManagerTest, MenuMusicPlaysOnChannelOneAtMenuLevels) {
    int effect = gSound->startSfx(nullptr, "ping_a");
    ASSERT_NE(effect, 0);
    // Both levels are set first so that the outcome can tell them apart: the effects channel is
    // put to the menu's 0.5, while the music channel keeps the 0.25 it had.
    setSfxChannelVol(0, 0.9f);
    setSfxChannelVol(1, 0.25f);
    gSound->startMenuMusic(nullptr);
    EXPECT_FALSE(gSound->isSfxActive(effect));
    EXPECT_FLOAT_EQ(getSfxChannelVol(0), 0.5f);
    EXPECT_FLOAT_EQ(getSfxChannelVol(1), 0.25f);
    // The music's handle is not handed out, but the menu stopped the effect, so the first active
    // sound found has to be the music.
    int music = findFirstSfx();
    ASSERT_NE(music, 0);
    EXPECT_EQ(sampleOf(music), "music_splash-44");
    SfxOptions o = optionsOf(music);
    EXPECT_EQ(o.channel, 1);
    EXPECT_FLOAT_EQ(o.vol, 2.0f);
    EXPECT_FLOAT_EQ(streamBufferSizeInSeconds, 4.0f);
    EXPECT_EQ(sfxOptionsStackPtr, 0);
    gSound->stopMenuMusic();
    EXPECT_EQ(getActiveSfxCount(), 0);
}

TEST_F(SoundManagerTest, MissionTracks) {
    struct Case {
        int index;
        const char *ambient, *combat;
    };
    // Two missions share each pair of tracks. An index outside 0..9, here -1 and 10, falls back to
    // the second pair. Only names are compared, so the tracks need not be in the pod.
    const Case cases[] = {
        {0, "music_AMB_L01.wav", "music_HVY_L01.wav"}, {9, "music_AMB_L01.wav", "music_HVY_L01.wav"},
        {2, "music_AMB_L02.wav", "music_HVY_L02.wav"}, {6, "music_AMB_L02.wav", "music_HVY_L02.wav"},
        {3, "music_AMB_L03.wav", "music_HVY_L03.wav"}, {7, "music_AMB_L03.wav", "music_HVY_L03.wav"},
        {5, "music_AMB_L04.wav", "music_HVY_L04.wav"}, {8, "music_AMB_L04.wav", "music_HVY_L04.wav"},
        {1, "music_AMB_L05.wav", "music_HVY_L05.wav"}, {4, "music_AMB_L05.wav", "music_HVY_L05.wav"},
        {-1, "music_AMB_L02.wav", "music_HVY_L02.wav"}, {10, "music_AMB_L02.wav", "music_HVY_L02.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CSound::getAmbMusicStr(c.index), c.ambient) << c.index;
        EXPECT_STREQ(CSound::getCombatMusicStr(c.index), c.combat) << c.index;
    }
}

}  // namespace
