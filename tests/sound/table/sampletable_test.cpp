// The sample table, option files, ".gca" headers and sample sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/files/stream.h"
#include "sound/table/sampletable.h"
#include "tests/support/sound_fixture.h"

namespace {

// Checks sound sample descriptions at four levels: size arithmetic on a single SampleInfo, options
// parsed from text, the binary header of a ".gca" file, and the table built from sample lists. The
// first three work on values and in-memory streams alone. The table tests go through a fixture
// that mounts a pod of generated files, since list rows are matched against what the pod holds.
// The table is global and successive loads add to it, so the fixture empties it before and after
// each test.
TEST(SampleInfo, SamplesToBytesAtPacketBoundaries) {
    struct Case { int format, bits, channels, samples, round, bytes; };
    // Format 6 packs 56 samples into 32 bytes, so 100 samples give 57 unrounded (100 * 32 / 56),
    // 64 when rounded up to whole packets and 32 when rounded down. Format 4 does the same with 28
    // samples in 16 bytes. The last row's product does not fit in 32 bits although its result
    // does, so the multiplication has to be done in a wider type.
    const Case cases[] = {
        {6, 16, 1, 100, 0, 57},  {6, 16, 1, 100, 1, 64},   {6, 16, 1, 100, -1, 32}, {6, 16, 1, 56, 1, 32},
        {6, 16, 1, 0, 1, 0},     {6, 16, 1, 1, 1, 32},     {6, 16, 1, 55, -1, 0},   {4, 16, 1, 28, 0, 16},
        {4, 16, 1, 29, 1, 32},   {5, 16, 2, 64, 0, 72},    {5, 16, 2, 65, -1, 72},  {1, 16, 2, 10, 0, 40},
        {1, 8, 1, 10, 1, 10},    {6, 16, 1, 0x7FFFFFF0, 0, int(0x7FFFFFF0LL * 32 / 56)},
    };
    for (const Case& c : cases) {
        SampleInfo i;
        i.format = c.format;
        i.bits = c.bits;
        i.channels = c.channels;
        EXPECT_EQ(i.samplesToBytes(c.samples, c.round), c.bytes) << c.format << " " << c.samples << " " << c.round;
    }
}

TEST(SampleInfo, LoopTypeAndLengthInSeconds) {
    SampleInfo i;
    i.length = 100;
    EXPECT_EQ(i.loopType(), 0);
    i.loopStart[0] = 0;
    // A start without an end loops the whole sample. Type 2 follows either from an end short of
    // the length (50 of 100) or from a finite loop count, even when the end is the full length.
    EXPECT_EQ(i.loopType(), 1);
    i.loopEnd[0] = 50;
    EXPECT_EQ(i.loopType(), 2);
    i.loopEnd[0] = 100;
    i.loopCount = 2;
    EXPECT_EQ(i.loopType(), 2);
    SampleInfo unknown;
    unknown.sampleRate = 1000;
    // With no length set the result is negative, -1 / 1000 here, so a caller must not take it for
    // a real duration.
    EXPECT_FLOAT_EQ(unknown.lengthInSeconds(), -0.001f);
}

// The buffer starts out empty, so a successful parse reports "" and no message is left over from
// an earlier call.
bool parseSfx(const char* text, SampleInfo& info, std::string& error) {
    CInStreamMemory in(text, int(strlen(text)));
    char e[256] = "";
    bool ok = info.loadOptionsFromSfxFile(in, e);
    error = e;
    return ok;
}

TEST(SfxOptionFile, DistancesAndTheirOrder) {
    struct Case { const char* text; bool ok; float ref, min; const char* error; };
    // Without a minimum distance, refDist = 20 yields 5, the same as maxVol = 4 gives (20 / 4).
    // Since maxVol is turned into a minimum distance, it needs refDist before it and clashes with
    // an earlier minDist. Blank lines count towards the reported line number.
    const Case cases[] = {
        {"refDist = 20\n// later\nminDist = 2\n", true, 20, 2, ""},
        {"refDist = 20\n", true, 20, 5, ""},
        {"refDist=20\nmaxVol = 4\n", true, 20, 5, ""},
        {"maxVol = 4\n", false, 0, 0, "maxVol specified on line 1 without first specifying reference distance"},
        {"refDist = 20\nrefDist = 30\n", false, 0, 0, "Reference distance specified on line 1, then again on line 2"},
        {"minDist = 2\nrefDist = 20\nmaxVol = 2\n", false, 0, 0, "Minimum distance specified on line 1, then again on line 3"},
        {"refDist = 0.01\n", false, 0, 0, "Reference volume distance 0.01 is too small line 1!"},
        {"refDist = 20\nmaxVol = 0.0001\n", false, 0, 0, "maxVol 0.0001 is too small line 2!"},
        {"  \n\nbogus line\n", false, 0, 0, "Error parsing line 3: bogus line"},
    };
    for (const Case& c : cases) {
        SampleInfo i;
        std::string error;
        EXPECT_EQ(parseSfx(c.text, i, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused file has no distances to compare; the zeros in those rows only fill the
        // fields.
        if (c.ok) {
            EXPECT_FLOAT_EQ(i.volRefDist, c.ref);
            EXPECT_FLOAT_EQ(i.volMinDist, c.min);
        }
    }
}

TEST(SfxOptionFile, LengthLoopPriorityAndCacheControl) {
    SampleInfo i;
    std::string error;
    ASSERT_TRUE(parseSfx("length = 560\nLOOP\npriority = 7\ncacheControl = Static\nmaxDist = 99\n", i, error)) << error;
    EXPECT_EQ(i.length, 560);
    EXPECT_EQ(i.loopType(), 1);
    EXPECT_EQ(i.priority, 7);
    EXPECT_EQ(i.cacheControl, 1);
    EXPECT_FLOAT_EQ(i.volMaxDist, 99.0f);
    struct Case { const char* text; const char* error; };
    const Case bad[] = {
        {"length = 0\n", "Invalid length 0 line 1"},
        {"length = 5\nlength = 6\n", "Length 6 doesn't match previously known value of 5, line 2"},
        {"cacheControl = sometimes\n", "Invalid cache type 'sometimes' on line 1"},
        // A word longer than the field is the format's own error, never an overrun.
        {"cacheControl = staticstaticstaticstaticstaticstaticstatic\n",
         "Invalid cache type 'staticstaticstaticstaticstaticS' on line 1"},
    };
    for (const Case& c : bad) {
        // A fresh object for each text, because a length already known would make a different one
        // an error.
        SampleInfo j;
        EXPECT_FALSE(parseSfx(c.text, j, error));
        // For the overlong word only the 20 characters up to the opening quote are compared, which
        // leaves open where the word is cut.
        if (std::string(c.text).find("staticstatic") != std::string::npos)
            EXPECT_EQ(error.substr(0, 20), "Invalid cache type '");
        else
            EXPECT_EQ(error, c.error);
    }
}

TEST(GcaHeader, ReadsTheFieldsAndRefusesShortOrForeignFiles) {
    soundwriter::Adpcm a = soundwriter::encodeAdpcm(soundwriter::synthTone(440, 0.1, 22050, 0.5, 0, false));
    std::vector<uint8_t> gca = soundwriter::writeGca(a, 22050);
    SampleInfo i;
    CInStreamMemory in(gca.data(), int(gca.size()));
    ASSERT_TRUE(i.readGcaHeader(in, "sound\\x.gca"));
    EXPECT_EQ(i.format, 6);
    EXPECT_EQ(i.sampleRate, 22050);
    EXPECT_EQ(i.length, a.length);
    EXPECT_EQ(i.adpcmEndAddr, a.endAddr);
    EXPECT_EQ(i.adpcmPredScale, a.predScale);
    EXPECT_EQ(i.adpcmCoef[13], a.coef[13]);
    EXPECT_EQ(i.dataOffset, 64);
    SampleInfo s;
    // The header takes 64 bytes, so 63 is the longest input that must still be refused.
    CInStreamMemory shortIn(gca.data(), 63);
    EXPECT_FALSE(s.readGcaHeader(shortIn, "sound\\x.gca"));
    // The size stays valid here, so only the changed first byte can cause the refusal.
    gca[0] = 'X';
    CInStreamMemory foreign(gca.data(), int(gca.size()));
    EXPECT_FALSE(s.readGcaHeader(foreign, "sound\\x.gca"));
}

// A pod of ".gca" files and sample lists, mounted for the test.
class SampleTableTest : public testing::Test {
protected:
    void SetUp() override {
        installLookupHooks();
        freeSampleTable();
    }
    void TearDown() override {
        freeSampleTable();
        gPod->unmountPodVolume("TSND.POD");
    }
    // Lists name samples without folder or extension; both are added here. Each file holds 112
    // silent samples, two full packets of 56.
    void mount(const std::vector<std::string>& samples) {
        std::vector<podwriter::PodEntry> entries;
        for (const std::string& s : samples) {
            soundwriter::Adpcm a = soundwriter::encodeAdpcm(std::vector<int16_t>(112, 0));
            entries.push_back({"sound\\" + s + ".gca", soundwriter::writeGca(a, 32000)});
        }
        // A failure here returns from this helper only, and the calling test carries on. The pod
        // name must match the one TearDown unmounts.
        ASSERT_NO_FATAL_FAILURE(mountSoundPod(disc, "TSND.POD", entries));
    }
    static soundwriter::SampleRow row(const std::string& name, int length, int loop, int priority) {
        soundwriter::SampleRow r;
        r.name = name;
        r.length = length;
        r.loop = loop;
        r.priority = priority;
        return r;
    }
    ScratchDisc disc;
};

TEST_F(SampleTableTest, TwoListsMergeSortAndAreSearchedByName) {
    mount({"zeta", "Alpha", "mid", "both"});
    disc.put("sound/samplelist.txt", soundwriter::writeSampleList(
        {row("zeta", 112, 0, 1), row("both", 112, 0, 2), row("ALPHA", 56, 1, 3), row("ghost", 56, 0, 4)}));
    // Loaded second, so its "BOTH" row replaces the earlier "both" despite the different case:
    // length 168 and priority 9 win over 112 and 2.
    disc.put("sound/localized_samplelist.txt", soundwriter::writeSampleList({row("BOTH", 168, 1, 9), row("mid", 56, 0, 5)}));
    loadSampleTable("samplelist.txt");
    loadSampleTable("localized_samplelist.txt");
    // Four rows and two rows, less the one shared name, leave five. The "ghost" row still counts,
    // though it has no pod file.
    ASSERT_EQ(getSampleTableCount(), 5);
    // The row without a pod file has no name and sorts first.
    const char* expected[] = {"", "Alpha", "both", "mid", "zeta"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(getSampleTableEntryName(i), expected[i]) << i;
    SampleInfo b;
    strcpy(b.name, "BoTh");
    ASSERT_TRUE(b.fetchOptionsFromSampleTable());
    EXPECT_STREQ(b.name, "both");  // the pod's spelling
    EXPECT_EQ(b.length, 168);
    EXPECT_EQ(b.priority, 9);
    EXPECT_EQ(b.loopType(), 1);
    SampleInfo a;
    strcpy(a.name, "alpha");
    ASSERT_TRUE(a.fetchOptionsFromSampleTable());
    EXPECT_EQ(a.loopType(), 1);
    // "ghost" lost its name for want of a pod file, and an empty name must not match that nameless
    // row.
    for (const char* missing : {"ghost", "", "nothing"}) {
        SampleInfo m;
        strcpy(m.name, missing);
        EXPECT_FALSE(m.fetchOptionsFromSampleTable()) << missing;
    }
}

TEST_F(SampleTableTest, AMissingListOrBadVersionIsSkippedAndAnOverlongNameIsCorrupt) {
    mount({"one"});
    loadSampleTable("nothere.txt");
    disc.put("sound/v2.txt", "2\n0\n");
    loadSampleTable("v2.txt");
    EXPECT_EQ(getSampleTableCount(), 0);
    std::string longName(70, 'n');
    disc.put("sound/long.txt", soundwriter::writeSampleList({row(longName, 56, 0, 1)}));
    // The loader ends the process on a corrupt table, so EXPECT_EXIT runs it in a child process
    // and matches the exit code and the message on stderr.
    EXPECT_EXIT(loadSampleTable("long.txt"), testing::ExitedWithCode(10), "Sample table long.txt is corrupt");
    // The list announces one row but ends in the middle of it.
    disc.put("sound/cut.txt", "1\n1\n\"one\"\n6 , 16 , 1\n");
    EXPECT_EXIT(loadSampleTable("cut.txt"), testing::ExitedWithCode(10), "Sample table cut.txt is corrupt");
}

}  // namespace
