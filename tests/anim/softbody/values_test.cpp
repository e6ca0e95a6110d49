// Soft-body values files (versions 9 to 12, written by the ".sbs" writer and
// read by the game's reader), list files and their cache, the fatal stops,
// and names cut to their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "anim/softbody/sbvalues.h"
#include "runtime/files/stream.h"
#include "tests/anim/softbody/softbody_fixture.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/sbswriter.h"

namespace {

using sbtest::SValues;

class SoftBodyValues : public sbtest::SoftBodyTest {};
class SoftBodyDemoDisc : public sbtest::SoftBodyTest {};

// Two bones whose settings all differ from the defaults the version 9 row expects: spheres 0
// against 1, collision 0 against 1, roll 0.9 against 0.6, and so on. A setting the reader skips
// for a version therefore shows up as its default. Only the version changes from call to call, so
// keep new values off the defaults too.
sbs::Values twoBones(int version) {
    sbs::Values v;
    v.version = version;
    v.settings = {0, 0, 0.25f, 3, 1, 0.9f};
    sbs::Bone a = sbtest::bone("Bip01 Pelvis", 4, {0, 0.3f, 0}, 0.4f);
    a.spring = 150;
    a.jointMass = 5;
    a.endMass = 3;
    // The reverse of what a version 9 bone ends up with (1 at the end, 0 at the joint), so the
    // test can tell whether these two flags were read.
    a.sphereAtEnd = 0;
    a.sphereAtJoint = 1;
    sbs::Bone b = sbtest::bone("Bip01 Spine", 5, {0, 1, 0}, 0.2f);
    b.inertial = 0.5f;
    v.bones = {a, b};
    return v;
}

TEST_F(SoftBodyValues, EachVersionReadsItsFieldsAndKeepsTheRestAtTheirDefaults) {
    struct Case {
        int version;
        int spheres, collision;
        float follow;
        int filter, shoulder;
        float roll;
        bool jointSphere;
    } cases[] = {
        // Version 9: no settings, every bone one sphere at its end.
        {9, 1, 1, 0.0f, 0, 0, 0.6f, false},
        // Version 10: the settings line is read and has no effect.
        {10, 1, 1, 0.0f, 0, 0, 0.6f, true},
        // Version 11: all but the roll factor, which stays 0.6.
        {11, 0, 0, 0.25f, 3, 1, 0.6f, true},
        {12, 0, 0, 0.25f, 3, 1, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SValues v(twoBones(c.version));
        const SSoftBsimValuesList& l = v.list;
        EXPECT_EQ(l.spheresWanted, c.spheres);
        EXPECT_EQ(l.levelCollision, c.collision);
        EXPECT_FLOAT_EQ(l.followGain, c.follow);
        EXPECT_EQ(l.inertialFilterRate, c.filter);
        EXPECT_EQ(l.shoulderServo, c.shoulder);
        EXPECT_FLOAT_EQ(l.rollFactor, c.roll);
        ASSERT_EQ(l.count, 2);
        const SSoftBsimValues& a = l.entries[0];
        EXPECT_STREQ(a.name, "Bip01 Pelvis");
        EXPECT_EQ(a.boneIndex, 4);
        EXPECT_FLOAT_EQ(a.springGain, 150);
        // twoBones leaves damping, gravity, friction and drag alone, so 10, 32, 0.8 and 4 are
        // default values, and the test depends on them staying so.
        EXPECT_FLOAT_EQ(a.dampGain, 10);
        EXPECT_FLOAT_EQ(a.gravity, 32);
        EXPECT_FLOAT_EQ(a.contactRadius, 0.4f);
        EXPECT_FLOAT_EQ(a.boneVector.y, 0.3f);
        EXPECT_FLOAT_EQ(a.springVector.y, 0.3f);
        EXPECT_FLOAT_EQ(a.jointMass, 5);
        EXPECT_FLOAT_EQ(a.endMass, 3);
        EXPECT_FLOAT_EQ(a.friction, 0.8f);
        EXPECT_FLOAT_EQ(a.bodyDrag, 4);
        EXPECT_EQ(a.sphereAtEnd, c.jointSphere ? 0 : 1);
        EXPECT_EQ(a.sphereAtJoint, c.jointSphere ? 1 : 0);
        EXPECT_STREQ(l.entries[1].name, "Bip01 Spine");
        // Only the second bone is given 0.5. Finding it there shows the reader was still in step
        // with the text after a whole first entry, in each version's layout.
        EXPECT_FLOAT_EQ(l.entries[1].inertialGain, 0.5f);
    }
}

// The writer puts out whatever version it is given, which is how the reader can be fed 13 and 8,
// one step past either end of the accepted 9 to 12.
TEST_F(SoftBodyValues, TheVersionIsCheckedWhenTheFirstEntryIsRead) {
    sbs::Values empty;
    empty.version = 13;
    SValues none(empty);
    EXPECT_EQ(none.list.count, 0) << "no entry, no check";
    // The fatal stop ends the process, so EXPECT_EXIT runs the load in a child process and checks
    // its exit code 10 and what it wrote to stderr. The test itself goes on afterwards.
    EXPECT_EXIT(SValues v(twoBones(13)), testing::ExitedWithCode(10), "Invalid file version");
    EXPECT_EXIT(SValues v(twoBones(8)), testing::ExitedWithCode(10), "Old file version");
}

TEST_F(SoftBodyValues, EntriesPastTheBodysBonesAreFatal) {
    sbs::Values v;
    // Indices 0 to 21 fill the list to its limit exactly. The temporary name string may die after
    // this statement because the bone keeps its own copy.
    for (int i = 0; i < 22; ++i) v.bones.push_back(sbtest::bone(("b" + std::to_string(i)).c_str(), i, {0, 1, 0}));
    SValues full(v);
    EXPECT_EQ(full.list.count, 22);
    v.bones.push_back(sbtest::bone("one too many", 22, {0, 1, 0}));
    EXPECT_EXIT(SValues over(v), testing::ExitedWithCode(10), "SSoftBsimValuesList::load - 23 entries, at most 22");
}

TEST_F(SoftBodyValues, LongNamesAreCutToTheirFieldAndTheNextLineStillReads) {
    sbs::Values v = twoBones(12);
    v.bones[0].name = std::string(45, 'n');
    SValues l(v);
    ASSERT_EQ(l.list.count, 2);
    EXPECT_EQ(std::string(l.list.entries[0].name), std::string(30, 'n'));
    // The 15 characters cut from the 45-character name must still be consumed. Left in the stream,
    // they would be taken for the fields that follow, and this index would not read as 4.
    EXPECT_EQ(l.list.entries[0].boneIndex, 4);
    EXPECT_STREQ(l.list.entries[1].name, "Bip01 Spine");
}

class SoftBodyCacheTest : public sbtest::SoftBodyTest {
protected:
    void SetUp() override {
        SoftBodyTest::SetUp();
        installLookupHooks();
        disc = new ScratchDisc();
    }
    // The cache is emptied while the scratch disc still exists. The base TearDown resets the
    // manager once more, so a reset has to work on an empty cache as well.
    void TearDown() override {
        resetSoftBSimManager();
        delete disc;
        SoftBodyTest::TearDown();
    }
    // Writes a list file and the values files it names, all under models/. The list is a count
    // line followed by one "file state" line per state: one dead state gives "1", then "v.sbv
    // dead". All values files hold the same two bones, so lists can be told apart by state name
    // but not by content.
    void putBody(const std::string& list, const std::vector<std::pair<std::string, std::string>>& states) {
        std::string text = std::to_string(states.size()) + "\n";
        for (const auto& s : states) {
            text += s.first + " " + s.second + "\n";
            disc->put("models/" + s.first, sbs::writeValues(twoBones(12)));
        }
        disc->put("models/" + list, text);
    }
    ScratchDisc* disc = nullptr;
};

TEST_F(SoftBodyCacheTest, AListFileLoadsOnceAndAnswersByState) {
    putBody("hero.sbs", {{"hero_hurt.sbv", "hurt"}, {"hero_dead.sbv", "dead"}});
    // A null state asks for the first one in the file, here "hurt".
    SSoftBsimValuesList* first = getSoftBsimValuesList("hero.sbs", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->stateName, "hurt");
    EXPECT_EQ(softBsimFileListCount(), 1);
    EXPECT_EQ(getSoftBsimValuesList("HERO.SBS", "hurt"), first) << "another letter case, the same slot";
    SSoftBsimValuesList* dead = getSoftBsimValuesList("hero.sbs", "DEAD");
    ASSERT_NE(dead, nullptr);
    EXPECT_STREQ(dead->stateName, "dead");
    // An unknown state in a known file gives null, and the file keeps its one slot.
    EXPECT_EQ(getSoftBsimValuesList("hero.sbs", "grabbed"), nullptr);
    EXPECT_EQ(softBsimFileListCount(), 1);
    // A missing file is no soft body, and is not cached.
    EXPECT_EQ(getSoftBsimValuesList("ghost.sbs", "dead"), nullptr);
    EXPECT_EQ(softBsimFileListCount(), 1);
    resetSoftBSimManager();
    EXPECT_EQ(softBsimFileListCount(), 0);
}

TEST_F(SoftBodyCacheTest, StateNamesAreCutToSevenCharactersAndTheLineReadsOn) {
    putBody("long.sbs", {{"long_a.sbv", "grabbedTooLong"}, {"long_b.sbv", "dead"}});
    SSoftBsimValuesList* grabbed = getSoftBsimValuesList("long.sbs", "grabbed");
    ASSERT_NE(grabbed, nullptr);
    EXPECT_STREQ(grabbed->stateName, "grabbed");
    ASSERT_NE(getSoftBsimValuesList("long.sbs", "dead"), nullptr);
    // A values file name past its field is cut, the rest of the word skipped,
    // and the state still read: the cut name is what cannot be opened.
    const std::string longName = std::string(70, 'v') + ".sbv";
    // Written by hand, since putBody would also create the values file, and here the open has to
    // fail. The name has 74 characters; 63 are kept, so the ".sbv" ending is lost too. The newline
    // in the expected message proves nothing follows the 63rd.
    disc->put("models/cut.sbs", "1\n" + longName + " hurt\n");
    EXPECT_EXIT(getSoftBsimValuesList("cut.sbs", "hurt"), testing::ExitedWithCode(10),
                "SSoftBsimValuesList::load - Can't open " + std::string(63, 'v') + "\n");
}

TEST_F(SoftBodyCacheTest, AnEleventhListFileIsFatal) {
    // All eleven lists share one values file, so the limit being tested is on list files. The loop
    // below takes the ten slots, leaving none for b10.sbs.
    for (int i = 0; i < 11; ++i) putBody("b" + std::to_string(i) + ".sbs", {{"v.sbv", "dead"}});
    for (int i = 0; i < 10; ++i) ASSERT_NE(getSoftBsimValuesList(("b" + std::to_string(i) + ".sbs").c_str(), "dead"), nullptr);
    EXPECT_EXIT(getSoftBsimValuesList("b10.sbs", "dead"), testing::ExitedWithCode(10),
                "Soft body sim values cache overflow!");
}

TEST_F(SoftBodyCacheTest, MoreStatesThanAListHoldsAndMissingValuesFilesAreFatal) {
    std::vector<std::pair<std::string, std::string>> states;
    for (int i = 0; i < 15; ++i) states.push_back({"s" + std::to_string(i) + ".sbv", "st" + std::to_string(i)});
    putBody("fifteen.sbs", states);
    ASSERT_NE(getSoftBsimValuesList("fifteen.sbs", "st14"), nullptr);
    states.push_back({"s15.sbv", "st15"});
    putBody("sixteen.sbs", states);
    // No state is asked for, yet the load still stops: the count is checked for the file as a
    // whole, not when a late state is looked up.
    EXPECT_EXIT(getSoftBsimValuesList("sixteen.sbs", nullptr), testing::ExitedWithCode(10),
                "SSoftBsimValuesFileList::load - sixteen.sbs has 16 states, at most 15");
    // A list that names a missing values file is fatal, whereas a missing list file just returns
    // null.
    disc->put("models/broken.sbs", "1\nmissing.sbv dead\n");
    EXPECT_EXIT(getSoftBsimValuesList("broken.sbs", "dead"), testing::ExitedWithCode(10),
                "SSoftBsimValuesList::load - Can't open missing.sbv");
}

TEST_F(SoftBodyDemoDisc, TheFiguresListNamesItsDeadAndHurtValues) {
    installLookupHooks();
    SSoftBsimValuesList* dead = getSoftBsimValuesList("figure.sbs", "dead");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->count, 9);
    EXPECT_STREQ(dead->entries[0].name, "pelvis");
    // The dead pelvis has no spring at all, while the hurt one below must have some.
    EXPECT_FLOAT_EQ(dead->entries[0].springGain, 0.0f);
    EXPECT_FLOAT_EQ(dead->rollFactor, 0.6f);
    SSoftBsimValuesList* hurt = getSoftBsimValuesList("figure.sbs", "hurt");
    ASSERT_NE(hurt, nullptr);
    EXPECT_GT(hurt->entries[0].springGain, 0.0f);
    EXPECT_EQ(getSoftBsimValuesList("figure.sbs", nullptr), dead) << "the first state is the default";
    resetSoftBSimManager();
}

// The description parser refuses what the game's reader would silently cut (long names) or stop on
// (old versions, too many bones). It works on text alone, so no fixture is needed.
TEST(SoftBodyWriter, DescriptionsPastTheGamesLimitsAreRefused) {
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"a long state name", "list a.sbs\nstate grabbedx a.sbv\n", "line 2: a state name has 1 to 7 characters"},
        {"an old version", "list a.sbs\nstate dead a.sbv version=8\n", "line 2: versions are 9 to 12"},
        {"a long bone name", "list a.sbs\nstate dead a.sbv\nbone \"" + std::string(31, 'x') + "\"\n",
         "line 3: a bone name has 1 to 30 characters"},
        {"an unknown key", "list a.sbs\nstate dead a.sbv\nbone x wobble=1\n", "line 3: bad key wobble=1"},
        {"a bone before a state", "list a.sbs\nbone x\n", "line 2: bone before any state"},
        {"no list", "state dead a.sbv\n", "no list line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sbs::SoftBody body;
        std::string error;
        EXPECT_FALSE(sbs::parseSoftBodyText(c.text, &body, &error));
        // A substring match, so the parser may add words around the expected message.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string text = "list a.sbs\nstate dead a.sbv\n";
    // 23 bones, one past the limit the reader enforces.
    for (int i = 0; i < 23; ++i) text += "bone b" + std::to_string(i) + "\n";
    sbs::SoftBody body;
    std::string error;
    EXPECT_FALSE(sbs::parseSoftBodyText(text, &body, &error));
    EXPECT_NE(error.find("more than 22 bones"), std::string::npos) << error;
}

}  // namespace
