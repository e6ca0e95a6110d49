// The script interpreter on scripts compiled by the tools' compiler: blocks
// and if/else skipping (nested, chained), goto/gosub/return, the errors that
// halt a script, the frame's time budget, the init section, the checking
// pass, the cinematic skip, and the loader's refusal of corrupt files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/loop/game.h"
#include "runtime/base/frametime.h"
#include "runtime/files/stream.h"
#include "tests/game/script/script_fixture.h"
#include "tools/lib/bytevec.h"

namespace scripttest {
namespace {

using Bytes = std::vector<unsigned char>;

// Nested blocks with an inner if/else inside the outer if's block, and an
// else with a block.
const char kNested[] =
    "if (A)\n"         // 1
    "{\n"              // 2
    "  :inA\n"         // 3
    "  if (B)\n"       // 4
    "  {\n"            // 5
    "    :inB\n"       // 6
    "  }\n"            // 7
    "  else\n"         // 8
    "    :notB\n"      // 9
    "  :afterInner\n"  // 10
    "}\n"              // 11
    "else\n"           // 12
    "{\n"              // 13
    "  :notA\n"        // 14
    "}\n"              // 15
    ":done\n"          // 16
    "end\n";           // 17

// An else-if chain, which skips as a whole.
const char kChain[] =
    "if (A)\n"      // 1
    "  :a\n"        // 2
    "else\n"        // 3
    "if (B)\n"      // 4
    "  :b\n"        // 5
    "else\n"        // 6
    "  :neither\n"  // 7
    "end\n";        // 8

TEST_F(ScriptTest, IfAndElseSkipWholeStatementsNestedBlocksAndChains) {
    // The two flags hold the conditions' values, and lines holds the source line numbers in the
    // order they are stepped, not indices into the loaded script.
    struct Case {
        const char* script;
        bool a, b;
        std::vector<int> lines;
    };
    // In the chain with A true, the else at 3 has to skip the whole statement after it. That
    // statement is the if at 4 together with its own else, so the run goes from 3 to 8. Skipping
    // just one line would wrongly land on the label at 5.
    const Case cases[] = {
        {kNested, true, true, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16, 17}},
        {kNested, true, false, {1, 2, 3, 4, 9, 10, 11, 12, 16, 17}},
        {kNested, false, true, {1, 13, 14, 15, 16, 17}},
        {kChain, true, false, {1, 2, 3, 8}},
        {kChain, false, true, {1, 4, 5, 6, 8}},
        {kChain, false, false, {1, 4, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script == kNested ? "nested" : "chain") + (c.a ? " A" : "") + (c.b ? " B" : ""));
        // Flags outlive a script load, so they are emptied before each case. A condition naming a
        // flag that was not set counts as false, which is how the false cases are made.
        ev.gameFlagCount = 0;
        if (c.a) ev.setGameFlag("A", 1);
        if (c.b) ev.setGameFlag("B", 1);
        loadScript(c.script);
        EXPECT_EQ(trace(), c.lines);
        // trace also stops when a step waits or fails, so the list alone does not prove a proper
        // finish. The ended mark shows that the end command ran.
        EXPECT_EQ(gScript->scriptEnded, 1);
        // The skip targets are kept: a second run takes the same way.
        gScript->restart();
        // The first run filled in the skip targets, so this one follows the stored ones. restart
        // has to clear scriptEnded as well, because trace steps nothing while that is set.
        EXPECT_EQ(trace(), c.lines);
    }
}

// A gosub continues at the label's own line, not at the line behind it, so the label shows up in
// the trace. The return then goes on at the line following the gosub that was taken last.
TEST_F(ScriptTest, GosubReturnsToTheLineAfterItAndGotoJumps) {
    loadScript(
        "gosub sub\n"    // 1
        "gosub  Sub \n"  // 2: names compare without case, blanks dropped
        "goto finish\n"  // 3
        ":sub\n"         // 4
        "return\n"       // 5
        ":finish\n"      // 6
        "end\n");        // 7
    // The first call gives 1, 4, 5 and comes back to 2. The second gives 2, 4, 5 and comes back to
    // 3, and the goto there jumps over the subroutine to 6.
    EXPECT_EQ(trace(), (std::vector<int>{1, 4, 5, 2, 4, 5, 3, 6, 7}));
    // Both returns took their position off the stack again. A position left behind would use up
    // one of the eight places.
    EXPECT_EQ(gScript->callStackCount, 0);
}

TEST_F(ScriptTest, ScriptErrorsHaltTheScriptWithTheLineAndTheReason) {
    // A condition of 100 characters: one more than its buffer holds.
    const std::string longCondition = "if (" + std::string(100, 'A') + ")\nend\n";
    // The text and reason fields may be just the beginning of what is printed, since they are
    // searched for inside the output. The long condition uses this and gives only its first
    // characters.
    struct Case {
        const char* script;
        int line;
        const char* text;
        const char* reason;
    };
    // The if and else cases without a following statement fail because there is nothing to skip. A
    // label as the last line fails too: running off the end is an error, and a script has to
    // finish with end. In the gosub case the label and the call alternate, so eight calls fill the
    // stack and the ninth is refused.
    const Case cases[] = {
        {"return\n", 1, "return", "Return without gosub detected on script line 1."},
        {"\ngoto nowhere\n", 2, "goto nowhere", "Undefined label nowhere used in goto statement on line 2"},
        {"gosub nowhere\n", 1, "gosub nowhere", "Undefined label nowhere used in gosub statement on line 1"},
        {"iffy (A)\nend\n", 1, "iffy (A)", "Unknown command on line 1: iffy (A)"},
        {"if (A) end\nend\n", 1, "if (A) end", "Extra characters \"end\" on line 1"},
        {"if A\nend\n", 1, "if A", "No opening parenthesis"},
        {"if (A\nend\n", 1, "if (A", "Can't find closing parenthesis"},
        {longCondition.c_str(), 1, "if (AAAA", "Argument too long"},
        {"if (A)\n", 1, "if (A)", "Can't skip next command after if statement on line 1"},
        {"else\n", 1, "else", "Can't skip next command after else statement on line 1"},
        {":only\n", 1, ":only", "Overrun past the end of the script."},
        // Eight return positions: a ninth nested gosub is the script's error.
        {":deeper\ngosub deeper\n", 2, "gosub deeper", "Too many nested gosub statements (max is 8) on line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        loadScript(c.script);
        const std::string out = debugOutputOf([] { gScript->process(); });
        // The value 2 is the halted state after an error. A script that runs on normally, even one
        // stopped for its frame by the loop warning, keeps 0.
        EXPECT_EQ(gScript->haltState, 2);
        EXPECT_NE(out.find("Error processing script.\nLine: " + std::to_string(c.line) + "\nText: " + c.text), std::string::npos)
            << out;
        EXPECT_NE(out.find(std::string("What's wrong: ") + c.reason), std::string::npos) << out;
        // Halted for the rest of the mission: nothing more runs.
        const int at = gScript->nextCmd;
        // The second call must neither step nor print. If the halt did not hold, the same faulty
        // line would be reported again in the next frame.
        const std::string again = debugOutputOf([] { gScript->process(); });
        EXPECT_EQ(gScript->nextCmd, at);
        EXPECT_EQ(again, "");
    }
}

// A brace is recognised by the start of its line and the rest is ignored. A command word must be
// matched to its end, so endx is not taken for end with something behind it.
TEST_F(ScriptTest, ABraceLineIsABlockWhateverFollowsButAWordNeedsAnEnd) {
    loadScript("{ anything at all\n} more\nend\n");
    EXPECT_EQ(trace(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gScript->haltState, 0);
    loadScript("endx\n");
    EXPECT_EQ(trace(), (std::vector<int>{1}));
    // trace steps without process, so no report is printed here. The reason is read from
    // syntaxError, where the failed step left it.
    EXPECT_STREQ(CScript::syntaxError, "Unknown command on line 1: endx");
}

// Neither the label nor the goto takes any time, so the frame's budget never runs out and a count
// of steps has to end the frame. The script is not treated as faulty and goes on in the next
// frame.
TEST_F(ScriptTest, ALoopOfInstantLinesStopsEachFrameAfter1551StepsAndWarnsOnce) {
    loadScript(":top\ngoto top\n");
    const std::string first = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(first.find("!WARNING!  Infinite loop detected in script at line 1"), std::string::npos) << first;
    // 1551 steps from the label: an odd count ends on the goto.
    EXPECT_EQ(atLine(), 2);
    // The warning does not halt the script, unlike the errors above, so the loop may still be left
    // in a later frame.
    EXPECT_EQ(gScript->haltState, 0);
    // The next frame resumes where this one stopped, without a second warning.
    const std::string second = debugOutputOf([] { gScript->process(); });
    EXPECT_EQ(second.find("Infinite loop"), std::string::npos);
    EXPECT_EQ(atLine(), 1);
}

TEST_F(ScriptTest, IdleEndsTheFrameAndTheScriptGoesOnAtTheNextLine) {
    loadScript("idle\ndebug(one)\nidle\ndebug(two)\nend\n");
    std::string out = debugOutputOf([] { gScript->process(); });
    EXPECT_EQ(atLine(), 2);
    // The debug line stands directly behind the idle, so its message would already show here if
    // the idle let the frame go on.
    EXPECT_EQ(out.find("Script debug message"), std::string::npos);
    out = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(out.find("Script debug message at line 2:\none"), std::string::npos) << out;
    EXPECT_EQ(atLine(), 4);
    out = debugOutputOf([] { gScript->process(); });
    EXPECT_NE(out.find("two"), std::string::npos);
    EXPECT_EQ(gScript->scriptEnded, 1);
    EXPECT_EQ(atLine(), 5);  // end stays on its line
    gScript->process();
    EXPECT_EQ(atLine(), 5);
}

TEST_F(ScriptTest, TheFramesBudgetIsSpentByTimedCommandsAndPassedOn) {
    // A wait of 2.5 seconds in frames of a second: it holds its line for two
    // frames and ends in the third, leaving half a second to what follows.
    CScript::cmdDt = 1;
    // A timer of -1 means that no wait is running, so the next processTimer call starts one with
    // the time it is given.
    gScript->cmdTimer = -1;
    // The columns are the command's result, the timer and the budget left. The timer goes from 2.5
    // to 1.5 to 0.5 while each frame's second is used up. In the third frame 0.5 is taken from 1,
    // which ends the wait with 0.5 over.
    const float expected[][3] = {{0, 1.5f, 0}, {0, 0.5f, 0}, {1, 0, 0.5f}};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // processTimer takes its time out of cmdDt, so the budget is set again for each frame as
        // process would do.
        CScript::cmdDt = 1;
        // The full 2.5 is passed in every frame, as a script line repeats its command unchanged.
        // It does not restart the wait, because a timer that is running is counted down further.
        gScript->processTimer(2.5f);
        EXPECT_EQ(CScript::cmdResult, int(expected[frame][0]));
        EXPECT_FLOAT_EQ(gScript->cmdTimer, expected[frame][1]);
        EXPECT_FLOAT_EQ(CScript::cmdDt, expected[frame][2]);
    }
    // No time left stops the stepping: a frame of 0 runs nothing.
    loadScript("debug(x)\nend\n");
    // With a budget of 0 not even a debug line runs, although it takes no time itself. The script
    // stays where it was.
    frameSeconds = 0;
    EXPECT_EQ(debugOutputOf([] { gScript->process(); }), "");
    EXPECT_EQ(atLine(), 1);
    // The wait has to be marked as not running again, so that the call below starts a new one with
    // its time of -1.
    gScript->cmdTimer = -1;
    // EXPECT_EXIT runs the call in a child process and checks its exit code and message, so the
    // exit does not end the test program.
    EXPECT_EXIT(gScript->processTimer(-1), testing::ExitedWithCode(10), "CScript::processTimer - invalidTimeToWait");
}

// The idles keep the script from ending during the three calls of process, one line to a frame.
// The subtitle is thus changed by the timer alone.
TEST_F(ScriptTest, TheSubtitleTimerRunsDownWithTheFrames) {
    loadScript("idle\nidle\nidle\nend\n");
    strcpy(gScript->currentMessage, "Hello");
    // With frames of 0.1 seconds, 0.05 is left after the first frame and the second passes zero.
    // The message is then emptied and the timer goes to -1.
    gScript->messageTimer = 0.15f;
    gScript->process();
    EXPECT_STREQ(gScript->currentMessage, "Hello");
    gScript->process();
    EXPECT_STREQ(gScript->currentMessage, "");
    EXPECT_FLOAT_EQ(gScript->messageTimer, -1);
    // -1 keeps it until it is replaced.
    strcpy(gScript->currentMessage, "Stays");
    // The timer still holds the -1 from the expired message, so the new text is set without a time
    // of its own and must outlast the frame.
    gScript->process();
    EXPECT_STREQ(gScript->currentMessage, "Stays");
}

// The section is found by its labels, wherever it stands, and may call subroutines outside it. The
// path here is 3, 4, 8, 9, 10, 11, 5, 6. The labels are written with a blank and in capitals on
// purpose, as names compare without either.
TEST_F(ScriptTest, TheInitSectionRunsToItsEndAtOnceAndPlayStartsFromTheTop) {
    loadScript(
        "debug(top)\n"        // 1
        "end\n"               // 2
        ": initSection\n"     // 3
        "gosub setup\n"       // 4
        "debug(init)\n"       // 5
        ":INITSECTIONEND\n"   // 6
        "debug(past)\n"       // 7
        ":setup\n"            // 8
        "idle\n"              // 9: a wait repeats with a fresh budget
        "debug(setup)\n"      // 10
        "return\n");          // 11
    const std::string out = debugOutputOf([] { gScript->runInitSection(); });
    EXPECT_NE(out.find("at line 10:\nsetup"), std::string::npos) << out;
    EXPECT_NE(out.find("at line 5:\ninit"), std::string::npos) << out;
    EXPECT_EQ(out.find("past"), std::string::npos);
    EXPECT_LT(out.find("setup"), out.find("init\n"));
    // The position goes back to the first line, so that play does not begin at the end of the
    // section.
    EXPECT_EQ(gScript->nextCmd, 0);
    EXPECT_EQ(debugOutputOf([] { gScript->process(); }).find("at line 1:\ntop") != std::string::npos, true);

    // Without the section nothing runs.
    loadScript("debug(top)\nend\n");
    EXPECT_EQ(debugOutputOf([] { gScript->runInitSection(); }), "");
    EXPECT_EQ(gScript->nextCmd, 0);
}

// The same faults would just halt or delay a script in play. In the init section they end the
// program with code 10, since the section has to be finished before play starts.
TEST_F(ScriptTest, InitSectionFaultsAreFatal) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {":initSection\nend\n", "Script has \"initSection\" label, but no \"initSectionEnd\" label."},
        {":initSection\nbogus\n:initSectionEnd\n",
         "Error processing script.\nLine: 2\nText: bogus\nWhat's wrong: Unknown command on line 2: bogus"},
        {":initSection\n:again\ngoto again\n:initSectionEnd\n", "Infinite loop detected in initSection."},
    };
    // runInitSection exits in a child process, so the script object here stays usable and the next
    // case can be loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        loadScript(c.script);
        EXPECT_EXIT(gScript->runInitSection(), testing::ExitedWithCode(10), c.message);
    }
}

// The pass is started by cacheLipSyncFiles. It goes through the lines in order without jumping or
// running them, so it can go on after an error and report them all, including commands that would
// stop the game when run.
TEST_F(ScriptTest, TheCheckingPassReportsEachErrorWithItsLineAndChangesNothing) {
    loadScript(
        ":a\n"                    // 1
        "debug(not shown)\n"      // 2
        ":a\n"                    // 3: duplicate
        ":b-c\n"                  // 4: invalid
        "bogus\n"                 // 5
        "if (A &)\n"              // 6: a condition that does not parse
        "syntaxCheckOff\n"        // 7
        "alsoBogus\n"             // 8: not checked
        "syntaxCheckOn\n"         // 9
        "goto nowhere\n"          // 10
        "setSunlight(0, -1, 0, 1)\n"  // 11: stops the game when run
        "if (isLightOn(lamp))\n"  // 12: stops the game when evaluated
        "end\n");                 // 13
    // The mode is set to a value that a reset changes, so the check at the end can tell that the
    // pass finished with one.
    ourGame.letterboxMode = 1;
    const std::string out = debugOutputOf([] { gScript->cacheLipSyncFiles(); });
    EXPECT_NE(out.find("Line: 11\nText: setSunlight(0, -1, 0, 1)\nWhat's wrong: setSunlight - Old function: running "
                       "it stops the game"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Line: 12\nText: if (isLightOn(lamp))\nWhat's wrong: isLightOn - This code was whacked"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Line: 3\nText: :a\nWhat's wrong: Duplicate label a on lines 3 and 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Line: 4\nText: :b-c\nWhat's wrong: Invalid label \"b-c\" on line"), std::string::npos);
    EXPECT_NE(out.find("Line: 5\nText: bogus\nWhat's wrong: Unknown command on line 5: bogus"), std::string::npos);
    EXPECT_NE(out.find("Line: 6\nText: if (A &)"), std::string::npos);
    EXPECT_NE(out.find("Undefined label nowhere used in goto statement on line 10"), std::string::npos);
    EXPECT_EQ(out.find("alsoBogus"), std::string::npos);
    EXPECT_EQ(out.find("not shown"), std::string::npos);
    EXPECT_EQ(out.find("Line: 1\n"), std::string::npos);
    // Nothing ran: the script starts from the top, not ended, reset.
    EXPECT_EQ(gScript->nextCmd, 0);
    EXPECT_EQ(gScript->scriptEnded, 0);
    EXPECT_EQ(ourGame.letterboxMode, 0);
    // If the checking mode stayed on, later steps would check their commands in place of running
    // them.
    EXPECT_EQ(CScript::syntaxCheckMode, 0);
}

TEST_F(ScriptTest, ASkipRunsFromTheSkipLabelUntilTheCinematicEnds) {
    loadScript(
        "idle\n"           // 1
        "debug(scene)\n"   // 2
        ":skip\n"          // 3
        "bogus\n"          // 4: reported, skipping goes on
        "debug(after)\n"   // 5
        "end\n");          // 6
    // No skip label: nothing happens.
    EXPECT_FALSE(gScript->skipCinematic());
    // The script does contain a skip label, but skipLabelLine has not been set yet. The skip goes
    // by that field and does not search for the label itself.
    EXPECT_EQ(gScript->nextCmd, 0);

    // The speaker lives on this test's stack while whoIsSpeaking points to it. The skip has to
    // clear that pointer, which is checked below, so that nothing refers to the character after
    // the test.
    EvCharacter speaker;
    place(speaker, "speaker");
    speaker.talkTime = 3;
    gScript->whoIsSpeaking = &speaker;
    strcpy(gScript->currentMessage, "A line");
    gScript->messageTimer = 2;
    gScript->skipLabelLine = gScript->findLabel("skip");
    ourGame.letterboxMode = 1;
    // The result is checked inside the captured call, because debugOutputOf hands back the output
    // and not the return value.
    const std::string out = debugOutputOf([] { EXPECT_TRUE(gScript->skipCinematic()); });
    EXPECT_EQ(speaker.talkTime, 0);
    EXPECT_EQ(gScript->whoIsSpeaking, nullptr);
    EXPECT_STREQ(gScript->currentMessage, "");
    // The skip jumps to its label, so the lines between the current position and the label are
    // left out and not run quickly.
    EXPECT_EQ(out.find("scene"), std::string::npos);
    EXPECT_NE(out.find("Error processing script to skip cinematic.\nLine: 4\nText: bogus"), std::string::npos) << out;
    EXPECT_NE(out.find("after"), std::string::npos);
    EXPECT_EQ(gScript->scriptEnded, 1);
    EXPECT_EQ(atLine(), 6);

}

// A skip that cannot reach the closing letterbox within its 300 steps (a
// loop, or a line that waits) gives up with a warning and the cinematic
// plays on from the line reached, still in letterbox mode.
TEST_F(ScriptTest, ASkipThatCannotFinishGivesUpAndTheCinematicPlaysOn) {
    struct Case {
        const char* script;
        int line;  // where the cinematic plays on
    };
    const Case cases[] = {
        {":skip\ngoto skip\nletterbox(false)\n", 2},
        {"letterbox(true)\n:skip\nwaitFor(neverRaised)\nletterbox(false)\nend\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        loadScript(c.script);
        gScript->skipLabelLine = gScript->findLabel("skip");
        // The mode is set by hand, because the skip starts at the label and the letterbox(true)
        // before it has not run.
        ourGame.letterboxMode = 1;
        const std::string out = debugOutputOf([] { EXPECT_FALSE(gScript->skipCinematic()); });
        EXPECT_NE(out.find("SCRIPT: **WARNING** Can't skip cinematic: still running after 300 steps, at script line"),
                  std::string::npos)
            << out;
        EXPECT_EQ(ourGame.letterboxMode, 1);
        EXPECT_EQ(gScript->scriptEnded, 0);
        EXPECT_EQ(atLine(), c.line);
    }
    // ourGame is shared by the tests, so the mode these cases leave at 1 is put back.
    ourGame.letterboxMode = 0;
}

TEST_F(ScriptTest, TheLoaderReadsWhatTheCompilerWrote) {
    // The comment and the blank line are dropped but still counted, so the first line kept has the
    // number 3. Blanks and tabs around a line are cut off, and the last line needs no line feed.
    loadScript("  // a comment\n\n  if (A)  \n\t{\n}\n:done\nend");
    ASSERT_EQ(gScript->lineCount, 5);
    const char* texts[] = {"if (A)", "{", "}", ":done", "end"};
    const int numbers[] = {3, 4, 5, 6, 7};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(gScript->lines[i].text, texts[i]);
        EXPECT_EQ(gScript->lines[i].lineNumber, numbers[i]);
        // A jumpCache of 0 means that no skip target has been found yet. It is filled in when the
        // script runs, not by the loader.
        EXPECT_EQ(gScript->lines[i].jumpCache, 0);
    }
    // A mission without a script runs without one.
    const std::string out = debugOutputOf([] { gScript->load("world\\none.scr"); });
    EXPECT_NE(out.find("SCRIPT: **WARNING** world\\none.scb not found - assuming no script"), std::string::npos) << out;
    // The five lines of the earlier script must be gone, or the mission without a script would run
    // the previous one's.
    EXPECT_EQ(gScript->lineCount, 0);
    gScript->process();
    gScript->runInitSection();
    EXPECT_EQ(gScript->nextCmd, 0);
}

// A compiled file with its header words and its body as given.
Bytes rawScript(uint32_t version, uint32_t count, uint32_t textSize, const std::string& texts,
                std::vector<uint32_t> numbers) {
    // The layout is three little-endian words, the texts with their closing zeros, then one word
    // for each line number. Nothing is compared here, so a caller can pass a count or size that
    // does not fit the body.
    std::vector<uint8_t> b;
    bytevec::putLE32(b, version);
    bytevec::putLE32(b, count);
    bytevec::putLE32(b, textSize);
    b.insert(b.end(), texts.begin(), texts.end());
    for (uint32_t n : numbers) bytevec::putLE32(b, n);
    return Bytes(b.begin(), b.end());
}

TEST_F(ScriptTest, CorruptFilesAreRefusedBeforeAnythingIsReadPastThem) {
    // The length is given because the text holds zeros. Without it the string would stop after the
    // first end.
    const std::string two("end\0end\0", 8);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    // The sizes are wrong in different ways. A size of 9 takes one byte from the line numbers,
    // which are then short. Nine lines cannot fit in 8 bytes, as each needs at least its closing
    // zero. The two huge sizes differ in sign when read as an int: 0x7FFFFF00 is positive,
    // 0xFFFFFFFF is -1.
    const Case cases[] = {
        {"version 2", rawScript(2, 2, 8, two, {1, 2}), "CScript::loadBinary - bad version"},
        {"version 0", rawScript(0, 0, 0, "", {}), "CScript::loadBinary - bad version"},
        {"empty", Bytes{}, "CScript::loadBinary - corrupt"},
        {"a short header", Bytes{1, 0, 0, 0, 1, 0, 0, 0}, "CScript::loadBinary - corrupt"},
        {"texts short of their size", rawScript(1, 2, 9, two, {1, 2}), "CScript::loadBinary - corrupt"},
        {"texts past their size", rawScript(1, 1, 8, two, {1}), "CScript::loadBinary - corrupt"},
        {"a count beyond the texts", rawScript(1, 3, 8, two, {1, 2, 3}), "CScript::loadBinary - corrupt"},
        {"more lines than text bytes", rawScript(1, 9, 8, two, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         "CScript::loadBinary - corrupt"},
        {"an unterminated last text", rawScript(1, 2, 8, std::string("end\0endx", 8), {1, 2}),
         "CScript::loadBinary - corrupt"},
        {"a line number short", rawScript(1, 2, 8, two, {1}), "CScript::loadBinary - corrupt"},
        {"a text size past the file", rawScript(1, 1, 0x7FFFFF00u, "end", {}), "CScript::loadBinary - corrupt"},
        {"a text size past any file", rawScript(1, 1, 0xFFFFFFFFu, "end", {}), "CScript::loadBinary - corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disc.put("world\\bad.scb", c.bytes);
        // The bytes are tried twice, first as a file found by load and then as a memory stream
        // given to loadBinary, so the refusal does not depend on where they come from.
        EXPECT_EXIT(gScript->load("bad.scr"), testing::ExitedWithCode(10), c.message);
        EXPECT_EXIT(
            {
                CInStreamMemory in(c.bytes.data(), int(c.bytes.size()));
                gScript->loadBinary(in);
            },
            testing::ExitedWithCode(10), c.message);
    }
    // The same bytes put right load.
    disc.put("world\\good.scb", rawScript(1, 2, 8, two, {1, 2}));
    gScript->load("good.scr");
    EXPECT_EQ(gScript->lineCount, 2);
    EXPECT_EQ(gScript->lines[1].lineNumber, 2);
}

}  // namespace
}  // namespace scripttest
