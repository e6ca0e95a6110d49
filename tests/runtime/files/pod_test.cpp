// Pod archives: the four formats, their corrupt forms, the lookup order and
// the default mount list.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/byteorder.h"
#include "runtime/files/message.h"
#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "runtime/files/strlist.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/podwriter.h"

using podwriter::PodEntry;
using podwriter::PodFormat;

namespace {

// Builds pod archives in memory with podwriter, writes them to a scratch disc and mounts them,
// either in a CPodFile of the test's own or in the global gPod that file lookups go through.
// Damaged pods are made by overwriting fields at fixed offsets in good ones, so those offsets
// depend on the layout and on the order of the sample entries. The later tests cover what gPod
// adds: which volume wins a lookup, mounting again, searches over several volumes and the default
// list with its language fallback.
std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The order is not sorted, so a mount has to sort. The models entry must stay second, because the
// tests for damaged entries change the second record and expect this file to fail.
std::vector<PodEntry> sampleEntries() {
    return {
        {"textures\\Zeta.tga", bytesOf("zeta bytes"), 11, 0},
        {"models\\hero.smf", bytesOf("hero model data!"), 22, 0},
        {"alpha.txt", bytesOf("A"), 33, 0},
        {"system\\galdrith.ini", bytesOf("[Game]\nlives=3\n"), 44, 0},
    };
}

std::vector<unsigned char> pod(PodFormat f, const std::vector<PodEntry>& e) {
    std::vector<unsigned char> out;
    std::string error;
    // This check does not stop the test; after a writer error the bytes are returned as they are
    // and the message is printed.
    EXPECT_TRUE(podwriter::writePod(f, e, "comment", &out, &error)) << error;
    return out;
}

// Failures come back as marker texts, so one string comparison covers open, length and content. An
// entry of length 0 is opened but not read.
std::string readEntry(const SFileInfo& info) {
    CInStreamFile in;
    if (!in.open(info, FILE_MODE_BINARY)) return "<open failed>";
    std::string s(info.length, 0);
    if (info.length && in.read(s.data(), info.length) != info.length) return "<short>";
    return s;
}

class FilesPod : public testing::Test {
protected:
    // gPod outlives each test, so volumes are dropped before and after. The second kill comes
    // before the disc member is destroyed, while the mounted files still exist.
    void SetUp() override {
        installLookupHooks();
        gPod->kill();
    }
    void TearDown() override { gPod->kill(); }
    ScratchDisc disc;
};

}  // namespace

TEST_F(FilesPod, AllFourFormatsMountAndRead) {
    const struct {
        PodFormat format;
        const char* file;
        int code;
    } formats[] = {
        {PodFormat::Pod3, "V3.POD", POD_FORMAT_3},
        {PodFormat::Pod2, "V2.POD", POD_FORMAT_2},
        {PodFormat::Plain, "PLAIN.POD", POD_FORMAT_PLAIN},
        {PodFormat::Epd, "OLD.epd", POD_FORMAT_EPD},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        disc.put(f.file, pod(f.format, sampleEntries()));
        CPodFile volume;
        char reason[kPodErrorTextSize] = {};
        // Stops the test on failure, because the lines below index into the entries.
        ASSERT_EQ(volume.mount(f.file, reason), 1) << reason;
        EXPECT_EQ(volume.formatCode, f.code);
        EXPECT_EQ(volume.fileCount, 4);
        EXPECT_STREQ(volume.comment, "comment");
        // Sorted by name without regard to case.
        EXPECT_STREQ(volume.entries[0].name, "alpha.txt");
        EXPECT_STREQ(volume.entries[3].name, "textures\\Zeta.tga");
        for (const PodEntry& e : sampleEntries()) {
            int i = volume.find(e.name.c_str());
            ASSERT_GE(i, 0) << e.name;
            SFileInfo info;
            // The name is set first and fillFileInfo then adds the place of entry i, which is
            // enough to open the file without another lookup.
            info.setName(nullptr, e.name.c_str());
            volume.fillFileInfo(i, &info);
            EXPECT_EQ(info.inPod, 1);
            EXPECT_EQ(readEntry(info), std::string(e.data.begin(), e.data.end()));
            // Only POD3 and POD2 give each entry a time of its own. For the other two, every entry
            // takes the holderTag of its volume.
            bool ownTimes = f.format == PodFormat::Pod3 || f.format == PodFormat::Pod2;
            EXPECT_EQ(info.entryTime, ownTimes ? (int)e.time : volume.holderTag);
        }
        EXPECT_EQ(volume.find("MODELS\\HERO.SMF"), volume.find("models\\hero.smf"));
        EXPECT_EQ(volume.find("missing"), -1);
    }
}

TEST_F(FilesPod, EmptyPodMounts) {
    for (PodFormat f : {PodFormat::Pod3, PodFormat::Pod2, PodFormat::Plain, PodFormat::Epd}) {
        // The EPD form is also written under a .POD name here, and must still mount with no
        // entries.
        disc.put("EMPTY.POD", pod(f, {}));
        CPodFile volume;
        EXPECT_EQ(volume.mount("EMPTY.POD", nullptr), 1);
        EXPECT_EQ(volume.fileCount, 0);
    }
}

// A pod whose names carry no terminator: a POD3 or POD2 names block without
// a single zero byte, or a plain name of 32 characters that fills its field.
std::vector<unsigned char> unterminatedNames(PodFormat f) {
    if (f == PodFormat::Plain) {
        // A plain name field is 32 bytes, and the first starts at 84. A 31-character name leaves
        // its terminator at byte 115, and the X put there fills the field.
        std::vector<unsigned char> plain = pod(f, {{std::string(31, 'n'), bytesOf("x"), 0, 0}});
        plain[84 + 31] = 'X';
        return plain;
    }
    // With one entry of 20 bytes and the 4 bytes of "abc" and its zero, the names block of a POD2
    // ends at 96 + 20 + 4 = 120. In a POD3 the directory start is read from byte 264, as it comes
    // after the data.
    std::vector<unsigned char> bytes = pod(f, {{"abc", bytesOf("z"), 0, 0}});
    // The one name's terminator is the last byte of the names block.
    const size_t end = f == PodFormat::Pod3 ? byteorder::readLE32(&bytes[264]) + 20 + 4 : 96 + 20 + 4;
    // Guards the offset sum: if the writer's layout changes, this fails before a wrong byte is
    // overwritten.
    EXPECT_EQ(bytes[end - 1], 0);
    bytes[end - 1] = 'd';
    return bytes;
}

// Damaged pods: each fails with its reason and leaves an empty volume.
TEST_F(FilesPod, CorruptPodsFailCleanly) {
    struct Damage {
        const char* what;
        PodFormat format;
        size_t at;  // a 32-bit field to overwrite, or a length to cut to
        uint32_t value;
        bool truncate;
        const char* reason;
    };
    std::vector<unsigned char> p3 = pod(PodFormat::Pod3, sampleEntries());
    // Valid for every POD3 case below, since each is rebuilt from the same sample entries and so
    // has its directory at the same place.
    const uint32_t dir3 = byteorder::readLE32(&p3[264]);
    // POD3 keeps its file count at 88 and the size of its names block at 272; a size of 2 cannot
    // hold four names, which need a byte each at the least. A plain record has 40 bytes, with the
    // size at 32 and the offset at 36, so 84 + 40 + 36 is the offset of the second entry. An
    // offset of 10 points back into the header.
    const Damage cases[] = {
        {"10,000,000 files", PodFormat::Pod3, 88, 10000000, false, "File is corrupt"},
        {"more files than fit", PodFormat::Pod3, 88, 5000, false, "File is corrupt"},
        {"names size below count", PodFormat::Pod3, 272, 2, false, "File is corrupt"},
        {"names past the end", PodFormat::Pod3, 272, 900, false, "File is corrupt"},
        {"name offset outside names", PodFormat::Pod3, dir3 + 20, 5000, false, "File is corrupt"},
        {"pod3 truncated header", PodFormat::Pod3, 200, 0, true, "I/O Error accessing file, or file is corrupt"},
        {"pod3 names without a terminator", PodFormat::Pod3, 0, 0, false, "File is corrupt"},
        {"pod2 names block too small", PodFormat::Pod2, 96 + 8, 100, false, "File is corrupt"},
        {"pod2 names without a terminator", PodFormat::Pod2, 0, 0, false, "File is corrupt"},
        {"plain entry past the end", PodFormat::Plain, 84 + 40 + 36, 100000, false, "File is corrupt"},
        {"plain entry inside the header", PodFormat::Plain, 84 + 36, 10, false, "File is corrupt"},
        {"plain size too large", PodFormat::Plain, 84 + 32, 1000000000, false, "File is corrupt"},
        {"plain count too large", PodFormat::Plain, 0, 10000000, false, "File is corrupt"},
        {"plain truncated header", PodFormat::Plain, 50, 0, true, "I/O Error accessing file, or file is corrupt"},
        {"plain 32-character name", PodFormat::Plain, 0, 0, false, "File is corrupt"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Each case starts from a fresh good pod, so damage never adds up.
        std::vector<unsigned char> bytes = pod(d.format, sampleEntries());
        if (d.truncate) bytes.resize(d.at);
        else if (d.at) podwriter::setLE32(bytes, d.at, d.value);
        else bytes = unterminatedNames(d.format);
        const char* name = d.format == PodFormat::Epd ? "BAD.EPD" : "BAD.POD";
        disc.put(name, bytes);
        CPodFile volume;
        char reason[kPodErrorTextSize] = {};
        EXPECT_EQ(volume.mount(name, reason), 0);
        EXPECT_STREQ(reason, d.reason);
        EXPECT_EQ(volume.fileCount, 0);
        // A failed mount must not keep tables it had begun to fill; both pointers and the count
        // are back at their empty state.
        EXPECT_EQ(volume.entries, nullptr);
        EXPECT_EQ(volume.names, nullptr);
        disc.remove(name);
    }
    CPodFile volume;
    char reason[kPodErrorTextSize] = {};
    EXPECT_EQ(volume.mount("NOPE.POD", reason), 0);
    EXPECT_STREQ(reason, "File not found");
}

// Names as long as their field allows, an EPD name that fills its field,
// and a names block whose last name runs to its end, give terminated names.
TEST_F(FilesPod, NamesAreTerminated) {
    // These are the longest names that still leave room for a terminator in the 32-byte plain
    // field and the 64-byte EPD field.
    std::string name31(31, 'n'), name63(63, 'e');
    disc.put("P.POD", pod(PodFormat::Plain, {{name31, bytesOf("x"), 0, 0}}));
    std::vector<unsigned char> epd = pod(PodFormat::Epd, {{name63, bytesOf("y"), 0, 0}});
    // The first EPD record starts at 272, so this is the last byte of its name. The name now has
    // 64 characters and needs a 65th byte for its terminator once it is in memory.
    epd[272 + 63] = 'E';  // EPD names need no terminator in their field
    disc.put("E.EPD", epd);
    // The names block comes last in the file and holds "abc", a zero, "xy" and a zero. Replacing
    // the final zero gives "xyz" with no end of its own. This mounts because the block still has a
    // zero after "abc"; a block with none is refused in the test above.
    std::vector<unsigned char> p3 = pod(PodFormat::Pod3, {{"abc", bytesOf("z"), 0, 0}, {"xy", bytesOf("w"), 0, 0}});
    ASSERT_EQ(p3.back(), 0);
    p3.back() = 'z';  // the last name runs to the end of the block
    disc.put("OPEN.POD", p3);

    CPodFile a, c, d;
    ASSERT_EQ(a.mount("P.POD", nullptr), 1);
    EXPECT_EQ(std::string(a.entries[0].name), name31);
    ASSERT_EQ(c.mount("E.EPD", nullptr), 1);
    EXPECT_EQ(std::string(c.entries[0].name), name63 + "E");
    ASSERT_EQ(d.mount("OPEN.POD", nullptr), 1);
    EXPECT_STREQ(d.entries[0].name, "abc");
    EXPECT_STREQ(d.entries[1].name, "xyz");
}

// POD3, POD2 and EPD entries are not checked at mount: a pod with an entry
// past its end mounts, every other entry reads, and only the open of the
// bad one fails.
TEST_F(FilesPod, EntriesPastTheEndMountButDoNotOpen) {
    std::vector<unsigned char> p3 = pod(PodFormat::Pod3, sampleEntries());
    const uint32_t dir3 = byteorder::readLE32(&p3[264]);
    // POD3 and POD2 records have 20 bytes, with the size at 4 and the offset at 8; EPD records
    // have 80, with the size at 64 and the offset at 68. The size 0xFFFFFFF0 is the wrap case:
    // added to an offset in 32 bits it gives the offset minus 16, which looks as if it lay inside
    // the file.
    const struct {
        const char* what;
        PodFormat format;
        size_t at;  // a 32-bit field of the second entry in the file
        uint32_t value;
    } cases[] = {
        {"pod3 offset past the end", PodFormat::Pod3, dir3 + 20 + 8, 0x7FFFFFF0},
        {"pod3 size past the end", PodFormat::Pod3, dir3 + 20 + 4, 100000},
        {"pod3 size wraps", PodFormat::Pod3, dir3 + 20 + 4, 0xFFFFFFF0},
        {"pod2 offset past the end", PodFormat::Pod2, 96 + 20 + 8, 0xFFFFFFF0},
        {"pod2 size past the end", PodFormat::Pod2, 96 + 20 + 4, 0x7FFFFFFF},
        {"epd offset past the end", PodFormat::Epd, 272 + 80 + 68, 0x7FFFFFFF},
        {"epd size past the end", PodFormat::Epd, 272 + 80 + 64, 0x10000000},
    };
    const std::vector<PodEntry> entries = sampleEntries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = pod(c.format, entries);
        podwriter::setLE32(bytes, c.at, c.value);
        const char* name = c.format == PodFormat::Epd ? "LONG.EPD" : "LONG.POD";
        disc.put(name, bytes);
        char reason[kPodErrorTextSize] = {};
        // Mounted in gPod and not in a local volume, because opening by name goes through the
        // global lookup.
        ASSERT_EQ(gPod->mountPodVolume(name, reason), 1) << reason;
        EXPECT_EQ(gPod->getVolume(0)->fileCount, 4);
        for (const PodEntry& e : entries) {
            SFileInfo info;
            info.setName(nullptr, e.name.c_str());
            ASSERT_TRUE(getFileInfo(&info)) << e.name;  // every entry is found
            CInStreamFile in;
            // The lookup has already succeeded for the damaged entry too. The failure must show
            // only at the open, and the stream must report it through ok as well.
            if (e.name == entries[1].name) {
                EXPECT_EQ(in.open(e.name.c_str(), FILE_MODE_BINARY), 0);
                EXPECT_EQ(in.ok(), 0);
            } else {
                EXPECT_EQ(readEntry(info), std::string(e.data.begin(), e.data.end())) << e.name;
            }
        }
        // Unmounts before the file is removed, and makes the next case's pod volume 0 again.
        gPod->kill();
        disc.remove(name);
    }
}

TEST_F(FilesPod, LookupOrderAndRemounting) {
    disc.put("FIRST.POD", pod(PodFormat::Pod3, {{"shared.txt", bytesOf("first"), 0, 0}}));
    disc.put("SECOND.POD", pod(PodFormat::Pod2, {{"Shared.TXT", bytesOf("second"), 0, 0},
                                                 {"only2.txt", bytesOf("2"), 0, 0}}));
    disc.put("shared.txt", std::string("loose"));
    disc.put("loose.txt", std::string("on disc"));
    char reason[kPodErrorTextSize];
    ASSERT_EQ(gPod->mountPodVolume("FIRST.POD", reason), 1);
    ASSERT_EQ(gPod->mountPodVolume("SECOND.POD", reason), 1);

    auto lookup = [](const char* name) {
        SFileInfo info;
        info.setName(nullptr, name);
        return getFileInfo(&info) ? readEntry(info) : std::string("<none>");
    };
    EXPECT_EQ(lookup("SHARED.txt"), "first");  // the pod mounted first wins, over the disc too
    EXPECT_EQ(lookup("only2.txt"), "2");
    EXPECT_EQ(lookup("loose.txt"), "on disc");
    EXPECT_EQ(lookup("absent.txt"), "<none>");
    int index = -1;
    // The volume comes back as the result and the entry number through the pointer; "only2.txt" is
    // only in the second pod.
    EXPECT_EQ(gPod->findFile(nullptr, "only2.txt", &index), gPod->getVolume(1));

    // Mounting again replaces the volume and moves it to the end.
    ASSERT_EQ(gPod->mountPodVolume("first.pod", reason), 1);
    EXPECT_EQ(gPod->getVolumeCount(), 2);
    EXPECT_EQ(lookup("shared.txt"), "second");
    EXPECT_TRUE(gPod->isPodVolumeMounted("FIRST.POD"));
    // Volume names match without regard to case, here as in the mount above. With SECOND.POD gone,
    // the remounted first pod wins again.
    gPod->unmountPodVolume("Second.pod");
    EXPECT_FALSE(gPod->isPodVolumeMounted("SECOND.POD"));
    EXPECT_EQ(lookup("shared.txt"), "first");
    // Unmounting a pod that was never mounted changes nothing.
    gPod->unmountPodVolume("never.pod");
    EXPECT_EQ(gPod->getVolumeCount(), 1);

    gPod->remountAllPods();
    EXPECT_EQ(lookup("shared.txt"), "first");
    // The file is replaced while its pod is mounted. Its 19 bytes are fewer than the 84 that come
    // before a plain pod's first record, so the remount runs out of data, and that is fatal. The
    // pattern accepts either spelling of the path.
    disc.put("FIRST.POD", std::string("junk that is no pod"));
    EXPECT_EXIT(gPod->remountAllPods(), testing::ExitedWithCode(10), "Can't re-mount (first\\.pod|FIRST\\.POD): I/O Error accessing file");
}

// The name index built at mount answers every name as the binary search of
// the sorted entries does: hits in any case, names held twice or three times
// (in differing case), bytes from 0x80 up, names that differ only in the
// last character, and misses.
TEST_F(FilesPod, TheNameIndexAnswersAsTheBinarySearch) {
    // A fixed seed gives the same names on every run, so a failure can be repeated. The shift
    // drops the low bits, which repeat quickly in a generator of this kind.
    u32 seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const char alphabet[] = "abcXYZ_\\.09\xE9\xC9";
    auto randomName = [&]() {
        std::string n;
        // One is taken off the size so that the string's own terminator is never picked; a zero
        // would cut a name short.
        for (int len = 1 + (int)(next() % 12); len > 0; --len) n += alphabet[next() % (sizeof alphabet - 1)];
        return n;
    };
    std::vector<PodEntry> entries;
    std::vector<std::string> queries;
    // Every 7th name gets a twin in swapped case and every 21st a third copy, which makes 3000 +
    // 429 + 143 = 3572 entries.
    for (int i = 0; i < 3000; ++i) {
        std::string n = randomName();
        entries.push_back({n, bytesOf("d" + std::to_string(i)), (uint32_t)i, 0});
        if (i % 7 == 0) {  // the same name again, in another case
            std::string twin = n;
            // The casts matter for bytes from 0x80 up: as a signed char they are negative, and the
            // character functions are not defined for those.
            for (char& c : twin) c = (char)(isupper((unsigned char)c) ? tolower((unsigned char)c) : toupper((unsigned char)c));
            entries.push_back({twin, bytesOf("t"), (uint32_t)i + 100000, 0});
            if (i % 21 == 0) entries.push_back({n, bytesOf("3"), (uint32_t)i + 200000, 0});
        }
        // Four queries per name: the name and its upper-case form must hit, the name with "q" must
        // miss because the alphabet has no q, and the random one may do either.
        queries.push_back(n);
        queries.push_back(n + "q");
        std::string upper = n;
        for (char& c : upper) c = (char)toupper((unsigned char)c);
        queries.push_back(upper);
        queries.push_back(randomName());
    }
    for (PodFormat f : {PodFormat::Pod3, PodFormat::Plain}) {
        disc.put("MANY.POD", pod(f, entries));
        CPodFile volume;
        ASSERT_EQ(volume.mount("MANY.POD", nullptr), 1);
        int hits = 0;
        for (const std::string& q : queries) {
            // Both calls must give the same index, not just both find something. This matters for
            // names held two or three times, where several indices would match.
            const int expected = volume.searchSorted(q.c_str());
            ASSERT_EQ(volume.find(q.c_str()), expected) << q;
            hits += expected >= 0;
        }
        // The names and their upper-case forms give 6000 hits, and some random queries add to
        // them. At least 3000 of the 12000 queries miss, so both outcomes are covered.
        EXPECT_GT(hits, 6000);
        EXPECT_LT(hits, (int)queries.size());
    }
}

TEST_F(FilesPod, HundredVolumesAtMost) {
    char reason[kPodErrorTextSize];
    // Runs one step past the limit on purpose. Only the last mount fails, and its text is still in
    // reason after the loop.
    for (int i = 0; i <= CPod::kMaxVolumes; ++i) {
        std::string name = "P" + std::to_string(i) + ".POD";
        disc.put(name, pod(PodFormat::Pod3, {{"f" + std::to_string(i), bytesOf("x"), 0, 0}}));
        int result = gPod->mountPodVolume(name.c_str(), reason);
        EXPECT_EQ(result, i < CPod::kMaxVolumes ? 1 : 0);
    }
    EXPECT_STREQ(reason, "Too many PODs already mounted");
    EXPECT_EQ(gPod->getVolumeCount(), CPod::kMaxVolumes);
}

TEST_F(FilesPod, SearchAndShortFileList) {
    disc.put("A.POD", pod(PodFormat::Pod3, {{"levels\\one.lvl", bytesOf("1"), 0, 0},
                                            {"levels\\two.lvl", bytesOf("2"), 0, 0},
                                            {"levels\\notes.txt", bytesOf("n"), 0, 0}}));
    disc.put("B.POD", pod(PodFormat::Pod2, {{"LEVELS\\ONE.LVL", bytesOf("1b"), 0, 0},
                                            {"levels\\three.lvl", bytesOf("3"), 0, 0}}));
    ASSERT_EQ(gPod->mountPodVolume("A.POD", nullptr), 1);
    ASSERT_EQ(gPod->mountPodVolume("B.POD", nullptr), 1);

    SPodFileSearch search;
    std::vector<std::string> found;
    // Patterns are split at the semicolon, and the space after it is ignored. The first pattern
    // goes through all volumes before the second starts, so notes.txt comes last although it is in
    // the first pod. The search does not merge names: one.lvl appears once for each pod.
    for (bool more = gPod->findFirstFile("levels\\*.lvl; levels\\*.txt", &search); more;
         more = gPod->findNextFile(&search))
        found.push_back(search.info.name);
    EXPECT_EQ(found, (std::vector<std::string>{"levels\\one.lvl", "levels\\two.lvl", "LEVELS\\ONE.LVL",
                                               "levels\\three.lvl", "levels\\notes.txt"}));
    // The end of a search empties the name, and so does a search with an empty pattern.
    EXPECT_STREQ(search.info.name, "");
    EXPECT_FALSE(gPod->findFirstFile("", &search));
    EXPECT_STREQ(search.info.name, "");

    CStrList list;
    // The short list drops the folder from each name and keeps the first of those equal without
    // regard to case.
    buildFileListShort(&list, "levels", "*.lvl");
    ASSERT_EQ(list.getCount(), 3);  // one.lvl once, though it is in both pods
    EXPECT_STREQ(list.get(0), "one.lvl");
    EXPECT_STREQ(list.get(1), "two.lvl");
    EXPECT_STREQ(list.get(2), "three.lvl");
}

namespace {
// Puts the full default set on the disc except the names in skip. Each pod holds one entry named
// after its pod, so no two of them compete in a lookup.
void putDefaultPods(ScratchDisc& disc, const std::vector<std::string>& skip) {
    const char* names[] = {"VIZENPKG.POD", "VIZPKG.POD", "VIZENSND.POD", "VIZART.POD", "VIZMODEL.POD",
                           "VIZSET.POD", "VIZSOUND.POD", "LANGUAGE.POD", "COMMON.POD"};
    for (const char* n : names) {
        bool skipped = false;
        for (const std::string& s : skip) skipped |= s == n;
        if (!skipped) disc.put(n, pod(PodFormat::Pod3, {{std::string("from\\") + n, bytesOf(n), 0, 0}}));
    }
}
}  // namespace

// The default list on a French console without French pods: the English
// ones are mounted in their place, and the lookup order is the mount order.
TEST_F(FilesPod, DefaultPodsFallBackToEnglish) {
    putDefaultPods(disc, {});
    // The language is a global option that init reads, so it is set back right after the call to
    // keep later tests in English.
    hostOptions().language = OS_LANG_FRENCH;
    gPod->init();
    hostOptions().language = OS_LANG_ENGLISH;
    ASSERT_EQ(gPod->getVolumeCount(), 9);
    // Volumes 0 and 2 are the places of the language pods, and the English ones stand there.
    EXPECT_STREQ(gPod->getVolume(0)->path, "VIZENPKG.POD");
    EXPECT_STREQ(gPod->getVolume(2)->path, "VIZENSND.POD");
    EXPECT_STREQ(gPod->getVolume(8)->path, "COMMON.POD");
    gPod->init();  // already mounted: nothing more
    EXPECT_EQ(gPod->getVolumeCount(), 9);
}

TEST_F(FilesPod, OptionalPodsMayBeMissingRequiredOnesMayNot) {
    putDefaultPods(disc, {"VIZENPKG.POD", "VIZPKG.POD", "VIZENSND.POD"});
    gPod->init();
    // Nine default pods less the three left out; init passes over those without an error.
    EXPECT_EQ(gPod->getVolumeCount(), 6);
    // Needed before the second init, which adds nothing while the default pods are mounted and so
    // would not notice that COMMON.POD is gone.
    gPod->kill();
    disc.remove("COMMON.POD");
    EXPECT_EXIT(gPod->init(), testing::ExitedWithCode(10), "Can't mount COMMON.POD: File not found");
}
