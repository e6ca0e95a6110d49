// The card pages on the card stand-in: the pass-through to the list or the
// warning, the save list's rows (newest first, the description's area and
// the time stamp, the new-save row only with room and fewer than six files).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "frontend/storage/savefile.h"
#include "platform/os/byteorder.h"
#include "tests/frontend/menu/menu_fixture.h"
#include "tests/support/card_fixture.h"
#include "tools/game/cardops.h"

namespace {

class MenuCardPages : public MenuTest {
protected:
    ScopedCards cards_;
    // Puts a save file of the program on slot A: its header's description
    // and time stamp (seconds since 2000).
    void plantSave(const std::string& name, const char* description, int time) {
        std::vector<u8> bytes(kSaveHeaderSize + kSavePayloadSize, 0);
        memcpy(&bytes[kHeaderTitle], kSaveTitle, strlen(kSaveTitle));
        byteorder::writeBE32(&bytes[kHeaderPayloadSize], kSavePayloadSize);
        byteorder::writeBE32(&bytes[kHeaderTime], u32(time));
        memcpy(&bytes[kHeaderDescription], description, strlen(description));
        setFileHeaderCRC(bytes.data());
        std::string error;
        ASSERT_TRUE(cardops::plant(cards_.slotA, name, kSaveGameCode, kSaveMakerCode, bytes, u32(time), &error))
            << error;
    }
    static int at(int month, int day, int hour, int minute, int second) {
        tm date{};
        date.tm_year = 2026 - 1900;
        date.tm_mon = month - 1;
        date.tm_mday = day;
        date.tm_hour = hour;
        date.tm_min = minute;
        date.tm_sec = second;
        return saveTimeFromDate(date);
    }
    // The main menu, then the page of a card choice.
    void openCardPage(EMenu page) {
        cards_.boot();
        memoryCardErrorCode = 0;
        setMenu(MENU_TITLE);
        callMenu(MENU_MAIN);
        callMenu(page);
    }
};

TEST_F(MenuCardPages, ASmallCardWithoutAFileWarnsAndWithOneListsIt) {
    std::string error;
    ASSERT_TRUE(cardops::blank(cards_.slotA, CARD_HOST_FORMATTED, 4, &error)) << error;  // 32768 bytes free
    openCardPage(MENU_SAVE_DEVICE);
    EXPECT_EQ(gCurrentMenu, MENU_CARD_WARNING);
    EXPECT_EQ(memoryCardErrorCode, kStorageNoSpace);
    EXPECT_EQ(ids(), (std::vector<int>{237, 238}));
    plantSave("quillor_a", "AREA 2 - 0:10:00", at(3, 4, 5, 6, 7));
    openCardPage(MENU_SAVE_DEVICE);
    EXPECT_EQ(gCurrentMenu, MENU_SAVE_LIST);
    EXPECT_EQ(memoryCardErrorCode, 0);
    // No room for a new file: only the one to overwrite.
    EXPECT_EQ(labels(), std::vector<std::string>{"AREA 2 - 03/04 05:06:07"});
}

TEST_F(MenuCardPages, SaveRowsAreNewestFirstAndSixLeaveNoNewRow) {
    plantSave("quillor_1", "AREA 1 - 0:01:00", at(1, 1, 10, 0, 0));
    plantSave("quillor_2", "AREA 3 - 1:02:03", at(2, 1, 10, 0, 0));
    plantSave("quillor_3", "CHECKPOINT", at(1, 15, 10, 0, 0));
    openCardPage(MENU_SAVE_DEVICE);
    ASSERT_EQ(gCurrentMenu, MENU_SAVE_LIST);
    EXPECT_EQ(labels(), (std::vector<std::string>{"(New save game)", "AREA 3 - 02/01 10:00:00",
                                                  "CHECKPOINT01/15 10:00:00", "AREA 1 - 01/01 10:00:00"}));
    EXPECT_EQ(ids(), (std::vector<int>{177, 178, 179, 180}));
    EXPECT_STREQ(loadSaveFilenames[0], "");
    EXPECT_STREQ(loadSaveFilenames[1], "quillor_2");
    EXPECT_EQ(menuItemList[1].stamp, at(2, 1, 10, 0, 0));
    // Selecting a file asks before overwriting it; the new row saves at once.
    press(kMenuKeyDown);
    press(kMenuKeyAccept);
    EXPECT_EQ(gCurrentMenu, MENU_OVERWRITE_CONFIRM);
    EXPECT_STREQ(selectedLoadSaveFilename, "quillor_2");
    for (int i = 4; i <= 6; ++i) plantSave("quillor_" + std::to_string(i), "AREA 4 - x", at(3, i, 0, 0, 0));
    openCardPage(MENU_SAVE_DEVICE);
    ASSERT_EQ(gCurrentMenu, MENU_SAVE_LIST);
    EXPECT_EQ(menuItemCount, 6);
    EXPECT_EQ(labels().front(), "AREA 4 - 03/06 00:00:00");
    // Back skips the pass-through page.
    press(kMenuKeyBack);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_TITLE, MENU_MAIN}));
}

TEST_F(MenuCardPages, NoCardWarnsAndAnEmptyLoadListSaysSo) {
    openCardPage(MENU_LOAD_DEVICE);
    ASSERT_EQ(gCurrentMenu, MENU_LOAD_LIST);
    EXPECT_EQ(ids(), std::vector<int>{176});
    // Selecting it leaves the list like back, past the pass-through page.
    press(kMenuKeyAccept);
    EXPECT_EQ(pages(), (std::vector<int>{MENU_TITLE, MENU_MAIN}));
    cards_.setSlotA(false);
    openCardPage(MENU_LOAD_DEVICE);
    EXPECT_EQ(gCurrentMenu, MENU_CARD_WARNING);
    EXPECT_EQ(memoryCardErrorCode, kStorageNoCard);
    EXPECT_EQ(labels()[1], "Continue without loading");
    // Continue without loading: back to the main menu.
    press(kMenuKeyDown);
    press(kMenuKeyAccept);
    EXPECT_EQ(gCurrentMenu, MENU_MAIN);
    EXPECT_EQ(memoryCardErrorCode, 0);
}

}  // namespace
