// The dialogue database read from the scratch disc, its lookups and its
// refusals; the speech operation seen through recording sound hooks; the
// objective list.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/script/script_fixture.h"

namespace scripttest {
namespace {

// What the speech asked of the sound services.
struct SoundLog {
    float wavTime = -1;  // what getWavTime answers
    std::vector<std::string> asked;
    std::vector<std::string> started;
    std::vector<void*> owners;
    std::vector<int> channels;
    int depth = 0;  // option stack pushes less pops
};
SoundLog* soundLog = nullptr;

void bindSoundLog(SoundLog& log) {
    soundLog = &log;
    SGameImports h = gameImports();
    h.getWavTime = [](const char* s) {
        soundLog->asked.emplace_back(s);
        return soundLog->wavTime;
    };
    h.startSfx = [](void* owner, const char* s) {
        soundLog->started.emplace_back(s);
        soundLog->owners.push_back(owner);
        return 1;
    };
    h.pushSfxOptions = [] { ++soundLog->depth; };
    h.setNextSfxChannel = [](int c) { soundLog->channels.push_back(c); };
    h.popSfxOptions = [] { --soundLog->depth; };
    setGameImports(h);
}

class DialogueTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        bindSoundLog(log);
    }
    void loadDatabase(const std::string& text) {
        disc.put("world\\EN\\test.txt", text);
        loadScript("end\n");
    }
    SoundLog log;
};

TEST_F(DialogueTest, RecordsKeepTheirFieldsAndFindTheirSoundFiles) {
    disc.put("sound\\beep.mp3", std::string("x"));
    disc.put("sound\\hi.wav", std::string("x"));
    disc.put("sound\\both.wav", std::string("x"));
    disc.put("sound\\both.mp3", std::string("x"));
    loadDatabase(
        "intro_01, $ , Hello, world, and again  \n"
        "lines\\name.txt, , No speaker\r\n"
        "beep,none,Beep\n"
        "hi, $, Hi\n"
        "both, $, Both\n"
        "INTRO_01, other, Later duplicate");
    ASSERT_EQ(gScript->dialogueCount, 6);
    struct Expect {
        const char *tag, *speaker, *text, *sound;
    };
    const Expect e[] = {
        {"intro_01", "$", "Hello, world, and again", "intro_01"},
        {"name", "", "No speaker", "name"},
        {"beep", "none", "Beep", "beep.mp3"},
        {"hi", "$", "Hi", "hi.wav"},
        {"both", "$", "Both", "both.wav"},
        {"INTRO_01", "other", "Later duplicate", "INTRO_01"},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(gScript->dialogue[i].tag, e[i].tag);
        EXPECT_STREQ(gScript->dialogue[i].speaker, e[i].speaker);
        EXPECT_STREQ(gScript->dialogue[i].text, e[i].text);
        EXPECT_STREQ(gScript->dialogue[i].soundName, e[i].sound);
    }
    // A folder or an extension in the lookup finds the bare tag; the first
    // of duplicates wins.
    EXPECT_EQ(gScript->dbFind("some\\where\\Intro_01.wav"), 0);
    EXPECT_EQ(gScript->dbFind("NAME"), 1);
    EXPECT_EQ(gScript->dbFind("missing"), -1);
    EXPECT_EQ(gScript->dbFind(std::string(300, 'x').c_str()), -1);
}

TEST_F(DialogueTest, ADuplicateTagIsReportedAndAMissingDatabaseLeavesNoRecords) {
    disc.put("world\\EN\\test.txt", std::string("a, $, one\nA, $, two\n"));
    const std::string out = debugOutputOf([this] { loadScript("end\n"); });
    EXPECT_NE(out.find("Warning! Duplicate wav string A detected in world\\EN\\test.txt"), std::string::npos) << out;
    EXPECT_EQ(gScript->dialogueCount, 2);
    disc.remove("world\\EN\\test.txt");
    loadScript("end\n");
    EXPECT_EQ(gScript->dialogueCount, 0);
}

TEST_F(DialogueTest, MalformedRecordsAreFatalAndFieldsAtTheirWidthAccepted) {
    const std::string tag59(59, 't'), speaker31(31, 's'), text399(399, 'x');
    loadDatabase(tag59 + "," + speaker31 + "," + text399 + "\n");
    ASSERT_EQ(gScript->dialogueCount, 1);
    EXPECT_EQ(strlen(gScript->dialogue[0].text), 399u);

    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"a tag of 60", std::string(60, 't') + ", $, x\n", "test.txt record 0 tag"},
        {"a speaker of 32", "a, " + std::string(32, 's') + ", x\n", "test.txt record 0 speaker name"},
        {"a text of 400", "a, $, " + std::string(400, 'x') + "\n", "test.txt record 0 text"},
        {"a tag past any buffer", std::string(5000, 't') + ", $, x\n", "record 0 tag"},
        {"no comma after the speaker", "ok, $, fine\nb, speaker\n", "error parsing .*test.txt record 1"},
        {"no comma at all", "lonely\n", "error parsing .*test.txt record 0"},
        {"an empty tag", ", $, x\n", "error parsing .*test.txt record 0"},
        {"a sound name too long", std::string(57, 'w') + ", $, x\n", "sound name"},
    };
    disc.put("sound\\" + std::string(57, 'w') + ".wav", std::string("x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disc.put("world\\EN\\test.txt", c.text);
        EXPECT_EXIT(loadScript("end\n"), testing::ExitedWithCode(10), c.message);
    }
}

TEST_F(DialogueTest, ALineWithoutASpeakerPlaysOnTheDialogueChannelAndShowsItsText) {
    loadScript("end\n");
    const float d = gScript->saySomething("none", "line_07", "Twelve chars", true, true);
    EXPECT_FLOAT_EQ(d, 1 + 0.04f * 12);  // an unknown sound lasts by its text
    EXPECT_EQ(log.asked, (std::vector<std::string>{"line_07"}));
    EXPECT_EQ(log.started, (std::vector<std::string>{"line_07"}));
    EXPECT_EQ(log.owners, (std::vector<void*>{gScript}));
    EXPECT_EQ(log.channels, (std::vector<int>{2}));
    EXPECT_EQ(log.depth, 0);
    EXPECT_STREQ(gScript->currentMessage, "Twelve chars");
    EXPECT_FLOAT_EQ(gScript->messageTimer, d);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);

    // A known sound gives its length; hidden text leaves the subtitle alone.
    log.wavTime = 3.5f;
    EXPECT_FLOAT_EQ(gScript->saySomething("none", "known", "Other", false, false), 3.5f);
    EXPECT_STREQ(gScript->currentMessage, "Twelve chars");
}

// A sound name is a number only when the text dialect reads all of it as
// one: names that only begin like one (the C library's words of infinity and
// not-a-number in any case, its hexadecimal forms, a number with more after
// it) are sound names, played for the sound's length, so that no line gets an
// infinite or NaN duration.
TEST_F(DialogueTest, OnlyANameReadWholeAsANumberIsADuration) {
    loadScript("end\n");
    log.wavTime = 1.25f;
    struct Case {
        const char* sound;
        float duration;  // the number, or the sound's length
    };
    const Case cases[] = {
        {"2.5", 2.5f},   {".5e1", 5.0f},  {"7", 7.0f},        {" 3", 3.0f},       {"inf", 1.25f},
        {"INF", 1.25f},  {"infinity", 1.25f}, {"nan", 1.25f},   {"NaN(1)", 1.25f},  {"0x10", 1.25f},
        {"0x1p3", 1.25f}, {"2.5s", 1.25f},  {"1e39", 1.25f},    {"-1e40", 1.25f},   {"e5", 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sound);
        const float d = gScript->saySomething("none", c.sound, "Line", true, false);
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_FLOAT_EQ(d, c.duration);
    }
}

TEST_F(DialogueTest, SilentLinesTakeTheirNumberOrTheOverride) {
    loadScript("end\n");
    EXPECT_FLOAT_EQ(gScript->saySomething("none", "2.5", "Pause", true, false), 2.5f);
    gScript->sayTimeOverride = 0.75f;
    EXPECT_FLOAT_EQ(gScript->saySomething("none", "real_sound", "Text", true, false), 0.75f);
    EXPECT_TRUE(log.started.empty());
    EXPECT_TRUE(log.asked.empty());
    EXPECT_STREQ(gScript->currentMessage, "Text");
}

TEST_F(DialogueTest, TheSpeakerTalksAndOnlyItsOwnEndClearsTheLine) {
    loadScript("end\n");
    EvCharacter hero, other;
    place(hero, "hero");
    place(other, "other");
    makeHero(hero);
    log.wavTime = 2;
    EXPECT_FLOAT_EQ(gScript->saySomething("$", "hello", "Hello", true, false), 2);
    EXPECT_EQ(gScript->whoIsSpeaking, &hero);
    EXPECT_EQ(gScript->lastSpeaker, &hero);
    EXPECT_FLOAT_EQ(hero.talkTime, 2);
    EXPECT_TRUE(log.started.empty());  // the character plays its own line
    EXPECT_EQ(log.channels, (std::vector<int>{2}));

    // A second line cuts the first off: the cut-off report keeps the new text.
    EXPECT_FLOAT_EQ(gScript->saySomething("$", "again", "Again", true, false), 2);
    EXPECT_STREQ(gScript->currentMessage, "Again");
    EXPECT_EQ(gScript->whoIsSpeaking, &hero);

    gScript->finishedMyDialog(&other);
    EXPECT_STREQ(gScript->currentMessage, "Again");
    gScript->finishedMyDialog(&hero);
    EXPECT_STREQ(gScript->currentMessage, "");
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_FLOAT_EQ(gScript->messageTimer, -1);

    // finishCommandNow shuts the speaker up and ends the timed command.
    gScript->saySomething("$", "third", "Third", true, false);
    gScript->cmdTimer = 5;
    gScript->finishCommandNow();
    EXPECT_FLOAT_EQ(hero.talkTime, 0);
    EXPECT_FLOAT_EQ(gScript->cmdTimer, 0);
    EXPECT_STREQ(gScript->currentMessage, "");
}

TEST_F(DialogueTest, AbsentDeadOrUnknownSpeakers) {
    loadScript("end\n");
    // No hero: the line is dropped without an error.
    EXPECT_FLOAT_EQ(gScript->saySomething("$", "x", "Text", true, false), 0);
    EXPECT_FLOAT_EQ(gScript->saySomething("@nobody", "x", "Text", true, false), 0);
    EXPECT_STREQ(gScript->currentMessage, "");
    // A dead speaker says nothing.
    EvCharacter hero;
    place(hero, "hero");
    makeHero(hero);
    hero.deadState = 2;
    EXPECT_FLOAT_EQ(gScript->saySomething("$", "x", "Text", true, false), 0);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_FLOAT_EQ(hero.talkTime, 0);
    hero.deadState = 1;  // dying still speaks
    EXPECT_GT(gScript->saySomething("$", "x", "Text", true, false), 0);
    // A name that is no actor, or a bad variable, is an error.
    EXPECT_FLOAT_EQ(gScript->saySomething("bob", "x", "Text", true, false), -1);
    EXPECT_STREQ(CScript::syntaxError, "Actor \"bob\" does not exist.");
    EXPECT_FLOAT_EQ(gScript->saySomething("@bad-name", "x", "Text", true, false), -1);
    EXPECT_STREQ(CScript::syntaxError, "Actor variable name \"@bad-name\" is not valid");
    EXPECT_FLOAT_EQ(gScript->saySomething(("@" + std::string(30, 'v')).c_str(), "x", "Text", true, false), -1);
    EXPECT_NE(strstr(CScript::syntaxError, "is too long"), nullptr);
    EXPECT_FLOAT_EQ(gScript->saySomething("", "x", "Text", true, false), -1);
    EXPECT_STREQ(CScript::syntaxError, "Must specify actor name");
}

TEST_F(DialogueTest, TheCheckingPassSpeaksNothing) {
    loadScript("end\n");
    CScript::syntaxCheckMode = 1;
    const std::string warned =
        debugOutputOf([] { EXPECT_GT(gScript->saySomething("none", "nolips", "Text", true, false), 0); });
    EXPECT_TRUE(log.started.empty());
    EXPECT_STREQ(gScript->currentMessage, "");
    // "none" speaks no line of a character: no lip-sync warning.
    EXPECT_EQ(warned.find("No lip sync data"), std::string::npos);
    CScript::syntaxCheckMode = 0;
}

TEST_F(DialogueTest, ObjectivesAreKeptOnceInOrderAndANinthIsFatal) {
    loadDatabase("obj_a, none, Find the key\n");
    const std::string out = debugOutputOf([] {
        gScript->addObjective("obj_a");
        gScript->addObjective("OBJ_A");
        gScript->addObjective("obj_b");
        gScript->addObjective("obj_c");
    });
    EXPECT_NE(out.find("Objective text is 'Find the key'"), std::string::npos) << out;
    EXPECT_NE(out.find("**WARNING** Objective tag 'obj_b' doesn't exist"), std::string::npos);
    ASSERT_EQ(gScript->objectiveCount, 3);
    gScript->removeObjective("Obj_A");
    gScript->removeObjective("never");
    ASSERT_EQ(gScript->objectiveCount, 2);
    EXPECT_STREQ(gScript->objectives[0], "obj_b");
    EXPECT_STREQ(gScript->objectives[1], "obj_c");
    for (int i = 0; i < 6; ++i) gScript->addObjective(("more" + std::to_string(i)).c_str());
    EXPECT_EQ(gScript->objectiveCount, 8);
    EXPECT_EXIT(gScript->addObjective("ninth"), testing::ExitedWithCode(10), "Too many objectives adding 'ninth'");
    gScript->removeObjective("more0");
    gScript->addObjective(std::string(59, 'o').c_str());
    EXPECT_EQ(gScript->objectiveCount, 8);
    gScript->removeObjective("more1");
    EXPECT_EXIT(gScript->addObjective(std::string(60, 'o').c_str()), testing::ExitedWithCode(10), "is too long");
    // A reset empties the list.
    gScript->restart();
    EXPECT_EQ(gScript->objectiveCount, 0);
}

}  // namespace
}  // namespace scripttest
