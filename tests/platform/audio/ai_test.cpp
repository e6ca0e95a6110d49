// Audio DMA paced by the clock and the host audio output's WAV file: rate,
// layout, the tone's frequency, 32 kHz input resampled, two feeders mixed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/ai.h"
#include "platform/audio/audio_out.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"
#include "platform/vi/vi.h"

namespace {

// Plays known signals through the audio DMA and straight into the host output, then reads back the
// WAV file that output wrote and checks its header and samples. In the DMA test the first block is
// filled by hand; after that toneCallback fills the other buffer and queues it, while
// VIWaitForRetrace moves the clock on. The test and the callback share currentBuffer, phase and
// callbackCount as globals, so the test resets them before it registers the callback. The output
// must be closed before readWav looks at the file.
struct Wav {
    u32 rate = 0;
    u16 channels = 0, bits = 0, format = 0;
    u32 riffSize = 0;
    std::vector<s16> samples;
};

// Accepts just the plain 44-byte header, with a 16-byte format chunk directly followed by the data
// chunk. Samples are appended, so the caller passes a fresh Wav.
bool readWav(const std::string& path, Wav* wav) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<u8> b;
    u8 buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    // The size test comes first so that the fixed offsets compared after it, and read below, lie
    // inside the buffer.
    if (b.size() < 44 || memcmp(b.data(), "RIFF", 4) || memcmp(b.data() + 8, "WAVEfmt ", 8) ||
        memcmp(b.data() + 36, "data", 4))
        return false;
    wav->riffSize = byteorder::readLE32(&b[4]);
    wav->format = byteorder::readLE16(&b[20]);
    wav->channels = byteorder::readLE16(&b[22]);
    wav->rate = byteorder::readLE32(&b[24]);
    wav->bits = byteorder::readLE16(&b[34]);
    u32 data = byteorder::readLE32(&b[40]);
    if (44 + data > b.size()) return false;
    // A last odd byte is dropped: with 5 data bytes, i takes 0 and 2 and stops at 4.
    for (u32 i = 0; i + 1 < data; i += 2) wav->samples.push_back(static_cast<s16>(byteorder::readLE16(&b[44 + i])));
    return true;
}

// Frequency of the dominant tone of one channel from its rising zero crossings.
double toneFrequency(const std::vector<s16>& interleaved, int channel, u32 rate) {
    int first = -1, last = -1, crossings = 0;
    // Assumes two interleaved channels, so sample i of a channel sits at 2 * i + channel.
    size_t frames = interleaved.size() / 2;
    for (size_t i = 1; i < frames; ++i) {
        s16 a = interleaved[2 * (i - 1) + channel], b = interleaved[2 * i + channel];
        // The strict and the inclusive comparison together count a sample of exactly zero once,
        // not twice.
        if (a < 0 && b >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    // One crossing spans no period, and with first == last the division below would be by zero.
    if (crossings < 2) return 0;
    // n crossings enclose n - 1 periods: 11 crossings over 480 frames at 48000 give 10 * 48000 /
    // 480 = 1000 Hz.
    return (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// The process id keeps runs at the same time apart, and the name keeps the tests of one run apart.
std::string tempPath(const char* name) {
    return std::string("/tmp/quillor-ai-") + std::to_string(getpid()) + "-" + name;
}

// A 1 kHz tone written block by block from the DMA callback, as the movie player does.
alignas(32) s16 queuedBuffers[2][480];
// The buffer queued last; the callback writes into the other one.
int currentBuffer = 0;
// Counts frames across blocks, so the sine goes on without a jump where two blocks meet.
u32 phase = 0;
int callbackCount = 0;

// Writes 240 stereo frames, 5 ms at 48 kHz. The right channel is the negated left, which lets the
// test notice swapped or merged channels; at a peak of 6000 the negation cannot overflow.
void fillTone(s16* block) {
    for (int i = 0; i < 240; ++i, ++phase) {
        s16 v = static_cast<s16>(std::lround(6000 * std::sin(2 * M_PI * 1000.0 * phase / 48000.0)));
        block[2 * i] = v;
        block[2 * i + 1] = static_cast<s16>(-v);
    }
}

void toneCallback() {
    ++callbackCount;
    // Flips between 0 and 1 so that the block queued last is not overwritten.
    currentBuffer ^= 1;
    fillTone(queuedBuffers[currentBuffer]);
    // The length is in bytes: 480 samples of 2 bytes are 960, a multiple of 32 as the DMA demands.
    AIInitDMA(queuedBuffers[currentBuffer], sizeof queuedBuffers[0]);
}

TEST(AudioDma, BlocksFollowTheClockAndTheToneReachesTheWav) {
    std::string path = tempPath("dma.wav");
    ASSERT_TRUE(audioOutOpenFile(path.c_str()));
    currentBuffer = 0;
    phase = 0;
    callbackCount = 0;
    AIInit(nullptr);
    AIRegisterDMACallback(toneCallback);
    AISetDSPSampleRate(AI_SAMPLERATE_48KHZ);
    // The callback only supplies the blocks that follow, so the first must be filled and queued
    // before the start.
    fillTone(queuedBuffers[0]);
    AIInitDMA(queuedBuffers[0], sizeof queuedBuffers[0]);
    AIStartDMA();
    EXPECT_TRUE(AIGetDMAEnableFlag());
    OSTime start = OSGetTime();
    for (int i = 0; i < 60; ++i) VIWaitForRetrace();  // one second of fields
    // The elapsed time is measured, not taken as one second, because the expected number of
    // callbacks is worked out from it.
    double seconds = static_cast<double>(OSGetTime() - start) / OS_TIMER_CLOCK;
    AIReset();
    EXPECT_FALSE(AIGetDMAEnableFlag());
    // One block of 5 ms per callback, give or take the block playing now.
    EXPECT_NEAR(callbackCount, seconds / 0.005, 1.5);
    EXPECT_EQ(AIHostBlocksPlayed(), static_cast<u32>(callbackCount));
    int after = callbackCount;
    VIWaitForRetrace();
    EXPECT_EQ(callbackCount, after);  // reset: no more blocks
    ASSERT_TRUE(audioOutCloseFile());

    Wav wav;
    ASSERT_TRUE(readWav(path, &wav));
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000u);
    EXPECT_EQ(wav.bits, 16);
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus 2 bytes a sample.
    EXPECT_EQ(wav.riffSize, 36 + wav.samples.size() * 2);
    EXPECT_EQ(wav.samples.size(), static_cast<size_t>(callbackCount) * 480);
    EXPECT_NEAR(toneFrequency(wav.samples, 0, 48000), 1000.0, 2.0);
    EXPECT_NEAR(toneFrequency(wav.samples, 1, 48000), 1000.0, 2.0);
    // Left and right as written: the right channel is the negated left.
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2) ASSERT_EQ(wav.samples[i + 1], -wav.samples[i]);
    remove(path.c_str());
}

// A good block is queued first; the three bad calls after it must leave its address and length in
// place.
TEST(AudioDma, BadBlocksAreRefused) {
    AIInit(nullptr);
    alignas(32) static s16 block[480];
    AIInitDMA(block, sizeof block);
    AIInitDMA(block + 1, sizeof block - 32);  // misaligned
    AIInitDMA(block, 100);                    // not a multiple of 32
    AIInitDMA(nullptr, 960);
    EXPECT_EQ(AIGetDMAStartAddr(), block);
    EXPECT_EQ(AIGetDMALength(), sizeof block);
    AIReset();
    EXPECT_EQ(AIGetDMAStartAddr(), nullptr);
}

// 32000 frames at 32 kHz last one second, so 48000 frames must come out and the tone must stay at
// 500 Hz. Passing the samples through unconverted would give 750 Hz.
TEST(AudioOut, ThirtyTwoKilohertzInputIsResampled) {
    std::string path = tempPath("resample.wav");
    ASSERT_TRUE(audioOutOpenFile(path.c_str()));
    std::vector<s16> in(32000 * 2);
    for (int i = 0; i < 32000; ++i)
        in[2 * i] = in[2 * i + 1] = static_cast<s16>(std::lround(6000 * std::sin(2 * M_PI * 500.0 * i / 32000.0)));
    // The length is counted in stereo frames, half the number of values in the vector.
    audioOutWrite(AUDIO_OUT_AX, in.data(), 32000, 32000);
    audioOutStop(AUDIO_OUT_AX);
    ASSERT_TRUE(audioOutCloseFile());
    Wav wav;
    ASSERT_TRUE(readWav(path, &wav));
    EXPECT_EQ(wav.rate, 48000u);
    EXPECT_EQ(wav.samples.size(), 48000u * 2);  // one second either way
    EXPECT_NEAR(toneFrequency(wav.samples, 0, 48000), 500.0, 1.0);
    remove(path.c_str());
}

TEST(AudioOut, TwoFeedersAreAddedAndClipped) {
    std::string path = tempPath("mix.wav");
    ASSERT_TRUE(audioOutOpenFile(path.c_str()));
    std::vector<s16> a(100 * 2, 1000), b(100 * 2, 30000), c(100 * 2, -200);
    // The counter is compared by difference, so its value at the start of the test does not
    // matter.
    const u64 base = audioOutFramesWritten();
    audioOutWrite(AUDIO_OUT_AI, a.data(), 100, 48000);  // frames 0..99, sent at once
    audioOutWrite(AUDIO_OUT_AX, b.data(), 100, 48000);  // joins at the end: 100..199, waits for AI
    EXPECT_EQ(audioOutFramesWritten() - base, 100u);
    audioOutWrite(AUDIO_OUT_AI, b.data(), 100, 48000);  // 100..199 again: added
    audioOutWrite(AUDIO_OUT_AI, c.data(), 100, 48000);  // 200..299
    EXPECT_EQ(audioOutFramesWritten() - base, 200u);           // AX holds the stream at 200
    // With AX stopped nothing holds back frames 200..299, which AI has already delivered.
    audioOutStop(AUDIO_OUT_AX);
    EXPECT_EQ(audioOutFramesWritten() - base, 300u);
    audioOutStop(AUDIO_OUT_AI);
    ASSERT_TRUE(audioOutCloseFile());
    Wav wav;
    ASSERT_TRUE(readWav(path, &wav));
    ASSERT_EQ(wav.samples.size(), 300u * 2);
    // Index 2 * 50 is the left sample of frame 50, where AI played alone.
    EXPECT_EQ(wav.samples[2 * 50], 1000);
    EXPECT_EQ(wav.samples[2 * 150], 32767);  // 30000 + 30000, clipped
    EXPECT_EQ(wav.samples[2 * 250 + 1], -200);
    remove(path.c_str());
}

}  // namespace
