// End to end: build/quillor, headless, on scratch copies of the demo disc
// whose world/01_airlock_port.msn is one of the parasites' missions, each driven by
// recorded input. Above the demo walkway (data/missions/8_parasites.txt,
// tests/enemies/parasites_run.txt) the parasites fly the terrace's air
// routes and shoot their needles at the hero from within 18 units, flying
// past him after each attack; his bounce shield turns the needles back, and they strike the other
// parasites; his gun shoots the parasites out of the air, and they fall as
// rag dolls that take his further shots. In its arena (8_parasiteboss.txt,
// parasiteboss_run.txt) the parasite boss collapses under the script's
// first blow, rises under its effect, volleys and spits at the hero and dies
// at the second blow.
// Each mission runs twice and shows and sounds the same, byte for byte.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/enemies/fight_run.h"
#include "tests/support/menu_prefix.h"

namespace {

class ParasitesEndToEnd : public FightRun {};

const SMissionRun kRuns[] = {
    {"8_parasites", "parasites_run.txt", 600, 232, "parasites_ragdoll.png",
     {"ene_parasite-needle-attack-0", "ene_parasite-hurt-a-01", "ene_parasite-die-a-01", "powerup_bounce",
      "bodyhit-bullet"}},
    {"8_parasiteboss", "parasiteboss_run.txt", 600, 290, "parasiteboss_risen.png",
     {"projectile-0", "boss_parasite-attacksuccess-a-0", "boss_parasite-die-a-0", "boss_parasite-ressurect",
      "boss_parasite-spit", "boss_crab-spit-sizzle"}},
};

TEST_P(ParasitesEndToEnd, TheMissionPlaysItsFightTheSameTwice) {
    playsItsFightTheSameTwice("parasites", kRuns[GetParam()], {"ene_para", "boss_para"});
    if (GetParam() != 0 || HasFatalFailure()) return;

    // The parasites' needles flying at the shielded hero on the walkway's
    // platform.
    expectFrameMatches(123, "parasites_needles.png");

    // A parasite is hurt before the hero's gun hits any: by a needle that his
    // shield turned back.
    const std::string err = readWholeFile(dir + "/stderr.txt");
    const size_t hurt = err.find("Starting initial fill 'ene_parasite-hurt-a-01'");
    const size_t shot = err.find("Starting initial fill 'bodyhit-bullet");
    ASSERT_NE(hurt, std::string::npos);
    ASSERT_NE(shot, std::string::npos);
    EXPECT_LT(hurt, shot);

    // After its needle a parasite flies past the hero: the debug output's
    // evade, from one side of him to the other, and its arrival there.
    bool flewPast = false;
    const size_t firstNeedle = err.find("Starting initial fill 'ene_parasite-needle-attack-0");
    ASSERT_NE(firstNeedle, std::string::npos);
    for (size_t at = err.find(" evades from (", firstNeedle); at != std::string::npos && !flewPast;
         at = err.find(" evades from (", at + 1)) {
        const size_t start = err.rfind('\n', at) + 1;
        char name[32] = {};
        float fromX, fromY, fromZ, heroX, toX, toY, toZ;
        if (sscanf(err.c_str() + start, "%31s evades from (%f, %f, %f) past the hero at x %f to (%f, %f, %f)", name,
                   &fromX, &fromY, &fromZ, &heroX, &toX, &toY, &toZ) != 8)
            continue;
        const std::string arrival = std::string(name) + " has evaded to (";
        const size_t there = err.find(arrival, at);
        const size_t next = err.find(std::string(name) + " evades from (", at + 1);
        float atX = 0.0f;
        if (there == std::string::npos || there > next || sscanf(err.c_str() + there + arrival.size(), "%f", &atX) != 1)
            continue;
        flewPast = (fromX - heroX) * (atX - heroX) < 0.0f && std::fabs(atX - toX) < 3.0f;
    }
    EXPECT_TRUE(flewPast) << "no parasite flew past the hero after its attack";

    // In the sound output (data/sounds.txt): the needles' launch cries
    // (1300 and 1400 Hz) as the parasites first shoot, not in the mission's
    // first second.
    const std::vector<s16> heard = menuprefix::missionSound(dir + "/a.wav");
    ASSERT_FALSE(heard.empty());
    const int frames = kRuns[0].frames;
    auto needles = [&](int frame) {
        return std::max(toneAtFrame(heard, frames, frame, 1300.0, 0.4), toneAtFrame(heard, frames, frame, 1400.0, 0.4));
    };
    const double shooting = needles(120), before = needles(20);
    EXPECT_GT(shooting, 10.0 * before + 200.0) << shooting << " against " << before;
}

INSTANTIATE_TEST_SUITE_P(Missions, ParasitesEndToEnd, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return std::string(kRuns[info.param].mission + 2); });

}  // namespace
