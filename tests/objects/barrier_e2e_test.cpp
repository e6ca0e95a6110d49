// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/01_airlock_port.msn is one of the two barrier missions (data/missions/
// barrier_hold.txt and barrier_open.txt, the same terrace but for the class
// the barrier holds), the hero standing still. Where the barrier holds
// beasts, the beast that notices him comes up to it and no further: no blow,
// no cry, the hero unhurt, and two runs the same byte for byte. Where it
// holds only crabs, the same beast leaps at him through it, crying out, and
// he is hurt.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 300;
// The beast stands at the barrier facing the hero.
constexpr int kHeldFrame = 200;

class BarrierEndToEnd : public ScratchMissionRun {
protected:
    void SetUp() override { makeScratch("barrier", "barrier_hold"); }
};

TEST_F(BarrierEndToEnd, TheBarrierHoldsTheBeastAwayFromTheHeroButNotWhereItHoldsOnlyCrabs) {
    const SRuns runs = runThreeWays("objects/barrier_run.txt", kFrames, "", false);
    if (HasFailure()) return;
    const GameRun& held = runs.a;
    ASSERT_NE(held.err.find("GAME: starting mission 'barrier_hold'\n"), std::string::npos) << held.err;
    EXPECT_EQ(held.err.find("Starting initial fill 'ene_beast-attacksuccess"), std::string::npos) << "the beast struck";
    EXPECT_EQ(held.err.find("Starting initial fill 'hero-hurt"), std::string::npos) << "the hero was hurt";
    std::string why;
    EXPECT_TRUE(matchesReference(quarterOfFrame(menuprefix::frameFile(dir + "/a", kHeldFrame)), "barrier_beast_held.png", &why))
        << why;
    expectSameRuns(kFrames);

    // The same beast, the barrier holding crabs only.
    makeScratchDisc(dir + "/disc-open", "barrier_open");
    const GameRun open =
        runHeadlessGame("--disc " + dir + "/disc-open " +
                            menuprefix::runOptions(kFrames, std::string(QUILLOR_SOURCE_DIR) + "/tests/objects/barrier_run.txt",
                                                   dir, "open") +
                            " --debug-output",
                        dir + "/plain/stderr.txt");
    ASSERT_EQ(open.status, 0) << open.err;
    // The scratch disc's mission is started from the level list under the
    // first area's file name; the log names it by its own root name. The
    // blow and the hurt are looked for in the mission's part of the log.
    const size_t started = open.err.find("GAME: starting mission 'barrier_open'\n");
    ASSERT_NE(started, std::string::npos) << open.err;
    EXPECT_NE(open.err.find("Starting initial fill 'ene_beast-attacksuccess", started), std::string::npos) << "no blow";
    EXPECT_NE(open.err.find("Starting initial fill 'hero-hurt", started), std::string::npos) << "the hero was not hurt";
}

}  // namespace
