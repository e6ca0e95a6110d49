// Game text markup: tags resolved to icons through the current control
// mode, the markup errors, word wrapping into at most sixteen elements,
// placing the lines, and drawing through a recording back end: the icon
// quads and the font's glyphs where the layout put them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/loop/game.h"
#include "game/text/gametext.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "tests/support/files_fixture.h"
#include "tests/support/tex_store.h"
#include "tests/support/tex_support.h"

namespace {

// Every glyph 10 wide, 'X' and the rest 12 high, no spacing; shadows 2 right
// and 1 down.
std::string fontFile() {
    // The font file is text in which a line of names comes before each line of values. The values
    // give no spacing, a line gap of 3, a line height of 12 and a shadow offset of 2, 1.
    std::string s = "Version\n1\nspacing,lineGap,lineHeight,shadowX,shadowY\n0,3,12,2,1\nfirst,last\n32,126\n";
    for (int c = 32; c <= 126; ++c) {
        char line[128];
        // The glyphs lie in a grid of sixteen columns with cells of 16 pixels. 'A' is 65, so it is
        // in column 1 and row 4, at 16, 64, with u from 0.0625 to 0.125. The blank has no height
        // but is 10 wide like the others, so a text's width is ten times its length.
        snprintf(line, sizeof line, "%d,%d, 10,%d, 0, %f,%f, %f,%f\n", (c % 16) * 16, (c / 16) * 16,
                 c == ' ' ? 0 : 12, (c % 16) / 16.0, (c / 16) / 16.0, (c % 16 + 1) / 16.0, (c / 16 + 1) / 16.0);
        s += line;
    }
    return s;
}

// An element as the tests describe it: a text, or an icon by its source
// rectangle on the page.
struct Piece {
    // Lines count from 0. An empty text is what marks an icon, so a piece cannot describe an empty
    // text, and the layout is not expected to produce one.
    int line;
    std::string text;  // empty for an icon
    int rect[4];       // the icon's rectangle in pixels
};
Piece text(int line, const std::string& t) { return {line, t, {0, 0, 0, 0}}; }
Piece icon(int line, int l, int t, int r, int b) { return {line, "", {l, t, r, b}}; }

// The rectangle of the R icon, 54 by 36 pixels, as floats for comparing with texture coordinates
// multiplied by 256.
const float kR[4] = {163, 128, 217, 164};

class GameText : public testing::Test {
protected:
    // The tests change the control mode and the button maps in the global game, so the whole
    // object is saved first and put back in TearDown. The mode is set after the defaults so that
    // the tables start from a known mapping.
    void SetUp() override {
        savedGame = ourGame;
        ourGame.defaultControls();
        ourGame.setPlayerControlMode(kControlDualStickSimple);
        disc.put("data\\gtfont.fnt", fontFile());
        font.loadFnt("gtfont.fnt");
        parser.setFont(&font);
        // The two colours differ from each other and from white and black, so a swapped or
        // forgotten colour shows up in the checks.
        parser.colour = 0xFF102030u;
        parser.secondColour = 0xFF000001u;
    }
    void TearDown() override { ourGame = savedGame; }

    // Lays the text out; the pieces, or none with the error kept.
    int layout(const char* t, int width, int max = kGameTextElementCount) {
        // The message is emptied first, so that a failure printed later cannot show the text of an
        // earlier layout.
        error[0] = 0;
        // The result is the number of elements filled in, or -1 for a markup error.
        return parser.wrap(t, width, elements, max, error);
    }
    // The count is asserted before the elements are read, as those past it may still hold the
    // previous layout. An ASSERT leaves just this helper, and the calling test goes on.
    void expectPieces(int count, const std::vector<Piece>& want) {
        ASSERT_EQ(count, int(want.size()));
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const SGameTextElement& e = elements[i];
            EXPECT_EQ(e.line, want[size_t(i)].line);
            EXPECT_EQ(e.colour, parser.colour);
            if (!want[size_t(i)].text.empty()) {
                ASSERT_EQ(e.kind, kGameTextKindText);
                EXPECT_EQ(std::string(e.run.text), want[size_t(i)].text);
                // With every glyph 10 wide and no spacing, the width also proves that the run was
                // measured over its full text, inner and trailing blanks included.
                EXPECT_EQ(e.width, 10 * int(want[size_t(i)].text.size()));
                EXPECT_EQ(e.height, 12);
                EXPECT_EQ(e.run.font, &font);
                EXPECT_EQ(e.run.secondColour, parser.secondColour);
            } else {
                const int* r = want[size_t(i)].rect;
                ASSERT_EQ(e.kind, kGameTextKindIcon);
                // The page is 256 pixels wide and high, so dividing a pixel position by 256 gives
                // the texture coordinate.
                EXPECT_FLOAT_EQ(e.icon.u0, r[0] / 256.0f);
                EXPECT_FLOAT_EQ(e.icon.v0, r[1] / 256.0f);
                EXPECT_FLOAT_EQ(e.icon.u1, r[2] / 256.0f);
                EXPECT_FLOAT_EQ(e.icon.v1, r[3] / 256.0f);
                EXPECT_STREQ(e.icon.texture.name, "controller_icons.tif");
            }
        }
    }

    ScratchDisc disc;
    CBitFont font;
    CGameTextParser parser;
    SGameTextElement elements[kGameTextElementCount];
    char error[kGameTextErrorSize];

private:
    CGame savedGame;
};

// ---------------------------------------------------------------------------
// Tags.

struct TagCase {
    // One row is a tag name, the control mode it is looked up in and the element expected. The
    // same tag can give different icons in different modes, as pointAxis does.
    const char* tag;
    EPlayerControlMode mode;
    int rect[4];          // all 0: the text "???"
    int width, height;
};

// googletest uses this to print a failing row. Without it the row would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const TagCase& c) { return os << c.tag << " in mode " << c.mode; }

class TagTable : public GameText, public testing::WithParamInterface<TagCase> {};

TEST_P(TagTable, ATagShowsTheIconOfWhatTheModeMapsToIt) {
    const TagCase& c = GetParam();
    // The mode is set for each row, replacing the fixture's. The call is asserted, because a
    // refused mode would leave the tag to be looked up in the old one.
    ASSERT_TRUE(ourGame.setPlayerControlMode(c.mode));
    const std::string t = std::string("@@") + c.tag + "@@";
    ASSERT_EQ(layout(t.c_str(), 640), 1) << error;
    const SGameTextElement& e = elements[0];
    // The right edge of a real icon is above 0, so a 0 there marks the rows that expect the
    // question marks.
    if (c.rect[2] == 0) {
        EXPECT_EQ(e.kind, kGameTextKindText);
        EXPECT_STREQ(e.run.text, "???");
        EXPECT_EQ(e.run.font, &font);
        EXPECT_EQ(e.run.secondColour, parser.secondColour);
    } else {
        EXPECT_EQ(e.kind, kGameTextKindIcon);
        EXPECT_FLOAT_EQ(e.icon.u0 * 256, c.rect[0]);
        EXPECT_FLOAT_EQ(e.icon.v0 * 256, c.rect[1]);
        EXPECT_FLOAT_EQ(e.icon.u1 * 256, c.rect[2]);
        EXPECT_FLOAT_EQ(e.icon.v1 * 256, c.rect[3]);
    }
    EXPECT_EQ(e.colour, parser.colour);
    EXPECT_EQ(e.width, c.width);
    EXPECT_EQ(e.height, c.height);
}

// Buttons keep the size of their rectangle: R is 217 - 163 = 54 by 164 - 128 = 36. Sticks are
// scaled: 54 and 55 both become 35, and 32 becomes 20, from 35.1, 35.75 and 20.8. The question
// marks are three glyphs, so 30 by 12.
const TagCase kTagCases[] = {
    {"attackButton", kControlDualStickSimple, {163, 128, 217, 164}, 54, 36},       // R
    {"action1ButtonName", kControlTraditional, {163, 128, 217, 164}, 54, 36},      // R
    {"jetPackButton", kControlDualStickSimple, {108, 128, 163, 164}, 55, 36},      // L
    {"action2ButtonName", kControlDualStickSimple, {108, 128, 163, 164}, 55, 36},  // L
    {"activateButton", kControlDualStickSimple, {217, 82, 256, 122}, 39, 40},      // A
    {"mapButton", kControlDualStickSimple, {223, 126, 253, 156}, 30, 30},          // B
    {"nextWeaponButton", kControlDualStickSimple, {223, 203, 249, 243}, 26, 40},   // X
    {"prevWeaponButton", kControlDualStickSimple, {218, 54, 255, 80}, 37, 26},     // Y
    {"weaponLockButton", kControlDualStickSimple, {158, 53, 211, 73}, 53, 20},     // Z
    {"elevatorUpButton", kControlDualStickSimple, {64, 127, 98, 171}, 34, 44},     // pad up
    {"elevatorDownButton", kControlDualStickSimple, {64, 137, 98, 181}, 34, 44},   // pad down
    {"centerViewButtonName", kControlDualStickSimple, {2, 185, 46, 217}, 44, 32},  // Start
    {"okButtonName", kControlDualStickSimple, {217, 82, 256, 122}, 39, 40},
    {"cancelButtonName", kControlDualStickSimple, {223, 126, 253, 156}, 30, 30},
    {"startButtonName", kControlDualStickSimple, {2, 185, 46, 217}, 44, 32},
    // Sticks at 0.65 of their size, truncated.
    {"moveAxis", kControlDualStickSimple, {108, 85, 162, 117}, 35, 20},   // main stick x
    {"turnAxis", kControlDualStickSimple, {162, 85, 217, 117}, 35, 20},   // C stick x
    {"pointAxis", kControlDualStickSimple, {173, 74, 205, 128}, 20, 35},  // C stick y
    {"pointAxis", kControlTraditional, {119, 74, 151, 128}, 20, 35},      // main stick y
    {"mapMoveX", kControlTraditional, {108, 85, 162, 117}, 35, 20},
    {"mapMoveY", kControlTraditional, {119, 74, 151, 128}, 20, 35},
    {"mapZoom", kControlTraditional, {173, 74, 205, 128}, 20, 35},
    // Traditional mode turns with nothing.
    {"turnAxis", kControlTraditional, {0, 0, 0, 0}, 30, 12},
    // Names compare without case.
    {"ATTACKBUTTON", kControlDualStickSimple, {163, 128, 217, 164}, 54, 36},
};
INSTANTIATE_TEST_SUITE_P(Tags, TagTable, testing::ValuesIn(kTagCases));

// A button that is mapped to nothing or to a number outside the pad is not a markup error. The
// layout goes on and the player sees the marks. The two tags touch, and the four '@' between them
// are read as one tag's end and the next one's start.
TEST_F(GameText, AnUnmappedButtonShowsQuestionMarksInTheTextsOwnFontAndColour) {
    ourGame.padButtonMap[kLogicalJetPack] = -1;
    ourGame.padButtonMap[kLogicalMap] = 40;  // no such pad button
    expectPieces(layout("@@jetPackButton@@@@mapButton@@", 640), {text(0, "???"), text(0, "???")});
}

// The pad buttons no tag's default mapping reaches, and what has no icon.
TEST_F(GameText, PadButtonsAndSticksOutsideTheTagTable) {
    // The value -2 picks the axis path, because -1 is itself one of the button cases.
    struct Case {
        const char* what;
        int padButton;     // for fillInPhysicalButtonElement, or -2 for the move axis below
        int moveAxisWord;  // the pad axis the move axis reads
        int logicalAxis;
        int rect[4];  // all 0: the text "???"
        int width, height;
    } cases[] = {
        {"pad left", kPadLeft, 0, 0, {54, 137, 98, 171}, 44, 34},
        {"pad right", kPadRight, 0, 0, {64, 137, 108, 171}, 44, 34},
        {"no button", -1, 0, 0, {0, 0, 0, 0}, 30, 12},
        {"a button past pad down", kPadButtonIconCount, 0, 0, {0, 0, 0, 0}, 30, 12},
        {"a trigger axis", -2, kPadAxisTriggerL, kLogicalAxisMove, {0, 0, 0, 0}, 30, 12},
        {"a logical axis past the seven", -2, kPadAxisStickX, kLogicalAxisCount, {0, 0, 0, 0}, 30, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SGameTextElement e{};
        if (c.padButton != -2) {
            // The call succeeds even where there is no icon, since the question marks are a valid
            // element. The kind tells the two apart.
            EXPECT_TRUE(parser.fillInPhysicalButtonElement(c.padButton, &e));
        } else {
            // Changing the axis word moves the logical axis to another pad axis. A trigger has no
            // icon, so it ends in question marks too.
            ourGame.moveAxis = c.moveAxisWord;
            EXPECT_TRUE(parser.fillInAxisElement(ELogicalAxis(c.logicalAxis), &e));
        }
        if (c.rect[2] == 0) {
            ASSERT_EQ(e.kind, kGameTextKindText);
            EXPECT_STREQ(e.run.text, "???");
            EXPECT_EQ(e.run.font, &font);
        } else {
            ASSERT_EQ(e.kind, kGameTextKindIcon);
            EXPECT_FLOAT_EQ(e.icon.u0 * 256, c.rect[0]);
            EXPECT_FLOAT_EQ(e.icon.v0 * 256, c.rect[1]);
            EXPECT_FLOAT_EQ(e.icon.u1 * 256, c.rect[2]);
            EXPECT_FLOAT_EQ(e.icon.v1 * 256, c.rect[3]);
        }
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.height, c.height);
    }
}

// The name is trimmed of blanks and tabs before it is looked up, and those blanks do not appear in
// the layout. The texts on both sides touch the icon without a gap.
TEST_F(GameText, BlanksAroundATagNameAreAccepted) {
    expectPieces(layout("Fire@@ \tattackButton  @@!", 640), {text(0, "Fire"), icon(0, 163, 128, 217, 164), text(0, "!")});
}

TEST_F(GameText, MarkupErrorsEndTheLayoutWithTheirMessage) {
    const std::string longName(100, 'a');
    struct Case {
        std::string text;
        std::string message;
    };
    // The padding is on the left. "@@attackButton" has 14 characters, so 6 blanks are added, while
    // "@@attackButton to fire" has 22 and gets none. A tag with nothing between its marks is a
    // syntax error, but one holding blanks is read as a tag with an empty name. A single '@'
    // inside a tag is a syntax error as well.
    const Case cases[] = {
        {"Press @@attackButton to fire", "Syntax error starting at '@@attackButton to fire'"},
        // The rest of the text is padded to 20 characters.
        {"@@attackButton", "Syntax error starting at '" + std::string(6, ' ') + "@@attackButton'"},
        {"a @@@@ b", "Syntax error starting at '" + std::string(14, ' ') + "@@@@ b'"},
        {"@@attack@Button@@", "Syntax error starting at '" + std::string(3, ' ') + "@@attack@Button@@'"},
        {"Fire @@fireButton@@ now", "Unknown tag 'fireButton'"},
        {"@@   @@", "Unknown tag ''"},
        // A name longer than the tag field is cut to it.
        {"@@" + longName + "@@", "Unknown tag '" + longName.substr(0, kGameTextTagSize - 1) + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The result is -1 even when ordinary text came before the faulty tag, so the caller does
        // not get a partial count.
        EXPECT_EQ(layout(c.text.c_str(), 640), -1);
        EXPECT_EQ(std::string(error), c.message);
    }
    // A single '@' is ordinary text.
    expectPieces(layout("mail@home", 640), {text(0, "mail@home")});
}

TEST_F(GameText, TheErrorTextStaysWithinItsBuffer) {
    // The tag is never closed, so the message quotes the whole text of 1002 characters, which is
    // more than the buffer holds.
    const std::string t = "@@" + std::string(1000, 'x');
    char buffer[kGameTextErrorSize + 16];
    // The sixteen bytes behind the allowed size are filled with a known value, so a write past the
    // end can be seen below.
    memset(buffer, 0x55, sizeof buffer);
    EXPECT_EQ(parser.wrap(t.c_str(), 640, elements, kGameTextElementCount, buffer), -1);
    // The message is cut to fill the buffer, with its last byte kept for the closing zero.
    EXPECT_EQ(strlen(buffer), size_t(kGameTextErrorSize - 1));
    for (size_t i = kGameTextErrorSize; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0x55) << i;
    // No buffer at all.
    EXPECT_EQ(parser.wrap(t.c_str(), 640, elements, kGameTextElementCount, nullptr), -1);
}

// ---------------------------------------------------------------------------
// Word wrapping.

struct WrapCase {
    const char* what;
    std::string text;
    int width;
    std::vector<Piece> pieces;
};

std::ostream& operator<<(std::ostream& os, const WrapCase& c) { return os << c.what; }

class WrapTable : public GameText, public testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTable, LinesBreakAtTheLastBlankThatFits) {
    const WrapCase& c = GetParam();
    const int count = layout(c.text.c_str(), c.width);
    // A markup error would give -1, so the message is printed here in place of a confusing
    // difference in counts.
    ASSERT_GE(count, 0) << error;
    expectPieces(count, c.pieces);
}

// At a width of 100, "the quick" takes 90 and the next word would make 150, so the break falls on
// the blank between them and that blank is dropped. At 35 three glyphs fit, and a word without a
// blank is cut there. The width of 1 << 30 rules out a break by width, leaving the limit of 255
// characters to a run. At width 0 one glyph is still taken, or the layout would never end.
const WrapCase kWrapCases[] = {
    {"one line keeps its trailing blank", "fits here ", 640, {text(0, "fits here ")}},
    {"plain text breaks at the last blank", "the quick brown fox", 100,
     {text(0, "the quick"), text(1, "brown fox")}},
    {"the next line starts without blanks", "   one      two", 60, {text(0, "one"), text(1, "two")}},
    {"line feeds and tabs are blanks", "a\tb\nc\r\nd", 640, {text(0, "a b c  d")}},
    {"a tag that overflows moves down from the break point", "fire @@attackButton@@ now", 100,
     {text(0, "fire"), icon(1, 163, 128, 217, 164), text(1, " now")}},
    {"a tag first on its line stays alone however wide", "@@attackButton@@ x", 30,
     {icon(0, 163, 128, 217, 164), text(1, "x")}},
    {"with no break point a tag moves down alone", "fire@@attackButton@@", 60,
     {text(0, "fire"), icon(1, 163, 128, 217, 164)}},
    {"a break before a tag takes the tag down too", "hi @@attackButton@@longword", 110,
     {text(0, "hi"), icon(1, 163, 128, 217, 164), text(2, "longword")}},
    {"a word wider than the line is cut", "abcdefghij", 35,
     {text(0, "abc"), text(1, "def"), text(2, "ghi"), text(3, "j")}},
    {"a zero width still makes progress", "ab c", 0, {text(0, "a"), text(1, "b"), text(2, "c")}},
    {"a run holds 255 characters", std::string(300, 'w'), 1 << 30,
     {text(0, std::string(255, 'w')), text(1, std::string(45, 'w'))}},
    {"a run of 255 breaks at its last blank", std::string(250, 'w') + " " + std::string(10, 'v'), 1 << 30,
     {text(0, std::string(250, 'w')), text(1, std::string(10, 'v'))}},
    {"an empty text has no element", "", 640, {}},
    {"blanks alone have no element", " \n\t ", 640, {}},
};
INSTANTIATE_TEST_SUITE_P(Wrap, WrapTable, testing::ValuesIn(kWrapCases));

TEST_F(GameText, SeventeenPiecesShowOnlyTheFirstSixteen) {
    // Nine tags with a digit behind each make eighteen pieces. At 39 + 10 pixels a pair they need
    // 441, so the width of 10000 keeps them on one line and the element limit alone cuts them off.
    std::string t;
    for (int i = 0; i < 9; ++i) t += "@@okButtonName@@" + std::to_string(i);
    // Running out of elements is not an error: the count returned is the limit, and the rest of
    // the text is dropped.
    ASSERT_EQ(layout(t.c_str(), 10000), kGameTextElementCount);
    EXPECT_EQ(elements[14].kind, kGameTextKindIcon);
    // The pairs fill elements 0 and 1, 2 and 3, and so on. Elements 14 and 15 are therefore the
    // eighth pair, whose digit is 7.
    EXPECT_STREQ(elements[15].run.text, "7");
    // The caller's own limit is kept too.
    EXPECT_EQ(layout(t.c_str(), 10000, 3), 3);
    // A limit of 0 gives 0, not the -1 of a markup error.
    EXPECT_EQ(layout(t.c_str(), 10000, 0), 0);
}

// ---------------------------------------------------------------------------
// Placing.

TEST_F(GameText, LinesArePlacedByTheirAlignment) {
    // Line 0: "fire" (40 x 12); line 1: the R icon (54 x 36) and " now"
    // (40 x 12). The block is 48 high; the box is x 10..310, y 20..220.
    struct Case {
        // The alignments are -1 for left or top, 0 for the centre and 1 for right or bottom.
        int hAlign, vAlign;
        int fireX, iconX, nowX;
        int top;
    };
    const Case cases[] = {
        {-1, -1, 10, 10, 64, 20},
        {0, 0, 140, 113, 167, 96},
        {1, 1, 270, 216, 270, 172},
        {-1, 1, 10, 10, 64, 172},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hAlign << "," << c.vAlign);
        ASSERT_EQ(layout("fire @@attackButton@@ now", 100), 3);
        // Lines are aligned one by one, so the icon below "fire" need not start at the same x. The
        // block is placed vertically as a whole.
        parser.position(elements, 3, 10, 20, 310, 220, c.hAlign, c.vAlign);
        EXPECT_EQ(elements[0].x, c.fireX);
        EXPECT_EQ(elements[0].y, c.top);
        EXPECT_EQ(elements[1].x, c.iconX);
        EXPECT_EQ(elements[1].y, c.top + 12);  // an icon is centred in its 36-high line
        EXPECT_EQ(elements[2].x, c.nowX);
        EXPECT_EQ(elements[2].y, c.top + 12 + 24);  // a text sits on the line's bottom
    }
    // A smaller icon beside a taller one is centred within the line.
    ASSERT_EQ(layout("@@attackButton@@@@elevatorUpButton@@@@mapZoom@@", 640), 3);
    parser.position(elements, 3, 0, 0, 640, 480, -1, -1);
    // The tallest element, pad up at 44, sets the height of the line. The others get half of what
    // is left over: 4 for the R icon, and for the stick 9 / 2, which is cut to 4.
    EXPECT_EQ(elements[0].y, (44 - 36) / 2);
    EXPECT_EQ(elements[1].y, 0);
    EXPECT_EQ(elements[2].y, (44 - 35) / 2);
    // Icons follow each other without a gap, so the third starts at the sum of the first two
    // widths.
    EXPECT_EQ(elements[2].x, 54 + 34);
}

// ---------------------------------------------------------------------------
// Drawing.

struct DrawnList {
    // The vertices and indices are copies, so they can be examined after the drawing call has
    // returned.
    std::vector<SD3DTLVertex> vertices;
    std::vector<unsigned short> indices;
    std::string texture;
    int blend;
    int polyType;
};
// The back end's hook is a plain function pointer and cannot carry a fixture with it, so the lists
// are kept in a global and emptied in SetUp.
std::vector<DrawnList> drawn;

int recordPolyList(const SD3DTLVertex* v, int count, const unsigned short* idx, int triangles, int) {
    // Texture, blend and polygon type are read at the moment of the call. The renderer puts its
    // state back afterwards, so reading them later would show the wrong values.
    drawn.push_back({std::vector<SD3DTLVertex>(v, v + count), std::vector<unsigned short>(idx, idx + triangles * 3),
                      slotList[currentSlot[0]].name, CMini3D::blendFlag, CMini3D::polyFlag});
    return 1;
}

class GameTextDraw : public GameText {
protected:
    void SetUp() override {
        GameText::SetUp();
        // The mode and the hook are saved before the test store is bound and the recorder put in,
        // so TearDown gives back what was there before.
        savedApiMode = APImode;
        savedPolyList = pAPIDLLpolyListD3DTL;
        texTestBindStore();
        pAPIDLLpolyListD3DTL = recordPolyList;
        disc.put("art\\gtfont.tex", texTestFile(texwriter::kCodeRGBA8, 16, 16));
        disc.put("art\\controller_icons.tex", texTestFile(texwriter::kCodeRGBA8, 32, 32, 0, 2));
        // Blend off and type 0xC0 are the opposite of what an icon is drawn with, so the test can
        // tell both that the state was changed and that it was put back.
        CMini3D::disableBlend();
        CMini3D::setPolyType(0xC0);
        drawn.clear();
    }
    void TearDown() override {
        // The cached textures are dropped while the test store is still in place, before the saved
        // mode and hook return. The base fixture goes last, as it was set up first.
        CMini3D::resetTextureCache();
        pAPIDLLpolyListD3DTL = savedPolyList;
        APImode = savedApiMode;
        GameText::TearDown();
    }
    // The top left corners of the glyph quads drawn in a colour.
    static std::vector<std::pair<float, float>> glyphCorners(const DrawnList& list, unsigned rgb) {
        std::vector<std::pair<float, float>> out;
        // A glyph is four vertices with its top left corner first, so every fourth vertex is
        // enough. The condition on i + 3 leaves out an incomplete quad and is also right for an
        // empty list. The mask ignores alpha.
        for (size_t i = 0; i + 3 < list.vertices.size(); i += 4)
            if ((list.vertices[i].color & 0xFFFFFFu) == rgb) out.emplace_back(list.vertices[i].x, list.vertices[i].y);
        return out;
    }

private:
    int savedApiMode = 0;
    decltype(pAPIDLLpolyListD3DTL) savedPolyList = nullptr;
};

TEST_F(GameTextDraw, AnIconIsATexturedQuadAndTheTextGoesThroughItsFont) {
    CGameTextParser::cache();
    // Icons and text reach the back end at different times. An icon is drawn during this call,
    // while the glyphs are held by the font until the flush further down.
    renderGameText(100, 50, &font, "Press @@attackButton@@ now");
    // The icon first, at once: after "Press " (60), centred in the 36-high line.
    ASSERT_EQ(drawn.size(), 1u);
    const DrawnList& quad = drawn[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.indices, (std::vector<unsigned short>{0, 1, 2, 0, 2, 3}));
    EXPECT_STREQ(quad.texture.c_str(), "controller_icons.tif");
    EXPECT_EQ(quad.blend, 1);
    EXPECT_EQ(quad.polyType, 0);
    // The corners run clockwise from the top left. "Press " is 60 wide, so x goes from 100 + 60 =
    // 160 to 214, and y from 50 to 50 + 36 = 86. The indices split the quad along the line from
    // the first corner to the third.
    const float xs[4] = {160, 214, 214, 160}, ys[4] = {50, 50, 86, 86};
    const float us[4] = {kR[0], kR[2], kR[2], kR[0]}, vs[4] = {kR[1], kR[1], kR[3], kR[3]};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quad.vertices[size_t(i)].x, xs[i]);
        EXPECT_FLOAT_EQ(quad.vertices[size_t(i)].y, ys[i]);
        EXPECT_FLOAT_EQ(quad.vertices[size_t(i)].u * 256, us[i]);
        EXPECT_FLOAT_EQ(quad.vertices[size_t(i)].v * 256, vs[i]);
        EXPECT_EQ(quad.vertices[size_t(i)].color, 0xFFFFFFFFu);
        // rhw is the reciprocal of z, so z has to be above 0. All four corners share the first
        // one's depth.
        EXPECT_GT(quad.vertices[size_t(i)].z, 0.0f);
        EXPECT_FLOAT_EQ(quad.vertices[size_t(i)].rhw, 1.0f / quad.vertices[0].z);
    }
    EXPECT_EQ(CMini3D::blendFlag, 0);  // put back
    EXPECT_EQ(CMini3D::polyFlag, 0xC0);

    // The texts, white with black shadows, on the line's bottom (y 50 + 24);
    // each glyph's quad starts half a pixel up and left of its pen.
    flushAllFonts();
    // Both runs of text and their shadows arrive as a single list, since they use the same font
    // texture.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_STREQ(drawn[1].texture.c_str(), "gtfont.tif");
    // "Press" starts at x 100, and its trailing blank has no quad. After the icon " now" starts at
    // 214, and its blank moves the n to 224, so the corner is at 223.5.
    const std::vector<std::pair<float, float>> white = {
        {99.5f, 73.5f},  {109.5f, 73.5f}, {119.5f, 73.5f}, {129.5f, 73.5f},
        {139.5f, 73.5f}, {223.5f, 73.5f}, {233.5f, 73.5f}, {243.5f, 73.5f}};
    EXPECT_EQ(glyphCorners(drawn[1], 0xFFFFFF), white);
    // There is one shadow for each visible glyph. Where the shadows lie is not checked here.
    EXPECT_EQ(glyphCorners(drawn[1], 0x000000).size(), white.size());
}

// A markup error does not leave the screen empty: the message is drawn at the place of the text.
// The "Fire" before the faulty tag is not drawn, as the number of glyphs shows.
TEST_F(GameTextDraw, TextThatCannotBeLaidOutShowsItsErrorPlainly) {
    renderGameText(20, 30, &font, "Fire @@fireButton@@");
    flushAllFonts();
    ASSERT_EQ(drawn.size(), 1u);  // no icon
    const std::string message = "Unknown tag 'fireButton'";
    // Blanks have no quad, so just the other characters are counted: 24 in the message less 2
    // blanks gives 22.
    size_t glyphs = 0;
    for (char c : message) glyphs += c != ' ';
    const auto white = glyphCorners(drawn[0], 0xFFFFFF);
    ASSERT_EQ(white.size(), glyphs);
    // The message starts at the position passed in, 20 and 30, moved by the same half pixel as
    // other glyphs.
    EXPECT_EQ(white[0], std::make_pair(19.5f, 29.5f));
    EXPECT_EQ(glyphCorners(drawn[0], 0x000000).size(), 0u);  // no shadow
}

}  // namespace
