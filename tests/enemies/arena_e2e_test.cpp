// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the arena mission (data/missions/8_arena.txt, on
// its own level), driven by recorded input (tests/enemies/arena_run.txt):
// the hero takes the Zeus and fires at the roach boss while it paces back
// behind the play plane and returns, charges its belly and shoots its
// purple sphere, raises its shield and answers with its hurt shot, until it
// dies, falls and lands in its pool. The frames match their references,
// the boss's voices and both projectiles' launches are heard, and two runs
// are the same, frame for frame and byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 1200;
// The boss charging its belly on the play plane with the hero firing at it.
constexpr int kFightFrame = 650;
// The boss dead on its back in its pool.
constexpr int kDeadFrame = 1190;

class ArenaEndToEnd : public ScratchMissionRun {};

}  // namespace

TEST_F(ArenaEndToEnd, TheHeroFightsTheRoachBossThroughItsShieldToItsFallTheSameTwice) {
    makeScratch("arena", "8_arena");
    const SRuns r = runThreeWays("enemies/arena_run.txt", kFrames, "", false);
    ASSERT_EQ(r.a.status, 0);

    expectFrameMatches(kFightFrame, "arena_boss_fight.png");
    expectFrameMatches(kDeadFrame, "arena_boss_dead.png");
    // Its lines, its belly and hurt shots' launches, its steps, its hurt,
    // fall, death and landing, and the hero hurt by its shots.
    expectSoundsLoaded(r.a.err,
                       {"boss_roach-ambient-a-0", "boss_roach-attacksuccess-a-0", "boss_roach-projectile-start-2",
                        "boss_roach-projectile-start-1", "footstep-boss-roach-mt-1", "boss_roach-hurt-a-0",
                        "boss_roach-fall-a-01", "boss_roach-die-a-01", "boss_roach-impact-a-01", "hero-hurt-a-0"},
                       {"boss_ro", "FOOTSTEP-BOSS"});

    expectSameRuns(kFrames);
}
