// The actor reference text form that actor properties share: names, "(none)"
// and marker values read and written, the rest of the line skipped, broken
// references refused, and references inside a mission's actor blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/files/stream.h"
#include "tests/game/mission/mission_fixture.h"
#include "world/actor/actortype.h"

namespace {

using missiontest::Actor;
using missiontest::MissionTest;
using missiontest::missionText;
using missiontest::Text;

// Reads and writes actor references as text through gSit, checking both the resulting pointer and
// how much of the stream was used. The fixture puts two named actors in the mission's list for
// names to resolve to. Its read and write helpers wrap loadActorPtr and saveActorPtr in memory
// streams, and the round trip test feeds one into the other. kMarker is a number in pointer form:
// the tests compare it and must not dereference it.
CVorakActor* const kMarker = reinterpret_cast<CVorakActor*>(uintptr_t(0xFF000001u));

class ActorReference : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        door = add("door");
        // A name of 31 characters is the longest that a mission's name list accepts.
        longName = add(std::string(31, 'L'));
    }
    static CVorakActor* add(const std::string& name) {
        CVorakActor* a = createActorOfType("CMsnDoor");
        snprintf(a->name, sizeof a->name, "%s", name.c_str());
        a->addToEndOfList(&gSit->actorList);
        // A count of -1 makes the next lookup rebuild the name index; with an older index the new
        // actor would not be found by name.
        gSit->nameIndexCount = -1;
        return a;
    }
    // Reads one reference, then the next line.
    static CVorakActor* read(const std::string& text, std::string* rest = nullptr) {
        CInStreamMemory in(text.data(), int(text.size()));
        CVorakActor* a = gSit->loadActorPtr(in, "owner", "link");
        char line[100];
        // The next line shows where the loader left the stream: "next" means it took the whole
        // reference line with its line end, and a negative length means nothing was left.
        const int n = in.getLine(line, sizeof line);
        if (rest) *rest = n < 0 ? "(end)" : line;
        return a;
    }
    static std::string write(CVorakActor* a, const char* description) {
        COutStreamMemory out;
        gSit->saveActorPtr(a, out, "owner", description);
        // The length comes from tell(), so the buffer needs no terminator.
        return std::string(reinterpret_cast<const char*>(out.getBuffer()), size_t(out.tell()));
    }
    CVorakActor* door = nullptr;
    CVorakActor* longName = nullptr;
};

TEST_F(ActorReference, ReadsNamesNoneAndMarkers) {
    struct Case {
        std::string text;
        char expected;       // 'd' the door, 'l' the long name, 'v' the value
        CVorakActor* value;
    };
    // The digit count does not matter, only the value: ten zeros before ff000001 still fit 32 bits
    // and give kMarker, while 1ff000001 is fatal in a later test.
    const Case cases[] = {
        {"\"door\"\t\t// link\nnext\n", 'd', nullptr},
        {"   \t\"DOOR\" and anything else\nnext\n", 'd', nullptr},
        {"\n\n  \"Door\"\nnext\n", 'd', nullptr},
        {"\"" + std::string(31, 'l') + "\"\nnext\n", 'l', nullptr},
        {"\"(none)\"\t\t// link\nnext\n", 'v', nullptr},
        {"\"(NONE)\"\nnext\n", 'v', nullptr},
        {"ff000001\t\t// link\nnext\n", 'v', kMarker},
        {"FFFFFFFF\nnext\n", 'v', reinterpret_cast<CVorakActor*>(uintptr_t(0xFFFFFFFFu))},
        {"00000000\nnext\n", 'v', nullptr},
        {"0000000000ff000001\nnext\n", 'v', kMarker},  // leading zeros
        {"12ab\nnext\n", 'v', nullptr},                // below the markers: no actor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string rest;
        CVorakActor* got = read(c.text, &rest);
        EXPECT_EQ(got, c.expected == 'd' ? door : c.expected == 'l' ? longName : c.value);
        EXPECT_EQ(rest, "next");
    }
    // The text ends right after the closing quote: the name must still resolve, and the following
    // getLine then reports the end.
    std::string rest;
    EXPECT_EQ(read("\"door\"", &rest), door) << "no line end";
    EXPECT_EQ(rest, "(end)");
}

TEST_F(ActorReference, AnUnknownNameIsNoActorWithAWarning) {
    // Starts as door, so a null afterwards can only come from the call.
    CVorakActor* got = door;
    const std::string output = debugOutputOf([&] { got = read("\"ghost\"\t\t// link\n"); });
    EXPECT_EQ(got, nullptr);
    EXPECT_NE(output.find("WARNING.  Can't find actor 'ghost' in owner property link.  (Please note this in a bug "
                          "report...)"),
              std::string::npos)
        << output;
}

TEST_F(ActorReference, BrokenReferencesAreFatal) {
    const char* texts[] = {
        "",                  // nothing
        "   \n\t\n",         // only white space
        "\"door\n\"",        // a line end inside the quotes
        "\"door",            // no closing quote
        "ghost\n",           // a bare word
        "#include\n",        // neither form
        "1ff000001\n",       // more than 32 bits
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The read ends the process, so it runs in a child and the loop goes on with the next
        // text.
        EXPECT_EXIT(read(text), testing::ExitedWithCode(10),
                    "Error reading actor pointer.\nOwner: owner\nDescription: link\n");
    }
    // Null owner and description are printed as "(unknown)"; the parentheses are escaped because
    // the expected text is a regular expression.
    EXPECT_EXIT(
        {
            CInStreamMemory in("?", 1);
            gSit->loadActorPtr(in, nullptr, nullptr);
        },
        testing::ExitedWithCode(10), "Error reading actor pointer.\nOwner: \\(unknown\\)\nDescription: \\(unknown\\)\n");
}

TEST_F(ActorReference, WritesNamesNoneAndMarkers) {
    EXPECT_EQ(write(door, "attach actor"), "\"door\"\t\t// attach actor\n");
    // With a null description the tabs and the trailing comment are left out as well.
    EXPECT_EQ(write(door, nullptr), "\"door\"\n");
    EXPECT_EQ(write(nullptr, "gLocalHero"), "\"(none)\"\t\t// gLocalHero\n");
    EXPECT_EQ(write(kMarker, "x"), "ff000001\t\t// x\n");
    // A name field without its terminator is written up to its width.
    memset(longName->name, 'N', sizeof longName->name);
    EXPECT_EQ(write(longName, nullptr), "\"" + std::string(31, 'N') + "\"\n");
    // Puts the terminator back, so that whatever uses the name after this finds a proper string.
    longName->name[31] = 0;
}

TEST_F(ActorReference, WhatIsWrittenReadsBack) {
    // The null needs its cast because all elements of the braced list must have the same type.
    for (CVorakActor* a : {door, longName, static_cast<CVorakActor*>(nullptr), kMarker,
                           reinterpret_cast<CVorakActor*>(uintptr_t(0xFFFFFFFEu))}) {
        for (const char* description : {"link", static_cast<const char*>(nullptr)}) {
            const std::string text = write(a, description) + "next\n";
            SCOPED_TRACE(text);
            std::string rest;
            EXPECT_EQ(read(text, &rest), a);
            EXPECT_EQ(rest, "next");
        }
    }
}

TEST_F(ActorReference, AMissionsBlocksResolveTheirReferencesAndNeverAttachAMarker) {
    // Deletes the fixture's own actors, so door and longName must not be used from here on.
    gSit->freeMemory();
    Text t;
    Actor crate;
    crate.className = "CMsnDoor";
    crate.name = "crate";
    Actor carrier = crate;
    carrier.name = "carrier";
    // Written before the actor it names: every actor exists before the
    // blocks are read.
    carrier.attach = {"ff000001\t\t// attach actor", "\"crate\"\t\t// attach actor", "\"(none)\"\t\t// attach actor"};
    t.actors = {carrier, crate};
    loadText(missionText(t));
    CVorakActor* c = gSit->findActorByName("carrier");
    ASSERT_NE(c, nullptr);
    // The marker came first in the attach lines, so it would show up in this chain if it had been
    // attached; the crate is the only link.
    EXPECT_EQ(c->attachHead, gSit->findActorByName("crate"));
    ASSERT_NE(c->attachHead, nullptr);
    EXPECT_EQ(c->attachHead->attachNext, nullptr);
    EXPECT_EQ(c->attachHead->attachParent, c);
}

}  // namespace
