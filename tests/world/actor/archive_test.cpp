// The actor property archive: base blocks of each version written and read
// back, the value line forms, nested rule lists, and the fatal errors of
// frames, values and over-long strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/events/rulelist.h"
#include "runtime/files/stream.h"
#include "tests/world/actor/test_actors.h"

namespace {

using actortest::record;

// Runs with the recording fakes and restores the file version of the root.
class Archive : public actortest::ActorTest {
protected:
    // The base SetUp runs before the version is read, and TearDown undoes the two in the opposite
    // order. The file version is static, so without the restore a test that sets version 1 would
    // change how the next one reads its block.
    void SetUp() override {
        ActorTest::SetUp();
        savedVersion = CVorakActor::fileVersion;
    }
    void TearDown() override {
        CVorakActor::fileVersion = savedVersion;
        ActorTest::TearDown();
    }
    // Takes the length from tell() and not from a terminator, so the string holds exactly the
    // bytes that save wrote.
    static std::string saveBlock(CVorakActor& a) {
        COutStreamMemory out;
        a.save(out);
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    }
    static void loadBlock(CVorakActor& a, const std::string& text) {
        CInStreamMemory in(text.data(), int(text.size()));
        a.load(in);
    }
    int savedVersion = 14;
};

// An actor with one of each typed value, for the value forms.
class TestGadget : public TestDoor {
public:
    // The member defaults matter on a load: each expected value in the tests below differs from
    // its default, so a line that was skipped would show.
    int count = 0;
    float speed = 0;
    bool armed = false;
    CVector offset = CVector(0, 0, 0);
    CQuat spin = CQuat(1, 0, 0, 0);
    // Holds 15 characters and the terminator. A quoted text of 16 is a fatal error on load and is
    // not cut short.
    char label[16] = {};
    CRuleList rules = {};
    // One function serves both directions, so the order of these calls is the order of the lines
    // in a saved block and the order a load expects. The root's lines come first. The class
    // declares no actor type of its own, so its blocks are tagged TestDoor.
    void archive() override {
        CVorakActor::archive();
        archiveInt(&count, "count");
        archiveFloat(&speed, "speed");
        archiveBool(&armed, "armed");
        archiveVector(&offset, "offset");
        archiveQuat(&spin, "spin");
        archiveString(label, "label");
        archiveRuleList(&rules, "rules");
    }
};

TEST_F(Archive, Version14BaseBlockRoundTrips) {
    CVorakActor::fileVersion = 14;
    TestDoor other;
    snprintf(other.name, sizeof other.name, "lamp");
    // The attach line stores only the name "lamp", so the load below needs this entry to turn the
    // name back into an actor.
    record().actors = {&other};
    TestDoor a;
    snprintf(a.name, sizeof a.name, "door 1");
    // The index is the last member but the first number on the line: {1.5, -2, 300, 7} is written
    // as 7,1.5,-2,300.
    a.location = {1.5f, -2, 300, 7};
    // Three different values expose the order on the line, which is x, z, y: (0.25, -1, 0.5) is
    // written as 0.25,0.5,-1.
    a.orient = CVector(0.25f, -1, 0.5f);
    a.enableWord = kActorDisabled;
    snprintf(a.group, sizeof a.group, "upstairs");
    a.selfIlluminated = 1;
    a.attachActor(&other);
    const std::string text = saveBlock(a);
    EXPECT_EQ(text,
              "{ TestDoor \"door 1\"\n"
              "7,1.5,-2,300    // location\n"
              "0.25,0.5,-1    // orient\n"
              "0    // enabled\n"
              "\"upstairs\"    // group\n"
              "1    // selfIlluminated\n"
              "1    // attachCount\n"
              "\"lamp\"    // attach actor\n"
              "} TestDoor \"door 1\"\n");
    // Takes the lamp away from a, so that the link found after the load can only come from the
    // block's attach line.
    other.detachMe();
    TestDoor b;
    loadBlock(b, text);
    EXPECT_STREQ(b.name, "door 1");
    EXPECT_EQ(b.location.index, 7);
    EXPECT_EQ(b.getPos(), CVector(1.5f, -2, 300));
    EXPECT_FLOAT_EQ(b.orient.x, 0.25f);
    EXPECT_FLOAT_EQ(b.orient.y, -1.0f);
    EXPECT_FLOAT_EQ(b.orient.z, 0.5f);
    EXPECT_EQ(b.enableWord, kActorDisabled);
    EXPECT_STREQ(b.group, "upstairs");
    EXPECT_EQ(b.selfIlluminated, 1);
    EXPECT_EQ(b.attachHead, &other);
    EXPECT_EQ(other.attachParent, &b);
    // Saving the loaded copy again also covers the fields that have no check of their own above.
    EXPECT_EQ(saveBlock(b), text);
    other.detachMe();
}

// Version 9 has createProb and createEvent between enabled and selfIlluminated, and it has neither
// the group nor the attach lines of version 14. The empty event leaves the actor enabled after the
// load.
TEST_F(Archive, Version9BaseBlockRoundTripsWithItsOldLines) {
    CVorakActor::fileVersion = 9;
    TestDoor a;
    snprintf(a.name, sizeof a.name, "crate");
    a.location = {1, 2, 3, 0};
    a.selfIlluminated = 1;
    const std::string text = saveBlock(a);
    EXPECT_EQ(text,
              "{ TestDoor \"crate\"\n"
              "0,1,2,3    // location\n"
              "0,0,0    // orient\n"
              "1    // enabled\n"
              "1    // createProb\n"
              "\"\"    // createEvent\n"
              "1    // selfIlluminated\n"
              "} TestDoor \"crate\"\n");
    TestDoor b;
    loadBlock(b, text);
    EXPECT_EQ(b.getPos(), CVector(1, 2, 3));
    EXPECT_EQ(b.enableWord, kActorEnabled);
    EXPECT_EQ(b.selfIlluminated, 1);
    EXPECT_EQ(saveBlock(b), text);
}

// In version 11 the event alone decides: an enabled line of 0 with an empty event still gives an
// enabled actor, and "bossDead" disables one whose line says 1. From version 12 the event line is
// still read but the enabled line decides.
TEST_F(Archive, OldCreateEventsDecideTheEnableState) {
    struct Case {
        int version;
        const char* enabled;
        const char* event;
        u32 word;
    };
    // "none", "TRUE" and the empty string all count as no condition to wait for.
    const Case cases[] = {
        {11, "1", "\"none\"", kActorEnabled},   {11, "1", "\"TRUE\"", kActorEnabled},
        {11, "1", "\"\"", kActorEnabled},       {11, "1", "\"bossDead\"", kActorDisabled},
        {11, "0", "\"\"", kActorEnabled},       {12, "1", "\"bossDead\"", kActorEnabled},
        {13, "0", "\"bossDead\"", kActorDisabled},
    };
    for (const Case& c : cases) {
        CVorakActor::fileVersion = c.version;
        std::string text = "{ TestDoor \"d\"\n0,0,0,0\n0,0,0\n" + std::string(c.enabled) + "\n" + c.event +
                           "    // createEvent\n";
        // The group line first appears in version 13. Without it the reader would take the
        // following 0 for the group and fail, as it is not a quoted string.
        if (c.version >= 13) text += "\"\"\n";
        text += "0\n0\n} TestDoor \"d\"\n";
        TestDoor a;
        loadBlock(a, text);
        EXPECT_EQ(a.enableWord, c.word) << c.version << " " << c.enabled << " " << c.event;
    }
}

// The second number on the line goes to z and the third to y, so 0.1,0.2,0.3 loads as the vector
// (0.1, 0.3, 0.2).
TEST_F(Archive, TheOrientationLineIsPitchBankHeading) {
    CVorakActor::fileVersion = 1;
    TestDoor a;
    loadBlock(a, "{ TestDoor \"o\"\n0,0,0,0\n0.1,0.2,0.3\n90    // fov\n} TestDoor \"o\"\n");
    EXPECT_FLOAT_EQ(a.orient.x, 0.1f);  // pitch
    EXPECT_FLOAT_EQ(a.orient.z, 0.2f);  // bank
    EXPECT_FLOAT_EQ(a.orient.y, 0.3f);  // heading
}

// The block also shows how loose the frame lines may be: no space after the opening brace, several
// spaces in the closing line, and a class and actor name there that differ from the opening ones
// only in case.
TEST_F(Archive, AClassMissingFromTheVersionListReadsAsVersion1) {
    CVorakActor::goOriginalFileVersions();
    EXPECT_EQ(CVorakActor::fileVersion, 1);
    TestDoor a;
    // Version 1: location, orient and the old field of view.
    loadBlock(a, "{TestDoor \"v1\"\n3,4,5,6  // where\n0,0,0\n60\n}   testdoor   \"V1\"\n");
    EXPECT_EQ(a.location.index, 3);
    EXPECT_EQ(a.getPos(), CVector(4, 5, 6));
    // The reset also reached the versions of the derived classes, and the fixture restores only
    // the root's. These must be put back by hand, or later tests would run with version 1 for
    // them.
    TestDoor::fileVersion = 3;
    TestHero::fileVersion = 2;
    TestSwitch::fileVersion = 3;
}

TEST_F(Archive, ValueLinesReadTheirValueAndSkipTheRest) {
    CVorakActor::fileVersion = 1;
    TestGadget g;
    // The first three lines are the version 1 base, with 45 as the field of view. Then comes one
    // line for each call in TestGadget::archive, in the same order. Text after a value is dropped
    // up to the line end, with or without comment slashes.
    loadBlock(g,
              "{ TestDoor \"g\"\n0,0,0,0\n0,0,0\n45\n"
              "12    comment 1\n"
              "2.5\n"
              "7  // non-zero is true\n"
              "1,-2,3.5\n"
              "0.5,0.5,0.5,0.5\n"
              "  \"abc\" and more text\n"
              "{ // rules\n"
              "\t2 // ruleCount\n"
              "\t\"ALARM\"  =>  \"open(door)\"\n"
              "\t\"\" => \"\"\n"
              "}\n"
              "} TestDoor \"g\"\n");
    EXPECT_EQ(g.count, 12);
    EXPECT_FLOAT_EQ(g.speed, 2.5f);
    EXPECT_TRUE(g.armed);
    EXPECT_EQ(g.offset, CVector(1, -2, 3.5f));
    EXPECT_FLOAT_EQ(g.spin.w, 0.5f);
    EXPECT_STREQ(g.label, "abc");
    // Stops the test on a wrong count, so that the checks below don't look at rules that were
    // never loaded.
    ASSERT_EQ(g.rules.count, 2);
    EXPECT_STREQ(g.rules.rules[0].condition, "ALARM");
    EXPECT_STREQ(g.rules.rules[0].command, "open(door)");
    EXPECT_STREQ(g.rules.rules[1].condition, "");
    // Saving brings the free spacing of the input to one form: a tab before each rule and a single
    // space on both sides of the arrow. The second round trip is therefore compared with this text
    // and not with the one loaded first.
    const std::string saved = saveBlock(g);
    EXPECT_NE(saved.find("{ // rules\n\t2 // ruleCount\n\t\"ALARM\" => \"open(door)\"\n\t\"\" => \"\"\n}\n"),
              std::string::npos)
        << saved;
    TestGadget back;
    loadBlock(back, saved);
    EXPECT_EQ(back.count, 12);
    EXPECT_STREQ(back.rules.rules[0].command, "open(door)");
    EXPECT_EQ(saveBlock(back), saved);
}

TEST_F(Archive, HiddenDescriptionsEndValueLinesBare) {
    CVorakActor::fileVersion = 1;
    TestDoor a;
    snprintf(a.name, sizeof a.name, "h");
    CVorakActor::hideArchiveDescriptions = 1;
    const std::string text = saveBlock(a);
    // The switch is static and the fixture does not restore it, so it is cleared before the check
    // and later tests get their descriptions back.
    CVorakActor::hideArchiveDescriptions = 0;
    EXPECT_EQ(text, "{ TestDoor \"h\"\n0,0,0,0\n0,0,0\n0\n} TestDoor \"h\"\n");
}

TEST_F(Archive, AnAttachLineNamingNoActorAttachesNothing) {
    CVorakActor::fileVersion = 14;
    TestDoor a;
    // The attach count is 1, so the name line is read, but no actor has been put in the record and
    // "ghost" finds none. The load still goes on to the closing line.
    loadBlock(a, "{ TestDoor \"p\"\n0,0,0,0\n0,0,0\n1\n\"\"\n0\n1\n\"ghost\"\n} TestDoor \"p\"\n");
    EXPECT_EQ(a.attachHead, nullptr);
}

// Each case reads one block and dies with its message.
struct FatalCase {
    // Becomes the test's name once the characters that are not letters or digits are replaced, so
    // it has to stay distinct from the others after that.
    const char* what;
    int version;
    // Points into kTexts, whose strings live as long as the program. A pointer to a temporary
    // string would dangle by the time the test runs.
    const char* text;
    // A regular expression searched for in the error output, so a part of the message is enough.
    const char* message;
};

// Archive already derives from the test base class, so only the parameter interface is added here.
class ArchiveDeath : public Archive, public testing::WithParamInterface<FatalCase> {};

TEST_P(ArchiveDeath, IsTheArchivesOwnFatalError) {
    const FatalCase& c = GetParam();
    CVorakActor::fileVersion = c.version;
    // The block runs in a child process, which has to end with exit code 10. What it does to
    // static state never reaches the other tests.
    EXPECT_EXIT(
        {
            TestGadget g;
            loadBlock(g, c.text);
        },
        testing::ExitedWithCode(10), c.message);
}

// These pieces are joined in the order of archive(): the version 1 base, six good gadget values,
// then the rule list. A case breaks one place and keeps everything before it valid, so the error
// can only come from there.
const std::string kBase1 = "{ TestDoor \"g\"\n0,0,0,0\n0,0,0\n0\n";
const std::string kGadgetOk = "1\n2\n1\n1,2,3\n1,0,0,0\n\"x\"\n";
const std::string kRulesHead = "{ // rules\n";
const std::string kClose = "} TestDoor \"g\"\n";
const std::string kEnd = "}\n" + kClose;
// Parentheses are needed for a count and a character. Braces would make a string of two
// characters.
const std::string kLongName(40, 'n');
const std::string kLabel16(16, 'L');
const std::string kRule100(100, 'r');

// The cases below pick these by index, so a new text belongs at the end. Several stop right at the
// bad line: the one with 6 rules holds no rule at all, which shows that the count is checked
// before any rule is read.
const std::string kTexts[] = {
    "{ TestSwitch \"g\"\n",
    kBase1 + kGadgetOk + kRulesHead + "0\n" + "}\n} TestDoor \"h\"\n",
    kBase1 + kGadgetOk + kRulesHead + "0\n" + "}\n} TestSwitch \"g\"\n",
    "{ TestDoor \"" + kLongName + "\"\n",
    kBase1 + "x\n",
    kBase1 + "1\n2\n1\n1,2\n",
    kBase1 + "1\n2\n1\n1,2,3\n1,0,0,0\n\"" + kLabel16 + "\"\n",
    kBase1 + "1\n2\n1\n1,2,3\n1,0,0,0\n\"unclosed\n",
    kBase1 + kGadgetOk + kRulesHead + "6\n",
    kBase1 + kGadgetOk + kRulesHead + "-1\n",
    kBase1 + kGadgetOk + kRulesHead + "1\n\"" + kRule100 + "\" => \"x\"\n" + kEnd,
    kBase1 + kGadgetOk + kRulesHead + "1\n\"a\" -> \"x\"\n" + kEnd,
    kBase1 + kGadgetOk + kRulesHead + "x\n",
    "{ TestDoor \"g\"\n0,0,0\n",
    kBase1 + "12",
};

// Where a message ends in "rule" and a line break, the break keeps it from also matching "rule
// count".
const FatalCase kFatalCases[] = {
    {"wrong class", 1, kTexts[0].c_str(), "Start of actor file tag mismatch for class TestDoor"},
    {"closing names another actor", 1, kTexts[1].c_str(),
     "End of actor file tag mismatch for class TestDoor name \"g\""},
    {"closing names another class", 1, kTexts[2].c_str(),
     "End of actor file tag mismatch for class TestDoor name \"g\""},
    {"actor name of 40", 1, kTexts[3].c_str(), "Property description: actor name\nProperty type: String"},
    {"integer", 1, kTexts[4].c_str(),
     "Error loading actor property.\nActor name: g\nActor type: TestDoor\nProperty description: count\n"
     "Property type: Integer value"},
    {"vector of two", 1, kTexts[5].c_str(), "Property description: offset\nProperty type: 3D vector"},
    {"string of 16 into 16", 1, kTexts[6].c_str(), "Property description: label\nProperty type: String"},
    {"unclosed string", 1, kTexts[7].c_str(), "Property description: label\nProperty type: String"},
    {"six rules", 1, kTexts[8].c_str(), "Property description: rules\nProperty type: rule count"},
    {"negative rules", 1, kTexts[9].c_str(), "Property type: rule count"},
    {"rule of 100", 1, kTexts[10].c_str(), "Property description: rules\nProperty type: rule\n"},
    {"rule without =>", 1, kTexts[11].c_str(), "Property type: rule\n"},
    {"rule count not a number", 1, kTexts[12].c_str(), "Property type: rule count"},
    {"location of three", 1, kTexts[13].c_str(), "Property description: location\nProperty type: 4D location"},
    {"no line end", 1, kTexts[14].c_str(), "Property description: count\nProperty type: Integer value"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveDeath, testing::ValuesIn(kFatalCases),
                         [](const testing::TestParamInfo<FatalCase>& info) {
                             // Test names may hold only letters, digits and underscores. "rule
                             // without =>" becomes "rule_without___", with one underscore for each
                             // replaced character.
                             std::string n;
                             for (const char* p = info.param.what; *p; ++p)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

TEST_F(Archive, GroupOfElevenFitsAndSavingBoundsByTheField) {
    CVorakActor::fileVersion = 14;
    TestDoor a;
    // The group field has 12 bytes, so these 11 characters and the terminator fill it exactly.
    loadBlock(a, "{ TestDoor \"g\"\n0,0,0,0\n0,0,0\n1\n\"elevenchars\"\n0\n0\n} TestDoor \"g\"\n");
    EXPECT_STREQ(a.group, "elevenchars");
    // A field without its terminator is written only up to its size - 1.
    memset(a.group, 'G', sizeof a.group);
    const std::string text = saveBlock(a);
    // All 12 bytes are G here, yet 11 are written. The saved line can thus be loaded again, and
    // the save does not run on into the next member.
    EXPECT_NE(text.find("\"GGGGGGGGGGG\"    // group"), std::string::npos) << text;
}

// Needs no fixture, because the version is set inside the child process and is gone with it. The
// count is set by hand, as a load would already refuse 6.
TEST(ArchiveSaveDeath, SavingARuleListOfMoreThanFiveIsFatal) {
    EXPECT_EXIT(
        {
            CVorakActor::fileVersion = 1;
            TestGadget g;
            snprintf(g.name, sizeof g.name, "many");
            g.rules.count = 6;
            COutStreamMemory out;
            g.save(out);
        },
        testing::ExitedWithCode(10), "Error saveing actor property.\nActor name: many\n(.|\n)*Property type: rule count");
}

}  // namespace
