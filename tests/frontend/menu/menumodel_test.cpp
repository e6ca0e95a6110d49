// The menu model: the item list's and the stack's limits, the cursor over
// page changes, the controls and their sounds, the options' key repeat, the
// disconnect page over no page, and the bounded copies of every text.
#include <gtest/gtest.h>

#include <string>

#include "tests/frontend/menu/menu_fixture.h"

namespace {

using MenuModel = MenuTest;

TEST_F(MenuModel, APageHolds129ItemsAndThe130thIsFatal) {
    gCurrentMenu = MENU_TITLE;
    menuItemCount = 0;
    for (int i = 0; i < kMenuItemMax; ++i) addMenuItem_text(100, "row", nullptr);
    EXPECT_EQ(menuItemCount, kMenuItemMax);
    EXPECT_DEATH(addMenuItem_slider(100, "one more", 0.5f, nullptr), "Too many menu items");
}

TEST_F(MenuModel, TenPushesFitAndTheEleventhIsFatal) {
    setMenu(MENU_MAIN);
    menuStackDepth = 0;
    for (int i = 0; i < kMenuStackMax; ++i) callMenu(i % 2 ? MENU_OPTIONS : MENU_FILE_OPTIONS);
    EXPECT_EQ(menuStackDepth, kMenuStackMax);
    EXPECT_DEATH(callMenu(MENU_OPTIONS), "callMenu - stack full");
}

TEST_F(MenuModel, TheSamePageKeepsItsCursorAndANewPageStartsAtTheTop) {
    setMenu(MENU_MAIN);
    press(kMenuKeyDown);
    press(kMenuKeyDown);
    EXPECT_EQ(currentMenuItem, 2);
    setMenu(MENU_MAIN);
    EXPECT_EQ(currentMenuItem, 2);
    callMenu(MENU_NEXT_MISSION);
    EXPECT_EQ(currentMenuItem, 0);
    // Back restores the row the page was left on.
    press(kMenuKeyBack);
    EXPECT_EQ(gCurrentMenu, MENU_MAIN);
    EXPECT_EQ(currentMenuItem, 2);
    // The cursor stays on the page: up from the top, and the last-row key.
    press(kMenuKeyLast);
    EXPECT_EQ(currentMenuItem, 5);
    press(kMenuKeyDown);
    EXPECT_EQ(currentMenuItem, 5);
    press(kMenuKeyFirst);
    press(kMenuKeyUp);
    EXPECT_EQ(currentMenuItem, 0);
}

TEST_F(MenuModel, AcceptOnABackItemSoundsAsBackAndGoesBack) {
    setMenu(MENU_FILE_OPTIONS);
    callMenu(MENU_NEW_GAME);  // "Yes", then "No" (id 1)
    press(kMenuKeyDown);
    fakeGame().calls.clear();
    EXPECT_EQ(press(kMenuKeyAccept), 0);
    EXPECT_EQ(gCurrentMenu, MENU_FILE_OPTIONS);
    EXPECT_EQ(fakeGame().calls, std::vector<std::string>{"sfx ui-cancel.wav"});
}

TEST_F(MenuModel, ControlsSoundAsTheyShould) {
    struct Case {
        int key;
        const char* sound;  // nullptr: none
    } cases[] = {
        {kMenuKeyDown, "sfx ui-slider.wav"},
        {kMenuKeyUp, "sfx ui-slider.wav"},
        {kMenuKeyAccept, "sfx ui-confirm.wav"},
        {kMenuKeyBack, "sfx ui-cancel.wav"},
        {kMenuKeyRight, "sfx ui-confirm.wav"},  // on the aim slider
    };
    for (const Case& c : cases) {
        setMenu(MENU_PAUSE);
        callMenu(MENU_OPTIONS);
        fakeGame().calls.clear();
        press(c.key);
        ASSERT_FALSE(fakeGame().calls.empty()) << c.key;
        EXPECT_EQ(fakeGame().calls[0], c.sound) << c.key;
        clearInput();
    }
}

TEST_F(MenuModel, HeldRightRepeatsOnOptionsUntilTheAimLimit) {
    fakeGame().heroDeadState = 0;
    fakeGame().heroAim = 0.5f;
    gAimSpeed = 0.5f;
    setMenu(MENU_PAUSE);
    callMenu(MENU_OPTIONS);
    gKey->press(kMenuKeyRight);  // held: the key stays down
    for (int frame = 0; frame < 10; ++frame) press(0);
    // Every frame moved it on.
    EXPECT_NEAR(gAimSpeed, 0.55f, 1e-5);
    // At the hero's limit a held key counts once only.
    fakeGame().heroAim = 1.0f;
    gAimSpeed = 0.5f;
    gKey->press(kMenuKeyRight);
    for (int frame = 0; frame < 5; ++frame) press(0);
    EXPECT_NEAR(gAimSpeed, 0.505f, 1e-6);
    // Another page: one step per press.
    setMenu(MENU_LEVEL_SELECT);
    gKey->press(kMenuKeyDown);
    press(0);
    press(0);
    EXPECT_EQ(currentMenuItem, 1);
}

TEST_F(MenuModel, ADisconnectWithNoPageLeavesThePauseMenuUnderIt) {
    setMenu(MENU_PAD_DISCONNECTED);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_PAUSE, MENU_PAD_DISCONNECTED}));
    // START on it goes back to the pause page.
    EXPECT_EQ(press(kMenuKeyStart), 0);
    EXPECT_EQ(pages(), std::vector<int>{MENU_PAUSE});
}

TEST_F(MenuModel, TheBogusLabelAddsNothing) {
    menuItemCount = 0;
    addMenuItem_textLR(5, "bogus", "x");
    EXPECT_EQ(menuItemCount, 0);
    addMenuItem_textLR(5, "Bogus", "x");
    EXPECT_EQ(menuItemCount, 1);
}

TEST_F(MenuModel, LongTextsFillTheirFieldsOnly) {
    const std::string longText(300, 'w');
    menuItemCount = 0;
    addMenuItem_text(1, longText.c_str(), longText.c_str());
    addMenuItem_toggle(2, longText.c_str(), longText.c_str(), longText.c_str(), 1);
    addMenuItem_slider(3, longText.c_str(), 0.25f, longText.c_str());
    addMenuItem_text(4, "next", nullptr);
    EXPECT_EQ(std::string(menuItemList[0].label), std::string(kMenuTextSize - 1, 'w'));
    EXPECT_EQ(std::string(menuItemList[0].value.text), std::string(kMenuTextSize - 1, 'w'));
    EXPECT_EQ(std::string(menuItemList[1].value.toggle.text0), std::string(kMenuToggleText0Size - 1, 'w'));
    EXPECT_EQ(std::string(menuItemList[1].value.toggle.text1), std::string(kMenuToggleText1Size - 1, 'w'));
    EXPECT_EQ(menuItemList[1].value.toggle.state, 1);
    EXPECT_EQ(std::string(menuItemList[2].value.slider.units), std::string(kMenuSliderUnitsSize - 1, 'w'));
    EXPECT_FLOAT_EQ(menuItemList[2].value.slider.value, 0.25f);
    EXPECT_STREQ(menuItemList[3].label, "next");
    EXPECT_EQ(menuItemList[3].id, 4);
    // The message keeps 127 characters; a page titled by it keeps 63.
    errorMessage(longText.c_str());
    EXPECT_EQ(gCurrentMenu, MENU_ERROR);
    EXPECT_EQ(std::string(theMessage), std::string(kMenuMessageSize - 1, 'w'));
    EXPECT_EQ(std::string(menuPrompt), std::string(kMenuMessageSize - 1, 'w'));
    setMenu(MENU_CHEAT_RESULT);
    EXPECT_EQ(std::string(menuTitle), std::string(kMenuTitleSize - 1, 'w'));
}

TEST_F(MenuModel, APageChangeTakesTheSnapshotAndStartsTheTransition) {
    setMenu(MENU_FILE_OPTIONS);
    inTransition = 0;
    callMenu(MENU_NEW_GAME);
    EXPECT_EQ(inTransition, 1);
    EXPECT_EQ(gPreviousMenu, MENU_FILE_OPTIONS);
    EXPECT_EQ(prevItemCount, 2);
    EXPECT_STREQ(prevTitle, "FILE OPTIONS");
    EXPECT_EQ(hadFrontFocus, 1);
    EXPECT_EQ(hasFrontFocus, 1);
    // Input is swallowed until the transition ends.
    gKey->press(kMenuKeyAccept);
    EXPECT_EQ(processMenuInput(), MC_NONE);
    EXPECT_EQ(getMenuControlMode(), 1);
    setMenu(MENU_NONE);
    EXPECT_EQ(getMenuControlMode(), 0);
    EXPECT_EQ(menuStackDepth, 0);
}

}  // namespace
