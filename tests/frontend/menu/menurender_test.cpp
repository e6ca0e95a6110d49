// The menu renderer as the back end and the title font receive it: every
// text queued (where, how aligned, in which colour and scale), every list
// drawn (its texture and corners), the sounds asked of the game and the
// calls into the hero and the cheat entry, from pages set up in the model
// by hand.
#include "frontend/menu/menurender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/menu/levellist.h"
#include "frontend/menu/menuactions.h"
#include "frontend/menu/menumodel.h"
#include "frontend/score/score.h"
#include "game/mission/mission.h"
#include "runtime/base/screen.h"
#include "tests/frontend/hud/hud_fixture.h"
#include "tests/frontend/menu/menu_fixture.h"

using hudtest::rec;
using hudtest::SDrawn;

namespace {

struct SText {
    int align;
    int x, y;
    unsigned int colour;
    float scale;
    std::string text;
};

struct SRenderLog {
    std::vector<SText> texts;
    int flushes = 0;
    int maps = 0;
    bool hero = false;
    unsigned heldMask = 0;
    std::string code = std::string(1, '\1');
    int index = 0;
};
SRenderLog& log() {
    static SRenderLog l;
    return l;
}

// "W<n>" for each word of a code, joined.
const char* wordsOf(const char* code) {
    static std::string s;
    s.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(code); *p; ++p)
        s += "W" + std::to_string(*p);
    return s.c_str();
}

SMenuRenderCalls recordingCalls() {
    SMenuRenderCalls c = defaultMenuRenderCalls();
    c.text = [](int align, int x, int y, unsigned int colour, const char* s) {
        log().texts.push_back({align, x, y, colour, gTitleFont->scale, s});
    };
    c.flushFonts = [] { ++log().flushes; };
    c.renderMap = [] { ++log().maps; };
    c.heroPresent = [] { return log().hero; };
    c.weaponHeld = [](int slot) { return (log().heldMask >> slot & 1) != 0; };
    c.weaponAmmo = [](int slot) { return 40 + slot; };
    c.cheatCode = [] { return log().code.c_str(); };
    c.cheatIndex = [] { return log().index; };
    c.cheatText = wordsOf;
    return c;
}

class MenuRender : public hudtest::HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (const char* t : {"menuFrameBack", "menuFrameLo", "menuFrameHi", "flexBar", "menu_background_ingame",
                              "QLTitleText", "padConf1", "padConf2", "AREA-LOCKED", "AREA-01", "AREA-02"})
            disc.put(std::string("art\\") + t + ".tex", texFile());
        saved_ = new SSaved;
        fakeGame() = FakeGame{};
        setMenuGame(recordingMenuGame());
        log() = SRenderLog{};
        setMenuRenderCalls(recordingCalls());
        gCurrentMenu = MENU_NONE;
        gPreviousMenu = MENU_NONE;
        hasFrontFocus = hadFrontFocus = 0;
        inTransition = 0;
        inTheGame = 0;
        itemFlash = 0.0f;
        glowTimer.value = 1.0f;
        menuItemCount = prevItemCount = 0;
        menuTitle[0] = prevTitle[0] = menuPrompt[0] = prevPrompt[0] = 0;
        currentMenuItem = 0;
        gSit->missionName[0] = 0;
    }
    void TearDown() override {
        saved_->restore();
        delete saved_;
        setMenuRenderCalls(defaultMenuRenderCalls());
        setMenuGame(defaultMenuGame());
        HudTest::TearDown();
    }

    // A page of the model: its kind, title and prompt, empty of rows.
    static void page(EMenu id, bool dialog, const char* title, const char* prompt = "") {
        gCurrentMenu = id;
        hasFrontFocus = dialog ? 1 : 0;
        menuItemCount = 0;
        copyMenuText(menuTitle, sizeof menuTitle, title);
        copyMenuText(menuPrompt, sizeof menuPrompt, prompt);
    }
    // The page now up becomes the previous one of a change at point t.
    static void changeAt(float t) {
        prevItemCount = menuItemCount;
        memcpy(prevItemList, menuItemList, sizeof prevItemList);
        memcpy(prevTitle, menuTitle, sizeof prevTitle);
        memcpy(prevPrompt, menuPrompt, sizeof prevPrompt);
        hadFrontFocus = hasFrontFocus;
        inTransition = 1;
        frameTrans.value = t;
    }
    static std::vector<SText> textsIn(unsigned int colour) {
        std::vector<SText> out;
        for (const SText& t : log().texts)
            if (t.colour == colour) out.push_back(t);
        return out;
    }
    static const SText* find(const std::string& s) {
        for (const SText& t : log().texts)
            if (t.text == s) return &t;
        return nullptr;
    }
    static bool weaponIcon(const SDrawn& d) {
        for (const textureStruct& t : HUDWpnTex)
            if (d.texture.find(stem(t.name)) != std::string::npos) return true;
        return false;
    }
    static int listsWith(const char* texture) {
        int n = 0;
        for (const SDrawn& d : rec().drawn) n += d.texture.find(texture) != std::string::npos;
        return n;
    }
    // The boxes drawn in a colour (white texture, four corners).
    static std::vector<SDrawn> boxesIn(unsigned int colour) {
        std::vector<SDrawn> out;
        for (const SDrawn& d : rec().drawn)
            if (d.tl.size() == 4 && d.tl[0].color == colour) out.push_back(d);
        return out;
    }

private:
    // Everything the renderer reads or writes, put back after each test.
    struct SSaved {
        int current = gCurrentMenu, previous = gPreviousMenu, count = menuItemCount, prevCount = prevItemCount;
        std::vector<SMenuItem> items{menuItemList, menuItemList + kMenuItemMax};
        std::vector<SMenuItem> prevItems{prevItemList, prevItemList + kMenuItemMax};
        std::string title = menuTitle, oldTitle = prevTitle, prompt = menuPrompt, oldPrompt = prevPrompt;
        int cursor = currentMenuItem, focus = hasFrontFocus, hadFocus = hadFrontFocus, moving = inTransition;
        CHUDTimer trans = frameTrans, glow = glowTimer, score = scoreTimer;
        float flash = itemFlash, scoreT = scoreTime;
        int inGame = inTheGame, noBackground = noMenuBackground, phase = currentScorePhase;
        SMenuFrame titleFrame = prevTitleFrame, listFrame = prevListFrame;
        int shownRow = levelSelectShownRow, shownPage = levelSelectShownPage;
        textureStruct area = currentLevelTexture;
        std::string mission = gSit->missionName;

        void restore() {
            gCurrentMenu = current;
            gPreviousMenu = previous;
            menuItemCount = count;
            prevItemCount = prevCount;
            std::copy(items.begin(), items.end(), menuItemList);
            std::copy(prevItems.begin(), prevItems.end(), prevItemList);
            copyMenuText(menuTitle, sizeof menuTitle, title.c_str());
            copyMenuText(prevTitle, sizeof prevTitle, oldTitle.c_str());
            copyMenuText(menuPrompt, sizeof menuPrompt, prompt.c_str());
            copyMenuText(prevPrompt, sizeof prevPrompt, oldPrompt.c_str());
            currentMenuItem = cursor;
            hasFrontFocus = focus;
            hadFrontFocus = hadFocus;
            inTransition = moving;
            frameTrans = trans;
            glowTimer = glow;
            scoreTimer = score;
            itemFlash = flash;
            scoreTime = scoreT;
            inTheGame = inGame;
            noMenuBackground = noBackground;
            currentScorePhase = phase;
            prevTitleFrame = titleFrame;
            prevListFrame = listFrame;
            levelSelectShownRow = shownRow;
            levelSelectShownPage = shownPage;
            currentLevelTexture = area;
            copyMenuText(gSit->missionName, sizeof gSit->missionName, mission.c_str());
        }
    };
    SSaved* saved_ = nullptr;
};

// The plain font: glyphs 10 wide and 12 high, so 'j' is 6 high at 0.5.
constexpr int kLh = 6;

TEST_F(MenuRender, NoPageDrawsNothingAtAll) {
    page(MENU_NONE, false, "");
    noMenuBackground = 7;
    renderMenu();
    EXPECT_TRUE(rec().drawn.empty());
    EXPECT_TRUE(log().texts.empty());
    EXPECT_EQ(log().flushes, 0);
    EXPECT_EQ(noMenuBackground, 7);
    EXPECT_TRUE(fakeGame().calls.empty());
}

TEST_F(MenuRender, TextIsDrawnInTheFrontEndAndLeftQueuedDuringPlay) {
    page(MENU_QUIT_CONFIRM, true, "Quit game?");
    addMenuItem_text(31, "Yes", nullptr);
    inTheGame = 0;
    renderMenu();
    EXPECT_EQ(log().flushes, 1);
    EXPECT_EQ(noMenuBackground, 0);
    inTheGame = 1;
    renderMenu();
    EXPECT_EQ(log().flushes, 1) << "during play the game's pass draws the text";
    EXPECT_EQ(noMenuBackground, 1);
    // The title font's scale is left as it was.
    EXPECT_FLOAT_EQ(gTitleFont->scale, 1.0f);
}

TEST_F(MenuRender, TheTitlePictureFadesInOverTheSecondHalfAndStandsWholeAtRest) {
    page(MENU_TITLE, false, "");
    addMenuItem_text(213, "Press START", nullptr);
    itemFlash = 1.0f;
    const struct {
        bool moving;
        float t;
        unsigned int picture;  // the quad's colour: every byte the opacity
        unsigned int alpha;    // of the row's text
    } cases[] = {
        {true, 0.25f, 0x00000000u, 0x00u},
        {true, 0.75f, 0x7F7F7F7Fu, 0x7Fu},
        {true, 1.0f, 0xFFFFFFFFu, 0xFFu},
        // At rest the page stands whole, wherever the timer stopped: a
        // change between two list pages ends before its timer moves.
        {false, 0.0f, 0xFFFFFFFFu, 0xFFu},
    };
    for (const auto& c : cases) {
        rec() = hudtest::SRecord();
        log().texts.clear();
        inTransition = c.moving;
        frameTrans.value = c.t;
        renderMenu();
        int pictures = 0;
        for (const SDrawn& d : rec().drawn) {
            if (d.texture.find("QLTitleText") == std::string::npos) continue;
            ++pictures;
            float uMin = 1.0f;
            for (const SD3DTLVertex& v : d.tl) uMin = std::min(uMin, v.u);
            EXPECT_FLOAT_EQ(uMin, 0.01f);
            EXPECT_EQ(d.tl[0].color, c.picture) << c.moving << " t " << c.t;
            EXPECT_FLOAT_EQ(d.tl[0].x, 320.0f - 256.0f);
            EXPECT_FLOAT_EQ(d.tl[0].y, 240.0f + 58.0f - 64.0f);
        }
        EXPECT_EQ(pictures, 1);
        const SText* row = find("Press START");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->colour, c.alpha << 24 | 0xFFE2C8u) << c.moving << " t " << c.t;
        EXPECT_EQ(row->y, 400);
        EXPECT_FLOAT_EQ(row->scale, 1.0f);
        EXPECT_FLOAT_EQ(CMini3D::opacity, 1.0f);
    }
}

TEST_F(MenuRender, TheTransitionIsFastOnlyBetweenTwoDialogs) {
    const char* threeLines = "The first line\nthe second\nthe third";
    const struct {
        bool was, is;
        const char* oldPrompt;
        const char* prompt;
        float rate;
    } cases[] = {
        {false, true, "", "", 1.5f},            // a list page to a dialog
        {true, false, "", "", 1.5f},            // a dialog to a list page
        {false, false, "", "", 1.5f},           // two list pages
        {true, true, "", "", 4.0f},             // two dialogs without prompts
        {true, true, "", threeLines, 2.0f},     // the new one with three lines
        {true, true, threeLines, "One", 2.0f},  // the larger of the two counts
        {false, true, "", threeLines, 1.5f},    // the prompt only counts between dialogs
    };
    for (const auto& c : cases) {
        hadFrontFocus = c.was;
        hasFrontFocus = c.is;
        copyMenuText(prevPrompt, sizeof prevPrompt, c.oldPrompt);
        copyMenuText(menuPrompt, sizeof menuPrompt, c.prompt);
        EXPECT_FLOAT_EQ(menuTransitionRate(), c.rate) << c.was << " " << c.is << " " << c.prompt;
    }
    // Drawing a page sets the timer's rate.
    page(MENU_NEW_GAME, true, "NEW GAME", threeLines);
    addMenuItem_text(219, "Yes", nullptr);
    hadFrontFocus = 1;
    frameTrans.rate = 0.0f;
    renderMenu();
    EXPECT_FLOAT_EQ(frameTrans.rate, 2.0f);
}

TEST_F(MenuRender, ALongPromptShowsTenLinesOfAtMost255Characters) {
    // 300 characters without width (outside the font) make one line longer
    // than a wrapped line can hold; then more lines than a dialog shows.
    std::string prompt(300, '\x01');
    for (int i = 0; i < 60; ++i) prompt += "\nab";
    page(MENU_ERROR, true, "WARNING", prompt.c_str());
    addMenuItem_text(1, "OK", nullptr);
    currentMenuItem = 1;  // the row in the plain colour too
    renderMenu();
    std::vector<SText> lines;
    for (const SText& t : textsIn(0xFFC8C8C8u))
        if (t.text != "OK") lines.push_back(t);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].text, std::string(255, '\x01'));
    EXPECT_EQ(lines[1].text, std::string(45, '\x01'));
    EXPECT_EQ(lines[9].text, "ab");
    // The rows follow one empty line after the tenth, one line height apart.
    const SText* ok = find("OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->y, lines[0].y + 11 * kLh);
    for (int k = 1; k < 10; ++k) EXPECT_EQ(lines[k].y, lines[0].y + k * kLh);
    // The rate counts every line of the whole text, wrapped to the width
    // alone (the long line is one).
    hadFrontFocus = 1;
    EXPECT_NEAR(menuTransitionRate(), 6.0f / 61.0f, 1e-5f);
}

TEST_F(MenuRender, DialogRowsVanishFromTheBottomAndTypeInFromTheTop) {
    page(MENU_FILE_OPTIONS, true, "OLD");
    for (const char* l : {"Alpha", "Bravo", "Charlie"}) addMenuItem_text(2, l, nullptr);
    changeAt(0.25f);
    page(MENU_NEW_GAME, true, "NEWER");
    addMenuItem_text(219, "Delta", nullptr);
    addMenuItem_text(1, "Echo", nullptr);
    currentMenuItem = 5;  // none selected
    renderMenu();
    // First half: the old three rows, the last gone, the middle one halved,
    // the first whole; the title shrinks.
    auto rows = textsIn(0xFFC8C8C8u);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Alpha");
    EXPECT_EQ(rows[1].text, "Br");
    EXPECT_EQ(rows[2].text, "");
    EXPECT_EQ(textsIn(0xFFF0F0F0u).at(0).text, "O");
    // Second half: the new rows type in from the top.
    log().texts.clear();
    frameTrans.value = 0.75f;
    renderMenu();
    rows = textsIn(0xFFC8C8C8u);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "De");
    EXPECT_EQ(rows[1].text, "");
    EXPECT_EQ(textsIn(0xFFF0F0F0u).at(0).text, "NE");
    // Rows centred on the screen, 1.5 lines apart without a prompt.
    EXPECT_EQ(rows[0].align, kMenuTextCentre);
    EXPECT_EQ(rows[0].x, 320);
    EXPECT_EQ(rows[1].y - rows[0].y, 9);
}

TEST_F(MenuRender, FramesFadeInAsCopiesAndALeavingDialogHidesTheNewRows) {
    const int layers = 3;
    const struct {
        bool was, is;
        float t;
        int frames;  // frame draws of the dialog (title and list)
        bool rows;   // the new page's rows drawn
    } cases[] = {
        {false, true, 0.25f, 6, false},  // three faint copies of each frame
        {false, true, 0.75f, 2, true},   // growing to the dialog's size
        {true, true, 0.25f, 2, false},   // morphing at full opacity, the old rows going
        {true, false, 0.25f, 6, false},  // the old frames drift apart alone
        {true, false, 0.75f, 0, true},   // the list page's rows, its frames gone
    };
    for (const auto& c : cases) {
        rec() = hudtest::SRecord();
        log().texts.clear();
        page(c.was ? MENU_FILE_OPTIONS : MENU_LOAD_LIST, c.was, "A");
        addMenuItem_text(2, "Old row", nullptr);
        changeAt(c.t);
        page(c.is ? MENU_NEW_GAME : MENU_LOAD_LIST, c.is, "B");
        addMenuItem_text(219, "NEWROW", nullptr);
        renderMenu();
        EXPECT_EQ(listsWith("menuFrameBack"), c.frames) << c.was << c.is << " t " << c.t;
        EXPECT_EQ(listsWith("menuFrameHi"), c.frames);
        bool newRow = false;
        for (const SText& t : log().texts) newRow |= t.text.rfind("NE", 0) == 0 && t.colour != 0xFFF0F0F0u;
        EXPECT_EQ(newRow, c.rows) << c.was << c.is << " t " << c.t;
        EXPECT_EQ(log().flushes > 0, !(c.was && !c.is && c.t < 0.5f)) << "a leaving dialog's first half is not flushed";
        log().flushes = 0;
        (void)layers;
    }
}

TEST_F(MenuRender, ToggleSeparatorsStandInOneColumn) {
    page(MENU_LOAD_LIST, false, "");
    addMenuItem_toggle(187, "God mode", "No", "Yes", 0);
    addMenuItem_toggle(189, "Enemies", "Thawed", "Frozen", 1);
    addMenuItem_toggle(191, "Head", "Normal", "Big", 1);
    currentMenuItem = 1;
    itemFlash = 1.0f;  // the selected colour is the light one
    renderMenu();
    std::vector<SText> seps, right;
    for (const SText& t : log().texts)
        if (t.text == "/") seps.push_back(t);
    ASSERT_EQ(seps.size(), 3u);
    // 640 - 45 = 595; "?????????" is 45 at 0.5; "/" is 5 at 0.55.
    for (const SText& s : seps) {
        EXPECT_EQ(s.x, 550);
        EXPECT_EQ(s.align, kMenuTextRight);
        EXPECT_EQ(s.colour, 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(s.scale, 0.55f);
    }
    const SText* no = find("No");
    const SText* yes = find("Yes");
    ASSERT_TRUE(no && yes);
    EXPECT_EQ(yes->x, 595);
    EXPECT_EQ(no->x, 540);
    EXPECT_FLOAT_EQ(no->scale, 0.55f);  // the chosen option
    EXPECT_FLOAT_EQ(yes->scale, 0.5f);
    EXPECT_EQ(no->colour, 0xFFC8C8C8u);
    EXPECT_EQ(yes->colour, 0xFF6E6E6Eu);
    // The selected row: the chosen option in its colour, the other dark.
    EXPECT_EQ(find("Frozen")->colour, 0xFFFFE2C8u);
    EXPECT_EQ(find("Thawed")->colour, 0xFF813525u);
    EXPECT_EQ(find("Thawed")->x, 540);
}

TEST_F(MenuRender, ASliderAtZeroShowsItsBorderAndAtOneItsFillToTheEdge) {
    page(MENU_LOAD_LIST, false, "");
    addMenuItem_slider(230, "Music", 0.0f, "");
    addMenuItem_slider(231, "Sound", 1.0f, "");
    currentMenuItem = 1;
    renderMenu();
    const std::vector<SDrawn> borders = boxesIn(0xFF00005Au), fills = boxesIn(0xFF00008Eu);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_TRUE(fills.empty()) << "nothing filled at 0";
    const std::vector<SDrawn> selBorder = boxesIn(0xFF813525u), selFill = boxesIn(0xFFFFE2C8u);
    ASSERT_EQ(selBorder.size(), 1u);
    ASSERT_EQ(selFill.size(), 1u);
    auto span = [](const SDrawn& d, float* x1, float* x2, float* y1, float* y2) {
        *x1 = *y1 = 1e9f;
        *x2 = *y2 = -1e9f;
        for (const SD3DTLVertex& v : d.tl) {
            *x1 = std::min(*x1, v.x), *x2 = std::max(*x2, v.x);
            *y1 = std::min(*y1, v.y), *y2 = std::max(*y2, v.y);
        }
    };
    float x1, x2, y1, y2;
    span(borders[0], &x1, &x2, &y1, &y2);
    EXPECT_FLOAT_EQ(x1, 595.0f - 182.0f);
    EXPECT_FLOAT_EQ(x2, 597.0f);
    // Row 0 at y 60 with a step of 6: from 63 - 2 to 64.5 + 2.
    EXPECT_FLOAT_EQ(y1, 61.0f);
    EXPECT_FLOAT_EQ(y2, 66.0f);
    span(selFill[0], &x1, &x2, &y1, &y2);
    EXPECT_FLOAT_EQ(x1, 595.0f - 178.0f);
    EXPECT_FLOAT_EQ(x2, 595.0f);
    // The renderer's colour is put back.
    EXPECT_NE(CMini3D::constantColorARGB, 0xFFFFE2C8u);
}

TEST_F(MenuRender, TheCodeWheelWrapsAroundTheWordList) {
    page(MENU_CHEAT_ENTRY, false, "Enter Cheat Code");
    addMenuItem_text(40, "", nullptr);
    const int y = 240;
    const struct {
        std::string code;
        int index;
        int step;  // the neighbour looked at, in lines
        const char* shown;
    } cases[] = {
        {"\x01", 0, -1, "W127"}, {"\x01", 0, -6, "W122"}, {"\x01", 0, 1, "W2"},
        {"\x7f", 0, 1, "W1"},    {"\x7f", 0, 6, "W6"},    {"\x7f", 0, -1, "W126"},
    };
    for (const auto& c : cases) {
        log().texts.clear();
        log().code = c.code;
        log().index = c.index;
        renderMenu();
        bool seen = false;
        for (const SText& t : log().texts)
            if (t.y == y + c.step * kLh && t.text == c.shown) {
                seen = true;
                EXPECT_EQ(t.colour >> 24, unsigned(255.0f * (1.0f - std::abs(c.step) / 7.0f))) << c.shown;
            }
        EXPECT_TRUE(seen) << int((unsigned char)c.code[0]) << " step " << c.step << " shows " << c.shown;
    }
    // The words entered so far, then the current one two pixels after them.
    log().texts.clear();
    rec() = hudtest::SRecord();
    log().code = "\x05\x09\x30";
    log().index = 2;
    renderMenu();
    const SText* entered = find("W5W9");
    const SText* word = find("W48");
    ASSERT_TRUE(entered && word);
    EXPECT_EQ(entered->x, 51 + 20);
    EXPECT_EQ(entered->colour, 0xFFDCCDB4u);
    EXPECT_EQ(word->x, 71 + 20 + 2);
    EXPECT_EQ(word->y, y);
    // The underline spans the safe area less its margins.
    const std::vector<SDrawn> line = boxesIn(0xFF00B4DCu);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_FLOAT_EQ(line[0].tl[0].x, 71.0f);
    EXPECT_FLOAT_EQ(line[0].tl[1].x, 71.0f + 537.0f - 40.0f);
}

TEST_F(MenuRender, ThePauseListShowsTheHerosWeaponsAndStopsWithoutAHero) {
    page(MENU_PAUSE, false, "PAUSE");
    addMenuItem_text(45, "Resume", nullptr);
    inTheGame = 1;
    log().hero = false;
    renderMenu();
    for (const SDrawn& d : rec().drawn) EXPECT_FALSE(weaponIcon(d)) << "no icons without a hero";
    EXPECT_NE(find("Resume"), nullptr);

    rec() = hudtest::SRecord();
    log().texts.clear();
    log().hero = true;
    log().heldMask = 0x9;  // slots 0 and 3
    renderMenu();
    std::vector<SDrawn> icons;
    for (const SDrawn& d : rec().drawn)
        if (weaponIcon(d)) icons.push_back(d);
    ASSERT_EQ(icons.size(), 8u);
    EXPECT_EQ(icons[0].tl[0].color, 0xFF508CC8u);
    EXPECT_EQ(icons[1].tl[0].color, 0xFF787878u);
    EXPECT_EQ(icons[3].tl[0].color, 0xFF508CC8u);
    EXPECT_NE(find("Machine Gun"), nullptr);
    EXPECT_NE(find("Infinite"), nullptr);
    const SText* nail = find("Nail Gun");
    const SText* ammo = find("x 43");
    ASSERT_TRUE(nail && ammo);
    EXPECT_EQ(nail->colour, 0xFF508CC8u);
    EXPECT_EQ(ammo->colour, 0xB2FFFFFFu);
    EXPECT_EQ(find("Shotgun"), nullptr);
    EXPECT_EQ(log().flushes, 0);

    // Outside play the icons stay white and carry no names.
    rec() = hudtest::SRecord();
    log().texts.clear();
    inTheGame = 0;
    renderMenu();
    int white = 0;
    for (const SDrawn& d : rec().drawn)
        if (weaponIcon(d)) white += d.tl[0].color == 0xFFFFFFFFu;
    EXPECT_EQ(white, 8);
    EXPECT_EQ(find("Machine Gun"), nullptr);
}

TEST_F(MenuRender, TheTallySkipsAnEmptyCategoryAndKeepsANewHighScore) {
    copyMenuText(gSit->missionName, sizeof gSit->missionName, "03_test");
    gScore->enemyBonus = gScore->bossBonus = 0.0f;
    gScore->powerupBonus = 300.0f;
    gScore->timeBonus = 200.0f;
    gScore->highScores[2] = 450;
    page(MENU_LEVEL_SCORE, false, "LEVEL SCORE");
    addMenuItem_text(222, "CONTINUE", nullptr);
    currentScorePhase = 1;
    scoreTime = 0.0f;
    renderMenu();
    EXPECT_EQ(currentScorePhase, 2) << "the empty first category is passed at once";
    auto valueAt = [](float y) {
        for (const SText& t : log().texts)
            if (t.align == kMenuTextLeft && t.y == int(y)) return t.text;
        return std::string("?");
    };
    EXPECT_EQ(valueAt(160.0f), "0");
    EXPECT_EQ(valueAt(200.0f), "300");
    EXPECT_EQ(valueAt(240.0f), "200");
    EXPECT_EQ(valueAt(320.0f), "0");
    EXPECT_EQ(find("Item Bonus :")->colour, 0xFF813525u) << "the category being counted";
    EXPECT_EQ(find("Skip")->y, 380);
    EXPECT_NE(find("( High Score : 450 )"), nullptr);
    EXPECT_EQ(find("( New High Score! )"), nullptr);

    // Halfway through the items the total has what was counted.
    log().texts.clear();
    scoreTime = 0.5f;
    renderMenu();
    EXPECT_EQ(valueAt(200.0f), "150");
    EXPECT_EQ(valueAt(320.0f), "150");

    // At the end the total beats 450: it is kept and shown the same frame.
    log().texts.clear();
    currentScorePhase = kScorePhaseDone;
    renderMenu();
    EXPECT_EQ(valueAt(320.0f), "500");
    EXPECT_EQ(find("Total Score :")->colour, 0xFFFFE2C8u) << "the total is no category";
    EXPECT_EQ(gScore->getHighScore(2), 500);
    EXPECT_NE(find("( High Score : 500 )"), nullptr);
    EXPECT_NE(find("( New High Score! )"), nullptr);
    EXPECT_NE(find("CONTINUE"), nullptr);
    EXPECT_EQ(find("Skip"), nullptr);
}

TEST_F(MenuRender, LevelSelectShowsAnOpenAreasScoresAndSwapsItsPictureOnAChange) {
    page(MENU_LEVEL_SELECT, false, "LEVEL SELECT");
    addMenuItem_text(224, "AREA : 1", nullptr);
    addMenuItem_text(225, "LOCKED", nullptr);
    gScore->savedScores[0] = 1234;
    gScore->highScores[0] = 5000;
    currentMenuItem = 0;
    levelSelectShownRow = levelSelectShownPage = -1;
    renderMenu();
    EXPECT_NE(std::string(currentLevelTexture.name).find("AREA-01"), std::string::npos) << currentLevelTexture.name;
    EXPECT_NE(find("Best :"), nullptr);
    EXPECT_NE(find("1234"), nullptr);
    EXPECT_NE(find("5000"), nullptr);
    EXPECT_NE(find(getAreaTitle(0)), nullptr);
    // The same row again leaves the picture alone.
    copyMenuText(currentLevelTexture.name, sizeof currentLevelTexture.name, "AREA-02.tif");
    renderMenu();
    EXPECT_STREQ(currentLevelTexture.name, "AREA-02.tif");
    // A locked row: the locked picture and no scores.
    log().texts.clear();
    currentMenuItem = 1;
    renderMenu();
    EXPECT_STREQ(currentLevelTexture.name, "AREA-LOCKED.tif");
    EXPECT_EQ(find("Best :"), nullptr);
    EXPECT_GE(listsWith("AREA-LOCKED"), 1);
}

}  // namespace
