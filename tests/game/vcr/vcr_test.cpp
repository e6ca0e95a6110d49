// Recorded input: recordings written by the tools' writer (and by makevcr)
// on a scratch disc, read into the cache and played into a control record:
// the frames applied and the end, skipped frames, buttons held from the
// first frame, the cache and its misses, and every refusal of a bad file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "characters/character/character.h"
#include "game/vcr/vcr.h"
#include "platform/host/host.h"
#include "runtime/files/stream.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/bytevec.h"
#include "tools/lib/vcrwriter.h"

namespace {

class VcrCharacter : public CCharacter {
    ACTOR_TYPE_DECLARE()
};

}  // namespace

ACTOR_TYPE_DEFINE(VcrCharacter, CCharacter, 1);

namespace {

using Bytes = std::vector<unsigned char>;

// All four axes come from one number with different factors, so a mixed-up field shows. A move of
// 0.1 gives turn 0.05, look -0.1 and strafe 0.2.
vcr::Frame frame(float duration, float move, uint32_t buttons) {
    vcr::Frame f;
    f.duration = duration;
    f.move = move;
    f.turn = move / 2;
    f.look = -move;
    f.strafe = move * 2;
    f.buttons = buttons;
    return f;
}

Bytes recording(const std::vector<vcr::Frame>& frames, uint32_t version = vcr::kVersion) {
    return vcr::writeRecording(frames, version);
}

// A header with any version and count, then the bytes given.
Bytes rawRecording(uint32_t version, uint32_t count, size_t frameBytes) {
    // The count is written as given and not derived from frameBytes, so a header can promise more
    // than follows: (1, 3, 48) claims three frames but holds the bytes of two.
    std::vector<uint8_t> b;
    bytevec::putLE32(b, version);
    bytevec::putLE32(b, count);
    b.resize(b.size() + frameBytes, 0);
    return b;
}

// gVcr is a global shared by all these tests, so each one starts it with init and ends it with
// kill. The disc and the control record belong to the single test.
class VcrTest : public testing::Test {
protected:
    void SetUp() override {
        installLookupHooks();
        // The host options outlive the test, so the old value is kept for TearDown. The output has
        // to be on for the tests that look for VCR messages.
        savedDebugOutput = hostOptions().debugOutput;
        hostOptions().debugOutput = true;
        gVcr->init();
        controls.reset();
    }
    void TearDown() override {
        gVcr->kill();
        hostOptions().debugOutput = savedDebugOutput;
    }
    // Runs body with the debug output captured; what it wrote.
    template <typename F>
    static std::string debugOutputOf(F body) {
        // The messages are read from stderr. Captures cannot be nested, so body must not start one
        // of its own.
        testing::internal::CaptureStderr();
        body();
        return testing::internal::GetCapturedStderr();
    }

    ScratchDisc disc;
    SControls controls;

private:
    bool savedDebugOutput = false;
};

TEST_F(VcrTest, AThreeFrameRecordingAppliesItsFirstTwoFramesThenEnds) {
    // Frame 0 holds button 0 (the attack), frame 1 adds button 6 (activate),
    // frame 2 only marks the end.
    disc.put("data\\three.vcr", recording({frame(0.25f, 0.1f, 1u << 0), frame(0.5f, 0.2f, 1u << 0 | 1u << 6),
                                           frame(0.25f, 0.3f, 1u << 2)}));
    gVcr->load("three.vcr");
    ASSERT_EQ(gVcr->state, 1);
    // What the control record and the player should show after one call of playback.
    struct Step {
        bool plays;
        float move;
        int attack, activate;
        float activateTime;
        int currentFrame;
    };
    // Each call adds 0.125 s. Call 2 reaches 0.25 s, exactly the length of frame 0, and already
    // enters frame 1, so a frame ends when its time is reached, not passed. Frame 1 lasts 0.5 s
    // and covers calls 2 to 5; call 6 reaches 0.75 s. These times are exact in binary, so no
    // rounding shifts a boundary. The held time is 0 in the call that starts the press and grows
    // by 0.125 from the next.
    const Step steps[] = {
        // Frame 0: the attack button counts as already down: no press.
        {true, 0.1f, SGameButton::kUp, SGameButton::kUp, 0.0f, 0},
        // 0.25 s: frame 1; activate starts a press, attack still none.
        {true, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.0f, 1},
        {true, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.125f, 1},
        {true, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.25f, 1},
        {true, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.375f, 1},
        // 0.75 s: the last frame would be in force: the end, record untouched.
        {false, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.375f, 2},
        {false, 0.2f, SGameButton::kUp, SGameButton::kHeld, 0.375f, 2},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gVcr->playback(controls, 0.125f), steps[i].plays);
        EXPECT_FLOAT_EQ(controls.move, steps[i].move);
        EXPECT_FLOAT_EQ(controls.turn, steps[i].move / 2);
        EXPECT_FLOAT_EQ(controls.look, -steps[i].move);
        EXPECT_FLOAT_EQ(controls.strafe, steps[i].move * 2);
        EXPECT_EQ(controls.buttons[0].state, steps[i].attack);
        EXPECT_EQ(controls.buttons[6].state, steps[i].activate);
        EXPECT_FLOAT_EQ(controls.buttons[6].heldTime, steps[i].activateTime);
        EXPECT_EQ(controls.buttons[2].state, SGameButton::kUp);  // the last frame's button
        EXPECT_EQ(gVcr->currentFrame, steps[i].currentFrame);
    }
    // State 1 is a recording in play and state 2 one that has run out; a further playback call
    // stays in state 2 and returns false.
    EXPECT_EQ(gVcr->state, 2);

    // A new load plays it again from the start.
    gVcr->load("three.vcr");
    EXPECT_TRUE(gVcr->playback(controls, 0.125f));
    EXPECT_FLOAT_EQ(controls.move, 0.1f);
}

TEST_F(VcrTest, ALongStepSkipsFramesAndTheirButtons) {
    disc.put("data\\skip.vcr", recording({frame(0.1f, 0.1f, 0), frame(0.1f, 0.2f, 1u << 3),
                                          frame(1.0f, 0.7f, 1u << 4), frame(1.0f, 0.0f, 0)}));
    gVcr->load("skip.vcr");
    // 0.25 s uses up frames 0 and 1 at 0.1 s each and leaves 0.05 s inside frame 2, which is the
    // frameTime checked below. That check allows a small error because 0.1 is not exact in a
    // float.
    EXPECT_TRUE(gVcr->playback(controls, 0.25f));
    EXPECT_EQ(gVcr->currentFrame, 2);
    EXPECT_FLOAT_EQ(controls.move, 0.7f);
    // Only the frame that playback lands on is applied, so a press found only in a skipped frame
    // leaves no trace.
    EXPECT_EQ(controls.buttons[3].state, SGameButton::kUp);    // frame 1 was never seen
    EXPECT_EQ(controls.buttons[4].state, SGameButton::kHeld);  // not down in frame 0
    EXPECT_NEAR(gVcr->frameTime, 0.05f, 1e-6f);
    // One step past every frame ends it at once.
    EXPECT_FALSE(gVcr->playback(controls, 100.0f));
    EXPECT_EQ(gVcr->state, 2);
}

TEST_F(VcrTest, AButtonReleasedInTheRecordingIsReleasedAndCanBePressedAgain) {
    // Button 9 is up, down, up, down, up over five frames, so each frame change is a press or a
    // release.
    disc.put("data\\taps.vcr", recording({frame(0.5f, 0, 0), frame(0.5f, 0, 1u << 9), frame(0.5f, 0, 0),
                                          frame(0.5f, 0, 1u << 9), frame(0.5f, 0, 0)}));
    gVcr->load("taps.vcr");
    // Each step of 0.5 s enters the next frame.
    const int expected[] = {SGameButton::kHeld, SGameButton::kReleased, SGameButton::kHeld};
    // The three steps land on frames 1, 2 and 3. A fourth would enter frame 4, the last, which
    // ends playback without being applied.
    for (int state : expected) {
        ASSERT_TRUE(gVcr->playback(controls, 0.5f));
        EXPECT_EQ(controls.buttons[9].state, state);
    }
    EXPECT_FALSE(gVcr->playback(controls, 0.5f));
}

TEST_F(VcrTest, NothingPlaysWhileIdleOrStopped) {
    // A marker value: neither refused playback below may write to the control record, so it must
    // still be 0.5 at the end.
    controls.move = 0.5f;
    EXPECT_FALSE(gVcr->playback(controls, 0.1f));  // idle: no frames at all
    EXPECT_EQ(gVcr->state, 0);
    disc.put("data\\a.vcr", recording({frame(1, 1, 0), frame(1, 1, 0)}));
    gVcr->load("a.vcr");
    VcrCharacter walker;
    // Stopping has to drop this pointer as well, since the character is a local that is gone when
    // the test returns.
    gVcr->character = &walker;
    gVcr->freeMemory();
    EXPECT_EQ(gVcr->character, nullptr);
    EXPECT_EQ(gVcr->state, 0);
    EXPECT_FALSE(gVcr->playback(controls, 0.1f));
    EXPECT_EQ(controls.move, 0.5f);
    EXPECT_EQ(gVcr->cacheCount, 1);  // stopping keeps the cache
    // Releasing the cached frames is a separate call from stopping; it empties the entries as well
    // as the count.
    gVcr->resetCache();
    EXPECT_EQ(gVcr->cacheCount, 0);
    EXPECT_EQ(gVcr->cacheList[0].frames, nullptr);
}

TEST_F(VcrTest, ACachedRecordingIsSharedAndAMissLoadsWithAWarning) {
    disc.put("data\\Walk.vcr", recording({frame(1, 0.25f, 0), frame(1, 0.5f, 0)}));
    // Caching alone reads the file and adds an entry; playback is started only by load.
    std::string out = debugOutputOf([] { gVcr->cache("Walk.vcr"); });
    EXPECT_NE(out.find("VCR: cache(Walk.vcr)"), std::string::npos);
    ASSERT_EQ(gVcr->cacheCount, 1);
    const SVcrFrame* cached = gVcr->cacheList[0].frames;

    // With the file gone, a load that missed the cache would end in the fatal for a file that
    // cannot be opened.
    disc.remove("data\\Walk.vcr");  // from now on only the cache has it
    // The name differs in case from the cached one, so this also shows that the cache lookup
    // ignores case.
    out = debugOutputOf([] { gVcr->load("WALK.VCR"); });
    EXPECT_NE(out.find("VCR: prepareing to play 'WALK.VCR'"), std::string::npos);
    EXPECT_EQ(out.find("cache miss"), std::string::npos);
    // The player points at the cache's own frames and takes no copy, so those frames must stay in
    // place while the recording plays.
    EXPECT_EQ(gVcr->frames, cached);
    EXPECT_EQ(gVcr->cacheCount, 1);
    EXPECT_TRUE(gVcr->playback(controls, 0.5f));
    EXPECT_FLOAT_EQ(controls.move, 0.25f);

    disc.put("data\\run.vcr", recording({frame(1, 0.75f, 0), frame(1, 0, 0)}));
    // A miss is not an error: the file is read into a new cache entry, the warning is written and
    // the recording plays as usual.
    out = debugOutputOf([] { gVcr->load("run.vcr"); });
    EXPECT_NE(out.find("VCR: **WARNING** cache miss on VCR file 'run.vcr'.\n"), std::string::npos);
    EXPECT_NE(out.find("VCR:             Please call cacheVcrFile(run.vcr) in the initSection of the script\n"),
              std::string::npos);
    EXPECT_EQ(gVcr->cacheCount, 2);
    EXPECT_TRUE(gVcr->playback(controls, 0.5f));
    EXPECT_FLOAT_EQ(controls.move, 0.75f);
}

TEST_F(VcrTest, BytesAfterTheLastFrameAreNotRead) {
    Bytes b = recording({frame(1, 0.5f, 0), frame(1, 0, 0)});
    // A frame takes 24 bytes, so 30 extra bytes would hold one more. The frame count must come
    // from the header and not from the file size: (48 + 30) / 24 would give 3.
    b.resize(b.size() + 30, 0xEE);
    disc.put("data\\tail.vcr", b);
    gVcr->load("tail.vcr");
    EXPECT_EQ(gVcr->frameCount, 2);
    EXPECT_TRUE(gVcr->playback(controls, 0.5f));
    EXPECT_FLOAT_EQ(controls.move, 0.5f);
}

TEST_F(VcrTest, TheThirtyThirdRecordingIsFatal) {
    // One file more than the cache has entries, so that the last load fails for want of room and
    // not for want of a file.
    for (int i = 0; i < kVcrCacheSize + 1; ++i)
        disc.put("data\\r" + std::to_string(i) + ".vcr", recording({frame(1, 0, 0), frame(1, 0, 0)}));
    for (int i = 0; i < kVcrCacheSize; ++i) gVcr->cache(("r" + std::to_string(i) + ".vcr").c_str());
    EXPECT_EQ(gVcr->cacheCount, kVcrCacheSize);
    // The cache is searched before the check for a free entry, so a full cache still serves what
    // it holds.
    gVcr->load("R7.VCR");  // a hit still plays
    EXPECT_EQ(gVcr->state, 1);
    // EXPECT_EXIT runs the statement in a child process, so the fatal ends only the child, and the
    // test's own gVcr keeps its state.
    EXPECT_EXIT(gVcr->load("r32.vcr"), testing::ExitedWithCode(10), "CVcr::load - cache full");
}

TEST_F(VcrTest, BadFilesEndInTheirFatals) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // Each row is wrong in one respect, so the message can only come from that check: version 2
    // has two proper frames, and the size rows have a proper version. For the wrapping size,
    // 0x0AAAAAAB * 24 is 2^32 + 8. Cut to 32 bits it would match the 8 bytes that follow, so the
    // size must be compared without wrapping. The last count would be -1 as a signed int.
    const Case cases[] = {
        {"version 2", recording({frame(1, 0, 0), frame(1, 0, 0)}, 2), "bad.vcr is version 2 - must be version 1"},
        {"version 0", rawRecording(0, 1, 24), "bad.vcr is version 0 - must be version 1"},
        {"empty", Bytes{}, "bad.vcr is corrupt"},
        {"no frame count", Bytes{1, 0, 0, 0, 2, 0}, "bad.vcr is corrupt"},
        {"no frames", rawRecording(1, 0, 0), "bad.vcr is corrupt"},
        {"a frame short", rawRecording(1, 3, 2 * 24), "bad.vcr is corrupt"},
        {"a byte short", rawRecording(1, 2, 2 * 24 - 1), "bad.vcr is corrupt"},
        // 0x0AAAAAAB frames of 24 bytes wrap a 32-bit size round to 8.
        {"a size that wraps", rawRecording(1, 0x0AAAAAABu, 8), "bad.vcr is corrupt"},
        {"a size beyond an int", rawRecording(1, 0xFFFFFFFFu, 48), "bad.vcr is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is written again for every row. The loads run in child processes, so no
        // row leaves a cache entry that the next one would hit.
        disc.put("data\\bad.vcr", c.bytes);
        EXPECT_EXIT(gVcr->load("bad.vcr"), testing::ExitedWithCode(10), c.message);
        // cache must refuse what load refuses, with the same message, so that a bad file is caught
        // even when it is only loaded ahead.
        EXPECT_EXIT(gVcr->cache("bad.vcr"), testing::ExitedWithCode(10), c.message);
    }
    EXPECT_EXIT(gVcr->load("missing.vcr"), testing::ExitedWithCode(10), "Can't open missing.vcr");
    EXPECT_EXIT(gVcr->cache("missing.vcr"), testing::ExitedWithCode(10), "Can't open missing.vcr");
}

TEST_F(VcrTest, AStreamOfUnknownLengthIsStillReadNoFurtherThanItsFrames) {
    // A stream that cannot tell its position: the frames are read one by one
    // and the first short one is the error.
    class Untold : public CInStreamMemory {
    public:
        using CInStreamMemory::CInStreamMemory;
        // Without a position, the bytes left cannot be worked out and the header's count cannot be
        // checked before reading.
        int tell() override { return -1; }
    };
    const Bytes good = recording({frame(1, 0.5f, 0), frame(1, 0, 0)});
    Untold in(good.data(), int(good.size()));
    // loadIntoCache takes any stream with a name to file it under, and returns the index of the
    // new entry.
    const int index = gVcr->loadIntoCache("untold", in);
    EXPECT_EQ(gVcr->cacheList[index].frameCount, 2);
    EXPECT_FLOAT_EQ(gVcr->cacheList[index].frames[0].move, 0.5f);

    // The header promises 1000 frames but holds the bytes of one, so the first frame is read whole
    // and the second comes up short.
    const Bytes claimsMore = rawRecording(1, 1000, 24);
    EXPECT_EXIT(
        {
            Untold bad(claimsMore.data(), int(claimsMore.size()));
            gVcr->loadIntoCache("untold2", bad);
        },
        testing::ExitedWithCode(10), "untold2 is corrupt");
}

TEST_F(VcrTest, NamesUpToTheFieldWidthAreKeptLongerOnesRefused) {
    // The field keeps one character for the terminating zero, so the longest name is one less than
    // its size: 63 characters, as the message below says.
    const std::string longest(kVcrNameSize - 1, 'n');
    disc.put("data\\" + longest, recording({frame(1, 0.5f, 0), frame(1, 0, 0)}));
    gVcr->load(longest.c_str());
    EXPECT_EQ(gVcr->state, 1);
    EXPECT_EQ(std::string(gVcr->cacheList[0].name), longest);
    // Loading again must find the entry by its full name; a name cut short when stored would miss
    // and raise the count to 2.
    gVcr->load(longest.c_str());
    EXPECT_EQ(gVcr->cacheCount, 1);

    const std::string tooLong(kVcrNameSize, 'n');
    // The file exists on the disc, so the length of the name is the only reason left to refuse it.
    disc.put("data\\" + tooLong, recording({frame(1, 0.5f, 0), frame(1, 0, 0)}));
    EXPECT_EXIT(gVcr->load(tooLong.c_str()), testing::ExitedWithCode(10), "file name n+ is too long - max 63");
}

TEST_F(VcrTest, ARecordingMadeByMakevcrPlaysBack) {
    // The source covers what makevcr has to accept: a comment line, a blank line, a comment after
    // the values, "-" for no buttons and a comma-separated list of button numbers.
    const std::string text =
        "# duration move turn look strafe buttons\n"
        "0.5  1.0  0    0    0    -\n"
        "\n"
        "0.5  0.5  0.25 -0.5 0    0,6   # attack and activate\n"
        "1.0  0    0    0    0    -\n";
    const std::string source = disc.root + "/walk.txt";
    std::ofstream(source) << text;
    const std::string output = disc.root + "/data/walk.vcr";
    // makevcr writes straight to this path and not through disc.put, so the directory has to exist
    // before it runs.
    std::filesystem::create_directories(disc.root + "/data");
    const std::string command = std::string(QUILLOR_BINARY_DIR) + "/tools/makevcr " + source + " " + output;
    // The build's own makevcr is run through the shell; a non-zero status means that no usable
    // recording was made, and the test stops here.
    ASSERT_EQ(system(command.c_str()), 0);
    // The recording did not pass through disc.put, so the disc layer is initialised here, after
    // the file exists and before load opens it.
    DVDInit();

    gVcr->load("walk.vcr");
    ASSERT_TRUE(gVcr->playback(controls, 0.25f));
    EXPECT_FLOAT_EQ(controls.move, 1.0f);
    // This step reaches 0.5 s and enters the second frame, and the next one, at 0.75 s, is still
    // inside it.
    ASSERT_TRUE(gVcr->playback(controls, 0.25f));
    ASSERT_TRUE(gVcr->playback(controls, 0.25f));
    EXPECT_FLOAT_EQ(controls.move, 0.5f);
    EXPECT_FLOAT_EQ(controls.turn, 0.25f);
    EXPECT_FLOAT_EQ(controls.look, -0.5f);
    // Attack counts as a press here because frame 0 has no buttons down; in the three-frame test
    // it was down from the start and stayed up in the record.
    EXPECT_EQ(controls.buttons[0].state, SGameButton::kHeld);
    EXPECT_EQ(controls.buttons[6].state, SGameButton::kHeld);
    EXPECT_FALSE(gVcr->playback(controls, 0.25f));  // 1 s: the last frame
}

}  // namespace
