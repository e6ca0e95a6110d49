// The --input script: frames, persistence, ranges, reset and parse errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/host/input_script.h"
#include "platform/pad/pad.h"

namespace {

// Feeds short scripts to the parser and checks the pad and reset state that chosen frames get. One
// script is active for the whole process: inputScriptParse or inputScriptLoad sets it,
// inputScriptAt reads a frame from it and inputScriptClear drops it. Each test therefore loads its
// own text first, and the fixture clears the script afterwards so that nothing reaches the next
// test. A rejected script must leave none active.
class InputScriptTest : public testing::Test {
protected:
    void TearDown() override { inputScriptClear(); }
};

TEST_F(InputScriptTest, SingleFramesPersistAndRangesReturnToThem) {
    // The line for 20 stands before the one for 15-17, so the result has to follow frame numbers,
    // not line order. A line changes only the keys it names: 20 moves the stick and leaves the
    // buttons from 10 held.
    const char* script =
        "# the hero walks, jumps, and somebody pulls pad 1\n"
        "\n"
        "10 pad0 buttons=A,START stick=10,-20\n"
        "20 pad0 stick=0,0\n"
        "15-17 pad0 buttons=B triggers=200,0   # jump\n"
        "16 pad1 disconnect\n"
        "25 pad1 connect cstick=-128,127\n"
        "30 reset down\n"
        "31 reset up\n"
        "40-41 reset down\n";
    std::string error;
    ASSERT_TRUE(inputScriptParse(script, &error)) << error;
    ASSERT_TRUE(inputScriptActive());

    struct Expect {
        u64 frame;
        u16 buttons;
        int stickX, stickY;
        int triggerLeft;
        bool pad1Connected;
        bool reset;
    };
    const u16 aStart = PAD_BUTTON_A | PAD_BUTTON_START;
    // Frame 15 takes B and trigger 200 from the range but keeps stick 10,-20 from frame 10. At 18
    // the range is over, so A and START come back and the trigger falls to 0. Reset works
    // likewise: 31 sets it up, 40-41 press it, and 42 is up again.
    const Expect table[] = {
        {0, 0, 0, 0, 0, true, false},
        {9, 0, 0, 0, 0, true, false},
        {10, aStart, 10, -20, 0, true, false},
        {15, PAD_BUTTON_B, 10, -20, 200, true, false},
        {16, PAD_BUTTON_B, 10, -20, 200, false, false},
        {17, PAD_BUTTON_B, 10, -20, 200, false, false},
        {18, aStart, 10, -20, 0, false, false},
        {20, aStart, 0, 0, 0, false, false},
        {30, aStart, 0, 0, 0, true, true},
        {31, aStart, 0, 0, 0, true, false},
        {40, aStart, 0, 0, 0, true, true},
        {41, aStart, 0, 0, 0, true, true},
        {42, aStart, 0, 0, 0, true, false},
        {1000000, aStart, 0, 0, 0, true, false},
    };
    for (const Expect& e : table) {
        const InputScriptFrame& f = inputScriptAt(e.frame);
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        EXPECT_EQ(f.pad[0].buttons, e.buttons);
        EXPECT_EQ(f.pad[0].stickX, e.stickX);
        EXPECT_EQ(f.pad[0].stickY, e.stickY);
        EXPECT_EQ(f.pad[0].triggerLeft, e.triggerLeft);
        EXPECT_EQ(f.pad[1].connected, e.pad1Connected);
        EXPECT_EQ(f.resetDown, e.reset);
    }
    EXPECT_EQ(inputScriptAt(25).pad[1].substickX, -128);
    EXPECT_EQ(inputScriptAt(25).pad[1].substickY, 127);
    EXPECT_TRUE(inputScriptAt(100).pad[3].connected);
}

TEST_F(InputScriptTest, ButtonNamesAndRelease) {
    std::string error;
    // Button names are accepted in lower, upper and mixed case. Both 'none' and an empty list
    // release everything; frame 7 presses A in between, so the empty list at 9 has something to
    // release.
    ASSERT_TRUE(inputScriptParse("0 pad2 buttons=up,Down,LEFT,right,x,y,z,l,r triggers=0,255\n"
                                 "5 pad2 buttons=none\n"
                                 "7 pad2 buttons=A\n"
                                 "9 pad2 buttons=\n",
                                 &error))
        << error;
    EXPECT_EQ(inputScriptAt(0).pad[2].buttons,
              PAD_BUTTON_UP | PAD_BUTTON_DOWN | PAD_BUTTON_LEFT | PAD_BUTTON_RIGHT | PAD_BUTTON_X |
                  PAD_BUTTON_Y | PAD_TRIGGER_Z | PAD_TRIGGER_L | PAD_TRIGGER_R);
    EXPECT_EQ(inputScriptAt(0).pad[2].triggerRight, 255);
    EXPECT_EQ(inputScriptAt(5).pad[2].buttons, 0);
    EXPECT_EQ(inputScriptAt(7).pad[2].buttons, PAD_BUTTON_A);
    EXPECT_EQ(inputScriptAt(9).pad[2].buttons, 0);
}

TEST_F(InputScriptTest, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 pad4 buttons=A", "input script:1: unknown target 'pad4'"},
        {"# fine\n\nx pad0 buttons=A", "input script:3: bad frame 'x'"},
        {"5-3 pad0 buttons=A", "input script:1: frame range '5-3' ends before it starts"},
        {"5- pad0 buttons=A", "input script:1: bad frame range"},
        {"1 pad0 stick=128,0", "input script:1: bad stick '128,0'"},
        {"1 pad0 stick=1", "input script:1: bad stick '1'"},
        {"1 pad0 cstick=0,-129", "input script:1: bad cstick"},
        {"1 pad0 triggers=-1,0", "input script:1: bad triggers"},
        {"1 pad0 triggers=0,256", "input script:1: bad triggers"},
        {"1 pad0 buttons=A,Q", "input script:1: unknown button 'Q'"},
        {"1 pad0 buttons=A,,B", "input script:1: unknown button ''"},
        {"1 pad0 rumble=1", "input script:1: unknown key 'rumble'"},
        {"1 pad0 jump", "input script:1: unknown word 'jump'"},
        {"1 pad0", "input script:1: 'pad0' needs something to set"},
        {"1", "input script:1: a frame needs"},
        {"1 reset sideways", "input script:1: 'reset' takes 'down' or 'up'"},
        {"1 reset", "input script:1: 'reset' takes"},
        {"99999999999999999999 reset down", "input script:1: bad frame"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(inputScriptParse(c.text, &error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        EXPECT_FALSE(inputScriptActive()) << c.text;
    }
}

TEST_F(InputScriptTest, LoadsFromAFileAndNamesItInErrors) {
    char path[] = "/tmp/quillor-input-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* f = fdopen(fd, "w");
    fputs("2 pad0 buttons=A\n3 pad0 bottons=A\n", f);
    fclose(f);
    std::string error;
    EXPECT_FALSE(inputScriptLoad(path, &error));
    EXPECT_EQ(error, std::string(path) + ":2: unknown key 'bottons' (buttons, stick, cstick or triggers)");

    f = fopen(path, "w");
    // The carriage return must not become part of the value, or 'A\r' would be an unknown button.
    fputs("2 pad0 buttons=A\r\n", f);  // written on another system
    fclose(f);
    EXPECT_TRUE(inputScriptLoad(path, &error)) << error;
    EXPECT_EQ(inputScriptAt(2).pad[0].buttons, PAD_BUTTON_A);
    remove(path);

    // The script from the previous load is still active here, so a file that cannot be opened must
    // also drop it.
    EXPECT_FALSE(inputScriptLoad(path, &error));
    EXPECT_NE(error.find(path), std::string::npos);
    EXPECT_FALSE(inputScriptActive());
}

TEST_F(InputScriptTest, WithoutAScriptEveryFrameIsAtRest) {
    std::string error;
    ASSERT_TRUE(inputScriptParse("0 pad0 buttons=A\n0 reset down\n", &error));
    inputScriptClear();
    EXPECT_FALSE(inputScriptActive());
    EXPECT_EQ(inputScriptAt(0).pad[0].buttons, 0);
    EXPECT_FALSE(inputScriptAt(0).resetDown);
}

}  // namespace
