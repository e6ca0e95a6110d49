// The recording writer's text form: what makevcr accepts and the lines it
// refuses with their reasons; the bytes are checked by playing them back in
// tests/game/vcr.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/vcrwriter.h"

namespace {

// Checks the path from a recording's text to frames and from frames to bytes. A text line gives
// duration, move, turn, look, strafe and buttons in that order, and the button list becomes a bit
// mask in the frame. The parser reports a bad line through its return value and an error string,
// while the writer takes finished frames and a version number.
TEST(VcrWriter, TheTextFormReadsFramesWithButtonLists) {
    std::vector<vcr::Frame> frames;
    std::string error;
    ASSERT_TRUE(vcr::parseRecordingText("# header\n\n0.5 1 -0.5 0.25 0 -\n  1.5 0 0 0 -1 27,0,6 # three\n",
                                        &frames, &error))
        << error;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_FLOAT_EQ(frames[0].duration, 0.5f);
    EXPECT_FLOAT_EQ(frames[0].turn, -0.5f);
    EXPECT_FLOAT_EQ(frames[0].look, 0.25f);
    EXPECT_EQ(frames[0].buttons, 0u);
    EXPECT_FLOAT_EQ(frames[1].strafe, -1.0f);
    // Each listed number sets the bit of that index, in whatever order they come: 27,0,6 gives
    // 0x08000041.
    EXPECT_EQ(frames[1].buttons, 1u << 27 | 1u << 0 | 1u << 6);
}

TEST(VcrWriter, BadLinesAreRefusedWithTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.5 1 0 0 0\n", "line 1: not \"duration move turn look strafe buttons\""},
        {"1 0 0 0 0 -\n0.5 x 0 0 0 -\n", "line 2: not"},
        {"0.5 1 0 0 0 - extra\n", "line 1: not"},
        {"0.5 1 0 0 0 28\n", "line 1: buttons are logical buttons 0 to 27"},
        {"0.5 1 0 0 0 1,\n", "line 1: buttons"},
        {"0.5 1 0 0 0 -1\n", "line 1: buttons"},
        {"0.5 1 0 0 0 a\n", "line 1: buttons"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        std::vector<vcr::Frame> frames;
        std::string error;
        EXPECT_FALSE(vcr::parseRecordingText(text, &frames, &error));
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test and a reason may be cut short in the table.
        EXPECT_EQ(error.rfind(reason, 0), 0u) << error;
    }
}

TEST(VcrWriter, TheFileIsAHeaderAndTwentyFourBytesAFrame) {
    vcr::Frame f;
    f.duration = 1.0f;
    f.buttons = 0x0F000001u;
    const std::vector<uint8_t> bytes = vcr::writeRecording({f, f, f}, 7);
    ASSERT_EQ(bytes.size(), 8u + 3 * 24);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{7, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 12), (std::vector<uint8_t>{0, 0, 0x80, 0x3F}));
    // The buttons are the sixth four-byte field of a frame, so the first frame's begin at 8 + 5 *
    // 4 = 28.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.begin() + 32), (std::vector<uint8_t>{1, 0, 0, 0x0F}));
}

}  // namespace
