// The script tests' shared fixture: the event list's (an empty event list,
// scene and hero list, frame times of 0.1 s, the debug output on), a scratch
// disc, and an empty script before and after each test. Scripts are written
// as text and compiled by the tools' script compiler.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/script/script.h"
#include "tests/game/events/event_fixture.h"
#include "tests/support/files_fixture.h"
#include "tools/lib/scbwriter.h"

namespace scripttest {

class ScriptTest : public eventtest::EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        installLookupHooks();
        gScript->freeMemory();
        gScript->restart();
        CScript::syntaxCheckMode = 0;
        CScript::lastNon0LetterBoxMode = 0;
    }
    void TearDown() override {
        gScript->freeMemory();
        gScript->restart();
        CScript::syntaxCheckMode = 0;
        EventTest::TearDown();
    }

    // The compiled bytes of script text; the test fails on text the compiler
    // refuses.
    static std::vector<unsigned char> compile(const std::string& text) {
        std::vector<scb::Line> lines;
        std::string error;
        EXPECT_TRUE(scb::compileScriptText(text, &lines, &error)) << error;
        const std::vector<uint8_t> bytes = scb::writeScript(lines);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    // Puts the script on the disc as "world\<name>.scb" and loads it as the
    // mission does ("<name>.scr").
    void loadScript(const std::string& text, const std::string& name = "test") {
        disc.put("world\\" + name + ".scb", compile(text));
        gScript->load((name + ".scr").c_str());
    }
    // The source line of the line at nextCmd; -1 past the end.
    static int atLine() {
        const int i = gScript->nextCmd;
        return i >= 0 && i < gScript->lineCount ? gScript->lines[i].lineNumber : -1;
    }
    // Steps one line at a time with a budget of a second each, as process
    // would, until a line waits, fails or maxSteps have run; the source lines
    // stepped, in order.
    static std::vector<int> trace(int maxSteps = 100) {
        std::vector<int> stepped;
        for (int i = 0; i < maxSteps && !gScript->scriptEnded; ++i) {
            stepped.push_back(atLine());
            float budget = 1.0f;
            if (gScript->singleStep(budget) <= 0) break;
        }
        return stepped;
    }

    ScratchDisc disc;
};

}  // namespace scripttest
