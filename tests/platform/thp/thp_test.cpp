// The THP stand-in's simple player on movies made by the movie writer: the
// round trip of frames and sound, the decode results, damaged and truncated
// files, and the read chain stopping cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "platform/thp/thp.h"
#include "tools/lib/thpwriter.h"

namespace fs = std::filesystem;

namespace {

struct Drawn {
    std::vector<u8> rgb;
    u32 width = 0, height = 0;
    int calls = 0;
};
// Global because captureDraw is a plain function with no context argument to carry it; SetUp
// replaces it with an empty one, so a picture cannot leak from one test into the next.
Drawn drawnFrames;

void captureDraw(const GXRenderModeObj*, const u8* rgb, u32 width, u32 height, s32, s32, u32, u32) {
    drawnFrames.rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
    drawnFrames.width = width;
    drawnFrames.height = height;
    ++drawnFrames.calls;
}

// Average difference per byte: {10,20} against {12,26} gives (2 + 6) / 2 = 4. Unequal or empty
// inputs return a huge value, so an upper-bound check fails instead of reading past the end or
// dividing by zero.
double meanAbsDiff(const std::vector<u8>& a, const std::vector<u8>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / a.size();
}

constexpr u32 kSeed = 3;
constexpr double kTone = 1000.0;

// At 30 frames a second a 48000 Hz track has 1600 sound frames to each picture. Channels and
// sample rate keep the spec's defaults, which the tests below count on being stereo and 48000.
ThpMovieSpec smallSpec(u32 frames) {
    ThpMovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.numFrames = frames;
    spec.frameRate = 30.0f;
    return spec;
}

// With no channels the writer gets an empty track. The check is EXPECT because ASSERT cannot be
// used in a function that returns a value, so a failed build still returns its bytes.
std::vector<u8> buildMovie(const ThpMovieSpec& spec) {
    std::vector<s16> audio;
    if (spec.channels)
        audio = thpTone(kTone, 48000, spec.channels, thpAudioFramesBefore(spec.numFrames, 48000, spec.frameRate),
                        8000);
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(thpBuildMovie(
        spec, [&](u32 i, std::vector<u8>& rgb) { thpTestPattern(kSeed, i, spec.width, spec.height, rgb); },
        audio, &bytes, &error))
        << error;
    return bytes;
}

// Offset of frame n, following the size chain from the header.
size_t frameOffset(const std::vector<u8>& movie, u32 n) {
    // Byte 40 of the header holds where frame 0 starts and byte 24 its size; each frame opens with
    // the size of the next. With frame 0 at 96, size 4096, and a next size of 4000, frame 2 starts
    // at 96 + 4096 + 4000 = 8192. The next size must be read before at moves on.
    size_t at = byteorder::readBE32(&movie[40]);
    u32 size = byteorder::readBE32(&movie[24]);
    for (u32 i = 0; i < n; ++i) {
        u32 next = byteorder::readBE32(&movie[at]);
        at += size;
        size = next;
    }
    return at;
}

// Gives each test its own temporary folder as the disc. A test writes a movie with put, then calls
// start to bring the player up to its first decode.
class ThpTest : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/quillor-thp-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        savedDisc = hostOptions().discDir;
        hostOptions().discDir = root;
        driveScriptClear();
        drawnFrames = Drawn();
        THPHostSetDrawFunction(captureDraw);
        THPSimpleSetDiscHooks(nullptr);
    }
    void TearDown() override {
        // The player is shut down before its buffer is freed, since a read may still be aimed at
        // it. DVDInit comes after the old disc folder is restored, so it works on that one.
        THPSimpleQuit();
        THPHostSetDrawFunction(nullptr);
        free(memory);
        driveScriptClear();
        hostOptions().discDir = savedDisc;
        DVDInit();
        fs::remove_all(root);
    }
    void put(const std::string& rel, const std::vector<u8>& bytes) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream out(root + "/" + rel, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        DVDInit();
    }
    // Opens the movie and gives it memory and its first frames.
    void start(const char* path) {
        // The order matters: opening gives the memory need, the buffer must be set before the
        // preload fills it, and the preload supplies the first frames to decode. A failed ASSERT
        // leaves only this helper, so the calling test still runs on.
        ASSERT_TRUE(THPSimpleInit());
        ASSERT_TRUE(THPSimpleOpen(path));
        u32 need = THPSimpleCalcNeedMemory();
        ASSERT_GT(need, 0u);
        memory = static_cast<u8*>(aligned_alloc(32, (need + 31) & ~31u));
        ASSERT_TRUE(THPSimpleSetBuffer(memory));
        ASSERT_TRUE(THPSimplePreLoad(FALSE));
    }
    // Decodes until a frame comes or the result is not "no data yet".
    s32 decodeWaiting() {
        // Each decode call also polls the drive, so repeating it lets a pending read arrive. The
        // limit of eight turns a read that does not finish into a failed check instead of a hang.
        for (int tries = 0; tries < 8; ++tries) {
            s32 r = THPSimpleDecode();
            if (r != THP_DECODE_NO_DATA) return r;
        }
        return THP_DECODE_NO_DATA;
    }
    std::string root, savedDisc;
    u8* memory = nullptr;
};

TEST_F(ThpTest, EveryFrameAndAllTheSoundComeBack) {
    ThpMovieSpec spec = smallSpec(14);  // more frames than the ring holds
    put("video/round.thp", buildMovie(spec));
    start("video/round.thp");

    THPVideoInfo video;
    ASSERT_TRUE(THPSimpleGetVideoInfo(&video));
    EXPECT_EQ(video.xSize, 64u);
    EXPECT_EQ(video.ySize, 48u);
    THPAudioInfo audio;
    ASSERT_TRUE(THPSimpleGetAudioInfo(&audio));
    EXPECT_EQ(audio.sndChannels, 2u);
    EXPECT_EQ(audio.sndFrequency, 48000u);
    EXPECT_EQ(THPSimpleGetTotalFrame(), 14u);
    EXPECT_EQ(THPSimpleGetCurrentFrame(), -1);
    EXPECT_FALSE(THPSimpleDrawCurrentFrame(nullptr, 0, 0, 640, 480));

    ASSERT_TRUE(THPSimpleAudioStart());
    std::vector<s16> sound;
    std::vector<u8> expected;
    for (u32 i = 0; i < spec.numFrames; ++i) {
        ASSERT_EQ(decodeWaiting(), THP_DECODE_OK) << "frame " << i;
        EXPECT_EQ(THPSimpleGetCurrentFrame(), static_cast<s32>(i));
        ASSERT_TRUE(THPSimpleDrawCurrentFrame(nullptr, 0, 0, 640, 480));
        ASSERT_EQ(drawnFrames.width, 64u);
        thpTestPattern(kSeed, i, 64, 48, expected);
        EXPECT_LT(meanAbsDiff(drawnFrames.rgb, expected), 4.0) << "frame " << i;
        // Drain the frame's sound one stereo frame at a time.
        for (;;) {
            // Zeroed on each pass because the output call adds to what the buffer holds. It
            // returns false once the decoded sound is used up.
            s16 frame[2] = {};
            if (!THPSimpleAudioOutput(frame, 1, 127)) break;
            sound.insert(sound.end(), frame, frame + 2);
        }
    }
    // 14 frames at 30 a second last 14/30 s, which at 48000 Hz is 22400 sound frames or 44800
    // samples; the drained sound must have exactly that length, with nothing lost or repeated
    // between frames.
    u32 total = thpAudioFramesBefore(14, 48000, 30.0f);
    ASSERT_EQ(sound.size(), total * 2);
    std::vector<s16> tone = thpTone(kTone, 48000, 2, total, 8000);
    for (u32 i = 0; i < total * 2; ++i) ASSERT_EQ(sound[i], tone[i]) << "sample " << i;
}

TEST_F(ThpTest, VolumeScalesAndAddsToWhatIsThere) {
    put("v.thp", buildMovie(smallSpec(2)));
    start("v.thp");
    ASSERT_TRUE(THPSimpleAudioStart());
    ASSERT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    std::vector<s16> tone = thpTone(kTone, 48000, 2, 240, 8000);
    s16 block[480];
    for (int i = 0; i < 480; ++i) block[i] = 100;
    ASSERT_TRUE(THPSimpleAudioOutput(block, 240, 64));
    // Volume is out of 127 and the division drops the fraction: a sample of 8000 at volume 64 adds
    // 512000 / 127 = 4031, giving 4131 over the 100 already there.
    for (int i = 0; i < 480; ++i) ASSERT_EQ(block[i], 100 + tone[i] * 64 / 127) << i;
}

TEST_F(ThpTest, DecodeResults) {
    ThpMovieSpec spec = smallSpec(12);
    put("r.thp", buildMovie(spec));
    start("r.thp");
    // Sound not started: each decoded frame fills one of the three audio buffers.
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_AUDIO_BUSY);
    EXPECT_EQ(THPSimpleGetCurrentFrame(), 2);  // nothing decoded by the busy call
    ASSERT_TRUE(THPSimpleAudioStart());
    auto drain = [] {
        s16 block[480];
        while (THPSimpleAudioOutput(block, 240, 127)) {
        }
    };
    drain();
    // Frames 3..9 are still in the ring; frame 10 is being read and has not arrived.
    for (int i = 3; i < 10; ++i) {
        ASSERT_EQ(THPSimpleDecode(), THP_DECODE_OK) << i;
        drain();
    }
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_NO_DATA);  // the status poll completes the read
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    EXPECT_EQ(THPSimpleGetCurrentFrame(), 10);
}

TEST_F(ThpTest, DiscHooksSeeEveryDecodeAndTheLateState) {
    static int started, late;
    static s32 lastState;
    static int reads;
    // The hooks are captureless lambdas, which can reach static locals but not ordinary ones.
    // Statics outlive the test body, so they are reset here in case it runs again.
    started = late = reads = 0;
    lastState = 99;
    THPSimpleDiscHooks hooks;
    hooks.read = [](DVDFileInfo* f, void* dest, s32 length, s32 offset) {
        ++reads;
        return DVDReadPrio(f, dest, length, offset, 2);
    };
    hooks.decodeStarted = [] { ++started; };
    hooks.dataLate = [](s32 state) {
        ++late;
        lastState = state;
    };
    THPSimpleSetDiscHooks(&hooks);
    put("h.thp", buildMovie(smallSpec(12)));
    start("h.thp");
    EXPECT_GE(reads, 2 + 10);  // header, component table and the ten pre-loaded frames
    THPSimpleAudioStart();
    s16 block[480];
    driveScriptClear();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(THPSimpleDecode(), THP_DECODE_OK);
        while (THPSimpleAudioOutput(block, 240, 127)) {
        }
    }
    EXPECT_EQ(late, 0);
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_NO_DATA);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(lastState, DVD_STATE_END);  // the read completed at that poll
    // Ten good decodes plus the one that found no data: the hook runs even when no frame comes
    // out.
    EXPECT_EQ(started, 11);
}

TEST_F(ThpTest, UndecodableImageFails) {
    std::vector<u8> movie = buildMovie(smallSpec(3));
    size_t f0 = frameOffset(movie, 0);
    // Keep the JPEG start marker, spoil the rest of the image.
    u32 jpegSize = byteorder::readBE32(&movie[f0 + 8]);
    for (size_t i = f0 + 16 + 2; i < f0 + 16 + jpegSize; ++i) movie[i] = 0x5A;
    put("bad.thp", movie);
    start("bad.thp");
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_FAIL);
    EXPECT_EQ(THPSimpleGetCurrentFrame(), -1);
}

TEST_F(ThpTest, BadSizesInsideAFrameFail) {
    struct Case {
        const char* what;
        size_t field;  // offset inside frame 0
        u32 value;
    } cases[] = {
        {"image size past the frame", 8, 0x100000},
        {"sound size past the frame", 12, 0x100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> movie = buildMovie(smallSpec(3));
        byteorder::writeBE32(&movie[frameOffset(movie, 0) + c.field], c.value);
        put("sz.thp", movie);
        start("sz.thp");
        EXPECT_EQ(THPSimpleDecode(), THP_DECODE_FAIL);
        // start runs again on the next pass and overwrites memory, so the player is shut down and
        // the buffer freed here. The null keeps TearDown from freeing it twice.
        THPSimpleQuit();
        free(memory);
        memory = nullptr;
    }
    // A sound frame count above the movie's largest.
    std::vector<u8> movie = buildMovie(smallSpec(3));
    size_t f0 = frameOffset(movie, 0);
    // The sound follows the image, which is padded to four bytes: an image of 1001 bytes takes
    // 1004, so the sound starts at f0 + 1020. Its first word is the sound frame count, checked
    // against the movie's largest in header byte 12.
    size_t audioAt = f0 + 16 + ((byteorder::readBE32(&movie[f0 + 8]) + 3) & ~3u);
    byteorder::writeBE32(&movie[audioAt], byteorder::readBE32(&movie[12]) + 1);
    put("cnt.thp", movie);
    start("cnt.thp");
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_FAIL);
}

TEST_F(ThpTest, BrokenSizeChainFailsAfterTheGoodFrames) {
    std::vector<u8> movie = buildMovie(smallSpec(12));
    // Frame 10 names an impossible size for frame 11; it is read by the chain.
    byteorder::writeBE32(&movie[frameOffset(movie, 10)], 0x7FFFFFE0);
    put("chain.thp", movie);
    start("chain.thp");
    THPSimpleAudioStart();
    s16 block[480];
    // Frames 0 to 10 are intact and must still play; frame 10 lies beyond the ten pre-loaded ones,
    // so its decode may have to wait. The bad size matters when frame 11 is wanted.
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(decodeWaiting(), THP_DECODE_OK) << i;
        while (THPSimpleAudioOutput(block, 240, 127)) {
        }
    }
    EXPECT_EQ(decodeWaiting(), THP_DECODE_FAIL);
}

TEST_F(ThpTest, DamagedAndTruncatedMoviesDoNotOpen) {
    // Each case damages its own copy of this movie. The component table sits at byte 48: a count,
    // then 16 kind bytes from 52, with 0 for video, then the video width at 68 and the sound's
    // channels and rate at 76 and 80.
    const std::vector<u8> good = buildMovie(smallSpec(4));
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> damage;
    } cases[] = {
        {"truncated in the last frame", [](std::vector<u8>& m) { m.resize(m.size() - 100); }},
        {"truncated after the header", [](std::vector<u8>& m) { m.resize(60); }},
        {"shorter than a header", [](std::vector<u8>& m) { m.resize(20); }},
        {"empty", [](std::vector<u8>& m) { m.clear(); }},
        {"no magic", [](std::vector<u8>& m) { m[0] = 'X'; }},
        {"version 1.1", [](std::vector<u8>& m) { byteorder::writeBE32(&m[4], 0x00010001); }},
        {"no frames", [](std::vector<u8>& m) { byteorder::writeBE32(&m[20], 0); }},
        {"buffer not a multiple of 32",
         [](std::vector<u8>& m) { byteorder::writeBE32(&m[8], byteorder::readBE32(&m[8]) + 4); }},
        {"first frame larger than the buffer",
         [](std::vector<u8>& m) { byteorder::writeBE32(&m[24], byteorder::readBE32(&m[8]) + 32); }},
        {"17 components", [](std::vector<u8>& m) { byteorder::writeBE32(&m[48], 17); }},
        {"unknown component", [](std::vector<u8>& m) { m[52 + 1] = 7; }},
        {"two video components", [](std::vector<u8>& m) { m[52 + 1] = 0; }},
        {"image too wide", [](std::vector<u8>& m) { byteorder::writeBE32(&m[68], 4096); }},
        {"three channels", [](std::vector<u8>& m) { byteorder::writeBE32(&m[76], 3); }},
        {"32 kHz sound", [](std::vector<u8>& m) { byteorder::writeBE32(&m[80], 32000); }},
        {"component table past the end", [](std::vector<u8>& m) { byteorder::writeBE32(&m[32], 0x10000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> movie = good;
        c.damage(movie);
        put("damaged.thp", movie);
        ASSERT_TRUE(THPSimpleInit());
        EXPECT_FALSE(THPSimpleOpen("damaged.thp"));
        EXPECT_EQ(THPSimpleCalcNeedMemory(), 0u);
        EXPECT_EQ(THPSimpleGetTotalFrame(), 0u);
    }
    // The player is left ready for a good movie.
    put("good.thp", good);
    ASSERT_TRUE(THPSimpleInit());
    // No second THPSimpleInit between the two opens: a failed one must not block the next.
    EXPECT_FALSE(THPSimpleOpen("missing.thp"));
    EXPECT_TRUE(THPSimpleOpen("good.thp"));
}

TEST_F(ThpTest, LoadStopCancelsTheReadInFlight) {
    put("stop.thp", buildMovie(smallSpec(12)));
    start("stop.thp");
    ASSERT_EQ(THPSimpleDecode(), THP_DECODE_OK);  // frees a slot and posts the next read
    THPSimpleLoadStop();
    u32 need = THPSimpleCalcNeedMemory();
    memset(memory, 0xAB, need);  // as if the memory went back to the heap
    DVDGetDriveStatus();         // a poll point: nothing may arrive now
    // With a read still alive the poll would put movie data over the fill pattern. Checking the
    // whole range shows that stopping dropped the transfer, so the owner may reuse the memory.
    for (u32 i = 0; i < need; ++i) ASSERT_EQ(memory[i], 0xAB) << i;
    EXPECT_EQ(THPSimpleDecode(), THP_DECODE_FAIL);  // stopped: nothing to decode
    EXPECT_TRUE(THPSimpleClose());
    EXPECT_FALSE(THPSimpleClose());
}

TEST_F(ThpTest, SilentMovieHasNoSound) {
    ThpMovieSpec spec = smallSpec(3);
    spec.channels = 0;
    put("quiet.thp", buildMovie(spec));
    start("quiet.thp");
    THPAudioInfo info;
    EXPECT_FALSE(THPSimpleGetAudioInfo(&info));
    EXPECT_FALSE(THPSimpleAudioStart());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    s16 block[480] = {};
    EXPECT_FALSE(THPSimpleAudioOutput(block, 240, 127));
}

TEST_F(ThpTest, MonoSoundPlaysOnBothSides) {
    ThpMovieSpec spec = smallSpec(2);
    spec.channels = 1;
    put("mono.thp", buildMovie(spec));
    start("mono.thp");
    THPSimpleAudioStart();
    ASSERT_EQ(THPSimpleDecode(), THP_DECODE_OK);
    s16 block[480] = {};
    ASSERT_TRUE(THPSimpleAudioOutput(block, 240, 127));
    std::vector<s16> tone = thpTone(kTone, 48000, 1, 240, 8000);
    // Each mono sample must appear twice in the interleaved block. Full volume over a zeroed block
    // leaves the values unchanged, so they can be compared directly.
    for (int i = 0; i < 240; ++i) {
        ASSERT_EQ(block[2 * i], tone[i]);
        ASSERT_EQ(block[2 * i + 1], tone[i]);
    }
}

// Each case changes one field of smallSpec; the writer must both return false and give a reason in
// error.
TEST(ThpWriter, RefusesUnusableSpecs) {
    struct Case {
        const char* what;
        std::function<void(ThpMovieSpec&)> change;
    } cases[] = {
        {"no frames", [](ThpMovieSpec& s) { s.numFrames = 0; }},
        {"zero width", [](ThpMovieSpec& s) { s.width = 0; }},
        {"too tall", [](ThpMovieSpec& s) { s.height = 2000; }},
        {"three channels", [](ThpMovieSpec& s) { s.channels = 3; }},
        {"32 kHz", [](ThpMovieSpec& s) { s.sampleRate = 32000; }},
        {"no frame rate", [](ThpMovieSpec& s) { s.frameRate = 0; }},
    };
    for (const Case& c : cases) {
        ThpMovieSpec spec = smallSpec(2);
        c.change(spec);
        std::vector<u8> out;
        std::string error;
        EXPECT_FALSE(thpBuildMovie(spec, [](u32, std::vector<u8>&) {}, {}, &out, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
