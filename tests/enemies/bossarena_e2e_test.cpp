// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the bosses' arena (data/missions/8_bossarena.txt),
// driven by recorded input (tests/enemies/bossarena_run.txt): on the
// walkway's platform the spider boss turns to the hero, spits and fires
// from its tail while his bullets make it bleed, until the script fells
// it; the swarm boss comes in and sweeps, strikes and fires its volleys,
// shaking the views; the piranha boss takes its place, swipes and spits
// its burning ball, the hero's bullets bouncing off outside its windows.
// The frames at each boss match their references, the bosses' cries, hurts
// and deaths are heard, and two runs are the same, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 870;

class BossArenaEndToEnd : public ScratchMissionRun {};

}  // namespace

TEST_F(BossArenaEndToEnd, TheThreeBossesFightTheHeroInTurnTheSameTwice) {
    makeScratch("bossarena", "8_bossarena");
    const SRuns r = runThreeWays("enemies/bossarena_run.txt", kFrames, "", false);
    ASSERT_EQ(r.a.status, 0);

    for (const auto& [frame, reference] : {std::pair{250, "bossarena_spider.png"},
                                           std::pair{364, "bossarena_swarm.png"},
                                           std::pair{720, "bossarena_piranha.png"}}) {
        SCOPED_TRACE(reference);
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", frame), &rgb, &w, &h));
        std::string why;
        EXPECT_TRUE(matchesReference(quarterSize(rgb), reference, &why)) << why;
    }

    // The script brings the bosses in turn; each is heard attacking, hurt
    // by the hero's bullets, and the spider boss dying; the projectiles fly.
    for (const char* line : {"EVENT: createActor(swarmboss)", "EVENT: deleteActor(swarmboss)",
                             "EVENT: createActor(piranhaboss)", "Pissed Off Scale: ", "Attack Timer: "})
        EXPECT_NE(r.a.err.find(line), std::string::npos) << line;
    for (const char* sound : {"boss_spider-attacksuccess-a-0", "boss_spider-hurt-a-0", "boss_spider-die-a-01",
                              "boss_swarm-attacksuccess-a-0", "boss_swarm-hurt-a-0", "boss_piranha-attacksuccess-a-0",
                              "boss_piranha-fire-a-0", "projectile-0"})
        EXPECT_NE(r.a.err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(r.a.err.find("No sound files found matching 'boss_"), std::string::npos);
    EXPECT_EQ(r.a.err.find("effect must be cache"), std::string::npos);

    expectSameRuns(kFrames);
}
