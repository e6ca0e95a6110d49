// The memory-card stand-in: cards as image folders, the calls' answers, the
// asynchronous completions at poll points, the scripted faults and the power
// cuts between the host steps of writing an image.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/card/card.h"
#include "platform/card/card_image.h"
#include "platform/host/host.h"
#include "tests/support/card_fixture.h"

namespace {

// Runs the CARD calls against image files that stand for memory cards, and checks both their
// answers and the bytes left in the image. Most tests mount slot A, make a file filled with a
// known byte, then disturb the card and read the byte back. Asynchronous operations advance at
// poll points, and their callbacks record into the globals done and detached, which SetUp clears
// before each test. After cards.boot() a test mounts again, so what it then reads shows what
// lasted. Full or damaged cards are made by writing image bytes directly.
alignas(32) u8 work[CARD_WORKAREA_SIZE];

// Counts the calls of a callback and keeps its latest result. The starting 1 matches none of the
// codes the tests expect, so a check on a fresh record fails if the callback did not run.
struct Completion {
    int calls = 0;
    s32 result = 1;
};
Completion done, detached;
void onDone(s32, s32 result) {
    ++done.calls;
    done.result = result;
}
// Kept apart from onDone so that a test can tell which of the two callbacks ended an operation.
void onDetach(s32, s32 result) {
    ++detached.calls;
    detached.result = result;
}

class CardStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        done = Completion{};
        detached = Completion{};
    }
    // All mounts share the one aligned work area, and each registers onDetach for the removal of
    // the card.
    s32 mountA() { return CARDMount(CARD_SLOT_A, work, onDetach); }
    // A file of one sector filled with a byte, made on the mounted card.
    s32 makeFile(const char* name, u8 fill, CARDFileInfo* file) {
        // A failure to create is returned as it is, so the caller sees which rule refused the
        // file.
        s32 r = CARDCreate(CARD_SLOT_A, name, CARD_SECTOR_SIZE, file);
        if (r != CARD_RESULT_READY) return r;
        // Writes must cover whole sectors, so a full one is built even though the tests look only
        // at its first byte.
        std::vector<u8> sector(CARD_SECTOR_SIZE, fill);
        return CARDWrite(file, sector.data(), CARD_SECTOR_SIZE, 0);
    }
    // Answers 0xEE when the file cannot be opened or read. No test fills a file with that byte, so
    // a failure cannot pass for content.
    u8 firstByte(const char* name) {
        CARDFileInfo file{};
        if (CARDOpen(CARD_SLOT_A, name, &file) != CARD_RESULT_READY) return 0xEE;
        // A read has a smallest unit too, so a whole CARD_READ_ALIGN is read to get one byte.
        alignas(32) u8 buffer[CARD_READ_ALIGN];
        if (CARDRead(&file, buffer, CARD_READ_ALIGN, 0) != CARD_RESULT_READY) return 0xEE;
        return buffer[0];
    }
    // Each hostPoll is one poll point, the step by which asynchronous work and card removal move
    // on.
    static void pollTimes(int n) {
        for (int i = 0; i < n; ++i) hostPoll();
    }
    // A member of the fixture, and gtest builds a new fixture for each test, so each test has its
    // own ScopedCards.
    ScopedCards cards;
};

TEST_F(CardStandIn, AFolderWithoutAnImageIsAFormattedEmptyCardUntilItsFirstChange) {
    s32 memSize = 0, sectorSize = 0;
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &memSize, &sectorSize), CARD_RESULT_READY);
    EXPECT_EQ(memSize, CARD_BLANK_MEM_SIZE);
    EXPECT_EQ(sectorSize, CARD_SECTOR_SIZE);
    // Only slot A has a card at the start.
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_B, &memSize, &sectorSize), CARD_RESULT_NOCARD);
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    s32 bytes = 0, files = 0;
    EXPECT_EQ(CARDFreeBlocks(CARD_SLOT_A, &bytes, &files), CARD_RESULT_READY);
    EXPECT_EQ(bytes, CARD_BLANK_USER_BLOCKS * CARD_SECTOR_SIZE);
    EXPECT_EQ(files, CARD_MAX_FILE);
    EXPECT_EQ(CARDHostCheckImage(cards.slotA.c_str()), -2);  // nothing written by looking
    CARDFileInfo file{};
    // Making the file is the first change, and with it the image appears on the host.
    ASSERT_EQ(makeFile("SAVE1", 0x5A, &file), CARD_RESULT_READY);
    EXPECT_EQ(CARDHostCheckImage(cards.slotA.c_str()), CARD_HOST_FORMATTED);
}

TEST_F(CardStandIn, FilesKeepTheirBytesStatusAndCodesAcrossABoot) {
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    CARDFileInfo file{};
    ASSERT_EQ(makeFile("SAVE1", 0x5A, &file), CARD_RESULT_READY);
    CARDStat stat{};
    // The status is read first and then changed, so the fields not touched here go back as they
    // were.
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_READY);
    stat.commentAddr = 0;
    CARDSetIconAddress(&stat, 64);
    CARDSetIconFormat(&stat, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&stat, 0, CARD_STAT_SPEED_SLOW);
    ASSERT_EQ(CARDSetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_READY);
    // The same name under another game's codes is another file.
    CARDHostSetDiskID("ABCD", "01");
    CARDFileInfo other{};
    // Succeeds although the name is taken, because the game and maker codes are part of a file's
    // identity.
    EXPECT_EQ(makeFile("SAVE1", 0x11, &other), CARD_RESULT_READY);
    CARDHostSetDiskID(kSaveGameCode, kSaveMakerCode);
    // Under the first codes again the name collides with the first file, not with the one just
    // made.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "SAVE1", CARD_SECTOR_SIZE, &other), CARD_RESULT_EXIST);

    cards.boot();
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    EXPECT_EQ(firstByte("SAVE1"), 0x5A);
    CARDStat back{};
    // The entry number from before the boot is used again: a file keeps its place in the
    // directory.
    ASSERT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo, &back), CARD_RESULT_READY);
    EXPECT_STREQ(back.fileName, "SAVE1");
    EXPECT_EQ(back.length, u32(CARD_SECTOR_SIZE));
    // Compares four characters by length, as the field holds the code without a terminating zero.
    EXPECT_EQ(memcmp(back.gameName, kSaveGameCode, 4), 0);
    EXPECT_EQ(back.iconAddr, 64u);
    EXPECT_EQ(back.commentAddr, 0u);
    EXPECT_EQ(back.iconFormat, CARD_STAT_ICON_RGB5A3);
    EXPECT_EQ(back.iconSpeed, CARD_STAT_SPEED_SLOW);
    s32 bytes = 0, files = 0;
    CARDFreeBlocks(CARD_SLOT_A, &bytes, &files);
    // Two files of one sector each are gone from the free space, since the other game's file takes
    // room and an entry as well.
    EXPECT_EQ(bytes, (CARD_BLANK_USER_BLOCKS - 2) * CARD_SECTOR_SIZE);
    EXPECT_EQ(files, CARD_MAX_FILE - 2);
}

TEST_F(CardStandIn, AsynchronousOperationsCompleteAtTheirThirdPollPoint) {
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    CARDFileInfo file{};
    ASSERT_EQ(makeFile("SAVE1", 0x01, &file), CARD_RESULT_READY);
    // A copy of the image before the write, to show that a pending operation has not reached the
    // card.
    const std::vector<u8> before = cards.imageBytes();
    std::vector<u8> sector(CARD_SECTOR_SIZE, 0x77);
    ASSERT_EQ(CARDWriteAsync(&file, sector.data(), CARD_SECTOR_SIZE, 0, onDone), CARD_RESULT_READY);
    // One operation at a time for a card: the second is refused at once, and its callback never
    // runs.
    EXPECT_EQ(CARDWriteAsync(&file, sector.data(), CARD_SECTOR_SIZE, 0, onDone), CARD_RESULT_BUSY);
    pollTimes(CARD_HOST_TRANSFER_POLLS - 1);
    EXPECT_EQ(done.calls, 0);
    EXPECT_EQ(cards.imageBytes(), before);  // nothing of it on the card yet
    // Asking for the byte count is itself a poll point, so this call completes the write without
    // hostPoll. The checks that nothing has happened yet must therefore stand before it.
    EXPECT_GT(CARDGetXferredBytes(CARD_SLOT_A), 0);  // the third poll point
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.result, CARD_RESULT_READY);
    EXPECT_EQ(CARDGetXferredBytes(CARD_SLOT_A), CARD_SECTOR_SIZE);
    EXPECT_EQ(firstByte("SAVE1"), 0x77);

    alignas(32) u8 buffer[1024] = {};
    // A read may start inside a sector: 512 + 1024 stays within the one sector of the file.
    ASSERT_EQ(CARDReadAsync(&file, buffer, 1024, 512, onDone), CARD_RESULT_READY);
    pollTimes(CARD_HOST_TRANSFER_POLLS);
    // The count goes on from the write: one call for that, one for this read.
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(buffer[0], 0x77);
    // Transfers keep the card's alignment rules.
    EXPECT_EQ(CARDReadAsync(&file, buffer, 100, 0, onDone), CARD_RESULT_LIMIT);
    // 512 bytes would do for a read, but a write must cover a whole sector.
    EXPECT_EQ(CARDWrite(&file, buffer, 512, 0), CARD_RESULT_LIMIT);
    // The file is one sector long, so this offset is already its end.
    EXPECT_EQ(CARDRead(&file, buffer, 512, CARD_SECTOR_SIZE), CARD_RESULT_LIMIT);
}

TEST_F(CardStandIn, EachKindOfCardAnswersAsTheLibraryDoes) {
    // One kind of card and the answers expected from probe, mount, check and create, in the order
    // they are called.
    struct Case {
        const char* what;
        int kind;  // -1: empty slot; -2: an image that does not read
        s32 probe, mount, check, create;
    };
    const Case cases[] = {
        {"empty slot", -1, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD},
        {"wrong device", CARD_HOST_WRONGDEVICE, CARD_RESULT_WRONGDEVICE, CARD_RESULT_WRONGDEVICE,
         CARD_RESULT_WRONGDEVICE, CARD_RESULT_WRONGDEVICE},
        {"unformatted", CARD_HOST_UNFORMATTED, CARD_RESULT_READY, CARD_RESULT_ENCODING, CARD_RESULT_ENCODING,
         CARD_RESULT_ENCODING},
        {"broken", CARD_HOST_BROKEN, CARD_RESULT_READY, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"damaged image", -2, CARD_RESULT_READY, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"formatted", CARD_HOST_FORMATTED, CARD_RESULT_READY, CARD_RESULT_READY, CARD_RESULT_READY,
         CARD_RESULT_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == -1) {
            // The empty slot leaves slot A without a card, so each of the other branches puts it
            // back.
            cards.setSlotA(false);
        } else if (c.kind == -2) {
            cards.blank(CARD_HOST_FORMATTED);
            std::vector<u8> bytes = cards.imageBytes();
            // One flipped bit in an otherwise valid image is enough to make it unreadable.
            bytes[100] ^= 1;
            cards.putImage(bytes);
            cards.setSlotA(true);
        } else {
            cards.setSlotA(true);
            cards.blank(c.kind);
        }
        s32 memSize = 0, sectorSize = 0;
        // The probe only tells whether a card is there and of what device, so unformatted and
        // broken cards still answer READY.
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, &memSize, &sectorSize), c.probe);
        EXPECT_EQ(mountA(), c.mount);
        EXPECT_EQ(CARDCheck(CARD_SLOT_A), c.check);
        CARDFileInfo file{};
        EXPECT_EQ(CARDCreate(CARD_SLOT_A, "SAVE1", CARD_SECTOR_SIZE, &file), c.create);
        // A card that mounted, sound or not, can be formatted.
        if (c.mount == CARD_RESULT_BROKEN || c.mount == CARD_RESULT_ENCODING) {
            ASSERT_EQ(CARDFormatAsync(CARD_SLOT_A, onDone), CARD_RESULT_READY);
            // The format is asynchronous as well and takes the same number of poll points as a
            // transfer.
            pollTimes(CARD_HOST_TRANSFER_POLLS);
            EXPECT_EQ(done.result, CARD_RESULT_READY);
            EXPECT_EQ(CARDCheck(CARD_SLOT_A), CARD_RESULT_READY);
            EXPECT_EQ(CARDHostCheckImage(cards.slotA.c_str()), CARD_HOST_FORMATTED);
        }
        // Each case ends unmounted, so that the next one mounts its own card.
        CARDUnmount(CARD_SLOT_A);
    }
}

TEST_F(CardStandIn, ScriptedFaultsAnswerOnceWhereTheyAreAsked) {
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    CARDFileInfo file{};
    ASSERT_EQ(makeFile("SAVE1", 0x01, &file), CARD_RESULT_READY);
    const std::vector<u8> before = cards.imageBytes();
    std::vector<u8> sector(CARD_SECTOR_SIZE, 0x99);

    // An I/O error on the second write from now: the first goes through.
    CARDHostFailCall(CARD_SLOT_A, CARD_CALL_WRITE, 2, CARD_RESULT_IOERROR);
    // The fault counts down over calls: the first passes, the second fails, and the third passes
    // because the fault is then used up.
    EXPECT_EQ(CARDWrite(&file, sector.data(), CARD_SECTOR_SIZE, 0), CARD_RESULT_READY);
    EXPECT_EQ(CARDWrite(&file, sector.data(), CARD_SECTOR_SIZE, 0), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDWrite(&file, sector.data(), CARD_SECTOR_SIZE, 0), CARD_RESULT_READY);
    // An error at the completion of an asynchronous operation.
    CARDHostFailCall(CARD_SLOT_A, CARD_CALL_COMPLETE, 1, CARD_RESULT_IOERROR);
    std::vector<u8> other(CARD_SECTOR_SIZE, 0x42);
    // Starting the operation still succeeds; the error reaches only the callback. The fill 0x42
    // differs from the 0x99 on the card, so a write that went through would show.
    ASSERT_EQ(CARDWriteAsync(&file, other.data(), CARD_SECTOR_SIZE, 0, onDone), CARD_RESULT_READY);
    pollTimes(CARD_HOST_TRANSFER_POLLS);
    EXPECT_EQ(done.result, CARD_RESULT_IOERROR);
    EXPECT_EQ(firstByte("SAVE1"), 0x99);  // the failed write changed nothing

    // Busy probes are bounded and counted down.
    CARDHostBusyProbes(CARD_SLOT_A, 1000000);
    int busy = 0;
    while (CARDProbeEx(CARD_SLOT_A, nullptr, nullptr) == CARD_RESULT_BUSY && busy < 2000000) ++busy;
    EXPECT_EQ(busy, CARD_HOST_MAX_BUSY);

    // An entry whose status does not read; free space as scripted.
    CARDHostUnreadableEntry(CARD_SLOT_A, file.fileNo, CARD_RESULT_BROKEN);
    CARDStat stat{};
    EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo, &stat), CARD_RESULT_BROKEN);
    // The next entry is unused and answers as usual, which shows that the fault belongs to the one
    // entry number.
    EXPECT_EQ(CARDGetStatus(CARD_SLOT_A, file.fileNo + 1, &stat), CARD_RESULT_NOFILE);
    CARDHostFreeBytes(CARD_SLOT_A, 5119);
    s32 bytes = 0, files = 0;
    CARDFreeBlocks(CARD_SLOT_A, &bytes, &files);
    // The scripted number comes back as given, although it is no whole number of sectors.
    EXPECT_EQ(bytes, 5119);
    (void)before;
}

TEST_F(CardStandIn, AFullDirectoryOrAFullCardRefusesNewFiles) {
    // Every entry taken (the image made whole, as 127 creates would leave it).
    cardimage::Image full;
    // 200 blocks for 127 files of one sector leave 73 free, so the refusal below can only come
    // from the full directory.
    full.userBlocks = 200;
    for (int i = 0; i < CARD_MAX_FILE; ++i) {
        cardimage::Entry& e = full.entries[i];
        e.used = true;
        snprintf(e.stat.fileName, sizeof e.stat.fileName, "F%d", i);
        e.stat.length = CARD_SECTOR_SIZE;
        // The data is as long as the length in the status, one sector for each file.
        e.data.assign(CARD_SECTOR_SIZE, 0);
    }
    cards.putImage(cardimage::serialize(full));
    cards.boot();
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    CARDFileInfo file{};
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "ONE_MORE", 1, &file), CARD_RESULT_NOENT);
    s32 bytes = 0, files = 0;
    CARDFreeBlocks(CARD_SLOT_A, &bytes, &files);
    EXPECT_EQ(files, 0);
    EXPECT_EQ(bytes, (200 - CARD_MAX_FILE) * CARD_SECTOR_SIZE);

    // Now the reverse: an empty directory, but only two blocks of space.
    cards.blank(CARD_HOST_FORMATTED, 2);
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "BIG", 3 * CARD_SECTOR_SIZE, &file), CARD_RESULT_INSSPACE);
    // The name has 34 characters, more than the 32 of a directory entry.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "0123456789012345678901234567890123", 1, &file), CARD_RESULT_NAMETOOLONG);
    // Exactly the two blocks there are. It succeeds only if the two refusals before it took up no
    // space.
    EXPECT_EQ(CARDCreate(CARD_SLOT_A, "FITS", 2 * CARD_SECTOR_SIZE, &file), CARD_RESULT_READY);
}

TEST_F(CardStandIn, APulledCardEndsItsTransferThroughTheDetachCallback) {
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    CARDFileInfo file{};
    ASSERT_EQ(makeFile("SAVE1", 0x01, &file), CARD_RESULT_READY);
    std::vector<u8> sector(CARD_SECTOR_SIZE, 0x66);
    // The pull comes at the second poll point, one before the transfer would complete.
    CARDHostPullDuringTransfer(CARD_SLOT_A, 2);
    ASSERT_EQ(CARDWriteAsync(&file, sector.data(), CARD_SECTOR_SIZE, 0, onDone), CARD_RESULT_READY);
    pollTimes(1);
    EXPECT_EQ(detached.calls, 0);
    pollTimes(1);
    EXPECT_EQ(detached.calls, 1);
    EXPECT_EQ(detached.result, CARD_RESULT_NOCARD);
    // Polls past the point where the transfer would have ended, so a late callback would have
    // shown itself.
    pollTimes(CARD_HOST_TRANSFER_POLLS);
    EXPECT_EQ(done.calls, 0);  // the transfer's own callback never comes
    EXPECT_FALSE(CARDHostPresent(CARD_SLOT_A));
    EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);

    // Put back, the card holds what it held before the transfer.
    CARDHostSetPresent(CARD_SLOT_A, true);
    ASSERT_EQ(mountA(), CARD_RESULT_READY);
    // The old byte and not 0x66: the interrupted write left nothing on the card.
    EXPECT_EQ(firstByte("SAVE1"), 0x01);
    // Pulled while mounted and idle: the detach callback at the next poll.
    CARDHostSetPresent(CARD_SLOT_A, false);
    pollTimes(1);
    // Two in all, one for the pull during the transfer and one for this idle one.
    EXPECT_EQ(detached.calls, 2);
}

TEST_F(CardStandIn, APowerCutAtAnyStepOfAChangeLeavesAWholeImage) {
    // One change, a file created, has four steps; a cut after each.
    struct Case {
        long step;
        bool newImage;  // the image in place afterwards is the changed card
        bool torn;      // the temporary file left behind is cut short
        bool temp;      // a temporary file is left behind
    };
    // After step 2 the temporary file is there but incomplete, after step 3 it is whole but not
    // yet in place, and after step 4 it has become the image, so none is left behind.
    const Case cases[] = {{1, false, false, false}, {2, false, true, true}, {3, false, false, true},
                          {4, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        cards.blank(CARD_HOST_FORMATTED);
        ASSERT_EQ(mountA(), CARD_RESULT_READY);
        CARDFileInfo file{};
        ASSERT_EQ(makeFile("OLD", 0x01, &file), CARD_RESULT_READY);
        const std::vector<u8> before = cards.imageBytes();
        // Set only after the old file is made, because that takes changes of its own and their
        // steps would be counted.
        CARDHostCutAtStep(c.step);
        // The answer is NOCARD for each step, even the fourth, where the new file did reach the
        // image. A caller cannot conclude from the error that nothing was written.
        EXPECT_EQ(CARDCreate(CARD_SLOT_A, "NEW", 1, &file), CARD_RESULT_NOCARD);
        EXPECT_TRUE(CARDHostCutHappened());
        pollTimes(1);
        EXPECT_EQ(detached.result, CARD_RESULT_NOCARD);
        // Until the next boot every slot is empty.
        EXPECT_EQ(CARDProbeEx(CARD_SLOT_A, nullptr, nullptr), CARD_RESULT_NOCARD);
        EXPECT_EQ(cards.tempFileLeft(), c.temp);
        if (c.temp) {
            std::vector<u8> temp;
            cardimage::readFile(cards.slotA + "/" + CARDHostImageName() + ".tmp", &temp);
            cardimage::Image image;
            // A temporary file that was cut short must not parse, and one written to its end must.
            EXPECT_EQ(cardimage::parse(temp.data(), temp.size(), &image, nullptr), !c.torn);
        }
        cardimage::Image image;
        // Whichever step was cut, the image in place is complete: either the old card or the
        // changed one.
        ASSERT_TRUE(cards.readImage(&image));
        EXPECT_EQ(c.newImage, cards.imageBytes() != before);
        cards.boot();
        // The boot removes a leftover temporary file and does not adopt it: after step 3 it was
        // whole, yet the new file is still not found below.
        EXPECT_FALSE(cards.tempFileLeft());
        ASSERT_EQ(mountA(), CARD_RESULT_READY);
        EXPECT_EQ(firstByte("OLD"), 0x01);
        EXPECT_EQ(CARDOpen(CARD_SLOT_A, "NEW", &file), c.newImage ? CARD_RESULT_READY : CARD_RESULT_NOFILE);
    }
}

TEST(CardImage, ImagesThatBreakARuleDoNotRead) {
    cardimage::Image image;
    image.userBlocks = 4;
    // Entry 3 with empty ones before it, so the round trip also shows that a file keeps its entry
    // number.
    cardimage::Entry& e = image.entries[3];
    e.used = true;
    snprintf(e.stat.fileName, sizeof e.stat.fileName, "FILE");
    e.stat.length = CARD_SECTOR_SIZE;
    e.data.assign(CARD_SECTOR_SIZE, 7);
    const std::vector<u8> good = cardimage::serialize(image);
    cardimage::Image back;
    ASSERT_TRUE(cardimage::parse(good.data(), good.size(), &back, nullptr));
    EXPECT_STREQ(back.entries[3].stat.fileName, "FILE");
    EXPECT_EQ(back.entries[3].data, e.data);
    EXPECT_EQ(back.userBlocks, 4u);

    // Cut short, too long, a byte changed anywhere (the checksum or a rule
    // catches it), or consistent bytes that say more than the card holds.
    auto refused = [&](const std::vector<u8>& bytes) { return !cardimage::parse(bytes.data(), bytes.size(), &back, nullptr); };
    std::vector<u8> shortImage(good.begin(), good.end() - 1);
    EXPECT_TRUE(refused(shortImage));
    std::vector<u8> longImage = good;
    longImage.push_back(0);
    EXPECT_TRUE(refused(longImage));
    // Spread over the image: its first byte, two more near the start, one inside the fourth
    // 128-byte directory entry, and the last byte.
    for (size_t at : {size_t(0), size_t(0x10), size_t(0x20), size_t(cardimage::kHeaderSize + 3 * 128 + 0x0C),
                      good.size() - 1}) {
        std::vector<u8> bad = good;
        bad[at] ^= 0x40;
        EXPECT_TRUE(refused(bad)) << at;
    }
    // Two files of one sector on a card of one block. The second gets its own name so that the
    // names do not clash, and serialize writes the image afresh, so it is the lack of space that
    // has to be noticed.
    image.userBlocks = 1;
    image.entries[4] = e;
    snprintf(image.entries[4].stat.fileName, sizeof image.entries[4].stat.fileName, "MORE");
    const std::vector<u8> tooMany = cardimage::serialize(image);
    EXPECT_TRUE(refused(tooMany));
}

}  // namespace
