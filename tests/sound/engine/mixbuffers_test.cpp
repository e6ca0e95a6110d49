// The software mixing buffers, made for a device whose output mode asks for
// a mix length above 0 (the console device asks for none): their sizes and
// layout, their clearing at the start of output, their release when output
// stops, and the fatal report when memory runs out.
#include <gtest/gtest.h>

#include "sound/device/sounddevice.h"
#include "sound/engine/soundengine.h"

namespace {

// A device that mixes in software: its mode asks for mixLength samples.
class MixingDevice : public SoundDevice {
public:
    int mixLength = 0;
    bool close() override { return true; }
    bool start() override { return true; }
    bool stop() override { return true; }
    bool setMode(int, int, int, int* length) override {
        *length = mixLength;
        return true;
    }
    bool poll() override { return true; }
};

class MixBuffers : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(soundDevicePtr, nullptr);
        soundDevicePtr = &device;
    }
    void TearDown() override {
        stopSound();
        soundDevicePtr = nullptr;
        soundAccelMode = 0;
        soundChannels = 2;
    }
    MixingDevice device;
};

TEST_F(MixBuffers, APositiveMixLengthMakesPowerOfTwoBuffersPerChannel) {
    const struct {
        int mixLength, channels, bufferLength;
    } cases[] = {{1, 2, 1}, {1000, 2, 1024}, {1024, 1, 1024}, {1025, 6, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mixLength << " samples, " << c.channels << " channels");
        device.mixLength = c.mixLength;
        ASSERT_TRUE(setSoundOutputMode(16, c.channels, 32000));
        EXPECT_EQ(mixBufCount, 4);
        ASSERT_EQ(mixBufLength, c.bufferLength);
        const int n = c.bufferLength;
        for (int ch = 0; ch < kMaxOutputChannels; ++ch) {
            SCOPED_TRACE(ch);
            if (ch >= c.channels) {
                EXPECT_EQ(mixBufChannel[ch], nullptr);
                EXPECT_EQ(workBufReal[ch], nullptr);
                continue;
            }
            EXPECT_EQ(mixBufChannel[ch], mixBufAlloc + 4 * n * ch);
            EXPECT_EQ(workBufReal[ch], workBufAlloc + 2 * n * ch);
            EXPECT_EQ(workBufImag[ch], workBufReal[ch] + n);
            EXPECT_EQ(delayBufChannel[ch], delayBufAlloc + n * ch);
        }
        // The last word of each allocation is the caller's and starts at 0.
        EXPECT_EQ(mixBufChannel[c.channels - 1][4 * n - 1], 0);
        EXPECT_EQ(workBufImag[c.channels - 1][n - 1], 0.0f);
        EXPECT_EQ(delayBufChannel[c.channels - 1][n - 1], 0);
        stopSound();
        EXPECT_EQ(mixBufAlloc, nullptr);
        EXPECT_EQ(mixBufLength, 0);
    }
}

TEST_F(MixBuffers, StartingOutputClearsThemAndStoppingFreesThem) {
    device.mixLength = 300;
    ASSERT_TRUE(setSoundOutputMode(16, 2, 32000));
    mixBufChannel[1][5] = 77;
    delayBufChannel[0][3] = 9;
    mixBufPendingCount = 12;
    mixBufPendingPtr = mixBufChannel[0];
    ASSERT_TRUE(startSound());
    EXPECT_TRUE(soundIsActive());
    ASSERT_EQ(mixBufLength, 512);
    EXPECT_EQ(mixBufChannel[1][5], 0);
    EXPECT_EQ(delayBufChannel[0][3], 0);
    EXPECT_EQ(mixBufPendingCount, 0);
    EXPECT_EQ(mixBufPendingPtr, nullptr);
    ASSERT_TRUE(stopSound());
    EXPECT_EQ(mixBufAlloc, nullptr);
    EXPECT_EQ(workBufAlloc, nullptr);
    EXPECT_EQ(delayBufAlloc, nullptr);
    EXPECT_EQ(mixBufChannel[0], nullptr);
    EXPECT_EQ(mixBufCount, 0);
}

TEST_F(MixBuffers, ANoMixLengthMakesNoneAndBuffersTooBigAreFatal) {
    device.mixLength = 0;
    ASSERT_TRUE(setSoundOutputMode(16, 2, 32000));
    EXPECT_EQ(mixBufAlloc, nullptr);
    EXPECT_EQ(mixBufLength, 0);
    for (const int huge : {1 << 24, 0x7FFFFFFF}) {
        SCOPED_TRACE(huge);
        device.mixLength = huge;
        EXPECT_EXIT(setSoundOutputMode(16, 2, 32000), testing::ExitedWithCode(10), "allocMixBuffers - out of memory");
    }
}

}  // namespace
