// End to end: a sound started through the engine in a headless run reaches
// the audio output's WAV file when it was started, paced by the virtual
// clock's retrace waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_out.h"
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/os/byteorder.h"
#include "tests/support/sound_fixture.h"

namespace {

class OutputTest : public SoundEngineTest {};

// One presented field: the clock moves on, the poll point renders the audio
// frames due, and the engine is polled as the frame presenter does.
void field() {
    hostClockAdvance(hostFieldTicks());
    hostPoll();
    pollSound();
}

TEST_F(OutputTest, ASoundPlayedHeadlessLandsInTheWavWhenItStarts) {
    ASSERT_TRUE(hostClockIsVirtual());
    putTone(disc, "ping", 1000, 0.2, 32000, false);
    ASSERT_TRUE(touchSample("ping", kTouchCache));
    std::string path = disc.root + "/out.wav";
    ASSERT_TRUE(audioOutOpenFile(path.c_str()));
    u64 before = audioOutFramesWritten();
    for (int i = 0; i < 30; ++i) field();  // half a second of silence
    u64 startFrame = audioOutFramesWritten() - before;
    int h = startSfxNonSpatialized("ping");
    ASSERT_NE(h, 0);
    for (int i = 0; i < 30; ++i) field();
    ASSERT_TRUE(audioOutCloseFile());

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(byteorder::readLE32(&wav[24]), 48000u);
    size_t frames = (wav.size() - 44) / 4;
    auto sampleAt = [&](size_t f) { return int16_t(byteorder::readLE16(&wav[44 + 4 * f])); };
    size_t firstLoud = frames;
    for (size_t f = 0; f < frames; ++f)
        if (std::abs(sampleAt(f)) > 1000) { firstLoud = f; break; }
    ASSERT_LT(firstLoud, frames);
    // Heard within two fields of its start, and never before it.
    EXPECT_GE(firstLoud, startFrame);
    EXPECT_LE(firstLoud, startFrame + 2 * 801);
    // And it lasts its 0.2 s.
    size_t lastLoud = firstLoud;
    for (size_t f = firstLoud; f < frames; ++f)
        if (std::abs(sampleAt(f)) > 1000) lastLoud = f;
    EXPECT_NEAR(double(lastLoud - firstLoud) / 48000.0, 0.2, 0.03);
}

}  // namespace
