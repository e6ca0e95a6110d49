// The pipe: each type's nozzle, jet, effect, sounds and damage; a look with
// no damaged or broken part that only its condition (or, for a sprinkler,
// fire) bursts; the silent start of the damaged look and its loop the next
// step; the sprinkler's fire check and its first 3 s; the spent pipe; and
// the records of versions 1 to 3.
#include "objects/pipe/pipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "objects/imports/objectsimports.h"
#include "tests/objects/breakable/breakable_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/written_block.h"
#include "tests/support/imports_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using breaktest::thrown;
using machinestest::recorder;

// A power of two, so step counts add up without rounding: 16 steps are exactly 0.5 s and 32
// exactly 1 s, which the jet's reach and the sprinkler's 3 s rely on.
constexpr float kFrame = 1.0f / 32.0f;

// One damage query the pipe made. The hit and the query's sphere are copied, because damageActors
// gets them by reference and the tests read them after the call has returned.
struct SJetHit {
    SDamageInfo hit;
    CVector centre, motion;
    float radius;
};
std::vector<SJetHit>& jetHits() {
    static std::vector<SJetHit> h;
    return h;
}
// The actors the next vicinity query will find. It holds bare pointers, so a test must keep its
// characters alive while pipes are being stepped.
std::vector<CVorakActor*>& near() {
    static std::vector<CVorakActor*> n;
    return n;
}

class PipeTest : public breaktest::BreakableTest {
protected:
    ScopedImports<SObjectsImports, objectsImports, setObjectsImports> objectsRecord;
    // BreakableTest sets up first, so the table read by objectsImports() is the one it left, and
    // the entries not replaced below stay as they were.
    void SetUp() override {
        BreakableTest::SetUp();
        jetHits().clear();
        // The list outlives each test, while the characters it points to are locals of one test;
        // clearing it keeps a later pipe from finding destroyed ones.
        near().clear();
        SObjectsImports o = objectsImports();
        // The replacements capture nothing and reach their records through the static functions
        // above. This one returns 1 for each query, whatever near() holds.
        o.damageActors = [](CCollisionInfo& q, SDamageInfo& hit) {
            jetHits().push_back({hit, q.center, q.motion, q.radius});
            return 1;
        };
        // Position, range and class name are ignored: a test decides who is near by filling
        // near(). The result is cut at max, so the caller's array is not overrun.
        o.findActorsInVicinity = [](const CVector&, float, CVorakActor** out, int max, const char*) {
            int n = 0;
            for (CVorakActor* a : near())
                if (n < max) out[n++] = a;
            return n;
        };
        setObjectsImports(o);
        // Six models share these looks, so in the tests they differ only by name. That is enough
        // for types 3 and 4, whose nozzle or effect in TypesTable changes with the model name.
        const std::vector<breaktest::PartSpec> looks = {{"pipe_intact", -1, 0, -1, 1, 2, 1},
                                                        {"pipe_damaged", -1, 0, -1, 1, 2, 1},
                                                        {"pipe_broken", -1, 0, -1, 1, 1, 1}};
        for (const char* m : {"pipe_break.smf", "sprinkler.smf", "toilet.smf", "sink.smf", "pipe_ubend.smf",
                              "steampipe.smf"})
            provideParts(m, looks);
        // One part, with neither a damaged nor a broken look, for the cases where damage must not
        // burst the pipe.
        provideParts("plainpipe.smf", {{"pipe", -1, 0, -1, 1, 2, 1}});
    }
    // A set-up pipe of a type and model at (10, 0, 0), turned a quarter
    // (its +z along the world's +x).
    void make(CPipe& p, int type, const char* model = "steampipe.smf") {
        snprintf(p.name, sizeof p.name, "pipe");
        p.pipeType = type;
        p.model.setModelName(model);
        // Place and heading come before setUpActor(), since TypesTable reads the nozzle and jet in
        // world terms straight after make(). A nozzle 2.5 along the pipe's own +z then shows up at
        // x = 12.5.
        objtest::place(p, CVector(10, 0, 0), 1.5707964f);
        setUpActor(p);
    }
    // The tolerance is absolute because many expected components are 0, and a quarter turn in
    // floats leaves tiny remainders there that a relative comparison would refuse.
    static void expectNear(const CVector& a, const CVector& b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
};

TEST_F(PipeTest, TypesTable) {
    // The pipe stands at (10, 0, 0) with its +z along the world's +x.
    struct Case {
        int type;
        const char* model;
        const char* effect;  // "" none
        CVector nozzle;      // world
        CVector jet;         // world direction (type 7: its burst picks one)
        float jetSeconds;    // the mid-range draw for 1 and 4
        const char* burst;   // the first sound of the burst, "" none
        const char* loop;    // "" none
        int damageKind;      // 0: no damage
        float radius;
        CVector damageAt;
    };
    // Half a right angle between world +x and up; 0.7071 squared twice adds up to 1, so the
    // direction has unit length.
    const float r = std::sqrt(0.5f);
    // The hurt sphere is not always at the nozzle: type 1 hits 2 farther along +x although its jet
    // points to -x, type 5 hits 10 below its nozzle, and type 6 hits 5 above it (15 to 20).
    const Case cases[] = {
        {1, "steampipe.smf", "water.fx", {12.5f, 0, 0}, {-1, 0, 0}, 7.5f, "", "sprinkler.wav @2", 124, 3, {14.5f, 0, 0}},
        {2, "steampipe.smf", "steam.fx", {12.5f, 0, 0}, {-1, 0, 0}, 10, "Steam_start.wav @3", "Steam?.wav @3", 124, 3,
         {12.5f, 0, 0}},
        {3, "pipe_ubend.smf", "gas.fx", {11.5f, 0.5f, 0}, {1, 0, 0}, 10, "Steam_start.wav @3", "Steam?.wav @3", 124, 3,
         {11.5f, 0.5f, 0}},
        {3, "steampipe.smf", "gas.fx", {14.5f, 2, 0}, {1, 0, 0}, 10, "Steam_start.wav @3", "Steam?.wav @3", 124, 3,
         {14.5f, 2, 0}},
        {4, "toilet.smf", "toilet.fx", {9.75f, 1, 0}, {r, r, 0}, 6, "clay-vase?.wav @3", "sprinkler.wav @2", 0, 0, {}},
        {4, "sink.smf", "toilet2.fx", {10, 2, 0}, {r, r, 0}, 6, "clay-vase?.wav @3", "sprinkler.wav @2", 0, 0, {}},
        {4, "steampipe.smf", "", {10, 0, 0}, {r, r, 0}, 6, "clay-vase?.wav @3", "sprinkler.wav @2", 0, 0, {}},
        {5, "steampipe.smf", "sprinkler2.fx", {10, 0, 1}, {0, -1, 0}, 10, "", "sprinkler.wav @3", 113, 3,
         {10, -10, 1}},
        {6, "steampipe.smf", "volcano.fx", {10, 15, 0}, {0, 1, 0}, 7, "", "volcano.wav @3", 102, 12, {10, 20, 0}},
        {7, "steampipe.smf", "quillorPipe.fx", {10.5f, 0, 0}, {1, 0, 0}, 8, "Steam_start.wav @3", "Steam?.wav @3", 0,
         0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.model);
        // Emptied for each row, so the counts of one and the [0] entries below belong to this
        // row's pipe.
        thrown() = breaktest::Thrown();
        recorder().started.clear();
        jetHits().clear();
        CPipe p;
        make(p, c.type, c.model);
        expectNear(p.emitterPos, c.nozzle);
        // Checked before the burst, because type 7 replaces its direction when it bursts.
        expectNear(p.particleEmitterDir, c.jet);
        p.blowupPipe();
        EXPECT_EQ(p.pipeState, kPipeSpraying);
        EXPECT_FLOAT_EQ(p.hitPoints, 0.0f);
        EXPECT_NEAR(p.sprayTimer, c.jetSeconds, 0.01f);
        if (c.effect[0]) {
            ASSERT_EQ(thrown().effects.size(), 1u);
            EXPECT_EQ(thrown().effects[0], c.effect);
        } else {
            EXPECT_TRUE(thrown().effects.empty());
        }
        if (c.burst[0]) {
            // Stops the test before started[0] would index an empty list.
            ASSERT_FALSE(recorder().started.empty());
            EXPECT_EQ(recorder().started[0].name, c.burst);
        }
        // The burst's own hit, then one a step while the jet runs.
        if (c.damageKind) {
            ASSERT_EQ(jetHits().size(), 1u);
            const SJetHit& h = jetHits()[0];
            EXPECT_EQ(h.hit.damageType, c.damageKind);
            // The amount is checked as a range, 1000 to 2000, not as one value.
            EXPECT_GE(h.hit.amount, 1000.0f);
            EXPECT_LE(h.hit.amount, 2000.0f);
            EXPECT_EQ(h.hit.attacker, &p);
            EXPECT_FLOAT_EQ(h.radius, c.radius);
            expectNear(h.centre, c.damageAt);
        } else {
            EXPECT_TRUE(jetHits().empty()) << "this type hurts nothing";
        }
        // The type 4 pipe with a model that is neither toilet nor sink has no effect, and its row
        // ends here without the step that checks the loop.
        if (!c.effect[0]) continue;
        // Emptied so that a burst sound is no longer listed as playing when the step asks for the
        // loop.
        recorder().playing.clear();
        p.process(kFrame);
        EXPECT_EQ(recorder().started.back().name, c.loop);
        // The pipe keeps the loop's handle, which it needs to stop the sound when the spray ends.
        EXPECT_EQ(p.spraySfx, recorder().started.back().handle);
    }
}

TEST_F(PipeTest, TheGasJetReachesFartherAsItAges) {
    CPipe p;
    make(p, 3);
    p.blowupPipe();
    ASSERT_EQ(jetHits().size(), 1u);
    expectNear(jetHits()[0].motion, CVector(0, 0, 0));  // no reach at its start
    for (int i = 0; i < 16; ++i) p.process(kFrame);
    // 16 steps are 0.5 s, and at 30 a second the reach is 15, along the world's +x.
    expectNear(jetHits().back().motion, CVector(15, 0, 0));
    for (int i = 0; i < 32; ++i) p.process(kFrame);
    // 48 steps are 1.5 s, which would give 45; the reach stops at 30.
    expectNear(jetHits().back().motion, CVector(30, 0, 0));  // at most 30
}

TEST_F(PipeTest, ALookWithoutDamagedOrBrokenPartsBurstsOnlyByItsCondition) {
    CPipe p;
    snprintf(p.breakEvent, sizeof p.breakEvent, "PIPE_GO");
    make(p, 2, "plainpipe.smf");
    // Five times the pipe's 10 hit points, so the pipe stays intact for want of a look to change
    // to, not because the hit was weak.
    SDamageInfo hit = hitOf(50);
    p.getHurt(hit);
    p.render();
    p.process(kFrame);
    EXPECT_EQ(p.pipeState, kPipeIntact);
    EXPECT_TRUE(thrown().effects.empty());
    // The only change between the two steps, so the burst can only come from the condition.
    recorder().active.insert("PIPE_GO");
    p.process(kFrame);
    EXPECT_EQ(p.pipeState, kPipeSpraying);
    EXPECT_EQ(thrown().effects, std::vector<std::string>{"steam.fx"});
}

TEST_F(PipeTest, TheDamagedLookStartsTheJetSilentlyAndItsLoopTheNextStep) {
    CPipe p;
    make(p, 2);
    SDamageInfo hit = hitOf(6);  // 4 of 10 left: the damaged look
    p.getHurt(hit);
    EXPECT_EQ(p.pipeState, kPipeSpraying);
    EXPECT_EQ(thrown().effects, std::vector<std::string>{"steam.fx"});
    // Neither the burst sound nor the loop: this path differs from blowupPipe(), which plays and
    // hurts at once.
    EXPECT_EQ(startedCount("Steam?.wav @3") + startedCount("Steam_start.wav @3"), 0)
        << "no jet sound at the damaged look";
    EXPECT_TRUE(jetHits().empty()) << "no damage at the damaged look";
    p.render();  // the draw's query starts nothing more, and takes the jet's box
    EXPECT_EQ(thrown().effects.size(), 1u);
    EXPECT_FLOAT_EQ(p.boundingBox.min.z, -30.0f);
    EXPECT_FLOAT_EQ(p.boundingBox.max.x, 6.0f);
    p.process(kFrame);
    ASSERT_EQ(startedCount("Steam?.wav @3"), 1);
    EXPECT_EQ(recorder().started.back().name, "Steam?.wav @3");
    // The first hit comes with the first step, since the damaged look itself made none.
    EXPECT_EQ(jetHits().size(), 1u);
    // The effect ends: the sound stops and the pipe is spent for good.
    thrown().effectsEnded = 99;
    p.process(kFrame);
    EXPECT_EQ(p.pipeState, kPipeSpent);
    // Nothing has started since the loop, so the last started handle is the loop's.
    EXPECT_EQ(recorder().killed.back(), recorder().started.back().handle);
    const float hp = p.hitPoints;
    SDamageInfo again = hitOf(50);
    // A spent pipe takes no more damage and, when drawn, throws no second effect.
    p.getHurt(again);
    EXPECT_FLOAT_EQ(p.hitPoints, hp);
    EXPECT_TRUE(p.render());
    EXPECT_EQ(thrown().effects.size(), 1u);
}

TEST_F(PipeTest, TheBrokenLookBurstsWithItsSoundAndTheBurstingPipePicksAJet) {
    CPipe p;
    make(p, 7);
    EXPECT_FLOAT_EQ(p.boundingBox.max.x, 2.0f);
    // All 10 hit points, which gives the broken look; a hit of 6 would give only the damaged one,
    // without the burst sound.
    SDamageInfo hit = hitOf(10);
    p.getHurt(hit);
    EXPECT_EQ(p.pipeState, kPipeSpraying);
    ASSERT_FALSE(recorder().started.empty());
    EXPECT_EQ(recorder().started[0].name, "Steam_start.wav @3");
    // The burst draws the direction, so only its rules are checked: unit length and pointing
    // upwards.
    EXPECT_NEAR(p.particleEmitterDir.length(), 1.0f, 1e-4f);
    EXPECT_GT(p.particleEmitterDir.y, 0.0f);
    CVector aim[kActorMaxAimPoints];
    EXPECT_EQ(p.getAimPoint(aim), 1);
    EXPECT_TRUE(p.amIVisible()) << "seen while spraying";
}

TEST_F(PipeTest, ASprinklerOpensForABurningCharacterAndPutsFiresOutAfterItsFirstThreeSeconds) {
    objtest::Walker cold, burning;
    burning.burning = 1;
    // The burning character is second, so the search must go on past one that is not burning.
    near() = {&cold, &burning};
    CPipe p;
    make(p, 5, "plainpipe.smf");
    // Set-up replaces a sprinkler's model: plainpipe.smf was asked for.
    EXPECT_STREQ(p.model.modelName, "sprinkler.smf");
    p.process(kFrame);
    EXPECT_EQ(p.pipeState, kPipeSpraying);
    EXPECT_EQ(burning.burning, 1) << "the burst itself puts nothing out";
    // 90 steps are 2.8125 s, still inside the first 3 s; the 8 below bring it to 3.0625 s.
    // Counting the opening step as well changes neither side.
    for (int i = 0; i < 90; ++i) p.process(kFrame);  // 2.8 s
    EXPECT_EQ(burning.burning, 1);
    for (int i = 0; i < 8; ++i) p.process(kFrame);  // past 3 s
    EXPECT_EQ(burning.burning, 0);
    // Without fire an intact sprinkler stays shut.
    CPipe shut;
    near() = {&cold};
    make(shut, 5);
    // One step was enough to open the first sprinkler, so one is enough to show this one stays
    // shut.
    shut.process(kFrame);
    EXPECT_EQ(shut.pipeState, kPipeIntact);
}

TEST_F(PipeTest, RecordsOfEachVersion) {
    CPipe source;
    source.pipeType = 3;
    source.pipeState = 2;
    source.particleEmitterDir = CVector(1, 2, 3);
    source.editParticleEmitterPos = CVector(4, 5, 6);
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // A new pipe for each version, so a key the version lacks shows the constructor's value
        // and not one read in the pass before.
        CPipe read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_EQ(read.pipeType, 3);
        EXPECT_EQ(read.pipeState, 2);
        // The direction is read only up to version 2 and the edited nozzle position only from
        // version 3; the other field stays 0.
        EXPECT_FLOAT_EQ(read.particleEmitterDir.z, version <= 2 ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(read.editParticleEmitterPos.x, version >= 3 ? 4.0f : 0.0f);
    }
    // The breakable's defaults the pipe changes.
    CPipe fresh;
    EXPECT_STREQ(fresh.model.modelName, "pipe_break.smf");
    EXPECT_EQ(fresh.canBreak, 1);
    EXPECT_EQ(fresh.collisionFlag, 2);
    EXPECT_EQ(fresh.groundType, 5);
    EXPECT_EQ(fresh.shatterFromCollision, 0);
}

}  // namespace
