// End to end: build/quillor, headless, on a scratch copy of the demo disc
// whose world/01_airlock_port.msn is the bosses' arena (data/missions/8_bossarena.txt),
// driven by recorded input (tests/enemies/bossarena_run.txt): on the
// walkway's platform the hero's stakes fell the spider boss while it spits
// its webs and fires from its tail; the script brings in the swarm boss as
// it dies, and his stakes fell that one too through its sweeps, strikes and
// volleys, its arms trailing light and its roars shaking the views; the
// script brings in the piranha boss as the swarm boss dies, and a rocket and
// two stakes inside its claw's window fell it. The frames at each boss and
// after the last one's fall match their references, each boss's death line
// is heard as it dies, before the next boss comes in, the hero lives, and
// two runs are the same, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/menu_prefix.h"
#include "tests/support/png_frame.h"

namespace {

constexpr int kFrames = 820;

// The frames (mission time) where the hero's last blow fells each boss.
constexpr int kSpiderDies = 297, kSwarmDies = 656, kPiranhaDies = 782;

class BossArenaEndToEnd : public ScratchMissionRun {};

}  // namespace

TEST_F(BossArenaEndToEnd, TheHeroBeatsTheThreeBossesInTurnTheSameTwice) {
    makeScratch("bossarena", "8_bossarena");
    const SRuns r = runThreeWays("enemies/bossarena_run.txt", kFrames, "", false);
    ASSERT_EQ(r.a.status, 0);
    const std::string& err = r.a.err;

    // The spider boss's webs streaming at the hero and its tail's
    // projectile; the swarm boss's arms trailing light in a sweep; its
    // volley bursting about the hero; the piranha boss bleeding under the
    // rocket's blast inside its window, its ball aflame at the hero; the
    // three bosses fallen on the platform.
    for (const auto& [frame, reference] :
         {std::pair{280, "bossarena_spider.png"}, std::pair{346, "bossarena_trails.png"},
          std::pair{601, "bossarena_swarm.png"}, std::pair{776, "bossarena_piranha.png"},
          std::pair{kFrames, "bossarena_fallen.png"}}) {
        SCOPED_TRACE(reference);
        std::vector<unsigned char> rgb;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(readPngRgb(menuprefix::frameFile(dir + "/a", frame), &rgb, &w, &h));
        std::string why;
        EXPECT_TRUE(matchesReference(quarterSize(rgb), reference, &why)) << why;
    }

    // Each boss dies of the hero's blows (the script deals none) and its
    // death line starts before the script brings in the next one.
    const size_t spiderDies = err.find("Starting initial fill 'boss_spider-die-a-01'");
    const size_t swarmComes = err.find("EVENT: createActor(swarmboss)");
    const size_t swarmDies = err.find("Starting initial fill 'boss_swarm-die-a-01'");
    const size_t piranhaComes = err.find("EVENT: createActor(piranhaboss)");
    const size_t piranhaDies = err.find("Starting initial fill 'boss_piranha-die-a-0");
    ASSERT_NE(spiderDies, std::string::npos);
    ASSERT_NE(swarmComes, std::string::npos);
    ASSERT_NE(swarmDies, std::string::npos);
    ASSERT_NE(piranhaComes, std::string::npos);
    ASSERT_NE(piranhaDies, std::string::npos);
    EXPECT_LT(spiderDies, swarmComes);
    EXPECT_LT(swarmComes, swarmDies);
    EXPECT_LT(swarmDies, piranhaComes);
    EXPECT_LT(piranhaComes, piranhaDies);
    for (const char* none : {"EVENT: hurtCharacter", "EVENT: deleteActor", "Starting initial fill 'hero-die-a-"})
        EXPECT_EQ(err.find(none), std::string::npos) << none;

    // The death lines in the sound output (data/sounds.txt: the spider's
    // 65 Hz, the swarm's 55 Hz, the piranha's 60 or 58 Hz), loud in the
    // second after each death and not in the second before it.
    const std::vector<s16> heard = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(heard.empty());
    // The piranha boss falls to a rocket, whose blast (60 or 70 Hz) sounds
    // in the second before its death and can share its death line's 60 Hz:
    // its quiet second is the one before the rocket flies.
    struct SDeath {
        int frame;
        std::vector<double> tones;
        int quietFrom;  // frames before the death
    };
    for (const SDeath& d : {SDeath{kSpiderDies, {65.0}, 35}, SDeath{kSwarmDies, {55.0}, 35},
                            SDeath{kPiranhaDies, {60.0, 58.0}, 65}}) {
        const int death = d.frame;
        SCOPED_TRACE(death);
        double before = 0.0, after = 0.0;
        for (double hz : d.tones) {
            before = std::max(before, toneAtFrame(heard, kFrames, death - d.quietFrom, hz, 1.0));
            after = std::max(after, toneAtFrame(heard, kFrames, death + 2, hz, 1.0));
        }
        EXPECT_GT(after, 10.0 * before + 1000.0) << after << " against " << before;
    }

    // The bosses are heard attacking, roaring (the swarm boss's roars shake
    // the views), hurt and firing, and the swarm boss's rage is reported.
    for (const char* line : {"Pissed Off Scale: ", "Attack Timer: "})
        EXPECT_NE(err.find(line), std::string::npos) << line;
    for (const char* sound :
         {"boss_spider-attacksuccess-a-0", "boss_spider-hurt-a-0", "boss_swarm-attacksuccess-a-0",
          "boss_swarm-ambient-a-0", "boss_swarm-hurt-a-0", "boss_piranha-attacksuccess-a-0", "boss_piranha-hurt-a-0",
          "boss_piranha-fire-a-0", "projectile-0"})
        EXPECT_NE(err.find("Starting initial fill '" + std::string(sound)), std::string::npos) << sound;
    EXPECT_EQ(err.find("No sound files found matching 'boss_"), std::string::npos);
    EXPECT_EQ(err.find("effect must be cache"), std::string::npos);

    expectSameRuns(kFrames);
}
