// The memory-card storage layer over the card stand-in: result codes and
// texts, the device list and its change counter, the start-up checks of each
// kind of card, listings, the name walks, and the begin-then-poll
// operations with their faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/storage/storage.h"
#include "platform/os/byteorder.h"
#include "runtime/files/message.h"
#include "tests/support/card_fixture.h"
#include "tests/support/files_fixture.h"
#include "tests/support/fresh_process_suite.h"
#include "tools/game/cardops.h"
#include "tools/lib/podwriter.h"

namespace {

class Storage : public ::testing::Test {
protected:
    // A payload whose first text byte marks it.
    std::vector<u8> payload(u8 mark) {
        std::vector<u8> p(kSavePayloadSize, 0);
        p[kPayloadText] = mark;
        return p;
    }
    int readMark(const char* name, int* mark) {
        // Filled with 0xEE so that a read that delivers nothing shows as mark 0xEE, which differs
        // from the zeros payload() writes.
        std::vector<u8> buffer(kSavePayloadSize, 0xEE);
        int r = loadStorageDeviceFileBegin(0, name, buffer.data(), 0, kSavePayloadSize);
        // Only a begin that returned 0 has something to finish; a refusal is returned as it is.
        if (r == 0) r = ScopedCards::finish();
        *mark = buffer[kPayloadText];
        return r;
    }
    std::vector<SConsoleFileInfo> listed(int max = 127) {
        std::vector<SConsoleFileInfo> files{size_t(max)};
        const int n = findStorageDeviceFiles(0, files.data(), max);
        // A negative code becomes an empty list, so a caller that must tell a failure from an
        // empty card has to call findStorageDeviceFiles itself.
        files.resize(n > 0 ? size_t(n) : 0);
        return files;
    }
    void plant(const char* name, const char* game, const std::vector<u8>& bytes = {}, const char* maker = "01") {
        std::string error;
        // ASSERT_TRUE leaves only this helper when it fails. The calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(cardops::plant(cards.slotA, name, game, maker, bytes, 0, &error)) << error;
    }
    ScopedCards cards;
};

TEST(StorageResults, EveryLibraryResultHasItsCode) {
    const struct {
        // code is the result for the card as a whole and fileCode the one for a file operation.
        // They differ only where the card code would be the unknown error -11, which a file
        // operation reports as -7, the corrupt file. Library result -4, for example, gives -11 or
        // -7.
        int result, code, fileCode;
    } cases[] = {
        {0, 0, 0},     {1, 0, 0},      {-1, -6, -6},   {-2, -4, -4},  {-3, -2, -2},   {-4, -11, -7},
        {-5, -8, -8},  {-6, -10, -10}, {-7, -11, -7},  {-8, -3, -3},  {-9, -3, -3},   {-10, -3, -3},
        {-11, -3, -3}, {-12, -11, -7}, {-13, -5, -5},  {-14, -11, -7}, {-15, -9, -9}, {-16, -11, -7},
        {-128, -11, -7}, {2, -11, -7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapCardResult(c.result, false), c.code) << c.result;
        EXPECT_EQ(mapCardResult(c.result, true), c.fileCode) << c.result;
    }
}

TEST(StorageTexts, TheWarningTextsAsThePlayerReadsThem) {
    const struct {
        // The slot letter comes from the low half of id: 0x10000 still reads Slot A, since the
        // upper half holds the device's change counter. In the -2 text only the first sentence
        // follows the slot; the second names Slot A for either one.
        int code, id;
        const char* text;
    } cases[] = {
        {-1, 0, "The Memory Card in Slot A was removed."},
        {-2, 0, "No Memory Card found in Slot A. You MUST have a Memory Card in Slot A to save your progress."},
        {-2, 1, "No Memory Card found in Slot B. You MUST have a Memory Card in Slot A to save your progress."},
        {-3, 0,
         "There is insufficient space on the Memory Card in Slot A to save new files.\n\n Quillor Requires: 1 file and "
         "1 block to save. Existing files may be loaded and overwritten. \n\nTo manage the contents of your Memory "
         "Card, use the Memory Card Screen."},
        {-4, 0, "Wrong device in Slot A Please insert a Memory Card."},
        {-5, 0, "The Memory Card in Slot A is corrupted and needs to be formatted."},
        {-6, 0x10000, "The Memory Card in Slot A is corrupted and needs to be formatted."},
        {-7, 0, "The Quillor file on the Memory Card\nin Slot A is corrupt.\n\nThis file needs to be deleted."},
        {-8, 0, "The Memory Card in Slot A is damaged and cannot be used."},
        {-9, 0, "The Memory Card in Slot A is not compatible with the Quillor save file."},
        {-10, 0, "The Memory Card in Slot A is corrupted and needs to be formatted."},
        {-11, 0, "Unknown error"},
        {0, 0, "Unknown error"},
        {-12, 0, "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_STREQ(getStorageDeviceErrorMessageString(c.code, c.id), c.text) << c.code;
    EXPECT_STREQ(getStorageDeviceMessageString(SDM_SAVING, 0),
                 "Saving.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
    EXPECT_STREQ(getStorageDeviceMessageString(SDM_DELETING, 0),
                 "Deleting.\nDO NOT TOUCH the Memory Card.\nDo not turn off the power to the console.");
    char text[64];
    const struct {
        // A block is 8192 bytes. 66560 bytes are 8.125 blocks, which rounding -1 takes down to 8
        // and rounding 1 takes up to 9; exact multiples come out the same either way.
        int bytes, rounding;
        const char* text;
    } sizes[] = {{65536, -1, "8 blocks"}, {65536 + 1024, -1, "8 blocks"}, {65536 + 1024, 1, "9 blocks"},
                 {8192, -1, "1 blocks"}, {0, 1, "0 blocks"}};
    for (const auto& s : sizes) {
        getStorageDeviceSizeString(0, s.bytes, text, s.rounding);
        EXPECT_STREQ(text, s.text) << s.bytes;
    }
    getStorageDeviceDisplayName(1, text);
    EXPECT_STREQ(text, "Memory Card Slot B");
}

TEST(StorageTexts, TranslatedPiecesFillTheWarningBufferAndNoMore) {
    ScratchDisc disc;
    // Both translations are made longer than the buffers they go into: 500 characters for the
    // warning and 200 for the slot name.
    const std::string longer(500, 'x');
    disc.put("EN\\msglist.txt",
             podwriter::writeMessageList({{"\n\nTo manage the contents of your Memory Card, use the Memory Card Screen.",
                                           longer},
                                          {"Memory Card Slot A", std::string(200, 'y')}}));
    initMessage("EN\\msglist.txt");
    const std::string text = getStorageDeviceErrorMessageString(-3, 0);
    // The warning buffer holds 384 bytes, so 383 characters and the terminator fit and the rest of
    // the translation is cut off.
    EXPECT_EQ(text.size(), 383u);
    EXPECT_EQ(text.substr(0, 55), "There is insufficient space on the Memory Card in Slot ");
    EXPECT_EQ(text.back(), 'x');
    // Eight spare bytes after the allowed size, filled with Q, show whether the copy runs past its
    // limit.
    char name[kStorageDisplayNameSize + 8];
    memset(name, 'Q', sizeof name);
    getStorageDeviceDisplayName(0, name);
    EXPECT_EQ(strlen(name), size_t(kStorageDisplayNameSize - 1));
    EXPECT_EQ(name[kStorageDisplayNameSize], 'Q');
    killMessage();
}

TEST_F(Storage, EachKindOfCardAtStartUp) {
    struct Case {
        const char* what;
        int kind;  // CARD_HOST_*, or -1 for an empty slot
        // listed is the device count: a slot that holds anything counts as a device, even a wrong
        // or broken one. freeBytes is either a size or the same negative code the check gives, so
        // callers have to test the sign before using it as a number.
        int listed, check, freeBytes;
    };
    const Case cases[] = {
        {"empty slot", -1, 0, -2, -2},
        {"wrong device", CARD_HOST_WRONGDEVICE, 1, -4, -4},
        {"unformatted", CARD_HOST_UNFORMATTED, 1, -5, -5},
        {"broken", CARD_HOST_BROKEN, 1, -10, -10},
        {"formatted", CARD_HOST_FORMATTED, 1, 0, CARD_BLANK_USER_BLOCKS * CARD_SECTOR_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cards.setSlotA(c.kind >= 0);
        // An empty slot has no card to prepare, so the kind is passed on only when it is not -1.
        if (c.kind >= 0) cards.blank(c.kind);
        EXPECT_EQ(gStorageDeviceCount, c.listed);
        EXPECT_EQ(gStorageDeviceList[0].present, c.listed);
        EXPECT_EQ(gStorageDeviceList[1].id, -1);
        EXPECT_EQ(checkGCMemCards(0), c.check);
        EXPECT_EQ(getStorageDeviceFreeBytes(0), c.freeBytes);
        // The check and the free space query must not leave the card mounted.
        EXPECT_FALSE(cardList[0].mounted);
    }
    // A busy slot is probed until it answers; a full directory has no room.
    cards.blank(CARD_HOST_FORMATTED);
    CARDHostBusyProbes(CARD_SLOT_A, 500);
    pollStorageDevices(true);
    EXPECT_EQ(gStorageDeviceCount, 1);
    cardimage::Image full;
    // Each file takes one sector of the 200 blocks, so the directory entries run out while blocks
    // are still free. The free size is 0 all the same, because no further file could be created.
    full.userBlocks = 200;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        full.entries[i].used = true;
        snprintf(full.entries[i].stat.fileName, CARD_FILENAME_MAX, "X%d", i);
        full.entries[i].stat.length = CARD_SECTOR_SIZE;
        full.entries[i].data.assign(CARD_SECTOR_SIZE, 0);
    }
    cards.putImage(cardimage::serialize(full));
    cards.boot();
    EXPECT_EQ(getStorageDeviceFreeBytes(0), 0);
}

TEST_F(Storage, FormattingStartsOnlyOnACardThatNeedsIt) {
    // The fixture's card is already formatted, and the refusal of -1 keeps its files from being
    // erased.
    EXPECT_EQ(beginFormatStorageDevice(0), -1);
    cards.blank(CARD_HOST_UNFORMATTED);
    ASSERT_EQ(beginFormatStorageDevice(0), 0);
    // The flag is set as soon as the begin call succeeds and tells that an operation is still to
    // be polled.
    EXPECT_EQ(cardReadWriteInProgress, 1);
    EXPECT_EQ(ScopedCards::finish(), 1);
    EXPECT_EQ(checkGCMemCards(0), 0);
    EXPECT_EQ(CARDHostCheckImage(cards.slotA.c_str()), CARD_HOST_FORMATTED);
    cards.setSlotA(false);
    EXPECT_EQ(beginFormatStorageDevice(0), -2);
}

TEST_F(Storage, ListingsShowTheProgramsFilesAndMarkTheCorruptOnes) {
    std::string good, badCrc, shortSize;
    // An empty name asks for a new save; the name that was generated comes back through the last
    // argument and is needed to find the file again.
    ASSERT_EQ(ScopedCards::writeFile("", "AREA 2 - 0:10:00", payload(1).data(), &good), 1);
    ASSERT_EQ(ScopedCards::writeFile("", "flipped", payload(2).data(), &badCrc), 1);
    ASSERT_EQ(ScopedCards::writeFile("", "short", payload(3).data(), &shortSize), 1);
    std::string error;
    // One flipped bit in the description, which the header CRC covers, makes the stored CRC wrong.
    ASSERT_TRUE(cardops::flip(cards.slotA, badCrc, kHeaderDescription, 0x01, &error)) << error;
    // A header that holds fewer payload bytes than a save, with its CRC made good.
    cardimage::Image image;
    ASSERT_TRUE(cardops::load(cards.slotA, &image, &error));
    for (cardimage::Entry& e : image.entries)
        if (e.used && shortSize == e.stat.fileName) {
            // The size word is one byte short of a save's payload. The CRC is computed again after
            // the change, so the size alone makes the file count as corrupt.
            byteorder::writeBE32(e.data.data() + kHeaderPayloadSize, kSavePayloadSize - 1);
            setFileHeaderCRC(e.data.data());
        }
    ASSERT_TRUE(cardops::store(cards.slotA, image, &error));
    plant("OTHERGAME", "ABCD");
    cards.boot();

    std::vector<SConsoleFileInfo> files = listed();
    // Four files are on the card, but the one with game code ABCD does not belong to the program
    // and is left out.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_STREQ(files[0].name, good.c_str());
    EXPECT_STREQ(files[0].description, "AREA 2 - 0:10:00");
    EXPECT_STREQ(files[0].title, "Quillor");
    EXPECT_EQ(files[0].size, CARD_SECTOR_SIZE);
    EXPECT_GT(files[0].time, 0);
    // A corrupt file stays in the list, with this text in place of its description, so the player
    // can see and delete it. Loading it gives -7.
    EXPECT_STREQ(files[1].description, "Corrupt File");
    EXPECT_STREQ(files[2].description, "Corrupt File");
    int mark = 0;
    EXPECT_EQ(readMark(badCrc.c_str(), &mark), -7);
    EXPECT_EQ(readMark(shortSize.c_str(), &mark), -7);
    EXPECT_EQ(readMark(good.c_str(), &mark), 1);
    EXPECT_EQ(mark, 1);
    // Counting with no records, a cap on records, unreadable entries skipped.
    EXPECT_EQ(findStorageDeviceFiles(0, nullptr, 1), 3);
    EXPECT_EQ(listed(2).size(), 2u);
    // Entry 0 is the good file, so the list now begins with the one whose CRC is wrong.
    CARDHostUnreadableEntry(CARD_SLOT_A, 0, CARD_RESULT_BROKEN);
    files = listed();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_STREQ(files[0].name, badCrc.c_str());
    // A pattern is the caller's to keep.
    char pattern[] = "ZZ*";
    EXPECT_EQ(cardList[0].listFiles(pattern, nullptr, 0), 0);
    EXPECT_STREQ(pattern, "ZZ*");
}

TEST_F(Storage, NameWalksTakeTheExactNameAndSkipUnreadableEntries) {
    ASSERT_EQ(ScopedCards::writeFile("", "first", payload(1).data()), 1);
    // Stands between the first and the second save, so the walk to the wanted name has to pass a
    // file of the program's own as well as the unreadable entry.
    plant("SAVEA", kSaveGameCode, std::vector<u8>(CARD_SECTOR_SIZE, 0));
    cards.boot();
    std::string made;
    ASSERT_EQ(ScopedCards::writeFile("", "second", payload(2).data(), &made), 1);
    cards.boot();
    CARDHostUnreadableEntry(CARD_SLOT_A, 0, CARD_RESULT_IOERROR);
    int mark = 0;
    EXPECT_EQ(readMark(made.c_str(), &mark), 1);  // past the unreadable entry
    EXPECT_EQ(mark, 2);
    // A name that no entry holds exactly: -7, nothing started.
    const std::string part = made.substr(0, 3);
    // The null buffer is never written to, because the name is refused before a transfer starts.
    EXPECT_EQ(loadStorageDeviceFileBegin(0, part.c_str(), nullptr, 0, kSavePayloadSize), -7);
    EXPECT_EQ(cardReadWriteInProgress, 0);
    EXPECT_EQ(ScopedCards::writeFile(part.c_str(), "over", payload(9).data()), -7);
    // Deleting a name no entry holds completes with success and deletes nothing.
    ASSERT_EQ(beginDeleteFileAsync(0, part.c_str()), 0);
    EXPECT_EQ(ScopedCards::finish(), 1);
    EXPECT_EQ(findStorageDeviceFiles(0, nullptr, 0), 2);  // the unreadable one is not counted
    ASSERT_EQ(beginDeleteFileAsync(0, made.c_str()), 0);
    EXPECT_EQ(ScopedCards::finish(), 1);
    EXPECT_EQ(findStorageDeviceFiles(0, nullptr, 0), 1);
    EXPECT_EQ(readMark(made.c_str(), &mark), -7);
    // Another game's file is no file of the program's, whatever its name.
    plant("THEIRS1", "ABCD", std::vector<u8>(CARD_SECTOR_SIZE, 0));
    cards.boot();
    EXPECT_EQ(readMark("THEIRS1", &mark), -7);
    EXPECT_EQ(ScopedCards::writeFile("THEIRS1", "over", payload(9).data()), -7);
    ASSERT_EQ(beginDeleteFileAsync(0, "THEIRS1"), 0);
    EXPECT_EQ(ScopedCards::finish(), 1);
    // The result of the delete is 1 in either case, so the image itself is read to see that the
    // other game's file is still there exactly once.
    cardimage::Image image;
    ASSERT_TRUE(cards.readImage(&image));
    int theirs = 0;
    for (const cardimage::Entry& e : image.entries) theirs += e.used && strcmp(e.stat.fileName, "THEIRS1") == 0;
    EXPECT_EQ(theirs, 1);
}

TEST_F(Storage, EachBeginStartsWithoutTheLastError) {
    std::string made;
    ASSERT_EQ(ScopedCards::writeFile("", "one", payload(1).data(), &made), 1);
    // Makes the first completion fail with an input/output error, so the begin call succeeds and
    // the failure comes only from polling, as -8.
    CARDHostFailCall(CARD_SLOT_A, CARD_CALL_COMPLETE, 1, CARD_RESULT_IOERROR);
    int mark = 0;
    EXPECT_EQ(readMark(made.c_str(), &mark), -8);
    EXPECT_EQ(mark, 0xEE);  // a failed read leaves the buffer alone
    // This delete finds nothing to do, so a -8 left over from the read would come out as its
    // result.
    ASSERT_EQ(beginDeleteFileAsync(0, "NOSUCH"), 0);
    EXPECT_EQ(ScopedCards::finish(), 1);
    EXPECT_EQ(readMark(made.c_str(), &mark), 1);
}

TEST_F(Storage, ANewSaveGetsANameNoGameHoldsAndDeletesNothing) {
    // The name the generator draws first from a seed, on an empty card.
    srand(77);
    char first[kSaveNameSize];
    // Each question mark is replaced by one random character; seven of them give a name of seven.
    ASSERT_EQ(generateRandomName(0, "???????", first), 0);
    ASSERT_EQ(strlen(first), 7u);
    for (const char* p = first; *p; ++p) EXPECT_NE(strchr("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-", *p), nullptr);
    // The console's 15-bit rand picks the character: '-' only at 32767, 'A'
    // at 0 (seeds whose first draw is each).
    const struct {
        unsigned seed;
        const char* name;
    } ends[] = {{0x9112A683u, "-"}, {0xFC77A683u, "A"}};
    for (const auto& e : ends) {
        srand(e.seed);
        char one[kSaveNameSize];
        ASSERT_EQ(generateRandomName(0, "?", one), 0);
        EXPECT_STREQ(one, e.name);
    }
    // Another game's file of that name (in other letters' case): not drawn.
    std::string lower = first;
    for (char& ch : lower) ch = char(tolower(ch));
    plant(lower.c_str(), "ABCD");
    cards.boot();
    // The same seed makes the generator draw the same name first, and that name is now taken, so
    // it has to draw again. The second name must differ even when case is ignored.
    srand(77);
    char second[kSaveNameSize];
    ASSERT_EQ(generateRandomName(0, "???????", second), 0);
    EXPECT_STRNE(second, first);
    EXPECT_STRCASENE(second, lower.c_str());

    // The program's own file under that name, its entry unreadable: the
    // create finds the name taken and the save draws another; the file stays.
    cards.blank(CARD_HOST_FORMATTED);
    plant(first, kSaveGameCode, std::vector<u8>(CARD_SECTOR_SIZE, 0x3C), kSaveMakerCode);
    cards.boot();
    // The name search cannot see an unreadable entry, so only the create call can find that the
    // name is in use.
    CARDHostUnreadableEntry(CARD_SLOT_A, 0, CARD_RESULT_BROKEN);
    srand(77);
    std::string made;
    EXPECT_EQ(ScopedCards::writeFile("", "new", payload(5).data(), &made), 1);
    EXPECT_NE(made, first);
    cards.boot();
    cardimage::Image image;
    ASSERT_TRUE(cards.readImage(&image));
    EXPECT_STREQ(image.entries[0].stat.fileName, first);
    // The first byte still holds the planted 0x3C, so the file kept its contents as well as its
    // name.
    EXPECT_EQ(image.entries[0].data[0], 0x3C);
    // A listing that fails stops the save with its code.
    cards.blank(CARD_HOST_WRONGDEVICE);
    EXPECT_EQ(ScopedCards::writeFile("", "new", payload(5).data()), -4);
}

TEST_F(Storage, AnOverwriteWritesTheWholeFileInPlaceEvenOnAFullCard) {
    // Room for two blocks only, and each save takes one, so the third new save fails with -3.
    cards.blank(CARD_HOST_FORMATTED, 2);
    std::string a, b;
    ASSERT_EQ(ScopedCards::writeFile("", "a", payload(1).data(), &a), 1);
    ASSERT_EQ(ScopedCards::writeFile("", "b", payload(2).data(), &b), 1);
    EXPECT_EQ(getStorageDeviceFreeBytes(0), 0);
    EXPECT_EQ(ScopedCards::writeFile("", "c", payload(3).data()), -3);
    // The overwrite needs no free block. If it created a new file before removing the old one, it
    // would fail here with -3.
    EXPECT_EQ(ScopedCards::writeFile(a.c_str(), "a again", payload(4).data()), 1);
    int mark = 0;
    EXPECT_EQ(readMark(a.c_str(), &mark), 1);
    EXPECT_EQ(mark, 4);
    EXPECT_EQ(readMark(b.c_str(), &mark), 1);
    EXPECT_EQ(mark, 2);
    std::vector<SConsoleFileInfo> files = listed();
    // Still two files, and the changed description is in the first place: the overwrite kept its
    // directory entry and renewed the header along with the payload.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_STREQ(files[0].description, "a again");
}

TEST_F(Storage, APulledCardEndsTheTransferAndChangesTheDeviceId) {
    std::string made;
    ASSERT_EQ(ScopedCards::writeFile("", "one", payload(1).data(), &made), 1);
    EXPECT_EQ(gStorageDeviceList[0].id, 0);
    // The card leaves during the first transfer, after the begin call has succeeded. Polling has
    // to end with -2, unmount the card and clear the progress flag, or no later operation could
    // start cleanly.
    CARDHostPullDuringTransfer(CARD_SLOT_A, 1);
    int mark = 0;
    EXPECT_EQ(readMark(made.c_str(), &mark), -2);
    EXPECT_EQ(mark, 0xEE);
    EXPECT_FALSE(cardList[0].mounted);
    EXPECT_EQ(cardReadWriteInProgress, 0);
    pollStorageDevices(true);
    EXPECT_EQ(gStorageDeviceCount, 0);
    CARDHostSetPresent(CARD_SLOT_A, true);
    pollStorageDevices(true);
    ASSERT_EQ(gStorageDeviceCount, 1);
    // The id carries the change counter in its upper half and the slot in its lower half: one
    // change in slot 0 gives 1 * 65536 + 0. A stored id that no longer matches tells that the card
    // may be another one.
    EXPECT_EQ(gStorageDeviceList[0].id, 1 << 16);
    // A poll that finds the same card must leave the counter alone.
    pollStorageDevices(true);
    EXPECT_EQ(gStorageDeviceList[0].id, 1 << 16);
    // Reading goes by slot number 0 and not by the id, so it works again after the card returns.
    EXPECT_EQ(readMark(made.c_str(), &mark), 1);
}

// Checks the values that end the program instead of returning a code. EXPECT_DEATH runs each call
// in a child process and matches the text it leaves on the error output, so the test itself goes
// on after every stop.
class StorageDeath : public FreshProcessSuite {};

TEST_F(StorageDeath, ValuesOutsideTheirRangeStopTheProgram) {
    // Ports are 0 and 1, so 2 is the first value out of range.
    EXPECT_DEATH(getStorageDeviceFreeBytes(2), "Invalid port 2");
    EXPECT_DEATH(
        {
            char out[kStorageDisplayNameSize];
            getStorageDeviceDisplayName(3, out);
        },
        "Invalid device id");
    EXPECT_DEATH(getStorageDeviceMessageString(EStorageDeviceMessage(7), 0), "If this is a valid msg type implement it!");
    // The name has 34 characters, and 31 is the longest allowed. The length is checked before the
    // null buffer could matter.
    EXPECT_DEATH(loadStorageDeviceFileBegin(0, "0123456789012345678901234567890123", nullptr, 0, 1),
                 "Filename too long 34 characters.\nMust be < 32 characters.");
}

}  // namespace
