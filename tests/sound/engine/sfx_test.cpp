// The sound engine on the console device: lock, slots and handles, options
// and their stack, channels, the distance law, Doppler, fades, seek and kill,
// the cache's failure paths, and a sound reaching the audio output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/audio/audio_out.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "runtime/base/console.h"
#include "tests/support/sound_fixture.h"

namespace {

// Each fatal call runs in the death test's child process, so the count in this process stays at 99
// after the failed lock. The 99 unlocks then bring it back to 0, which the last two checks need:
// both unlockSound and pollSfx are fatal only while nothing holds the lock.
TEST(SoundLock, NestsTo99AndIsFatalBeyondOrBelow) {
    for (int i = 0; i < 99; ++i) lockSound();
    EXPECT_EQ(lockCount, 99);
    EXPECT_EXIT(lockSound(), testing::ExitedWithCode(10), "lockSound - lock imbalance\\?");
    for (int i = 0; i < 99; ++i) unlockSound();
    EXPECT_EXIT(unlockSound(), testing::ExitedWithCode(10), "unlockSound - sound was not locked!");
    EXPECT_EXIT(pollSfx(), testing::ExitedWithCode(10), "SfxSlot::pollSfx - must be locked!");
}

// With a single device, index 1 is the first one out of range. The console query answers it with
// false, while the general getSoundDeviceInfo treats the same index as fatal.
TEST(SoundDevices, OneConsoleDeviceIsListedAndChosen) {
    SoundDeviceInfo info;
    EXPECT_FALSE(getSoundDeviceInfoConsole(1, info));
    EXPECT_EQ(getSoundDeviceCount(), 1);
    EXPECT_EQ(defaultSoundDeviceIndex(), 0);
    getSoundDeviceInfo(0, info);
    EXPECT_STREQ(info.name, "Console Sound Device");
    EXPECT_EQ(info.type, 5);
    EXPECT_EQ(info.accel, 2);
    EXPECT_EXIT(getSoundDeviceInfo(1, info), testing::ExitedWithCode(10), "getSoundDeviceInfo - invalid index");
}

class SfxTest : public SoundEngineTest {
protected:
    // The pod entry holds a well-formed sample of 56 silent samples, so a test can pair it with a
    // table row that says something else.
    void mountPodWith(const std::string& name) {
        std::vector<podwriter::PodEntry> entries = {
            {"sound\\" + name + ".gca", soundwriter::writeGca(soundwriter::encodeAdpcm(std::vector<int16_t>(56, 0)), 32000)}};
        ASSERT_NO_FATAL_FAILURE(mountSoundPod(disc, "ZERO.POD", entries));
    }
    void SetUp() override {
        SoundEngineTest::SetUp();
        // At 32000 samples a second "beep" is 8000 samples and plays once; "hum" is 3200 samples
        // and loops, so it stays active until something kills it. Both are cached here so that the
        // tests can start them by name.
        putTone(disc, "beep", 1000, 0.25, 32000, false);
        putTone(disc, "hum", 400, 0.1, 32000, true);
        ASSERT_TRUE(touchSample("beep", kTouchCache));
        ASSERT_TRUE(touchSample("hum", kTouchCache));
    }
};

TEST_F(SfxTest, HandlesCarryTheSlotAndAUniqueIdAndStopMatchingWhenKilled) {
    // The id counter is advanced before it is used: from 1 the first handle gets id 2. A handle is
    // the id shifted left by 6 with the slot in the low 6 bits, so id 2 in slot 0 is 128.
    nextUid = 1;
    int h = startSfxNonSpatialized("beep.wav");
    ASSERT_NE(h, 0);
    EXPECT_EQ(h & 63, 0);
    EXPECT_EQ(unsigned(h) >> 6, 2u);  // the first id after power-on is 2
    EXPECT_TRUE(isSfxActive(h));
    EXPECT_TRUE(killSfx(h));
    // A stale handle and 0 must behave alike: each call refuses them with false, or with -1 for
    // the position, and touches no slot.
    for (int dead : {h, 0}) {
        EXPECT_FALSE(isSfxActive(dead));
        EXPECT_FALSE(killSfx(dead));
        EXPECT_FALSE(setSfxVol(dead, 0.5f));
        EXPECT_EQ(getSfxPlaybackPos(dead, kSamplePosSamples), -1.0f);
    }
    int again = startSfxNonSpatialized("beep");
    EXPECT_EQ(again & 63, 0);  // the slot is reused, the old handle stays dead
    EXPECT_NE(again, h);
    EXPECT_FALSE(isSfxActive(h));
    // From 0xFFFFFE the next id is 1, so the counter wraps without giving out 0. A handle with id
    // 0 in slot 0 would be 0, the value that means no sound. The previous beep still holds its
    // slot; the shift drops the slot bits before the comparison.
    nextUid = 0xFFFFFE;
    int wrapped = startSfxNonSpatialized("beep");
    EXPECT_EQ(unsigned(wrapped) >> 6, 1u);
}

// The slot number has 6 bits, hence 64 sounds at most. The 65th start returns 0 and evicts nobody,
// which the looping sample makes visible: none of the 64 can end by itself during the rendering.
TEST_F(SfxTest, SixtyFourSlotsThenZeroAndEveryoneKeepsPlaying) {
    std::vector<int> handles;
    for (int i = 0; i < 64; ++i) handles.push_back(startSfxNonSpatialized("hum"));
    for (int h : handles) ASSERT_NE(h, 0);
    EXPECT_EQ(getActiveSfxCount(), 64);
    EXPECT_EQ(startSfxNonSpatialized("hum"), 0);
    render(2);
    for (int h : handles) EXPECT_TRUE(isSfxActive(h));
    int n = 0;
    // The walk hands each handle back to get the next one and ends at 0.
    for (int h = findFirstSfx(); h; h = findNextSfx(h)) ++n;
    EXPECT_EQ(n, 64);
}

TEST_F(SfxTest, OptionsStackChannelsAndVolumesDecideWhatStarts) {
    // Options set for the next sound stay in force after a start, even a refused one, so the
    // volume has to be put back to 1 before going on.
    setNextSfxVol(0.0f);
    EXPECT_EQ(startSfx("beep"), 0);
    setNextSfxVol(1.0f);
    // Channel 5 is chosen on a pushed level, and the matching pop further down drops that choice
    // again.
    pushSfxOptions();
    setNextSfxChannel(5);
    enableSfxChannel(5, false);
    EXPECT_EQ(startSfx("beep"), 0);
    EXPECT_EQ(startSfx("not-on-disc"), 0);  // disabled: nothing is even looked up
    enableSfxChannel(5, true);
    int h = startSfxNonSpatialized("beep");
    ASSERT_NE(h, 0);
    SfxOptions o;
    ASSERT_TRUE(getSfxOptions(h, o));
    EXPECT_EQ(o.channel, 5);
    enableSfxChannel(5, false);  // disabling kills what plays on it
    EXPECT_FALSE(isSfxActive(h));
    popSfxOptions();
    // Seven pushes on top of the bottom level fill the stack, so it holds eight levels. The eighth
    // push is fatal, and after seven pops so is the next pop. The fatal calls happen in child
    // processes and leave the stack here as it was.
    for (int i = 0; i < 7; ++i) pushSfxOptions();
    EXPECT_EXIT(pushSfxOptions(), testing::ExitedWithCode(10), "pushSfxOptions - stack full");
    for (int i = 0; i < 7; ++i) popSfxOptions();
    EXPECT_EXIT(popSfxOptions(), testing::ExitedWithCode(10), "popSfxOptions - stack empty");
    EXPECT_EXIT(setNextSfxChannel(32), testing::ExitedWithCode(10), "setNextSfxChannel - invalid channel index: 32");
    EXPECT_EXIT(setNextSfxUserData(2, 0), testing::ExitedWithCode(10), "setNextSfxUserData - invalid user data index: 2");
    // A name of 80 characters is refused with 0 rather than being fatal. The lock count is checked
    // last because the refused starts above must have released whatever they locked.
    std::string longName(80, 'x');
    EXPECT_EQ(startSfx(longName.c_str()), 0);
    EXPECT_EQ(lockCount, 0);
}

TEST_F(SfxTest, DistanceLawAndDopplerAsComputed) {
    // x is the distance ahead, handed over as the z coordinate. The volume is 20 / distance with
    // the distance held to 5..10,000: 1 unit gives 20 / 5 = 4, and 20,000 gives 20 / 10,000 =
    // 0.002. The Doppler values fit 1 + closing speed / 1116.4, held to 0.25..4: -1116.4
    // approaches and gives 2, -5000 would give 5.48 and is held at 4.
    struct Case { float x; float velZ; float volFactor; float doppler; };
    // Sample defaults: reference 20, minimum 5, maximum 10,000. Positions on
    // the z axis ahead of the ear at the origin.
    const Case cases[] = {
        {20.0f, 0.0f, 1.0f, 1.0f},  {10.0f, 0.0f, 2.0f, 1.0f},   {1.0f, 0.0f, 4.0f, 1.0f},
        {40.0f, 0.0f, 0.5f, 1.0f},  {20000.0f, 0.0f, 0.002f, 1.0f},
        {20.0f, -1116.4f, 1.0f, 2.0f}, {20.0f, 1116.4f, 1.0f, 0.25f}, {20.0f, -5000.0f, 1.0f, 4.0f},
    };
    // With a single output channel the whole distance factor is found in channelVol[0], with no
    // split between left and right.
    soundChannels = 1;
    for (const Case& c : cases) {
        setNextSfxPos(0, 0, c.x);
        setNextSfxVel(0, 0, c.velZ);
        int h = startSfx("hum");
        ASSERT_NE(h, 0);
        SfxSlot& s = sfxSlotList[h & 63];
        // No time passes in compute(0), so delayRemaining still shows the full travel time of the
        // sound: 20 / 1116.4 is about 0.018 s. The delay uses the real distance, not the one held
        // to the minimum and maximum.
        lockSound();
        ASSERT_TRUE(s.compute(0.0f));
        EXPECT_NEAR(s.channelVol[0], c.volFactor, 1e-4f) << c.x;
        EXPECT_NEAR(s.effFreq, c.doppler, 1e-4f) << c.velZ;
        EXPECT_NEAR(s.delayRemaining, c.x / 1116.4f, 1e-5f);
        unlockSound();
        killSfx(h);
    }
    // A sound at the ear takes the relative speed as its closing speed, and
    // 0.05 x the reference distance with a small enough minimum gives 20x.
    setNextSfxPos(0, 0, 0);
    setNextSfxVel(0, 0, 1116.4f);
    int h = startSfx("hum");
    SfxSlot& s = sfxSlotList[h & 63];
    // A minimum of 0.5 alone would allow 20 / 0.5 = 40 times the volume. The floor of 0.05 x 20 =
    // 1 unit takes over and stops it at 20.
    s.volMinDist = 0.5f;
    lockSound();
    s.compute(0.0f);
    EXPECT_NEAR(s.effFreq, 2.0f, 1e-4f);
    EXPECT_NEAR(s.channelVol[0], 20.0f, 1e-4f);
    // The Doppler factor is still 2 here, so the product would be 200; the effective frequency is
    // held to 20.
    s.freq = 100.0f;
    s.compute(0.0f);
    EXPECT_EQ(s.effFreq, 20.0f);
    unlockSound();
    // The channel count is global, and the test of a sound to the right needs two channels.
    soundChannels = 2;
}

TEST_F(SfxTest, FadesAndFollowedPositions) {
    int h = startSfxNonSpatialized("hum");
    SfxSlot& s = sfxSlotList[h & 63];
    ASSERT_TRUE(fadeSfx(h, 0.0f, 1.0f, 0));
    lockSound();
    // The bit is cleared by hand so that its return shows that compute raised it for the faded
    // volume. Half of the one-second fade takes the volume from 1 to 0.5.
    s.pendingOptions &= ~kSfxOptVol;
    ASSERT_TRUE(s.compute(0.5f));
    EXPECT_FLOAT_EQ(s.vol, 0.5f);
    EXPECT_FLOAT_EQ(s.fadeTimeRemaining, 0.5f);
    EXPECT_TRUE(s.pendingOptions & kSfxOptVol);
    ASSERT_TRUE(s.compute(0.5f));
    EXPECT_FLOAT_EQ(s.vol, 0.0f);
    s.vol = 0.7f;  // the fade stays in force and pulls back to the target
    ASSERT_TRUE(s.compute(0.6f));
    EXPECT_FLOAT_EQ(s.vol, 0.0f);
    unlockSound();
    // The last argument of 1 asks for the kill at the end, where the fade above passed 0 and kept
    // the sound. Two steps of 0.1 s use up the 0.2 s, and compute reports the kill by returning
    // false.
    ASSERT_TRUE(fadeSfx(h, 0.0f, 0.2f, 1));
    lockSound();
    EXPECT_TRUE(s.compute(0.1f));
    EXPECT_FALSE(s.compute(0.1f));  // at the end of the fade it is killed
    unlockSound();
    EXPECT_FALSE(isSfxActive(h));

    float where[3] = {1, 2, 3};
    int f = startSfx("hum");
    // The sound keeps the pointer and compute reads the three floats anew, so the array must
    // outlive the sound's use of it. The first compute takes over 1, 2, 3; only a later change of
    // the array marks the position as pending.
    ASSERT_TRUE(setSfxPosPtrFloat(f, where));
    SfxSlot& t = sfxSlotList[f & 63];
    lockSound();
    t.compute(0.0f);
    t.pendingOptions &= ~kSfxOptPos;
    t.compute(0.0f);
    EXPECT_EQ(t.pendingOptions & kSfxOptPos, 0);  // unchanged: nothing pending
    where[1] = 5;
    t.compute(0.0f);
    EXPECT_TRUE(t.pendingOptions & kSfxOptPos);
    EXPECT_EQ(t.pos[1], 5.0f);
    unlockSound();
}

TEST_F(SfxTest, SeekStartsLoopsAtTheFractionAndOneShotsClamped) {
    // fraction is the place expected in the sample after wrapping or clamping. A loop wraps, so
    // 1.5 becomes 0.5 and -0.25 becomes 0.75; a one-shot stops at its end, so 1.5 becomes 1.
    struct Case { const char* name; float pos; SamplePosType type; double fraction; };
    const Case cases[] = {
        {"hum", 1.5f, kSamplePosRelative, 0.5}, {"hum", -0.25f, kSamplePosRelative, 0.75},
        {"beep", 1.5f, kSamplePosRelative, 1.0}, {"beep", 0.1f, kSamplePosSeconds, 0.4},
        {"beep", 57.0f, kSamplePosSamples, 56.0 / 8000.0},
    };
    for (const Case& c : cases) {
        setNextSfxPlaybackPos(c.pos, c.type);
        int h = startSfxNonSpatialized(c.name);
        ASSERT_NE(h, 0);
        const SfxSlot& s = sfxSlotList[h & 63];
        int length = s.samplePtr->info.length;
        // Starts are rounded down to a multiple of 56 samples. For the beep, 0.1 s is sample 3200,
        // and 3200 / 56 = 57 whole blocks gives 3192; sample 57 gives 56.
        int expected = int(c.fraction * length) / 56 * 56;
        EXPECT_EQ(s.playPos, expected) << c.name << " " << c.pos;
        killSfx(h);
    }
    // The start position also stays set for later sounds, so it goes back to 0.
    setNextSfxPlaybackPos(0, kSamplePosSamples);
}

TEST_F(SfxTest, ChannelVolumeAndFrequencyReachTheVoiceAtTheNextHandOver) {
    int h = startSfxNonSpatialized("hum");
    render(1);
    SfxSlot& s = sfxSlotList[h & 63];
    EXPECT_EQ(s.pendingOptions & kSfxOptNotStarted, 0);
    // The volume belongs to the channel, not to the sound, yet the change must mark the sounds
    // playing on it. The bit stays up until the next rendering hands the new volume to the voice.
    setSfxChannelVol(0, 0.5f);
    EXPECT_TRUE(s.pendingOptions & kSfxOptVol);
    render(1);
    EXPECT_EQ(s.pendingOptions & kSfxOptVol, 0);
    setSfxChannelVol(0, 1.0f);
}

TEST_F(SfxTest, APlayingSoundIsHeardAndMinus960DbIsSilence) {
    int h = startSfxNonSpatialized("hum");
    ASSERT_NE(h, 0);
    std::vector<s16> out = render(10);
    EXPECT_GT(energy(out, 0), 1e6);
    ASSERT_TRUE(setSfxVol(h, 0.0f));
    // This output is thrown away so that audio from before the volume change does not count as
    // part of the silence measured next.
    render(3);
    std::vector<s16> quiet = render(5);
    EXPECT_EQ(energy(quiet, 0) + energy(quiet, 1), 0.0);
}

TEST_F(SfxTest, ASoundToTheRightIsLouderOnTheRight) {
    setNextSfxPos(10, 0, 0);
    int h = startSfx("hum");
    ASSERT_NE(h, 0);
    render(3);
    std::vector<s16> out = render(10);
    // Adding 1 to the left energy keeps the bound above 0 when the left side is fully silent, so
    // the right side has to be heard as well.
    EXPECT_GT(energy(out, 1), 10.0 * (energy(out, 0) + 1));
}

TEST_F(SfxTest, AZeroLengthRowReleasesTheLock) {
    mountPodWith("zero");
    // The row is made by hand because its length of 0 must contradict the 56 samples in the pod.
    // The load then has to fail with the lock released and no entry left in the cache.
    soundwriter::SampleRow r;
    r.name = "zero";
    r.length = 0;
    disc.put("sound/zlist.txt", soundwriter::writeSampleList({r}));
    loadSampleTable("zlist.txt");
    ASSERT_EQ(getSampleTableCount(), 1);
    EXPECT_EQ(loadSample("zero", kTouchCache, -1), nullptr);
    EXPECT_EQ(lockCount, 0);
    EXPECT_EQ(findCachedSample("zero"), nullptr);
    freeSampleTable();
    gPod->unmountPodVolume("ZERO.POD");
}

// A sample whose ".gca" header and sample-table row disagree on its length
// is refused before anything is read, naming the sample, and the cache and
// the lock are left as they were: a header shorter than the row (the file
// holding the row's data) would have the row's bytes read into the header's
// shorter region, one longer would lock past the sample's memory.
TEST_F(SfxTest, ASampleWhoseHeaderAndTableLengthsDifferIsRefused) {
    // The tone is 0.5 s, or 16,000 samples. "shorthead" then has 4,000 in its header against
    // 16,000 in the table, "longhead" 16,000 against 8,000, and "agreed" is the control that must
    // load.
    const soundwriter::Adpcm tone = soundwriter::encodeAdpcm(soundwriter::synthTone(500, 0.5, 32000, 0.5, 0, false));
    const int length = tone.length;
    struct Case {
        const char* name;
        int headerLength, tableLength;
    };
    const Case cases[] = {{"shorthead", length / 4, length}, {"longhead", length, length / 2}, {"agreed", length, length}};
    // The sample table knows the samples of the mounted pods.
    std::vector<soundwriter::SampleRow> rows;
    std::vector<podwriter::PodEntry> entries;
    for (const Case& c : cases) {
        // Only the length in the header changes; the encoded data stays that of the whole tone.
        soundwriter::Adpcm header = tone;
        header.length = c.headerLength;
        entries.push_back({std::string("sound\\") + c.name + ".gca", soundwriter::writeGca(header, 32000)});
        soundwriter::SampleRow r = soundwriter::rowFor(c.name, tone, 32000, false);
        r.length = c.tableLength;
        rows.push_back(r);
    }
    ASSERT_NO_FATAL_FAILURE(mountSoundPod(disc, "MIXED.POD", entries));
    disc.put("sound/mixed.txt", soundwriter::writeSampleList(rows));
    loadSampleTable("mixed.txt");
    ASSERT_EQ(getSampleTableCount(), 3);
    const bool savedOutput = hostOptions().debugOutput;
    // The refusal is looked for on stderr, so debug output is switched on for the loop and put
    // back to its former setting afterwards.
    hostOptions().debugOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        SfxSample* s = loadSample(c.name, kTouchCache, -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lockCount, 0);
        if (c.headerLength == c.tableLength) {
            EXPECT_NE(s, nullptr) << err;
            continue;
        }
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(findCachedSample(c.name), nullptr);
        char expected[200];
        snprintf(expected, sizeof expected,
                 "SOUND: **ERROR** Sample %s is %d samples long in its file but %d in the sample table", c.name,
                 c.headerLength, c.tableLength);
        EXPECT_NE(err.find(expected), std::string::npos) << err;
    }
    hostOptions().debugOutput = savedOutput;
    freeSampleTable();
    gPod->unmountPodVolume("MIXED.POD");
}

}  // namespace
