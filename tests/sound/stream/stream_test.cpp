// Sample streaming: a track read from the disc while it plays, one read in
// flight, the most urgent stream first, failed and cancelled reads, the
// silence after a one-shot stream, repositioning, and a disc cover opened
// in the middle of a read.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ax/ax.h"
#include "platform/host/drive_script.h"
#include "tests/support/stream_fixture.h"

namespace {

class StreamTest : public StreamedSoundTest {
protected:
    void TearDown() override {
        driveScriptClear();
        StreamedSoundTest::TearDown();
    }
    // A melody that never repeats within a few seconds, so that what is
    // heard lines up with one place of the source only.
    static std::vector<int16_t> melody(double seconds) {
        std::vector<soundwriter::Note> notes;
        const double scale[] = {262, 294, 330, 349, 392, 440, 494, 523, 587, 659, 698};
        double t = 0;
        for (int i = 0; t < seconds; ++i) {
            double len = 0.15 + 0.05 * (i % 4);
            notes.push_back({scale[(i * 7) % 11] * (1.0 + 0.01 * (i % 5)), len});
            t += len;
        }
        std::vector<int16_t> pcm = soundwriter::synthMelody(notes, 32000, 0.5);
        pcm.resize(size_t(seconds * 32000));
        return pcm;
    }
    static int asyncSlotsInUse() {
        int n = 0;
        for (int i = 1; i < kAsyncSlots; ++i) n += asyncLoadGetStatus(i) != ASYNC_FREE;
        return n;
    }
    static SfxSample* sampleOf(int handle) { return handle ? sfxSlotList[handle & 63].samplePtr : nullptr; }
    static bool voiceRuns(int handle) {
        AXVPB* ax = gcVoiceAx(sfxSlotList[handle & 63].hwVoice);
        return ax && ax->state == AX_PB_STATE_RUN;
    }
    static int voicesRunning() {
        int n = 0;
        for (u32 i = 0; i < AX_MAX_VOICES; ++i) n += AXHostVoice(i)->state == AX_PB_STATE_RUN;
        return n;
    }
    std::string wavPath() const { return disc.root + "/out.wav"; }
};

TEST_F(StreamTest, ATrackStreamsThroughItsBufferWithOneReadInFlightAndSoundsAsItsSource) {
    putStream("track", melody(6.0), 32000, true);
    ASSERT_TRUE(audioOutOpenFile(wavPath().c_str()));
    int h = startSfxNonSpatialized("track");
    ASSERT_NE(h, 0);
    SfxSample* s = sampleOf(h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->loadMethod, 2);
    EXPECT_EQ(s->allocLength, 32000 * 4 / 56 * 56);  // four seconds, whole packets
    int reads = 0, lastHandle = 0, mostInUse = 0, largest = 0;
    for (int f = 0; f < 60 * 13; ++f) {
        field();
        if (streamAsyncHandle && streamAsyncHandle != lastHandle) {
            ++reads;
            largest = std::max(largest, s->info.samplesToBytes(streamAsyncLength, 1));
        }
        lastHandle = streamAsyncHandle;
        mostInUse = std::max(mostInUse, asyncSlotsInUse());
    }
    EXPECT_TRUE(isSfxActive(h));
    killSfx(h);
    ASSERT_TRUE(audioOutCloseFile());
    EXPECT_EQ(mostInUse, 1);
    EXPECT_GE(reads, 6);  // 13 s of a 6-s loop through a 4-s buffer
    EXPECT_LE(largest, kStreamAsyncBufSize);

    Heard heard = heardAt32k(readWavLeft(wavPath()));
    const std::vector<s16>& src = decoded["track"];
    long t0 = firstLoud(heard, 0, 300);
    ASSERT_GE(t0, 0);
    long s0 = 0;
    while (std::abs(src[size_t(s0)]) <= 300) ++s0;
    Alignment start = alignWithSource(heard, t0 + 3200, t0 + 32000, src, true, t0 - s0, 400);
    // Sample for sample the source, at full level, through every pass of the
    // buffer and of the loop; the voice plays one sample past the end of its
    // looping buffer at each pass (where the device puts the buffer's end),
    // so the track slips by one sample every four seconds and no more.
    std::vector<Alignment> windows = followSource(heard, t0 + 3200, t0 + 12 * 32000, src, true, start.offset);
    ASSERT_EQ(windows.size(), 47u);
    int clean = 0;
    for (const Alignment& w : windows) {
        if (w.matching <= 0.99) continue;
        EXPECT_NEAR(w.gain, 1.0, 0.001);
        ++clean;
    }
    EXPECT_GE(clean, 47 - 3);
    EXPECT_GE(windows.back().offset, start.offset);
    EXPECT_LE(windows.back().offset, start.offset + 3);
}

TEST_F(StreamTest, TheMostUrgentStreamIsReadFirst) {
    struct Case {
        const char* what;
        int priorityA, priorityB;
        int bufferedA, bufferedB;  // A at 16 kHz, B at 32 kHz
        char first;                // 'A', 'B', or 'L' for the lower cache index
    };
    const Case cases[] = {
        {"higher priority wins over less buffered time", 2000, 1000, 20000, 32000, 'A'},
        {"equal priority: fewer seconds buffered (1.0 s against 1.25 s)", 1000, 1000, 20000, 32000, 'B'},
        {"equal priority and seconds: the lower index", 1000, 1000, 16000, 32000, 'L'},
    };
    putStream("slow", melody(8.0), 16000, false);
    putStream("fast", melody(8.0), 32000, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ha = startSfxNonSpatialized("slow"), hb = startSfxNonSpatialized("fast");
        ASSERT_NE(ha, 0);
        ASSERT_NE(hb, 0);
        SfxSample* a = sampleOf(ha);
        SfxSample* b = sampleOf(hb);
        a->info.priority = c.priorityA;
        b->info.priority = c.priorityB;
        a->bufferedAhead = c.bufferedA;
        b->bufferedAhead = c.bufferedB;
        lockSound();
        pollStreamingSounds();
        unlockSound();
        SfxSample* expected = c.first == 'A' ? a : c.first == 'B' ? b : (a < b ? a : b);
        EXPECT_EQ(currentStreamingSample, expected);
        EXPECT_EQ(asyncSlotsInUse(), 1);
        killAllSfx();
        EXPECT_EQ(streamAsyncHandle, 0);  // the read goes with its sample
        EXPECT_EQ(asyncSlotsInUse(), 0);
    }
}

TEST_F(StreamTest, AFailedOrCancelledReadSilencesItsStreamAndFreesItsReadSlot) {
    struct Case {
        const char* what;
        void (*breakRead)();
    };
    const Case cases[] = {
        {"the drive is reset under the read (it is cancelled)", [] { DVDInit(); }},
        {"the read slot is released under it", [] { asyncLoadClose(streamAsyncHandle); }},
    };
    putStream("track", melody(6.0), 32000, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int h = startSfxNonSpatialized("track");
        ASSERT_NE(h, 0);
        // Let it play, then break the next read while it is in flight.
        int guard = 0;
        while (!(voiceRuns(h) && streamAsyncHandle) && ++guard < 600) field();
        ASSERT_TRUE(voiceRuns(h) && streamAsyncHandle);
        int read = streamAsyncHandle;
        c.breakRead();
        field();
        EXPECT_FALSE(isSfxActive(h));
        EXPECT_EQ(voicesRunning(), 0);
        EXPECT_EQ(streamAsyncHandle, 0);
        EXPECT_EQ(currentStreamingSample, nullptr);
        EXPECT_EQ(asyncLoadGetStatus(read), ASYNC_FREE);
        EXPECT_EQ(asyncSlotsInUse(), 0);
        EXPECT_EQ(findCachedSample("track"), nullptr);
        // Nothing is left behind: the track streams again.
        int again = startSfxNonSpatialized("track");
        ASSERT_NE(again, 0);
        for (int f = 0; f < 10; ++f) field();
        EXPECT_TRUE(voiceRuns(again));
        killSfx(again);
    }
}

TEST_F(StreamTest, SeekClampsAOneShotToItsEndAndWrapsALoop) {
    struct Case {
        const char* what;
        int format, length, loopStart;  // loopStart 0 loops, -1 plays once
        int srcPos;
        int expected;
    };
    const Case cases[] = {
        {"one-shot, inside", 6, 5600, -1, 1000, 952},
        {"one-shot, past the end", 6, 5600, -1, 9000, 5600},
        {"one-shot, before the start", 6, 5600, -1, -300, 0},
        {"loop, past the end wraps", 6, 5600, 0, 5600 + 1000, 952},
        {"loop, a whole number of lengths", 6, 5600, 0, 11200, 0},
        // The float product rounds up past this length: never past the end.
        {"one-shot PCM, at the end of a long sample", 1, 16777219, -1, 16777219, 16777219},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SfxSample s;
        s.info.format = c.format;
        s.info.bits = 16;
        s.info.channels = 1;
        s.info.length = c.length;
        s.info.loopCount = 1;
        s.info.loopStart[0] = c.loopStart;
        s.info.loopEnd[0] = c.length;
        s.loadMethod = 2;
        s.allocLength = 2800;
        s.seek(c.srcPos, 1000);
        EXPECT_EQ(s.nextLoadSampleSrc, c.expected);
        EXPECT_LE(s.nextLoadSampleSrc, c.length);
        EXPECT_EQ(s.nextLoadSampleDest, c.format == 6 ? 952 : 1000);
    }
}

TEST_F(StreamTest, AOneShotStreamEndsInSilenceThenFreesItsEntry) {
    std::vector<int16_t> tone = soundwriter::synthTone(500, 5.0, 32000, 0.5, 0.0, false);
    putStream("once", tone, 32000, false);
    ASSERT_TRUE(audioOutOpenFile(wavPath().c_str()));
    int h = startSfxNonSpatialized("once");
    ASSERT_NE(h, 0);
    int guard = 0;
    while (isSfxActive(h) && ++guard < 60 * 8) field();
    EXPECT_FALSE(isSfxActive(h));
    EXPECT_EQ(findCachedSample("once"), nullptr);
    for (int f = 0; f < 60; ++f) field();
    ASSERT_TRUE(audioOutCloseFile());
    Heard heard = heardAt32k(readWavLeft(wavPath()));
    long t0 = firstLoud(heard, 0, 1000);
    ASSERT_GE(t0, 0);
    long end = t0 + long(decoded["once"].size());
    // Heard for its five seconds; after its last sample nothing but silence
    // (no second pass over the buffer's old data).
    EXPECT_GT(firstLoud(heard, end - 32000, 1000), 0);
    long after = firstLoud(heard, end + 64, 100);
    EXPECT_EQ(after, -1) << "sound at " << (after - t0) / 32000.0 << " s";
}

TEST_F(StreamTest, AnInitialFillEndingInsideAPacketReadsItsLastSamplesAndPlaysThem) {
    // 16,015 samples: 285 whole packets of 56 and 55 samples more.
    std::vector<int16_t> pcm = melody(1.0);
    pcm.resize(16015);
    std::vector<uint8_t> gca = soundwriter::writeGca(soundwriter::encodeAdpcm(pcm), 32000);
    disc.put("sound/tail.gca", gca);
    std::vector<s16> src = decodeGca(gca);
    ASSERT_TRUE(audioOutOpenFile(wavPath().c_str()));
    int h = startSfxNonSpatialized("tail");
    ASSERT_NE(h, 0);
    SfxSample* s = sampleOf(h);
    EXPECT_EQ(s->loadMethod, 1);
    for (int f = 0; f < 60; ++f) field();
    EXPECT_EQ(s->loadMethod, 0);  // the fill finished
    EXPECT_EQ(s->nextLoadSampleSrc, 16015);
    ASSERT_TRUE(audioOutCloseFile());
    Heard heard = heardAt32k(readWavLeft(wavPath()));
    long t0 = firstLoud(heard, 0, 1000);
    ASSERT_GE(t0, 0);
    long s0 = 0;
    while (std::abs(src[size_t(s0)]) <= 1000) ++s0;
    Alignment whole = alignWithSource(heard, t0 + 1600, t0 - s0 + 16015, src, false, t0 - s0, 400);
    EXPECT_GT(whole.matching, 0.99);
    // Its last packet too, up to the last sample.
    Alignment tail = alignWithSource(heard, t0 - s0 + 16015 - 56, t0 - s0 + 16015, src, false, whole.offset, 0);
    EXPECT_GT(tail.matching, 0.99);
    EXPECT_NEAR(tail.gain, 1.0, 0.01);
}

TEST_F(StreamTest, RepositioningAStreamWhileItsReadIsInFlightKillsItsSound) {
    putStream("track", melody(6.0), 32000, true);
    int h = startSfxNonSpatialized("track");
    ASSERT_NE(h, 0);
    int guard = 0;
    while (!(voiceRuns(h) && streamAsyncHandle) && ++guard < 600) field();
    ASSERT_TRUE(streamAsyncHandle);
    SfxSample* s = sampleOf(h);
    s->seek(s->nextLoadSampleSrc + 5600, s->nextLoadSampleDest);
    for (int f = 0; f < 3; ++f) field();
    EXPECT_FALSE(isSfxActive(h));
    EXPECT_EQ(asyncSlotsInUse(), 0);
}

TEST_F(StreamTest, ATenSecondStreamAt22kHzBuffersFourSecondsAndStartsWithOneSecondLoaded) {
    putStream("slow", soundwriter::synthTone(300, 10.0, 22050, 0.5, 0.0, false), 22050, false);
    int h = startSfxNonSpatialized("slow");
    ASSERT_NE(h, 0);
    SfxSample* s = sampleOf(h);
    EXPECT_EQ(s->allocLength, 88200);
    bool started = false;
    for (int f = 0; f < 30 && !started; ++f) {
        int before = s->bufferedAhead;
        field();
        started = voiceRuns(h);
        if (!started) EXPECT_LT(before, 22050);
        else EXPECT_GE(s->bufferedAhead, 22050);
    }
    EXPECT_TRUE(started);
}

TEST_F(StreamTest, ACoverOpenedDuringAReadSilencesTheTrackThenItPlaysOnFromWhereItWas) {
    putStream("track", melody(6.0), 32000, true);
    ASSERT_TRUE(audioOutOpenFile(wavPath().c_str()));
    int h = startSfxNonSpatialized("track");
    ASSERT_NE(h, 0);
    // The drive script of --drive: the second read of the stream (its first
    // refill, two seconds in) finds the cover open for 90 polls.
    std::string error;
    const int polls = 90;
    ASSERT_TRUE(driveScriptParse("read 2 cover-open " + std::to_string(polls) + "\n", &error)) << error;
    for (int f = 0; f < 60 * 8; ++f) field();
    EXPECT_TRUE(isSfxActive(h));
    killSfx(h);
    ASSERT_TRUE(audioOutCloseFile());
    EXPECT_NEAR(discStatusFields(), polls, 2);

    Heard heard = heardAt32k(readWavLeft(wavPath()));
    const std::vector<s16>& src = decoded["track"];
    long t0 = firstLoud(heard, 0, 300);
    ASSERT_GE(t0, 0);
    // The silence: the longest run of quiet samples after the start.
    long gapStart = -1, gapLength = 0;
    for (long t = t0, run = 0, from = 0; t < long(heard.at.size()); ++t) {
        if (std::abs(heard.at[t]) < 4) {
            if (run++ == 0) from = t;
            if (run > gapLength) { gapLength = run; gapStart = from; }
        } else {
            run = 0;
        }
    }
    const long fieldSamples = 32000 * 1001 / 60000;
    EXPECT_NEAR(double(gapLength), double(polls * fieldSamples), 3.0 * fieldSamples);
    EXPECT_GT(gapStart, t0 + 32000);  // during the refill, not before the start
    long s0 = 0;
    while (std::abs(src[size_t(s0)]) <= 300) ++s0;
    Alignment start = alignWithSource(heard, t0 + 3200, t0 + 32000, src, true, t0 - s0, 400);
    for (const Alignment& w : followSource(heard, t0 + 3200, gapStart, src, true, start.offset))
        EXPECT_GT(w.matching, 0.99);
    // After the silence it plays on from the sample it had reached: what is
    // heard is the source shifted by the length of the silence (and by the
    // one-sample slip of a buffer pass).
    long resume = gapStart + gapLength;
    Alignment after = alignWithSource(heard, resume + 800, resume + 8800, src, true, start.offset + gapLength, 64);
    EXPECT_GT(after.matching, 0.99);
    EXPECT_NEAR(double(after.offset - start.offset), double(gapLength), 2.0);
    int clean = 0, windows = 0;
    for (const Alignment& w : followSource(heard, resume + 800, resume + 3 * 32000, src, true, after.offset)) {
        clean += w.matching > 0.99;
        ++windows;
    }
    EXPECT_GE(clean, windows - 1);
}

}  // namespace
