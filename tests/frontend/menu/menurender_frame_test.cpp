// The menu pages through the GX back end, as the television shows them, with
// the demo disc's own fonts and textures: the pages built by the menu model
// itself, drawn at rest and at points of their changes, each matched with a
// reviewed reference at a quarter of its size, with a few pixel checks of
// what each picture must show. The checks run in fresh processes, as the
// back end starts once per process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/menu/menuactions.h"
#include "frontend/menu/menugame.h"
#include "frontend/menu/menumodel.h"
#include "frontend/menu/menurender.h"
#include "frontend/score/score.h"
#include "game/loop/savestate.h"
#include "game/mission/mission.h"
#include "platform/host/host.h"
#include "platform/vi/vi.h"
#include "render/facade/mini3d.h"
#include "render/font/font.h"
#include "runtime/base/screen.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/gx_frames.h"

namespace {

class MenuRenderFrame : public FreshProcessSuite {};

bool start(GxFrames* f) {
    hostOptions().discDir = std::string(QUILLOR_BINARY_DIR) + "/disc";
    if (!startGxFrames(f, "menu-render", VI_NTSC)) return false;
    initFonts();
    // The sounds of the pages are not this test's: none is started.
    SMenuGame game = defaultMenuGame();
    game.startSfx = [](const char*) { return 0; };
    setMenuGame(game);
    glowTimer.value = 1.0f;
    itemFlash = 1.0f;
    return gTitleFont != nullptr;
}

int brightness(const std::vector<unsigned char>& rgb, int x, int y) {
    const unsigned char* p = &rgb[size_t(y * 640 + x) * 3];
    return p[0] + p[1] + p[2];
}
// The brightest pixel of a box.
int brightest(const std::vector<unsigned char>& rgb, int x1, int y1, int x2, int y2) {
    int best = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) best = std::max(best, brightness(rgb, x, y));
    return best;
}

// One frame of the page as the front end draws it.
std::vector<unsigned char> draw(GxFrames* f) {
    CMini3D::beginScene();
    CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
    CMini3D::clear(11);
    CMini3D::setSrcBlend(0);
    renderMenu();
    return presentGxFrame(f);
}
// A page opened as the model opens it, at rest.
void open(int page) {
    setMenu(page);
    inTransition = 0;
}
// The page just opened at point t of its change.
void at(float t) {
    inTransition = 1;
    frameTrans.value = t;
}
void expect(GxFrames* f, const std::vector<unsigned char>& rgb, const char* reference) {
    if (!matchesReference(quarterSize(rgb), reference, &f->why)) f->ok = false;
}

[[noreturn]] void drawPageChanges() {
    GxFrames f;
    f.check(start(&f), "GX back end and fonts started", 1);
    inTheGame = 0;

    // The title picture halfway through its fade.
    open(MENU_TITLE);
    at(0.75f);
    std::vector<unsigned char> rgb = draw(&f);
    f.check(brightest(rgb, 200, 350, 440, 420) > 300, "the title's row is lit", brightest(rgb, 200, 350, 440, 420));
    expect(&f, rgb, "menu_title_fade.png");

    // The main menu at rest: its title bar and list frame on the left.
    open(MENU_MAIN);
    rgb = draw(&f);
    f.check(brightest(rgb, 60, 120, 130, 140) > 300, "the first row is lit", brightest(rgb, 60, 120, 130, 140));
    expect(&f, rgb, "menu_main.png");

    // From the main menu to a dialog: faint copies of the collapsed frames,
    // then the frames growing and the rows typing in.
    open(MENU_MAIN);
    draw(&f);
    setMenu(MENU_EXIT_PROFILE);
    at(0.25f);
    expect(&f, draw(&f), "menu_list_to_dialog_25.png");
    at(0.75f);
    expect(&f, draw(&f), "menu_list_to_dialog_75.png");

    // From one dialog to another: the frames morph, the rows vanish from the
    // bottom and type in from the top.
    open(MENU_FILE_OPTIONS);
    draw(&f);
    setMenu(MENU_NEW_GAME);
    at(0.25f);
    expect(&f, draw(&f), "menu_dialog_to_dialog_25.png");
    at(0.75f);
    expect(&f, draw(&f), "menu_dialog_to_dialog_75.png");

    // From a dialog to a list page: the old frames alone drift apart, then
    // the list page's rows.
    open(MENU_NEW_GAME);
    draw(&f);
    setMenu(MENU_MAIN);
    at(0.25f);
    rgb = draw(&f);
    f.check(brightest(rgb, 60, 120, 130, 140) < 150, "no row of the list page yet", brightest(rgb, 60, 120, 130, 140));
    expect(&f, rgb, "menu_dialog_to_list_25.png");
    at(0.75f);
    expect(&f, draw(&f), "menu_dialog_to_list_75.png");
    finishGxFrames(&f);
}

TEST_F(MenuRenderFrame, PagesAtRestAndInTheirChangesMatchTheirReferences) {
    EXPECT_EXIT(drawPageChanges(), testing::ExitedWithCode(0), "frames checked");
}

// "W<n>" for each word of a code.
const char* wordsOf(const char* code) {
    static std::string s;
    s.clear();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(code); *p; ++p)
        s += "W" + std::to_string(*p);
    return s.c_str();
}

[[noreturn]] void drawPageExtras() {
    GxFrames f;
    f.check(start(&f), "GX back end and fonts started", 1);
    inTheGame = 0;

    // Options: the music slider empty, the sound slider full, the toggles'
    // separators in one column, the controller picture.
    open(MENU_OPTIONS);
    for (int i = 0; i < menuItemCount; ++i)
        if (menuItemList[i].kind == kItemSlider) menuItemList[i].value.slider.value = i % 2 ? 1.0f : 0.0f;
    currentMenuItem = menuItemCount - 1;
    expect(&f, draw(&f), "menu_options.png");

    // The tally at its end: nothing from enemies, a new high score.
    copyMenuText(gSit->missionName, sizeof gSit->missionName, "01_airlock_port");
    gScore->enemyBonus = gScore->bossBonus = 0.0f;
    gScore->powerupBonus = 1500.0f;
    gScore->timeBonus = 750.0f;
    gScore->highScores[0] = 100;
    open(MENU_LEVEL_SCORE);
    currentScorePhase = kScorePhaseDone;
    std::vector<unsigned char> rgb = draw(&f);
    f.check(gScore->getHighScore(0) == 2250, "the total is the new high score", gScore->getHighScore(0));
    expect(&f, rgb, "menu_tally.png");

    // The code wheel on its first word: the last word above it.
    SMenuRenderCalls calls = defaultMenuRenderCalls();
    calls.cheatCode = [] { return "\x01"; };
    calls.cheatIndex = [] { return 0; };
    calls.cheatText = wordsOf;
    setMenuRenderCalls(calls);
    // The page as the cheat entry builds it: its title and its one field.
    setMenu(MENU_CHEAT_ENTRY);
    inTransition = 0;
    menuItemCount = 0;
    copyMenuText(menuTitle, sizeof menuTitle, "Enter Cheat Code");
    addMenuItem_text(40, "", nullptr);
    currentMenuItem = 0;
    expect(&f, draw(&f), "menu_cheat_wheel.png");
    setMenuRenderCalls(defaultMenuRenderCalls());

    // Level select on an open area, then on a locked one.
    for (int i = 0; i < 10; ++i) gAutoSaveState.savedScores[i] = i == 0 ? 1200 : 0;
    gScore->savedScores[0] = 1200;
    open(MENU_LEVEL_SELECT);
    currentMenuItem = 0;
    expect(&f, draw(&f), "menu_level_open.png");
    currentMenuItem = 1;
    expect(&f, draw(&f), "menu_level_locked.png");
    finishGxFrames(&f);
}

TEST_F(MenuRenderFrame, OptionsTallyCodeWheelAndLevelSelectMatchTheirReferences) {
    EXPECT_EXIT(drawPageExtras(), testing::ExitedWithCode(0), "frames checked");
}

[[noreturn]] void drawInPlay() {
    GxFrames f;
    f.check(start(&f), "GX back end and fonts started", 1);
    // The game's frame: grey with a white box.
    auto gameFrame = [] {
        CMini3D::beginScene();
        CMini3D::setWindow(0, 0, float(PIXX), float(PIXY));
        CMini3D::setARGB(0xFFC8C8C8u);
        CMini3D::clear(3 | 16);
        CMini3D::setARGB(0xFFFFFFFFu);
        CMini3D::boxFill(100, 100, 299, 199);
        CMini3D::setSrcBlend(0);
    };
    // No page: the game's frame as it was.
    inTheGame = 1;
    setMenu(MENU_NONE);
    gameFrame();
    renderMenu();
    std::vector<unsigned char> rgb = presentGxFrame(&f);
    f.check(brightness(rgb, 30, 30) == 3 * 200 && brightness(rgb, 200, 150) == 3 * 255 &&
                brightest(rgb, 0, 0, 640, 480) == 3 * 255,
            "no page leaves the game's frame untouched", brightness(rgb, 30, 30));

    // The pause page without a hero: the veil, the page and the empty
    // weapon panel.
    open(MENU_PAUSE);
    inTheGame = 1;
    gameFrame();
    renderMenu();
    flushAllFonts();  // the game's own pass
    rgb = presentGxFrame(&f);
    f.check(brightness(rgb, 30, 30) < 3 * 80, "the game's frame veiled", brightness(rgb, 30, 30));
    expect(&f, rgb, "menu_pause_no_hero.png");
    finishGxFrames(&f);
}

TEST_F(MenuRenderFrame, ThePausePageWithoutAHeroAndNoPageMatchTheirReferences) {
    EXPECT_EXIT(drawInPlay(), testing::ExitedWithCode(0), "frames checked");
}

}  // namespace
