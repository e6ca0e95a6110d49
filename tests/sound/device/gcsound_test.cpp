// The console sound device: sample records and ARAM, voices, volumes and
// pitches handed to the articulators, pause, dropped voices, ".spt" tables,
// and the records the movie player clears behind the engine's back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/aram/ar.h"
#include "platform/ax/ax.h"
#include "runtime/files/stream.h"
#include "tests/support/sound_fixture.h"

namespace {

class DeviceTest : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        putTone(disc, "hum", 400, 0.1, 32000, true);
        ASSERT_TRUE(touchSample("hum", kTouchCache));
    }
    SoundDevice* dev() { return soundDevicePtr; }
    SampleInfo toneInfo(int length) {
        SampleInfo i;
        snprintf(i.name, sizeof i.name, "t%d", length);
        i.format = 6;
        i.bits = 16;
        i.channels = 1;
        i.sampleRate = 32000;
        i.length = length;
        i.adpcmEndAddr = 100;
        return i;
    }
};

TEST_F(DeviceTest, SampleRecordsRunOutAt257AndARAMRefusalsLeaveTheRecordFree) {
    ASSERT_NE(dev(), nullptr);
    SampleInfo huge = toneInfo(8 * 1024 * 1024);  // more than the 4 MiB store
    EXPECT_EQ(dev()->allocateSample(huge), 0);
    std::vector<int> handles;
    SampleInfo small = toneInfo(56);
    for (int h; (h = dev()->allocateSample(small)) != 0;) handles.push_back(h);
    EXPECT_EQ(handles.size(), 256u);  // one record is the cached "hum"
    for (int h : handles) dev()->freeSample(h);
    // Freed twice (as after a close under the engine): nothing happens.
    for (int h : handles) dev()->freeSample(h);
}

TEST_F(DeviceTest, ALockCoversWhole32ByteBlocksAndASecondLockIsRefused) {
    SampleInfo pcm = toneInfo(64);
    pcm.format = 6;
    int h = dev()->allocateSample(pcm);
    ASSERT_NE(h, 0);
    SampleInfo p16 = pcm;
    p16.format = 1;
    unsigned char* p = (unsigned char*)dev()->lockSample(h, 10, 16, p16);  // bytes 20..52
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(dev()->lockSample(h, 0, 1, p16), nullptr);
    EXPECT_EQ(dev()->pollUnlockSample(h), 0);
    memset(p, 0x5A, 32);
    EXPECT_EQ(dev()->beginUnlockSample(h, 10, 16, p16), 0);
    while (!dev()->pollUnlockSample(h)) {}
    EXPECT_EQ(dev()->beginUnlockSample(h, 10, 16, p16), -1);
    const u8* aram = ARHostPointer(gcSampleAramAddr(h), 64);
    EXPECT_EQ(aram[20], 0x5A);
    EXPECT_EQ(aram[51], 0x5A);
    // A staging buffer the heap cannot give is a refused lock, not a crash.
    SampleInfo wide = p16;
    wide.channels = 8;
    EXPECT_EQ(dev()->lockSample(h, 0, 100000000, wide), nullptr);
    EXPECT_EQ(dev()->pollUnlockSample(h), 1);
    dev()->freeSample(h);
}

TEST_F(DeviceTest, VolumesAndPitchesBecomeAttenuationsAndCents) {
    int h = startSfxNonSpatialized("hum");
    ASSERT_NE(h, 0);
    SfxSlot& s = sfxSlotList[h & 63];
    struct Case { float vol; float freq; int att; int cents; };
    const Case cases[] = {
        {0.5f, 2.0f, -3932154, 1200}, {0.0f, 0.5f, -62914560, -1200}, {1.5f, 1.0f, 0, 0},
        {-1.0f, 0.0f, -62914560, -5186},      // a frequency of 0 is held at the engine's 0.05
        {0.25f, 1000.0f, -7864308, 5186},     // and above 20 at 20
    };
    for (const Case& c : cases) {
        s.channelVol[0] = c.vol;
        s.freq = c.freq;
        ASSERT_TRUE(dev()->setSfxOpt(s, kSfxOptVol | kSfxOptFreq));
        EXPECT_EQ(s.pendingOptions & (kSfxOptVol | kSfxOptFreq), 0);
        AXVPB* ax = gcVoiceAx(s.hwVoice);
        ASSERT_NE(ax, nullptr);
        // Read back through the articulators, which the next audio frames apply.
        s16 frame[AX_FRAME_SAMPLES * 2];
        AXHostRenderFrame(frame);
        AXHostRenderFrame(frame);
        EXPECT_NEAR(ax->srcRatio, std::min(8.0, std::pow(2.0, c.cents / 1200.0)), 2e-3) << c.freq;  // the mixer's top ratio is 8
        // The attenuation is in tenths of a decibel: a volume of 0.5 plays at half amplitude.
        double gain = c.att <= -62914560 ? 0.0 : std::pow(10.0, c.att / 65536.0 / 200.0);
        EXPECT_NEAR(ax->gainL, gain, 2e-3) << c.vol;
        EXPECT_NEAR(ax->gainL, std::clamp(double(c.vol), 0.0, 1.0), 2e-3) << c.vol;
    }
}

TEST_F(DeviceTest, PauseStopsRunningVoicesAndResumesOnlyThose) {
    int a = startSfxNonSpatialized("hum");
    render(1);
    AXVPB* ax = gcVoiceAx(sfxSlotList[a & 63].hwVoice);
    ASSERT_NE(ax, nullptr);
    EXPECT_EQ(ax->state, u32(AX_PB_STATE_RUN));
    pauseAllSounds(true);
    EXPECT_EQ(ax->state, u32(AX_PB_STATE_STOP));
    EXPECT_GE(dev()->getSfxPlaybackPos(sfxSlotList[a & 63]), 0);
    pauseAllSounds(false);
    EXPECT_EQ(ax->state, u32(AX_PB_STATE_RUN));
}

TEST_F(DeviceTest, ADroppedVoiceEndsItsSoundAtTheNextPoll) {
    int a = startSfxNonSpatialized("hum");
    render(1);
    AXVPB* ax = gcVoiceAx(sfxSlotList[a & 63].hwVoice);
    ASSERT_NE(ax, nullptr);
    AXHostDropVoice(ax);
    EXPECT_EQ(gcVoiceAx(sfxSlotList[a & 63].hwVoice), nullptr);
    EXPECT_FALSE(isSfxActive(a));
}

TEST_F(DeviceTest, TheMoviePlayersCloseLeavesTheEngineAbleToCleanUp) {
    int a = startSfxNonSpatialized("hum");
    render(1);
    int index = closeSoundDeviceConsole();  // behind the engine's back
    EXPECT_EQ(index, 0);
    // The engine still holds the voice and the sample handles: killing and
    // freeing them on cleared records is harmless.
    EXPECT_TRUE(killSfx(a) || !isSfxActive(a));
    emptySampleCache();
    openSoundDeviceConsole(index);
    EXPECT_TRUE(touchSample("hum", kTouchCache));
    EXPECT_NE(startSfxNonSpatialized("hum"), 0);
}

TEST_F(DeviceTest, SptTablesTooShortOrMissingAreRefused) {
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(std::vector<int16_t>(112, 1000));
    std::vector<uint8_t> spt = soundwriter::writeSpt(a, 32000, false);
    SampleInfo info = toneInfo(112);
    info.adpcmEndAddr = -1;
    snprintf(info.name, sizeof info.name, "tabled");
    disc.put("sound/tabled.spt", spt);
    int h = dev()->allocateSample(info);
    EXPECT_NE(h, 0);
    dev()->freeSample(h);
    for (size_t n : {size_t(0), size_t(10), spt.size() - 1}) {
        disc.put("sound/tabled.spt", std::vector<uint8_t>(spt.begin(), spt.begin() + long(n)));
        EXPECT_EQ(dev()->allocateSample(info), 0) << n;
    }
    disc.remove("sound/tabled.spt");
    EXPECT_EQ(dev()->allocateSample(info), 0);
    EXPECT_EQ(CInStreamFile::kMaxOpenFiles, 3);
    // No file stays open: three more opens succeed.
    CInStreamFile f[3];
    disc.put("sound/x.txt", "x");
    for (CInStreamFile& s : f) EXPECT_TRUE(s.open("sound", "x.txt", FILE_MODE_BINARY));
}

}  // namespace
