// The audio stand-in: ADPCM round trip against the tools' encoder, the
// mixer's pitch, loops, panning and silence, and the articulators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/aram/ar.h"
#include "platform/ax/adpcm.h"
#include "platform/ax/ax.h"
#include "platform/ax/axart.h"
#include "platform/ax/mix.h"
#include "platform/ax/sp.h"
#include "tools/lib/soundwriter.h"

namespace {

// Encodes synthetic tones, plays them through the AX mixer and measures what comes out; the ADPCM
// decoder and the sound-table parser are checked against the tools' encoder and writer. In the
// mixer tests voiceFor copies the encoded tone into ARAM and starts a voice on it, and render then
// pulls frames whose pitch, energy or steps are measured. Every such voice uses the same ARAM
// place and the fixture's entry and entryAdpcm, so a second voiceFor call in one test would
// overwrite the first voice's data. Articulators act through the registered AX callback, which
// services them as frames are rendered.
constexpr u32 kAram = 0x900000;  // a scratch place in ARAM for the tests' samples

// Zero crossings (upward) per second of a channel of interleaved stereo.
double measuredHz(const std::vector<s16>& st, int channel) {
    int ups = 0;
    int first = -1, last = -1;
    for (size_t i = 1; i < st.size() / 2; ++i) {
        s16 a = st[2 * (i - 1) + channel], b = st[2 * i + channel];
        if (a < 0 && b >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++ups;
        }
    }
    // Two crossings are the least that enclose a period; with fewer the divisor below would be
    // zero.
    if (ups < 2) return 0.0;
    // 101 crossings spread over 3200 samples at 32 kHz give 100 * 32000 / 3200 = 1000 Hz.
    return double(ups - 1) * AX_SAMPLE_RATE / double(last - first);
}

// A plain sum of squares, not divided by the length, so only renders of equal length compare. It
// is zero exactly when every sample of the channel is zero.
double energy(const std::vector<s16>& st, int channel) {
    double e = 0;
    for (size_t i = 0; i < st.size() / 2; ++i) e += double(st[2 * i + channel]) * st[2 * i + channel];
    return e;
}

class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        AXInit();
        MIXInit();
        AXARTInit();
    }
    // Shuts down in the reverse order of SetUp.
    void TearDown() override {
        AXARTQuit();
        MIXQuit();
        AXQuit();
    }

    // Encodes the tone into ARAM and prepares a voice over it.
    AXVPB* voiceFor(const soundwriter::Adpcm& a, int rate, bool loop) {
        u8* p = ARHostPointer(kAram, u32(a.data.size()));
        EXPECT_NE(p, nullptr);
        memcpy(p, a.data.data(), a.data.size());
        // Starts from a cleared record so that nothing of an earlier sound remains in the fields
        // not set here.
        entryAdpcm = SPAdpcmInfo();
        memcpy(entryAdpcm.coef, a.coef, sizeof a.coef);
        // The loop returns to the first sample, which lies in the first ADPCM frame, so start and
        // loop need the same predictor and scale.
        entryAdpcm.predScale = entryAdpcm.loopPredScale = a.predScale;
        entry.type = loop ? SP_TYPE_ADPCM_LOOPED : SP_TYPE_ADPCM_ONESHOT;
        entry.sampleRate = u32(rate);
        // Addresses count nibbles, two to a byte, hence kAram * 2. The first two nibbles are the
        // frame's header byte, so the first sample is at + 2, here 0x1200002.
        entry.loopAddr = kAram * 2 + 2;
        // The encoder's end address counts from the start of its own data, so the base is added.
        // It names the last sample itself, not the place after it.
        entry.endAddr = entry.loopEndAddr = kAram * 2 + u32(a.endAddr);
        entry.currentAddr = kAram * 2 + 2;
        entry.adpcm = &entryAdpcm;
        AXVPB* v = AXAcquireVoice(31, nullptr, 0);
        EXPECT_NE(v, nullptr);
        SPPrepareSound(&entry, v, u32(rate));
        AXSetVoiceMix(v, 1.0f, 1.0f);
        v->curL = v->curR = 1.0f;
        // The voice is set running last, once its addresses, rate and gains are in place.
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        return v;
    }

    // Returns interleaved stereo. At 160 samples a frame, 100 frames are 16000 samples or 0.5 s at
    // 32 kHz.
    std::vector<s16> render(int frames) {
        std::vector<s16> out(size_t(frames) * AX_FRAME_SAMPLES * 2);
        for (int f = 0; f < frames; ++f) AXHostRenderFrame(&out[size_t(f) * AX_FRAME_SAMPLES * 2]);
        return out;
    }

    // Points to entryAdpcm, so both are members and outlive the call to voiceFor.
    SPSoundEntry entry{};
    SPAdpcmInfo entryAdpcm{};
};

TEST(AdpcmRoundTrip, DecoderReadsWhatTheEncoderWrote) {
    struct Case { double hz; double amp; };
    for (Case c : {Case{440.0, 0.8}, Case{3000.0, 0.5}, Case{60.0, 0.99}}) {
        std::vector<int16_t> pcm = soundwriter::synthTone(c.hz, 0.25, 32000, c.amp, 0.0, false);
        soundwriter::Adpcm a = soundwriter::encodeAdpcm(pcm);
        // An ADPCM frame packs 14 samples into 8 bytes and the last one is filled up: 8000 samples
        // need 572 frames, 4576 bytes.
        ASSERT_EQ(a.data.size(), (pcm.size() + 13) / 14 * 8);
        std::vector<s16> back(pcm.size());
        ASSERT_EQ(adpcmDecodeBlock(a.data.data(), u32(a.data.size()), a.coef, back.data(), int(back.size())),
                  int(pcm.size()));
        double err = 0, sig = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            err += double(back[i] - pcm[i]) * (back[i] - pcm[i]);
            sig += double(pcm[i]) * pcm[i];
        }
        // The signal-to-noise ratio in decibels: above 25 dB the error holds less than about 1/316
        // of the signal's energy. The added 1.0 avoids a division by zero when the decoding is
        // exact.
        EXPECT_GT(10.0 * log10(sig / (err + 1.0)), 25.0) << c.hz << " Hz";
    }
    // The end address is the nibble of the last sample.
    EXPECT_EQ(soundwriter::encodeAdpcm(std::vector<int16_t>(15, 0)).endAddr, int(adpcmSampleNibble(14)));
    // Sample 13 is the last of the first frame, 2 header nibbles + 13 = 15. Sample 14 opens the
    // next frame after its own header, at 16 + 2 = 18.
    EXPECT_EQ(adpcmSampleNibble(13), 15u);
}

TEST_F(MixerTest, ASinePlaysAtItsRateAndAtTwiceIt) {
    std::vector<int16_t> pcm = soundwriter::synthTone(1000.0, 1.0, 16000, 0.5, 0.0, true);
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(pcm);
    AXVPB* v = voiceFor(a, 16000, true);
    std::vector<s16> own = render(100);
    EXPECT_NEAR(measuredHz(own, 0), 1000.0, 5.0);
    AXSetVoiceSrcRatio(v, 1.0f);  // twice its own rate (16 kHz into 32 kHz)
    std::vector<s16> twice = render(100);
    EXPECT_NEAR(measuredHz(twice, 1), 2000.0, 10.0);
}

TEST_F(MixerTest, APitchArticulatorOf1200CentsDoublesTheFrequency) {
    std::vector<int16_t> pcm = soundwriter::synthTone(500.0, 0.5, 32000, 0.5, 0.0, true);
    AXVPB* v = voiceFor(soundwriter::encodeAdpcm(pcm), 32000, true);
    AXART_SOUND sound{};
    AXART_PITCH pitch;
    AXART_VOLUME volume;
    AXARTInitArtPitch(&pitch);
    AXARTInitArtVolume(&volume);
    AXARTAddArticulator(&sound, &pitch.art);
    AXARTAddArticulator(&sound, &volume.art);
    sound.axvpb = v;
    sound.sampleRate = 32000.0f;
    AXARTAddSound(&sound);
    // Without this callback the articulators would not be serviced and the change of pitch below
    // would not reach the voice.
    AXRegisterCallback([] { MIXUpdateSettings(); AXARTServiceSounds(); });
    // Cents are held in 16.16 fixed point. 1200 cents are one octave, a ratio of 2, which takes
    // 500 Hz to 1000 Hz.
    pitch.cents = 1200 * 65536;
    // These frames are thrown away so that the measurement starts after the new pitch has taken
    // hold.
    render(4);
    EXPECT_NEAR(measuredHz(render(100), 0), 1000.0, 6.0);
    // The sound and its articulators are locals, so they must be unlinked before the test returns.
    AXARTRemoveSound(&sound);
    AXRegisterCallback(nullptr);
}

TEST_F(MixerTest, ALoopLoopsWithoutAClick) {
    // 0.1 s of 400 Hz: 40 whole periods, 3200 samples, loops many times in 0.5 s.
    std::vector<int16_t> pcm = soundwriter::synthTone(400.0, 0.1, 32000, 0.7, 0.0, true);
    AXVPB* v = voiceFor(soundwriter::encodeAdpcm(pcm), 32000, true);
    std::vector<s16> out = render(100);
    // 16000 samples are five passes over the 3200, so a voice that ignored the loop would have
    // stopped by now.
    EXPECT_EQ(v->state, u32(AX_PB_STATE_RUN));
    // The largest step between neighbours anywhere stays what the sine itself has.
    int maxStep = 0;
    for (size_t i = 8; i < out.size() / 2; ++i) maxStep = std::max(maxStep, std::abs(out[2 * i] - out[2 * (i - 1)]));
    // The steepest step of a sine is amplitude * 2 * pi * f / rate: 22937 * 0.0785, about 1801.
    // With the margin of a quarter the limit is about 2252.
    double sineStep = 0.7 * 32767 * 2 * M_PI * 400 / 32000;
    EXPECT_LT(maxStep, sineStep * 1.25);
    EXPECT_NEAR(measuredHz(out, 0), 400.0, 2.0);
}

TEST_F(MixerTest, AOneShotStopsAtItsEnd) {
    std::vector<int16_t> pcm = soundwriter::synthTone(400.0, 0.01, 32000, 0.7, 0.0, false);  // 320 samples
    AXVPB* v = voiceFor(soundwriter::encodeAdpcm(pcm), 32000, false);
    std::vector<s16> out = render(4);
    EXPECT_EQ(v->state, u32(AX_PB_STATE_STOP));
    // Ten frames of slack after the 320 samples of the tone; from there on both channels must be
    // exactly zero.
    for (size_t i = 2 * 330; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
    // 640 values are the first 320 stereo frames. Without this check a voice that never sounded
    // would pass as well.
    EXPECT_GT(energy(std::vector<s16>(out.begin(), out.begin() + 640), 0), 0.0);
}

TEST_F(MixerTest, PanMovesEnergyBetweenChannelsAndMinus960IsSilence) {
    struct Case { u32 pan; double leftShareMin, leftShareMax; };
    for (Case c : {Case{0, 0.999, 1.0}, Case{64, 0.45, 0.55}, Case{127, 0.0, 0.001}, Case{96, 0.05, 0.3}}) {
        f32 l, r;
        MIXHostGains(0, c.pan, MIX_SOUND_MODE_STEREO, &l, &r);
        // Gains act on amplitude, so they are squared to compare power: equal gains give a share
        // of 0.5.
        double share = double(l) * l / (double(l) * l + double(r) * r);
        EXPECT_GE(share, c.leftShareMin) << c.pan;
        EXPECT_LE(share, c.leftShareMax) << c.pan;
    }
    f32 l, r;
    // Pan 127 is hard right in stereo; in mono it must make no difference between the channels.
    MIXHostGains(0, 127, MIX_SOUND_MODE_MONO, &l, &r);
    EXPECT_EQ(l, r);
    MIXHostGains(-960, 64, MIX_SOUND_MODE_STEREO, &l, &r);
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);

    // Through the articulators: a sound to the right lands in the right channel;
    // -960 dB renders exact silence.
    std::vector<int16_t> pcm = soundwriter::synthTone(300.0, 0.1, 32000, 0.5, 0.0, true);
    AXVPB* v = voiceFor(soundwriter::encodeAdpcm(pcm), 32000, true);
    AXART_SOUND sound{};
    AXART_3D a3;
    AXART_VOLUME vol;
    AXARTInitArt3D(&a3);
    AXARTInitArtVolume(&vol);
    AXARTAddArticulator(&sound, &a3.art);
    AXARTAddArticulator(&sound, &vol.art);
    sound.axvpb = v;
    sound.sampleRate = 32000.0f;
    AXARTAddSound(&sound);
    AXRegisterCallback([] { MIXUpdateSettings(); AXARTServiceSounds(); });
    a3.hAngle = -1.5707964f;
    a3.update = 1;
    render(3);
    std::vector<s16> right = render(20);
    // The added 1.0 keeps the limit above zero when the left channel is silent, so a render silent
    // on both sides fails.
    EXPECT_GT(energy(right, 1), 1000.0 * (energy(right, 0) + 1.0));
    vol.attenuation = AXART_SILENCE;
    render(3);
    std::vector<s16> quiet = render(20);
    // Two sums of squares add up to zero only if every sample is zero, so even a faint remainder
    // fails.
    EXPECT_EQ(energy(quiet, 0) + energy(quiet, 1), 0.0);
    AXARTRemoveSound(&sound);
    AXRegisterCallback(nullptr);
}

TEST_F(MixerTest, VoicesComeFromAPoolOf64AndHigherPrioritiesDropLowerOnes) {
    // Static because a lambda without captures, as a plain function pointer needs, can reach no
    // ordinary local. The reset below is needed since the initialiser runs only once.
    static int dropped = 0;
    dropped = 0;
    std::vector<AXVPB*> got;
    for (int i = 0; i < 64; ++i) got.push_back(AXAcquireVoice(10, [](void*) { ++dropped; }, 0));
    for (AXVPB* v : got) ASSERT_NE(v, nullptr);
    // An equal priority does not displace a voice, so the full pool answers null.
    EXPECT_EQ(AXAcquireVoice(10, nullptr, 0), nullptr);
    AXVPB* high = AXAcquireVoice(31, nullptr, 0);
    ASSERT_NE(high, nullptr);
    // One voice of priority 10 had to give way, and its callback was told once.
    EXPECT_EQ(dropped, 1);
    AXFreeVoice(high);
    for (AXVPB* v : got) AXFreeVoice(v);
}

TEST(SoundTable, ParsingRefusesTablesTooShortForOneEntry) {
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(std::vector<int16_t>(56, 100));
    std::vector<uint8_t> spt = soundwriter::writeSpt(a, 22050, true);
    SPSoundEntry e{};
    SPAdpcmInfo info{};
    ASSERT_TRUE(SPParseTable(spt.data(), u32(spt.size()), &e, &info));
    EXPECT_EQ(e.type, u32(SP_TYPE_ADPCM_LOOPED));
    EXPECT_EQ(e.sampleRate, 22050u);
    EXPECT_EQ(e.endAddr, u32(a.endAddr));
    EXPECT_EQ(info.predScale, a.predScale);
    EXPECT_EQ(info.coef[4], a.coef[4]);
    // The last size is one byte short of the table that parsed above, so the limit is checked
    // exactly.
    for (size_t n : {size_t(0), size_t(4), spt.size() - 1})
        EXPECT_FALSE(SPParseTable(spt.data(), u32(n), &e, &info)) << n;
}

}  // namespace
