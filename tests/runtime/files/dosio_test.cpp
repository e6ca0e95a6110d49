// File names and file lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dvd/dvd.h"
#include "platform/host/host.h"
#include "runtime/files/DOSIO.h"
#include "runtime/files/stream.h"

namespace {

// Every part keeps its own punctuation: the colon with the drive, the last separator with the
// folder, the dot with the extension. Joining the four expected parts therefore gives the path
// back.
struct SplitCase {
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
};

TEST(FileNames, SplitFilename) {
    // Only the last dot after the last separator starts the extension, so "c.tar.gz" splits into
    // "c.tar" and ".gz", and the dot in the folder "b.c" is ignored.
    const SplitCase cases[] = {
        {"C:a\\b.c\\d.tga", "C:", "a\\b.c\\", "d", ".tga"},
        {"readme", "", "", "readme", ""},
        {"models\\hero.smf", "", "models\\", "hero", ".smf"},
        {"a/b\\c.tar.gz", "", "a/b\\", "c.tar", ".gz"},
        {"\\\\server\\x", "", "\\\\server\\", "x", ""},
        {".hidden", "", "", "", ".hidden"},
        {"C:", "C:", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        char drive[kFileNameSize], dir[kFileNameSize], name[kFileNameSize], ext[kFileNameSize];
        splitFilename(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char name[kFileNameSize];
    splitFilename("x\\y.z", nullptr, nullptr, name, nullptr);  // any output may be null
    EXPECT_STREQ(name, "y");
}

TEST(FileNames, MergeFilename) {
    // The colon, folder separator and dot are added only where the part lacks them, so the first
    // two rows give the same path. Null parts are left out.
    const struct {
        const char* drive;
        const char* dir;
        const char* name;
        const char* ext;
        const char* out;
    } cases[] = {
        {"C", "a\\b", "d", "tga", "C:a\\b\\d.tga"},
        {"C:", "a\\b\\", "d", ".tga", "C:a\\b\\d.tga"},
        {"", "models", "hero", "smb", "models\\hero.smb"},
        {nullptr, nullptr, "hero", nullptr, "hero"},
        {nullptr, "a/", "b", "", "a/b"},  // a forward slash ends a folder too
    };
    for (const auto& c : cases) {
        char out[kFileNameSize];
        mergeFilename(out, c.drive, c.dir, c.name, c.ext);
        EXPECT_STREQ(out, c.out);
    }
    // The result is cut to the buffer, never past it.
    const std::string longName(400, 'n');
    // The eight extra bytes are a guard: the name fills at most kFileNameSize - 1 characters plus
    // the terminator, and the 'Z' just behind them must survive.
    char out[kFileNameSize + 8];
    memset(out, 'Z', sizeof out);
    mergeFilename(out, "C", "dir", longName.c_str(), "ext");
    EXPECT_EQ(strlen(out), (size_t)kFileNameSize - 1);
    EXPECT_EQ(out[kFileNameSize], 'Z');
}

TEST(FileNames, ChangeAndCompareExtensions) {
    // The new extension may come with or without its dot, and null removes the old one. In "a.b\c"
    // the dot belongs to the folder, so ".d" is appended instead of replacing anything.
    const struct {
        const char* path;
        const char* ext;
        const char* out;
    } cases[] = {
        {"models\\hero.smf", "smb", "models\\hero.smb"},
        {"models\\hero.smf", "", "models\\hero"},
        {"models\\hero.smf", nullptr, "models\\hero"},
        {"C:x\\pic", ".tif", "C:x\\pic.tif"},
        {"a.b\\c", "d", "a.b\\c.d"},
    };
    for (const auto& c : cases) {
        char path[kFileNameSize];
        snprintf(path, sizeof path, "%s", c.path);
        changeExtension(path, c.ext);
        EXPECT_STREQ(path, c.out) << c.path;
    }
    // As with strcmp, 0 means equal; case and a leading dot do not count.
    EXPECT_EQ(compareExtensions(".TIF", "tif"), 0);
    EXPECT_EQ(compareExtensions("tga", ".TGA"), 0);
    EXPECT_NE(compareExtensions(".tif", ".tga"), 0);
}

TEST(FileNames, AppendPath) {
    // A plain relative path is joined to the base, with a separator put in only when the base does
    // not end in one. A rooted path drops the base's folders but keeps its drive.
    const struct {
        const char* base;
        const char* relative;
        const char* out;
    } cases[] = {
        {"a\\", "y.txt", "a\\y.txt"},
        {"C:data\\levels", "one.msn", "C:data\\levels\\one.msn"},
        {"C:data\\levels", "sub\\one.msn", "C:data\\levels\\sub\\one.msn"},
        {"C:data\\levels", "\\root.txt", "C:\\root.txt"},    // rooted: the base's folders go
        {"C:data\\levels", "D:other.txt", "D:other.txt"},    // a drive stands alone
        {"C:data", "\\\\server\\x.txt", "\\\\server\\x.txt"},  // two separators stand alone
        {"", "plain.txt", "plain.txt"},
    };
    for (const auto& c : cases) {
        char out[kFileNameSize];
        appendPath(c.base, c.relative, out);
        EXPECT_STREQ(out, c.out) << c.base << " + " << c.relative;
    }
}

TEST(FileNames, WildcardList) {
    // Items are split at commas and semicolons and lose the blanks around them. An item without a
    // folder takes the one written in the item just before it, and that does not carry further:
    // y.txt becomes a\y.txt, but z.txt stays bare because y.txt was written without a folder.
    const struct {
        const char* list;
        int n;
        const char* out;  // null: no such item
    } cases[] = {
        {"a\\x.txt, y.txt; z.txt", 0, "a\\x.txt"},
        {"a\\x.txt, y.txt; z.txt", 1, "a\\y.txt"},
        {"a\\x.txt, y.txt; z.txt", 2, "z.txt"},
        {"a\\x.txt, y.txt; z.txt", 3, nullptr},
        {"C:m\\*.msn ;; d\\e.txt , f.txt", 1, "d\\e.txt"},  // empty items are skipped
        {"C:m\\*.msn ;; d\\e.txt , f.txt", 2, "d\\f.txt"},
        {"", 0, nullptr},
        {"one", -1, nullptr},
    };
    for (const auto& c : cases) {
        char out[kFileNameSize] = "unchanged";
        const bool found = getFileWildcardList(c.list, c.n, out);
        EXPECT_EQ(found, c.out != nullptr) << c.list << " #" << c.n;
        // The buffer is compared only when an item was found; what a failed call leaves in it is
        // not fixed here.
        if (c.out) {
            EXPECT_STREQ(out, c.out) << c.list << " #" << c.n;
        }
    }
}

TEST(FileNames, FileFinderFindsNothingOnTheConsole) {
    DVDInit();
    CFileFinder finder;
    EXPECT_FALSE(finder.open("a\\*.txt, *.msn"));
    EXPECT_STREQ(finder.foundName, "");
    EXPECT_EQ(finder.currentIndex, -1);
    // Calling next without a successful open ends the program with code 10. EXPECT_EXIT runs that
    // in a child process, so this finder is untouched and can still be closed below.
    EXPECT_EXIT(finder.next(), testing::ExitedWithCode(10), "CFileFinder::open - search not opened!");
    finder.close();
    EXPECT_EQ(finder.currentIndex, -1);
}

// --- Lookup ---------------------------------------------------------------------------

class LookupTest : public testing::Test {
protected:
    void SetUp() override {
        DVDInit();  // the demo disc of this build
        // The hook table is global and shared with the rest of the test program, so it is saved
        // here and put back in TearDown. Zeroing the count is enough to empty it.
        memcpy(savedHooks, getFileInfoHookList, sizeof savedHooks);
        savedCount = getFileInfoHookCount;
        getFileInfoHookCount = 0;
        calls.clear();
    }
    void TearDown() override {
        memcpy(getFileInfoHookList, savedHooks, sizeof savedHooks);
        getFileInfoHookCount = savedCount;
        gShouldNotHitTheDisk = 0;
    }
    GetFileInfoHook savedHooks[kMaxGetFileInfoHooks];
    int savedCount = 0;

public:
    // Static and public because the hooks are free functions with no fixture object to write to.
    static std::string calls;
};
std::string LookupTest::calls;

// The three hooks cover the possible answers: this one always declines, hookB accepts a single
// name and fills in the result, and hookC accepts everything without filling in anything.
bool hookA(SFileInfo*) {
    LookupTest::calls += "A";
    return false;
}
bool hookB(SFileInfo* info) {
    LookupTest::calls += "B";
    if (strcmp(info->name, "pod\\thing.txt") != 0) return false;
    snprintf(info->holder, sizeof info->holder, "VIZART.POD");
    info->inPod = 1;
    info->length = 99;
    return true;
}
bool hookC(SFileInfo*) {
    LookupTest::calls += "C";
    return true;
}

TEST_F(LookupTest, LooseFilesOnTheDisc) {
    SFileInfo info;
    // Filling the structure with junk proves that the lookup itself writes the zeros expected
    // below.
    memset(&info, 0x55, sizeof info);
    info.setName(nullptr, "README.TXT");  // names compare without case
    ASSERT_TRUE(getFileInfo(&info));  // no hooks: the loose-file lookup itself
    EXPECT_STREQ(info.name, "README.TXT");
    EXPECT_EQ(info.offset, 0);
    EXPECT_EQ(info.inPod, 0);
    EXPECT_EQ(info.entryTime, 0);
    EXPECT_EQ(info.holderTag, 0);
    EXPECT_GE(info.holderEntry, 0);
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("readme.txt", &file));
    EXPECT_EQ(info.length, (int)DVDGetLength(&file));
    DVDClose(&file);
    EXPECT_EQ(dosFileLength("", "readme.txt"), info.length);

    // A missing file gives -1, which keeps it apart from a file of length 0.
    EXPECT_EQ(dosFileLength("nowhere", "missing.txt"), -1);
    info.setName(nullptr, "");
    EXPECT_FALSE(getLocalFileInfo(&info));
}

TEST_F(LookupTest, BackslashesBecomeForwardSlashesInTheHolder) {
    SFileInfo info;
    // The separator is added even though the folder already ends in one, hence two backslashes in
    // the name.
    info.setName("\\", "readme.txt");
    EXPECT_STREQ(info.name, "\\\\readme.txt");
    info.setName(nullptr, "\\readme.txt");
    ASSERT_TRUE(getLocalFileInfo(&info));
    // The name keeps its backslash while the holder gets a forward slash, and the leading slash
    // still leads to the same disc entry.
    EXPECT_STREQ(info.holder, "/readme.txt");
    EXPECT_EQ(info.holderEntry, DVDConvertPathToEntrynum("readme.txt"));
}

TEST_F(LookupTest, AnOverlongNameIsNeverFound) {
    // 200 + 1 + 100 = 301 characters do not fit. The name is emptied rather than cut, so a
    // shortened name cannot match some other file, and the same structure works again with the
    // next setName.
    const std::string folder(200, 'f');
    const std::string name(100, 'n');
    SFileInfo info;
    info.setName(folder.c_str(), name.c_str());
    EXPECT_STREQ(info.name, "");
    EXPECT_FALSE(getFileInfo(&info));
    info.setName("levels", "one.msn");
    EXPECT_STREQ(info.name, "levels\\one.msn");
}

TEST_F(LookupTest, HooksAreAskedInOrderAndTheFirstYesWins) {
    addGetFileInfoHook(hookA);
    addGetFileInfoHook(hookB);
    addGetFileInfoHook(hookC);
    SFileInfo info;
    info.setName("pod", "thing.txt");
    ASSERT_TRUE(getFileInfo(&info));
    // hookB's yes ends the search before hookC is asked. For other.txt below hookB declines too,
    // so the search goes on to hookC.
    EXPECT_EQ(calls, "AB");
    EXPECT_EQ(info.inPod, 1);
    EXPECT_STREQ(info.holder, "VIZART.POD");

    calls.clear();
    info.setName(nullptr, "other.txt");
    EXPECT_TRUE(getFileInfo(&info));
    EXPECT_EQ(calls, "ABC");
}

TEST_F(LookupTest, APodEntryWinsOverTheLooseFileOfTheSameName) {
    // Registered before the loose-file lookup, because the order of registration alone decides
    // which one answers.
    addGetFileInfoHook([](SFileInfo* info) {
        if (strcmp(info->name, "readme.txt") != 0) return false;
        snprintf(info->holder, sizeof info->holder, "COMMON.POD");
        info->inPod = 1;
        return true;
    });
    addGetFileInfoHook(getLocalFileInfo);
    SFileInfo info;
    info.setName(nullptr, "readme.txt");
    ASSERT_TRUE(getFileInfo(&info));
    EXPECT_EQ(info.inPod, 1);
    // With only the loose-file hook the disc file answers.
    getFileInfoHookCount = 0;
    addGetFileInfoHook(getLocalFileInfo);
    // The structure still holds inPod = 1 from the first lookup, so the loose-file lookup has to
    // reset it.
    ASSERT_TRUE(getFileInfo(&info));
    EXPECT_EQ(info.inPod, 0);
}

TEST_F(LookupTest, FiveHooksAtMostTheSixthIsFatal) {
    for (int i = 0; i < kMaxGetFileInfoHooks; ++i) addGetFileInfoHook(hookA);
    EXPECT_EQ(getFileInfoHookCount, 5);
    // The attempt runs in a child process, so its exit with code 10 does not end the test. The
    // (.|\n)* part lets the pattern span the lines between the message and the source position.
    EXPECT_EXIT(addGetFileInfoHook(hookA), testing::ExitedWithCode(10),
                "addGetFileInfoHook - too many!(.|\n)*File: DOSIO line [0-9]+");
}

TEST_F(LookupTest, WarnsWhenTheDiscIsHitDuringPlay) {
    HostOptions saved = hostOptions();
    // The test turns debug output on to capture the warnings. They are only a notice, and the
    // lookup still succeeds. The options are restored at the end of the test, the disk flag in
    // TearDown.
    hostOptions().debugOutput = true;
    gShouldNotHitTheDisk = 1;
    SFileInfo info;
    info.setName(nullptr, "readme.txt");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(getLocalFileInfo(&info));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "**WARNING** You are hitting the disk syncronously\n"
              "**WARNING** Querying for file info for readme.txt\n");
    hostOptions() = saved;
}

// Both calls report 0. The demo disc does hold readme.txt, so for deleteFile this is a refusal and
// not a missing file.
TEST(FileSystem, NothingIsWrittenOnTheConsole) {
    EXPECT_EQ(deleteFile("readme.txt"), 0);
    EXPECT_EQ(makeDirectory("saves"), 0);
}

}  // namespace
