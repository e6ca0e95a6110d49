// The credits: the file's lines as loaded, their markers and colours, the
// band of lines drawn each frame, the credits screen's own loop (its end on
// a held button, its end once the lines have gone, a missing file) and the
// special credits over the game (paused under a page, the prompt alone).
#include "frontend/credits/credits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu/menu.h"
#include "game/imports/gameimports.h"
#include "game/loop/game.h"
#include "runtime/files/stream.h"
#include "runtime/input/keyboard.h"
#include "runtime/input/menucontrols.h"
#include "sound/engine/soundengine.h"
#include "tests/frontend/hud/hud_fixture.h"
#include "tests/support/imports_fixture.h"

using hudtest::rec;

namespace {

// Parses text from memory through loadCreditsLines and copies each line into a string before
// freeCreditsLines runs, so the result outlives the loader's own lines. The pointer table starts
// all null and has room for kCreditsMaxLines entries.
std::vector<std::string> loaded(const std::string& text) {
    CInStreamMemory stream(text.data(), int(text.size()));
    char* lines[kCreditsMaxLines] = {};
    const int n = loadCreditsLines(stream, lines);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(lines[i]);
    freeCreditsLines(lines, n);
    return out;
}

// Each line carries its own index, so the last line kept shows where the loader stopped.
std::string numberedLines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "L" + std::to_string(i) + "\n";
    return s;
}

TEST(CreditsFile, OneCreditPerLineWithinItsLimits) {
    using Lines = std::vector<std::string>;
    // A line feed ends a line rather than starting another: "a\n\n\nb\n" gives four entries, with
    // no empty fifth after the b. The 300-character case also shows that the excess is dropped up
    // to the line feed, since "next" still comes out as a line of its own.
    const struct {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"empty file", "", {}},
        {"a last line without a line feed", "a\nb", {"a", "b"}},
        {"empty lines kept", "a\n\n\nb\n", {"a", "", "", "b"}},
        {"carriage returns ignored", "a\r\nb\r\n", {"a", "b"}},
        {"a long line keeps 255 characters", std::string(300, 'x') + "\nnext", {std::string(255, 'x'), "next"}},
    };
    for (const auto& c : cases) EXPECT_EQ(loaded(c.text), c.lines) << c.what;
    // Indexes run from 0, so keeping 1024 of the 1030 lines makes L1023 the last; L1024 to L1029
    // are dropped.
    const Lines many = loaded(numberedLines(1030));
    ASSERT_EQ(many.size(), 1024u) << "1030 lines: the first 1024";
    EXPECT_EQ(many.back(), "L1023");
}

TEST(CreditsFile, AMarkerColoursTheLineAndIsNotDrawn) {
    // A leading slash takes the character after it away too, whatever it is, but only b changes
    // the colour. A lone "/" has nothing after it, so the text must stop at the terminator and not
    // step past it. A slash further in is plain text.
    const struct {
        const char* line;
        const char* text;
        unsigned colour;
    } cases[] = {
        {"/bName", "Name", 0xFFFFFF00u}, {"/xName", "Name", 0x80808080u}, {"Name", "Name", 0x80808080u},
        {"/b", "", 0xFFFFFF00u},         {"/", "", 0x80808080u},          {"", "", 0x80808080u},
        {"a/bName", "a/bName", 0x80808080u},
    };
    for (const auto& c : cases) {
        // Each line in a block of its own size, so a read past its end shows.
        std::vector<char> exact(c.line, c.line + strlen(c.line) + 1);
        // Zero is neither of the expected colours, so a call that left the colour unset would
        // fail.
        unsigned colour = 0;
        EXPECT_STREQ(creditsLineText(exact.data(), &colour), c.text) << c.line;
        EXPECT_EQ(colour, c.colour) << c.line;
    }
}

TEST(CreditsFile, OnlyLinesReachingIntoTheScreenAreDrawnAndTheEndIsWhenTheLastHasGone) {
    char a[] = "first", b[] = "/bsecond", c[] = "third";
    char* lines[] = {a, b, c};
    struct SDraw {
        std::string text;
        unsigned colour;
        int y;
    };
    auto frame = [&](int y, std::vector<SDraw>* drawn) {
        drawn->clear();
        return layoutCreditsLines(lines, 3, y, 20, 480, [&](const char* t, unsigned colour, int at) {
            drawn->push_back({t, colour, at});
        });
    };
    std::vector<SDraw> drawn;
    // At the start the first line sits on the bottom edge; the next lie below the band.
    EXPECT_EQ(frame(480, &drawn), 540);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "first");
    EXPECT_EQ(drawn[0].y, 480);
    EXPECT_EQ(frame(499, &drawn), 559);
    EXPECT_EQ(drawn.size(), 1u) << "within a line height below the bottom: drawn";
    EXPECT_EQ(frame(500, &drawn), 560);
    EXPECT_TRUE(drawn.empty()) << "a line height below the bottom is not drawn";
    // The lines land at 100, 120 and 140, all inside the band, and the list ends at 160.
    EXPECT_EQ(frame(100, &drawn), 160);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[1].text, "second");
    EXPECT_EQ(drawn[1].colour, 0xFFFFFF00u);
    EXPECT_EQ(drawn[2].y, 140);
    // The last line a line height above the top is still drawn; one more pixel and it is gone.
    EXPECT_EQ(frame(-60, &drawn), 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, -20);
    // At -61 the last line is at -21, just outside the band, and the end is -61 + 60 = -1. The
    // drawing limit and the sign of the result therefore change on the same pixel.
    EXPECT_LT(frame(-61, &drawn), 0);
    EXPECT_TRUE(drawn.empty());
}

// The keyboard with chosen keys held.
class HeldKeys : public CKey {
public:
    std::vector<int> held;
    // A held key reads as pressed on every call, with no release, until the test changes the list.
    int pressed(int k) override {
        for (int h : held)
            if (h == k) return 1;
        return 0;
    }
};

u32 clockNow = 0;
// Time moves only when the clock is read, by 65536 / 4 * 18 = 294912 ticks a call, so the scroll
// does not depend on how fast the test runs. The count carries on from one test to the next.
u32 quarterSecondClock() { return clockNow += 65536u / 4u * 18u; }

class Credits : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (const char* t : {"credit_background", "controller_icons"})
            disc.put(std::string("art\\") + t + ".tex", texFile());
        // Starts from the imports in force and swaps only the clock, leaving the other entries as
        // they were.
        SGameImports fast = gameImports();
        fast.frameTimeClock = quarterSecondClock;
        setGameImports(fast);
        savedKey_ = gKey;
        gKey = &keys;
        savedMenu_ = gCurrentMenu;
        savedSpecial_ = gGame->creditsSpecialOn;
        setMenuControlMode(0);
    }
    void TearDown() override {
        // Goes over the whole table rather than creditsLineCount entries, because the count can
        // disagree with what is still held: endRollCreditsSpecial leaves it unchanged.
        freeCreditsLines(creditsLineList, kCreditsMaxLines);
        creditsLineCount = 0;
        // A start without the file keeps the old position, so one left here would carry into the
        // next test.
        creditsYPos = 480.0f;
        // gKey points at a member of this fixture and must be put back before the fixture is
        // destroyed.
        gKey = savedKey_;
        gCurrentMenu = savedMenu_;
        gGame->creditsSpecialOn = savedSpecial_;
        setMenuControlMode(0);
        HudTest::TearDown();
    }
    // Counts the draws of the backdrop, which the tests use as the number of frames drawn,
    // presented or not.
    int backgrounds() const {
        int n = 0;
        for (const hudtest::SDrawn& d : rec().drawn) n += d.texture.find("credit_background") != std::string::npos;
        return n;
    }

    HeldKeys keys;
    // Constructed with the fixture, before SetUp changes the clock, and destroyed after TearDown.
    ScopedImports<SGameImports, gameImports, setGameImports> imports_;

private:
    CKey* savedKey_ = nullptr;
    int savedMenu_ = 0;
    unsigned char savedSpecial_ = 0;
};

TEST_F(Credits, HoldingAcceptStartOrBackEndsTheScreenAfterTheFrameItIsSeenOn) {
    disc.put("data\\credits.txt", "/bQUILLOR\n\nthanks\n");
    for (int key : {28, 524, 1}) {
        keys.held = {key};
        rec().drawn.clear();
        // The toggle count keeps running across the three keys, so each pass compares against its
        // own starting value.
        const int toggles = fake().toggles;
        const std::string debug = debugOutputOf([] { rollCredits(); });
        EXPECT_EQ(fake().toggles - toggles, 1) << "key " << key;
        EXPECT_EQ(backgrounds(), 1);
        EXPECT_EQ(getMenuControlMode(), 0) << "the controls back in game handling";
        EXPECT_NE(debug.find("SOUND: Stopping sound output"), std::string::npos);
        EXPECT_FALSE(soundIsActive());
    }
}

TEST_F(Credits, TheScreenEndsOnItsOwnOnTheFrameTheLastLineClearsTheTop) {
    // Three lines 12 high rising 8 pixels a frame (32 a second, frames of a
    // quarter second) from 480: the last clears the top once 480 - 8k + 36 < 0.
    disc.put("data\\credits.txt", "one\ntwo\nthree");
    // No key is held, so only the scroll can end the loop. After 64 steps the list ends at 516 -
    // 512 = 4, after 65 at -4; counting the unmoved first frame, that makes 66 drawn and 65
    // presented.
    const int toggles = fake().toggles;
    rollCredits();
    EXPECT_EQ(fake().toggles - toggles, 65);
    EXPECT_EQ(backgrounds(), 66) << "the last frame is drawn but not presented";
    EXPECT_EQ(getMenuControlMode(), 0);
}

TEST_F(Credits, AMissingFileEndsTheScreenAtOnce) {
    const int toggles = fake().toggles;
    rollCredits();
    EXPECT_EQ(fake().toggles, toggles);
    EXPECT_TRUE(rec().drawn.empty());
}

TEST_F(Credits, TheSpecialCreditsRiseOverTheGameStandUnderAPageAndEnd) {
    disc.put("data\\credits.txt", "/bQUILLOR\nthe crew\n");
    startRollCreditsSpecial();
    ASSERT_EQ(creditsLineCount, 2);
    EXPECT_STREQ(creditsLineList[0], "/bQUILLOR");
    EXPECT_FLOAT_EQ(creditsYPos, 480.0f);

    // The special credits step by frameSeconds, not by the clock: 0.5 s at 32 pixels a second
    // takes 480 to 464.
    frameSeconds = 0.5f;
    gCurrentMenu = MENU_NONE;
    rollCreditsSpecial();
    EXPECT_FLOAT_EQ(creditsYPos, 464.0f);
    EXPECT_EQ(getMenuControlMode(), 1);
    EXPECT_FLOAT_EQ(gTitleFont->scale, 0.5f);
    gCurrentMenu = MENU_PAUSE;
    rollCreditsSpecial();
    EXPECT_FLOAT_EQ(creditsYPos, 464.0f) << "frozen under the pause page";

    // Starting again frees the lines first; the end frees them and clears the flag.
    disc.put("data\\credits.txt", "only\n");
    startRollCreditsSpecial();
    ASSERT_EQ(creditsLineCount, 1);
    // The first file had two lines, so a null second entry shows that the old ones were cleared
    // and not just overwritten from the front.
    EXPECT_EQ(creditsLineList[1], nullptr);
    gGame->creditsSpecialOn = 1;
    endRollCreditsSpecial();
    EXPECT_EQ(creditsLineList[0], nullptr);
    // The count outlives the lines, so it alone does not tell whether the entries can be read.
    EXPECT_EQ(creditsLineCount, 1);
    EXPECT_EQ(gGame->creditsSpecialOn, 0);
}

TEST_F(Credits, WithoutTheFileTheSpecialCreditsShowThePromptUntilThePositionGoesNegative) {
    creditsYPos = 10.0f;
    startRollCreditsSpecial();
    EXPECT_EQ(creditsLineCount, 0);
    EXPECT_FLOAT_EQ(creditsYPos, 10.0f) << "a missing file keeps the position";
    gCurrentMenu = MENU_NONE;
    frameSeconds = 0.25f;
    rec().drawn.clear();
    rollCreditsSpecial();
    EXPECT_FALSE(rec().drawn.empty()) << "the prompt";
    // A quarter second at 32 pixels a second is 8 pixels, so 10 becomes 2.
    EXPECT_FLOAT_EQ(creditsYPos, 2.0f);
    creditsYPos = -0.5f;  // truncated, still 0: the prompt stays
    rec().drawn.clear();
    rollCreditsSpecial();
    EXPECT_FALSE(rec().drawn.empty());
    // This truncates to -1, the first whole pixel below zero, so nothing is drawn.
    creditsYPos = -1.0f;
    rec().drawn.clear();
    rollCreditsSpecial();
    EXPECT_TRUE(rec().drawn.empty());
    EXPECT_FLOAT_EQ(creditsYPos, -1.0f) << "scrolled off: the position no longer moves";
}

}  // namespace
