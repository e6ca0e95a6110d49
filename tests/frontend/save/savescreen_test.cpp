// The save and load screens on the card stand-in: the save file a save
// writes, its description and area, the checks of a load, the start-up
// test of the cards, the busy time, the overwrite on a full card, a power
// cut at every write of a save, and a reset pressed during a save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/menu/menu.h"
#include "frontend/menu/menumodel.h"
#include "frontend/save/savescreen.h"
#include "game/events/eventlist.h"
#include "game/imports/gameimports.h"
#include "platform/host/host.h"
#include "platform/os/byteorder.h"
#include "platform/os/os.h"
#include "runtime/base/console.h"
#include "tests/frontend/save/save_fixture.h"
#include "tests/support/card_fixture.h"
#include "tests/support/files_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/fresh_process_suite.h"
#include "tests/support/imports_fixture.h"
#include "tools/game/cardops.h"

namespace {

// A frame clock that moves a quarter of a second at every reading, so a busy
// message's 1.5 seconds take six frames.
u32 fakeNow = 0;
u32 quarterSecondClock() { return fakeNow += 65536 / 4 * 18; }

class SaveScreens : public ::testing::Test {
protected:
    void SetUp() override {
        installLookupHooks();  // the save icon comes from the demo disc
        SGameImports fast = gameImports();
        fast.frameTimeClock = quarterSecondClock;
        setGameImports(fast);
        selectedStorageDeviceId = gStorageDeviceList[0].id;
        gScore->resetSavedScores();
        gAutoSaveState = SSaveGameState{};
    }
    // Saves the game at a play time: the name the save went to ("" when the
    // save failed).
    std::string save(float playTime, const char* name = "") {
        gGame->playTime = playTime;
        quickLoadFilename[0] = 0;
        menuStackDepth = 0;  // a failure's warning page is pushed over no page
        saveGame(name, false, -1);
        return quickLoadFilename;
    }
    // Loads a file: the play time it holds, or -1 when the load failed (the
    // code in *code).
    float loaded(const std::string& name, int* code = nullptr) {
        memoryCardErrorCode = 0;
        menuStackDepth = 0;
        const int r = loadGame(name.c_str());
        if (code) *code = memoryCardErrorCode;
        memoryCardErrorCode = 0;
        return r == 5 ? gPendingLoadGameState.playTime : -1.0f;
    }
    std::vector<SConsoleFileInfo> listed() {
        std::vector<SConsoleFileInfo> files{size_t(CARD_MAX_FILE)};
        const int n = findStorageDeviceFiles(selectedStorageDeviceId, files.data(), CARD_MAX_FILE);
        files.resize(n > 0 ? size_t(n) : 0);
        return files;
    }
    const cardimage::Entry* entry(cardimage::Image& image, const std::string& name) {
        if (!cards.readImage(&image)) return nullptr;
        for (const cardimage::Entry& e : image.entries)
            if (e.used && name == e.stat.fileName) return &e;
        return nullptr;
    }

    ScopedFrameClock clock;
    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    ScopedSaveState state;
    ScopedCards cards;
};

TEST_F(SaveScreens, ASaveWritesTheFileTheCardScreenAndTheLoadListRead) {
    const std::string name = save(3725.0f);
    ASSERT_EQ(name.size(), 7u);
    EXPECT_EQ(gCurrentMenu, MENU_LEVEL_SAVED);
    EXPECT_EQ(quickLoadStorageDeviceId, selectedStorageDeviceId);
    cardimage::Image image;
    const cardimage::Entry* e = entry(image, name);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stat.length, u32(CARD_SECTOR_SIZE));  // one block
    EXPECT_EQ(memcmp(e->stat.gameName, "HMXR", 4), 0);
    EXPECT_EQ(e->stat.commentAddr, 0u);
    EXPECT_EQ(e->stat.iconAddr, 64u);
    EXPECT_EQ(e->stat.bannerFormat, CARD_STAT_BANNER_NONE | CARD_STAT_ANIM_LOOP);
    EXPECT_EQ(e->stat.iconFormat, CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(e->stat.iconSpeed, CARD_STAT_SPEED_SLOW);  // frame 1's speed: the end
    const u8* h = e->data.data();
    EXPECT_STREQ(reinterpret_cast<const char*>(h + kHeaderTitle), "Quillor");
    EXPECT_STREQ(reinterpret_cast<const char*>(h + kHeaderComment), "Game time: 1:02:05");
    EXPECT_STREQ(reinterpret_cast<const char*>(h + kHeaderDescription), "AREA 1 - 1:02:05");
    EXPECT_EQ(byteorder::readBE32(h + 0x840), 5120u);
    EXPECT_TRUE(verifyFileHeaderCRC(h));
    SConsoleFileIcon icon;
    icon.load("savegameicon");
    EXPECT_EQ(memcmp(h + kHeaderIcon, icon.texels, kIconBytes), 0);
    const int now = currentSaveTime();
    const int stamp = int(byteorder::readBE32(h + kHeaderTime));
    EXPECT_LE(stamp, now);
    EXPECT_GE(stamp, now - 5);
    const u8* p = h + kSaveHeaderSize;
    const u32 length = byteorder::readBE32(p + kPayloadLength);
    EXPECT_EQ(byteorder::readBE32(p + kPayloadCrc), payloadCrc(p, length));
    EXPECT_EQ(memcmp(p + kPayloadText + length, std::vector<u8>(kSaveTextSize - length, 0).data(), kSaveTextSize - length), 0);
    for (size_t i = kSaveHeaderSize + kSavePayloadSize; i < e->data.size(); ++i) ASSERT_EQ(e->data[i], 0) << i;
    std::vector<SConsoleFileInfo> files = listed();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].time, stamp);
    EXPECT_EQ(loaded(name), 3725.0f);
    EXPECT_STREQ(quickLoadFilename, name.c_str());
}

TEST_F(SaveScreens, SavesOfOneMomentGetNumberedDescriptions) {
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) names.insert(save(3725.0f));
    EXPECT_EQ(names.size(), 3u);
    std::vector<std::string> descriptions;
    for (const SConsoleFileInfo& f : listed()) descriptions.push_back(f.description);
    EXPECT_EQ(descriptions, (std::vector<std::string>{"AREA 1 - 1:02:05", "AREA 1 - 1:02:05 (2)", "AREA 1 - 1:02:05 (3)"}));
}

TEST_F(SaveScreens, TheAreaIsTheNextUnsolvedLevelsOrComplete) {
    const struct {
        const char* what;
        int scores[10];
        const char* title;
    } cases[] = {
        {"none solved", {}, "AREA 1"},
        {"one solved", {5}, "AREA 2"},
        {"nine solved", {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, "AREA 10"},
        {"all unlocked, one at 100", {101, 101, 101, 101, 101, 101, 101, 101, 101, 100}, "AREA 1"},
        {"every score above 100", {101, 101, 101, 101, 101, 101, 101, 101, 101, 101}, "COMPLETE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memcpy(gAutoSaveState.savedScores, c.scores, sizeof c.scores);
        EXPECT_STREQ(getAreaTitleForSave(), c.title);
    }
    const std::string name = save(61.0f);
    cardimage::Image image;
    const cardimage::Entry* e = entry(image, name);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(e->data.data() + kHeaderDescription), "COMPLETE - 0:01:01");
}

TEST_F(SaveScreens, ALoadRefusesAPayloadThatFailsItsChecks) {
    const std::string name = save(42.0f);
    ASSERT_FALSE(name.empty());
    const std::vector<u8> good = cards.imageBytes();
    auto edited = [&](u32 offset, u8 mask) {
        cards.putImage(good);
        std::string error;
        EXPECT_TRUE(cardops::flip(cards.slotA, name, offset, mask, &error)) << error;
        cards.boot();
    };
    const u32 payload = kSaveHeaderSize;
    const struct {
        const char* what;
        u32 offset;
        u8 mask;
        bool loads;
    } cases[] = {
        {"a text byte", payload + kPayloadText + 40, 0x01, false},
        {"the data CRC", payload + kPayloadCrc, 0x80, false},
        {"a text byte after the length", payload + kPayloadText + 5000, 0x01, true},
        {"the header's first byte", 0x000, 0x01, false},
        {"the header's icon", 0x400, 0x01, false},
        {"the header's last covered byte", 0x8C7, 0x01, false},
        {"the byte after the header CRC", 0x8CC, 0x01, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edited(c.offset, c.mask);
        gPendingLoadGameState.difficulty = 4;
        int code = 0;
        const float time = loaded(name, &code);
        if (c.loads) {
            EXPECT_EQ(time, 42.0f);
            continue;
        }
        EXPECT_EQ(time, -1.0f);
        EXPECT_EQ(code, kStorageCorruptFile);
        EXPECT_STREQ(corruptedFilename, name.c_str());  // the warning page offers "Delete"
        EXPECT_EQ(gCurrentMenu, MENU_CARD_WARNING);
        EXPECT_STREQ(quickLoadFilename, "");
        SSaveGameState zero{};
        EXPECT_EQ(memcmp(&gPendingLoadGameState, &zero, sizeof zero), 0);
    }
    // A length of 5113 is refused even before the CRC is looked at.
    cards.putImage(good);
    cards.boot();
    cardimage::Image image;
    ASSERT_TRUE(cards.readImage(&image));
    for (cardimage::Entry& e : image.entries)
        if (e.used) {
            u8* p = e.data.data() + kSaveHeaderSize;
            byteorder::writeBE32(p + kPayloadLength, 5113);
            byteorder::writeBE32(p + kPayloadCrc, payloadCrc(p, 5112));
        }
    std::string error;
    ASSERT_TRUE(cardops::store(cards.slotA, image, &error));
    cards.boot();
    int code = 0;
    EXPECT_EQ(loaded(name, &code), -1.0f);
    EXPECT_EQ(code, kStorageCorruptFile);
    // A text may name up to 100 flags, the game has 40: a save of more
    // would stop the game when it starts, so the load refuses it.
    for (const int flags : {40, 41, 100}) {
        SCOPED_TRACE(flags);
        gAutoSaveState.gameFlagCount = flags;
        for (int i = 0; i < flags; ++i) snprintf(gAutoSaveState.gameFlags[i], kSavedGameFlagNameSize, "F%d", i);
        const std::string many = save(43.0f);
        ASSERT_FALSE(many.empty());
        EXPECT_EQ(loaded(many, &code), flags <= kMaxGameFlags ? 43.0f : -1.0f);
        EXPECT_EQ(code, flags <= kMaxGameFlags ? 0 : kStorageCorruptFile);
    }
    gAutoSaveState.gameFlagCount = 0;
    // No such file, no card.
    EXPECT_EQ(loaded("NOSUCH", &code), -1.0f);
    EXPECT_EQ(code, kStorageCorruptFile);
    cards.setSlotA(false);
    EXPECT_EQ(loaded(name, &code), -1.0f);
    EXPECT_EQ(code, kStorageNoCard);
}

TEST_F(SaveScreens, StartUpFindsACardWithRoomForOneSave) {
    const struct {
        const char* what;
        int kind;       // -1 empty slot
        int scripted;   // free bytes the card reports; -1 its own
        int code, free;
    } cases[] = {
        {"no card", -1, -1, -2, -1},
        {"5119 bytes free", CARD_HOST_FORMATTED, 5119, -3, 5119},
        {"5120 bytes free", CARD_HOST_FORMATTED, 5120, 0, 5120},
        {"a blank card", CARD_HOST_FORMATTED, -1, 0, CARD_BLANK_USER_BLOCKS * CARD_SECTOR_SIZE},
        {"4096 bytes free", CARD_HOST_FORMATTED, 4096, -3, 4096},
        {"unformatted", CARD_HOST_UNFORMATTED, -1, -5, -1},
        {"wrong device", CARD_HOST_WRONGDEVICE, -1, -4, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cards.setSlotA(c.kind >= 0);
        if (c.kind >= 0) cards.blank(c.kind);
        CARDHostFreeBytes(CARD_SLOT_A, c.scripted);
        memoryCardErrorCode = 99;
        checkMemoryDevices();
        EXPECT_EQ(memoryCardErrorCode, c.code);
        EXPECT_EQ(freeBytes, c.free);
        if (c.kind >= 0) {
            EXPECT_EQ(suspectCardId, gStorageDeviceList[0].id);
        }
    }
}

TEST_F(SaveScreens, ABusyMessageStaysUpOneAndAHalfSecondsOfTheConsolesClock) {
    // The console's own clock (virtual, headless), as the game reads it: in
    // getTime's ticks of 1/1,180,000 second.
    setGameImports(imports.saved());
    const u32 before = getTime();
    ASSERT_FALSE(save(10.0f).empty());
    const u32 spent = getTime() - before;
    EXPECT_GE(spent, 1180000u * 3 / 2);
    EXPECT_LT(spent, 1180000u * 3);
}

TEST_F(SaveScreens, AnOverwriteWorksOnAFullCardWhereANewSaveCannot) {
    cards.blank(CARD_HOST_FORMATTED, 2);
    const std::string a = save(100.0f), b = save(200.0f);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(save(300.0f), "");
    EXPECT_EQ(memoryCardErrorCode, kStorageNoSpace);
    EXPECT_EQ(gCurrentMenu, MENU_CARD_WARNING);
    memoryCardErrorCode = 0;
    EXPECT_EQ(save(300.0f, a.c_str()), a);
    EXPECT_EQ(memoryCardErrorCode, 0);
    EXPECT_EQ(loaded(a), 300.0f);
    EXPECT_EQ(loaded(b), 200.0f);
    EXPECT_EQ(listed().size(), 2u);
    // A name no entry holds is refused, not made.
    EXPECT_EQ(save(400.0f, "NOSUCH"), "");
    EXPECT_EQ(memoryCardErrorCode, kStorageCorruptFile);
}

TEST_F(SaveScreens, FilesSortNewestFirst) {
    SConsoleFileInfo files[4] = {};
    const int times[4] = {50, 900, 50, 7};
    for (int i = 0; i < 4; ++i) files[i].time = times[i];
    qsort(files, 4, sizeof files[0], sortSaveFilesByDate);
    EXPECT_EQ(files[0].time, 900);
    EXPECT_EQ(files[1].time, 50);
    EXPECT_EQ(files[3].time, 7);
    EXPECT_EQ(sortSaveFilesByDate(&files[1], &files[2]), 0);
}

// A power cut after every step of a save's changes (each card call that
// changes the card, and each host step of writing its image) for a new save,
// an overwrite and an overwrite on a full card; after each cut a fresh boot
// finds every earlier save whole, the overwritten one old or new, a new one
// whole or refused, and the image whole.
TEST_F(SaveScreens, APowerCutAtEveryWriteLosesNoSave) {
    struct Scenario {
        const char* what;
        int blocks;
        int overwrite;  // index of the earlier save overwritten; -1 a new save
        int cuts;       // the steps a whole save takes
    };
    const Scenario scenarios[] = {{"new save", 5, -1, 20}, {"overwrite", 5, 0, 4}, {"overwrite on a full card", 2, 1, 4}};
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        cards.blank(CARD_HOST_FORMATTED, s.blocks);
        const std::string earlier[2] = {save(100.0f), save(200.0f)};
        ASSERT_FALSE(earlier[0].empty());
        ASSERT_FALSE(earlier[1].empty());
        const std::vector<u8> base = cards.imageBytes();
        const char* target = s.overwrite >= 0 ? earlier[s.overwrite].c_str() : "";
        int cuts = 0;
        for (long step = 1;; ++step) {
            SCOPED_TRACE(step);
            cards.putImage(base);
            cards.boot();
            CARDHostCutAtStep(step);
            save(300.0f, target);
            const bool cut = CARDHostCutHappened();
            CARDHostCutAtStep(0);
            memoryCardErrorCode = 0;
            cards.boot();
            EXPECT_EQ(CARDHostCheckImage(cards.slotA.c_str()), CARD_HOST_FORMATTED);
            EXPECT_FALSE(cards.tempFileLeft());
            for (int i = 0; i < 2; ++i) {
                const float time = loaded(earlier[i]);
                if (i == s.overwrite) {
                    EXPECT_TRUE(time == 100.0f * (i + 1) || time == 300.0f) << time;
                    if (!cut) {
                        EXPECT_EQ(time, 300.0f);
                    }
                } else {
                    EXPECT_EQ(time, 100.0f * (i + 1));
                }
            }
            std::vector<std::string> others;
            for (const SConsoleFileInfo& f : listed())
                if (f.name != earlier[0] && f.name != earlier[1]) others.push_back(f.name);
            EXPECT_LE(others.size(), size_t(s.overwrite < 0 ? 1 : 0));
            for (const std::string& name : others) {
                int code = 0;
                const float time = loaded(name, &code);
                if (time == 300.0f) continue;
                // A file cut short: corrupt, offered for deletion, and deleted.
                EXPECT_TRUE(cut);
                EXPECT_EQ(time, -1.0f);
                EXPECT_EQ(code, kStorageCorruptFile);
                EXPECT_STREQ(corruptedFilename, name.c_str());
                ASSERT_EQ(beginDeleteFileAsync(selectedStorageDeviceId, name.c_str()), 0);
                EXPECT_EQ(ScopedCards::finish(), 1);
                EXPECT_EQ(listed().size(), 2u);
            }
            if (!cut) {
                if (s.overwrite < 0) {
                    EXPECT_EQ(others.size(), 1u);
                }
                break;
            }
            ++cuts;
        }
        EXPECT_EQ(cuts, s.cuts);
    }
}

class SaveScreensReset : public FreshProcessSuite {};

// A reset pressed and released while a save's write or a load's read runs
// waits for its end; the transfer completes whole, then the console resets.
TEST_F(SaveScreensReset, AResetPressedDuringATransferWaitsForItsEnd) {
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "save" : "load");
        EXPECT_EXIT(
            {
                ScopedCards cards;
                std::vector<u8> payload(kSavePayloadSize, 0);
                std::string name;
                if (ScopedCards::writeFile("", "one", payload.data(), &name) != 1) exit(3);
                std::vector<u8> buffer(kSavePayloadSize, 0xEE);
                SConsoleFileInfo record{};
                snprintf(record.name, sizeof record.name, "%s", name.c_str());
                snprintf(record.description, sizeof record.description, "two");
                record.size = kSavePayloadSize;
                SConsoleFileIcon icon;
                const int begun = saving ? createStorageDeviceFileBegin(0, record, icon, buffer.data())
                                         : loadStorageDeviceFileBegin(0, name.c_str(), buffer.data(), 0, kSavePayloadSize);
                if (begun != 0) exit(4);
                hostSetResetKeyDown(true);
                storageDeviceFileProcess(nullptr);
                hostSetResetKeyDown(false);
                // Released during the transfer: the reset waits while it runs.
                int r = 0;
                while (r == 0) r = storageDeviceFileProcess(nullptr);
                // What the card holds now, read back after the transfer.
                std::vector<SConsoleFileInfo> files(4);
                const int n = findStorageDeviceFiles(0, files.data(), 4);
                std::vector<u8> after(kSavePayloadSize, 0x11);
                if (saving) {
                    if (loadStorageDeviceFileBegin(0, name.c_str(), after.data(), 0, kSavePayloadSize) != 0) exit(6);
                    while (storageDeviceFileProcess(nullptr) == 0) {
                    }
                } else {
                    after = buffer;
                }
                fprintf(stderr, "transfer ended with %d, %d file \"%s\", payload %s\n", r, n, files[0].description,
                        after == std::vector<u8>(kSavePayloadSize, saving ? 0xEE : 0) ? "whole" : "not whole");
                storageDeviceFileProcess(nullptr);
                fprintf(stderr, "no reset\n");
                exit(5);
            },
            testing::ExitedWithCode(10),
            std::string("transfer ended with 1, 1 file \"") + (saving ? "two" : "one") +
                "\", payload whole(.|\n)*RESET kind=0");
    }
}

}  // namespace
