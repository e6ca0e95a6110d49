// The disc stand-in over a temporary folder: names, entry numbers, reads and
// their rules, asynchronous completion, and the scripted drive states.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/drive_script.h"
#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "platform/os/os.h"

namespace fs = std::filesystem;

namespace {

// Gives byte i of every test file, so a check can work out what a read should return from the file
// offset alone: pattern(0) is 1 and pattern(4) is 29. The 0xAA that fills buffers before reads
// first turns up at i = 207, past the longest file (100 bytes), so a 0xAA found later was never
// copied from a file.
u8 pattern(size_t i) { return static_cast<u8>(i * 7 + 1); }

// GoogleTest builds a new fixture for each test, so each gets its own folder. The disc option, the
// entry table and the drive script outlive the fixture, which is why both SetUp and TearDown reset
// them.
class DiscTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the name must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/quillor-disc-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
        // 100 is not a multiple of 32, which the tests of reads past the end depend on. The mixed
        // case serves the sorting and lookup tests.
        write("Models/Hero.SMF", 100);
        write("readme.txt", 64);
        write("sub/deep/a.bin", 32);
        write("empty.dat", 0);
        savedDisc = hostOptions().discDir;
        hostOptions().discDir = root;
        driveScriptClear();
        // Must come last: it numbers the files found under discDir, so both the files and the
        // option have to be in place.
        DVDInit();
    }
    void TearDown() override {
        driveScriptClear();
        hostOptions().discDir = savedDisc;
        // Indexes again after the option is restored, so that no entry of the folder about to be
        // removed stays in the table.
        DVDInit();
        fs::remove_all(root);
    }
    // Parent folders are made first because ofstream does not create them. With zero bytes the
    // file still comes into being, which is how empty.dat gets an entry.
    void write(const std::string& rel, size_t bytes) {
        fs::create_directories(fs::path(root + "/" + rel).parent_path());
        std::ofstream out(root + "/" + rel, std::ios::binary);
        for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>(pattern(i)));
    }
    // Clears the block before opening, since callers pass uninitialised locals. It returns void
    // because ASSERT_TRUE requires that; a failure leaves this helper only, not the calling test.
    void open(const char* path, DVDFileInfo* file) {
        memset(file, 0, sizeof *file);
        ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum(path), file)) << path;
    }
    std::string root, savedDisc;
};

TEST_F(DiscTest, EntriesAreSortedByLowerCasedPath) {
    ASSERT_EQ(DVDHostEntryCount(), 4);
    EXPECT_STREQ(DVDHostEntryPath(0), "empty.dat");
    EXPECT_STREQ(DVDHostEntryPath(1), "Models/Hero.SMF");
    EXPECT_STREQ(DVDHostEntryPath(2), "readme.txt");
    EXPECT_STREQ(DVDHostEntryPath(3), "sub/deep/a.bin");
    EXPECT_EQ(DVDHostEntryPath(4), nullptr);
    EXPECT_EQ(DVDHostEntryPath(-1), nullptr);
    EXPECT_STREQ(DVDHostRoot(), root.c_str());
    // Indexing again gives the same numbers.
    DVDInit();
    EXPECT_EQ(DVDConvertPathToEntrynum("sub/deep/a.bin"), 3);
}

TEST_F(DiscTest, NamesIgnoreCaseAndSeparatorKind) {
    struct Case {
        const char* path;
        s32 entry;
    };
    // Doubled and leading separators are ignored like case and slash direction. A folder has no
    // number of its own, and a bare file name is not searched for in subfolders.
    const Case cases[] = {
        {"Models/Hero.SMF", 1},   {"models/hero.smf", 1},  {"MODELS\\HERO.SMF", 1},
        {"/Models/Hero.smf", 1},  {"\\models\\hero.smf", 1}, {"models//hero.smf", 1},
        {"SUB\\Deep/A.BIN", 3},   {"models/hero.smx", -1}, {"models", -1},
        {"", -1},                 {"/", -1},               {"hero.smf", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(DVDConvertPathToEntrynum(c.path), c.entry) << c.path;
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);
    std::string longName(5000, 'a');
    EXPECT_EQ(DVDConvertPathToEntrynum(longName.c_str()), -1);
}

TEST_F(DiscTest, OpenAndClose) {
    DVDFileInfo file;
    open("models\\hero.smf", &file);
    EXPECT_EQ(file.entry, 1);
    EXPECT_EQ(DVDGetLength(&file), 100u);
    EXPECT_TRUE(DVDClose(&file));
    // Closing sets the entry to -1, and that is what makes the second close fail.
    EXPECT_EQ(file.entry, -1);
    EXPECT_FALSE(DVDClose(&file));
    EXPECT_FALSE(DVDFastOpen(-1, &file));
    // Entries run from 0 to 3, so 4 is the first number out of range.
    EXPECT_FALSE(DVDFastOpen(4, &file));
    EXPECT_TRUE(DVDOpen("EMPTY.DAT", &file));
    EXPECT_EQ(DVDGetLength(&file), 0u);
    EXPECT_FALSE(DVDOpen("nothing", &file));
}

TEST_F(DiscTest, ReadsMayRunUpTo31BytesPastTheEnd) {
    DVDFileInfo file;
    open("Models/Hero.SMF", &file);  // 100 bytes
    struct Case {
        s32 offset, length, result;
    };
    // A read must start before byte 100 and end no later than byte 131. Offset 4 with length 128
    // ends at 132 and is refused, while offset 0 with the same length ends at 128 and passes. The
    // slack lets a caller round a file's length up to the 32 bytes that lengths must be a multiple
    // of.
    const Case cases[] = {
        {0, 96, 96},     // inside the file
        {0, 128, 128},   // 28 bytes past the end read as zeros
        {96, 32, 32},    // 4 bytes of file, 28 of zeros
        {64, 64, 64},
        {4, 96, 96},     // ends exactly at 100
        {4, 128, -1},    // 32 bytes past the end
        {0, 160, -1},
        {100, 32, -1},   // starts at the end
        {104, 32, -1},   // starts past it
        {0, 0, 0},
    };
    // The longest accepted read is 128 bytes, so the byte just after a request, checked below, is
    // still inside the buffer.
    alignas(32) u8 buffer[256];
    for (const Case& c : cases) {
        memset(buffer, 0xAA, sizeof buffer);
        s32 got = DVDReadPrio(&file, buffer, c.length, c.offset, 2);
        EXPECT_EQ(got, c.result) << "offset " << c.offset << " length " << c.length;
        // Covers the zero-length read as well as the refused ones: both must leave the buffer
        // alone.
        if (got <= 0) {
            EXPECT_EQ(buffer[0], 0xAA) << "a refused read wrote";
            continue;
        }
        for (s32 i = 0; i < c.length; ++i) {
            s32 at = c.offset + i;
            // For offset 96 the first four bytes are file bytes 96 to 99; from i = 4 on, the
            // position is 100 or more and zero is expected.
            u8 want = at < 100 ? pattern(static_cast<size_t>(at)) : 0;
            ASSERT_EQ(buffer[i], want) << "byte " << i << " of offset " << c.offset;
        }
        EXPECT_EQ(buffer[c.length], 0xAA) << "wrote past the request";
    }
}

TEST_F(DiscTest, MisalignedRequestsAreRefused) {
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[128];
    memset(buffer, 0xAA, sizeof buffer);
    // Each call breaks one rule and keeps the others, so a refusal can be put down to that rule:
    // buffer and length in multiples of 32, offset in multiples of 4.
    EXPECT_EQ(DVDReadPrio(&file, buffer + 4, 32, 0, 2), -1);   // buffer
    EXPECT_EQ(DVDReadPrio(&file, buffer, 33, 0, 2), -1);       // length
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 2, 2), -1);       // offset
    // -32 and -4 are proper multiples, so here only the sign can be the reason for the refusal.
    EXPECT_EQ(DVDReadPrio(&file, buffer, -32, 0, 2), -1);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, -4, 2), -1);
    // The asynchronous form refuses at the request itself, with false in place of -1.
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer + 1, 32, 0, nullptr, 2));
    EXPECT_EQ(buffer[4], 0xAA);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 4, 2), 32);       // offset 4 is fine
    EXPECT_EQ(buffer[0], pattern(4));
    DVDFileInfo closed;
    memset(&closed, 0, sizeof closed);
    // -1 is the entry that DVDClose leaves behind.
    closed.entry = -1;
    EXPECT_EQ(DVDReadPrio(&closed, buffer, 32, 0, 2), -1);
}

struct Completion {
    int calls = 0;
    s32 result = 0;
    DVDFileInfo* file = nullptr;
};
// The callback receives only the result and the file, so what it records has to live outside the
// test. It keeps its values from test to test; assign {} before counting.
Completion completed;
void onRead(s32 result, DVDFileInfo* file) {
    ++completed.calls;
    completed.result = result;
    completed.file = file;
}

// A request only marks its block busy. The poll that completes it copies the bytes, sets the
// block's state and calls the callback, and each of these is checked on both sides of that poll.
TEST_F(DiscTest, AsynchronousReadsCompleteAtTheNextStatusPoll) {
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[64];
    memset(buffer, 0xAA, sizeof buffer);
    completed = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 64, 0, onRead, 2));
    EXPECT_EQ(file.cb.state, DVD_STATE_BUSY);
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, 64, 0, onRead, 2)) << "the block is busy";
    EXPECT_EQ(completed.calls, 0);
    EXPECT_EQ(buffer[0], 0xAA) << "copied before the poll";
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);  // this poll completes it
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
    EXPECT_EQ(completed.calls, 1);
    EXPECT_EQ(completed.result, 64);
    EXPECT_EQ(completed.file, &file);
    EXPECT_EQ(file.cb.transferred, 64);
    for (size_t i = 0; i < 64; ++i) ASSERT_EQ(buffer[i], pattern(i));
    // A further poll must not report the same read again.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(completed.calls, 1);

    // With interrupts masked the completion waits.
    completed = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    BOOL level = OSDisableInterrupts();
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_BUSY);
    EXPECT_EQ(completed.calls, 0);
    DVDFileInfo other;
    open("sub/deep/a.bin", &other);
    alignas(32) u8 otherBuffer[32];
    // A synchronous read depends on a completion that masked interrupts hold back, so it fails at
    // once and leaves its block cancelled, not busy.
    EXPECT_EQ(DVDReadPrio(&other, otherBuffer, 32, 0, 2), -1) << "cannot wait with interrupts masked";
    EXPECT_EQ(other.cb.state, DVD_STATE_CANCELED);
    OSRestoreInterrupts(level);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
    EXPECT_EQ(completed.calls, 1);
    // A cancelled block can be used for a new read without opening the file again.
    EXPECT_EQ(DVDReadPrio(&other, otherBuffer, 32, 0, 2), 32);
}

TEST_F(DiscTest, CancelAndCloseDropAPendingRead) {
    DVDFileInfo a, b;
    open("readme.txt", &a);
    open("sub/deep/a.bin", &b);
    alignas(32) u8 buffer[64];
    completed = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&a, buffer, 32, 0, onRead, 2));
    // The second half of the buffer starts 32 bytes in, which keeps it aligned.
    ASSERT_TRUE(DVDReadAsyncPrio(&b, buffer + 32, 32, 0, onRead, 2));
    EXPECT_TRUE(DVDCancel(&a.cb));
    EXPECT_EQ(a.cb.state, DVD_STATE_CANCELED);
    // The read is already gone, so there is nothing left to cancel.
    EXPECT_FALSE(DVDCancel(&a.cb));
    EXPECT_TRUE(DVDClose(&b));
    // This poll would complete any read still queued, so the zero calls below show that both were
    // dropped.
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(completed.calls, 0);
}

TEST_F(DiscTest, CheckDiskNeedsTheFolder) {
    EXPECT_TRUE(DVDCheckDisk());
    hostOptions().discDir = root + "/missing";
    DVDInit();
    EXPECT_FALSE(DVDCheckDisk());
    EXPECT_EQ(DVDHostEntryCount(), 0);
}

// --- drive scripts ----------------------------------------------------------------

// Polls a read as the game's synchronous read does, recording what each poll
// sees, until it ends or the poll budget runs out.
std::vector<s32> pollUntilDone(DVDFileInfo* file, int budget) {
    std::vector<s32> seen;
    // The budget is needed because a scripted state may never end. The closing state is recorded
    // too, so a read that ends at once gives a list of one.
    while (budget-- > 0) {
        s32 s = DVDGetCommandBlockStatus(&file->cb);
        seen.push_back(s);
        if (s == DVD_STATE_END || s == DVD_STATE_FATAL_ERROR) break;
    }
    return seen;
}

TEST_F(DiscTest, AReadSeesItsScriptedStateForItsPolls) {
    std::string error;
    // Reads are numbered from 1 as they are issued after the parse. The last number is how many
    // polls the state lasts, and it is one when left out, as for the retry.
    ASSERT_TRUE(driveScriptParse("# the cover opens during the second read\n"
                                 "read 2 cover-open 3\n"
                                 "read 3 retry\n",
                                 &error))
        << error;
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[64];
    completed = {};

    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    EXPECT_EQ(pollUntilDone(&file, 10), (std::vector<s32>{DVD_STATE_END}));

    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    // The cover state already holds once the read is issued, before any poll.
    EXPECT_FALSE(DVDCheckDisk());
    EXPECT_EQ(pollUntilDone(&file, 10),
              (std::vector<s32>{DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN, DVD_STATE_END}));
    EXPECT_TRUE(DVDCheckDisk());
    EXPECT_EQ(completed.calls, 2);
    EXPECT_EQ(completed.result, 32);

    // The drive reports the state too; a retry leaves the disc in place.
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    EXPECT_TRUE(DVDCheckDisk());
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_RETRY);
    // Looks at the field directly, because asking through DVDGetCommandBlockStatus would be a poll
    // and use up the state.
    EXPECT_EQ(file.cb.state, DVD_STATE_RETRY);
    EXPECT_EQ(completed.calls, 2);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);  // completes at this poll
    EXPECT_EQ(completed.calls, 3);
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_END);
}

TEST_F(DiscTest, PollEventsAndTheSynchronousRead) {
    std::string error;
    // The state covers polls 2 and 3: the first status call below still sees the normal state, the
    // second sees the wrong disc, and the third poll is left for the synchronous read.
    ASSERT_TRUE(driveScriptParse("poll 2 wrong-disc 2\n", &error)) << error;
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_WRONG_DISK);
    EXPECT_FALSE(DVDCheckDisk());
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[32];
    // The synchronous read waits the state out (one more poll of it).
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 0, 2), 32);
    EXPECT_EQ(buffer[1], pattern(1));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

TEST_F(DiscTest, NoDiscForTheWholeRun) {
    std::string error;
    ASSERT_TRUE(driveScriptParse("always no-disc\n", &error)) << error;
    EXPECT_FALSE(DVDCheckDisk());
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[32];
    completed = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    std::vector<s32> seen = pollUntilDone(&file, 200);
    // A full list means that the read neither completed nor failed within the 200 polls.
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_EQ(seen.back(), DVD_STATE_NO_DISK);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_NO_DISK);
    EXPECT_EQ(completed.calls, 0);
    // Frees the block, still held by the pending read, for the synchronous read that follows.
    DVDCancel(&file.cb);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 0, 2), -1) << "a state that never ends";
}

TEST_F(DiscTest, AFatalErrorEndsEveryReadForGood) {
    std::string error;
    ASSERT_TRUE(driveScriptParse("read 1 fatal\n", &error)) << error;
    DVDFileInfo file;
    open("readme.txt", &file);
    alignas(32) u8 buffer[32];
    completed = {};
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    // Unlike the passing states, a fatal error finishes the read: the first poll calls the
    // callback with -1.
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(completed.calls, 1);
    EXPECT_EQ(completed.result, -1);
    EXPECT_FALSE(DVDCheckDisk());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    // Later reads are still accepted, and fail at their first poll although the script names only
    // read 1.
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, onRead, 2));
    EXPECT_EQ(DVDGetCommandBlockStatus(&file.cb), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(completed.calls, 2);
    EXPECT_EQ(DVDReadPrio(&file, buffer, 32, 0, 2), -1);
}

TEST(DriveScript, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"read 0 no-disc", "drive script:1: bad read number '0'"},
        {"\n# ok\nread 1 sleepy", "drive script:3: unknown drive state 'sleepy'"},
        {"poll x retry", "drive script:1: bad poll number 'x'"},
        {"read 1 retry 0", "drive script:1: bad number of polls '0'"},
        {"read 1 retry 2 3", "drive script:1: 'read' takes a count"},
        {"read 1", "drive script:1: 'read' takes a count"},
        {"read 1 fatal 3", "drive script:1: 'fatal' stays for good"},
        {"always", "drive script:1: 'always' takes one drive state"},
        {"always no-disc\nalways cover-open", "drive script:2: a second 'always' line"},
        {"eject 1", "drive script:1: unknown command 'eject'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(driveScriptParse(c.text, &error)) << c.text;
        // rfind from position 0 tests for a prefix, so a message may go on after the expected
        // text.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        // Matters most for the doubled 'always': its first line is valid by itself, yet must not
        // stay in force.
        EXPECT_EQ(driveScriptCurrentState(), DVD_STATE_END) << "a bad script leaves no state";
    }
    std::string error;
    EXPECT_FALSE(driveScriptLoad("/no/such/drive-script", &error));
    EXPECT_EQ(error.rfind("/no/such/drive-script: cannot open", 0), 0u) << error;
    // This test has no fixture to clear the script for it.
    driveScriptClear();
}

}  // namespace
