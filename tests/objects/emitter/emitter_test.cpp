// The emitter: its periods (for ever, timed, periodic, one tick), switching
// by events, what one tick of each type sends, the debris kind it swaps,
// its sound once a period or again and again, the two refused types, a
// period of 0 or less, and the archive's text fields.
#include "objects/emitter/emitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/base/frametime.h"
#include "tests/objects/hazards/hazards_fixture.h"
#include "tests/objects/written_block.h"

namespace {

using hazardtest::log;
using machinestest::recorder;

// What the ticks sent, by kind.
struct SSent {
    // One entry for each createDebris call, so its size serves as the tick count for emitters of
    // type 13. debrisTrails grows in step with it, and the same index means the same call.
    std::vector<int> debrisKinds;
    std::vector<int> debrisTrails;
    int blood = 0, grenades = 0, bolts = 0, explosions = 0;
    std::vector<int> faded;
    std::vector<float> volumes;
    // A copy of the last grenade's damage record, so a test can read it after the call that passed
    // the pointer has returned.
    SDamageInfo grenadeHit;
};
// The import hooks below capture nothing, so they reach the record through this one static. It
// outlives a test: SetUp clears it, and loops that count afresh for each case must clear it
// themselves.
SSent& sent() {
    static SSent s;
    return s;
}
// The answer the soundIsWithinDistance hook gives. SetUp puts it back to true, so a test may leave
// it false.
bool listenerNear = true;

// Puts recording hooks in place of the calls by which an emitter sends things out. Tests set an
// emitter's fields, call make(), run frames, then compare what sent(), log() and recorder() hold.
class EmitterTest : public hazardtest::HazardsTest {
protected:
    u32 savedFrame = 0;
    void SetUp() override {
        HazardsTest::SetUp();
        sent() = SSent();
        listenerNear = true;
        savedFrame = u32(gFrameNumber);
        gFrameNumber = 1000;  // no actor has been seen yet
        // Starts from the table already installed after the base's SetUp and replaces a few
        // entries, so the other hooks stay as they were. The world's table below is treated the
        // same way.
        SObjectsImports o = objectsImports();
        o.createBloodGlobs = [](CVector*, CVector*, int count, int) { sent().blood += count; };
        o.createGrenade = [](CVector*, CVector*, SDamageInfo* d, float, int) {
            ++sent().grenades;
            sent().grenadeHit = *d;
        };
        o.createLightningBolt2 = [](CVector*, CVector*, int, float, float) { ++sent().bolts; };
        o.fadeSfx = [](int h, float, float, int) {
            sent().faded.push_back(h);
            // A faded sound also leaves the recorder's playing set, so from then on it counts as
            // ended.
            recorder().playing.erase(h);
        };
        o.setSfxVolume = [](int, float v) { sent().volumes.push_back(v); };
        setObjectsImports(o);
        SWorldImports w = worldImports();
        w.createDebris = [](CVector*, const CVector&, int kind, float, int trail, float, unsigned, float, int) {
            sent().debrisKinds.push_back(kind);
            sent().debrisTrails.push_back(trail);
        };
        w.createExplosion = [](CVector*, float, float, float, int, CVector) { ++sent().explosions; };
        w.soundIsWithinDistance = [](float, float, float, float) { return listenerNear; };
        setWorldImports(w);
    }
    void TearDown() override {
        // The frame number is a global that outlives the test, so the value from before SetUp's
        // 1000 goes back.
        gFrameNumber = savedFrame;
        HazardsTest::TearDown();
    }
    // A set-up emitter of a type at the origin.
    void make(CEmitter& e, int type) {
        snprintf(e.name, sizeof e.name, "emitter");
        // Overwrites any type set earlier. Other fields must be filled in before make(), because
        // setUpActor comes last here and works on what it finds.
        e.emitterType = type;
        place(e, CVector(0, 0, 0));
        setUpActor(e);
    }
    // The frames (each a seen frame) at which a tick of debris went out.
    static std::vector<int> tickFrames(CEmitter& e, int frames, float dt = kFrame) {
        std::vector<int> at;
        for (int i = 0; i < frames; ++i) {
            // Comparing the count before and after process() ties each piece of debris to its
            // frame. A frame that sends several is listed that many times, and a frame that sends
            // none is left out.
            const size_t before = sent().debrisKinds.size();
            e.process(dt);
            for (size_t k = before; k < sent().debrisKinds.size(); ++k) at.push_back(i);
        }
        return at;
    }
};

TEST_F(EmitterTest, TheDefaultRunsForEverAndRestartsItsEffectWhenSeen) {
    CEmitter e;
    make(e, 21);
    EXPECT_EQ(e.emitForever, 1);
    ASSERT_EQ(log().cached, std::vector<std::string>{"manhole_steam.fx"});
    frames(e, 3);
    EXPECT_TRUE(log().effects.empty()) << "an effect waits until the emitter is seen";
    e.updateLastFrameNumberVisible();
    // 300 frames give a single start: while the effect still runs, it is not started again.
    frames(e, 300);
    ASSERT_EQ(log().effects.size(), 1u);
    EXPECT_EQ(log().effects[0].name, "manhole_steam.fx");
    log().running.clear();  // the effect ends
    e.updateLastFrameNumberVisible();
    e.process(kFrame);
    EXPECT_EQ(log().effects.size(), 2u);
    EXPECT_EQ(e.emitterState, 1);
    e.stopProcessing(EStopProcessingReason(0));
    // The effects' ids count from 1. The first ended by itself, so stopping kills just the second.
    EXPECT_EQ(log().killed, std::vector<uint32_t>{2u});
}

// Frames are 1/30 s; the random draws fall mid-range (a wait of [3, 5] is 4).
TEST_F(EmitterTest, PeriodsTable) {
    struct Case {
        const char* what;
        float minEmit, maxEmit, minWait, maxWait;
        int periodic, oneShot;
        int frames;
        std::vector<int> expectFirst;  // the first tick frames
        int expectTicks;
        int expectActive;
    };
    // Frame indexes count from 0, so index 2 ends at 3/30 = 0.1 s, the first tick. The periodic
    // row lasts 240 frames, 8 s: 2 s of ticks (20), a 4 s wait and 1.5 s of ticks (15) make 35 by
    // 7.5 s. The run ends inside the second wait with emitterActive still 1, so waiting is not the
    // same as being switched off.
    const Case cases[] = {
        // 0.1 s a tick: about 3 frames; one tick and off.
        {"one shot", 0, 0, 0, 0, 0, 1, 60, {2}, 1, 0},
        // One second of ticks (about 10), then off for good.
        {"one second", 1, 1, 0, 0, 0, 0, 300, {2, 5, 8}, 10, 0},
        // Emit 1.5 s, wait 4 s, emit 1.5 s: 15 + 15 ticks in 8 s, on.
        // The first period runs its longest (2 s, 20 ticks), the next 1.5 s.
        {"periodic", 1, 2, 3, 5, 1, 0, 240, {2, 5, 8}, 35, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent() = SSent();
        CEmitter e;
        e.minEmitTime = c.minEmit;
        e.maxEmitTime = c.maxEmit;
        e.minWaitTime = c.minWait;
        e.maxWaitTime = c.maxWait;
        e.periodicFlag = c.periodic;
        e.oneShot = c.oneShot;
        e.debrisType = 3;
        make(e, 13);
        const std::vector<int> at = tickFrames(e, c.frames);
        // Must stop the test on failure: the next line builds a range of expectFirst's length from
        // at.begin(), which would run past the end of a shorter list.
        ASSERT_GE(at.size(), c.expectFirst.size());
        EXPECT_EQ(std::vector<int>(at.begin(), at.begin() + long(c.expectFirst.size())), c.expectFirst);
        // One tick either way is allowed, since summed float frame times can push a tick over a
        // frame's or a period's edge.
        EXPECT_NEAR(int(at.size()), c.expectTicks, 1);
        EXPECT_EQ(e.emitterActive, c.expectActive);
        if (c.periodic) {
            // A silent gap of the wait's length between the two periods.
            int gap = 0;
            // The longest distance between neighbouring ticks is the wait: about 120 frames, or 4
            // s. The 0.2 s of slack covers the part of a tick's period on either side of it.
            for (size_t i = 1; i < at.size(); ++i) gap = std::max(gap, at[i] - at[i - 1]);
            EXPECT_NEAR(gap * kFrame, 4.0f, 0.2f);
        }
    }
}

TEST_F(EmitterTest, EventsSwitchItOnAndOffAndAOneShotWaitsForTheNextOn) {
    CEmitter e;
    snprintf(e.eventOn, sizeof e.eventOn, "STEAM_ON");
    snprintf(e.eventOff, sizeof e.eventOff, "STEAM_OFF");
    e.oneShot = 1;
    e.emitterActive = 0;
    e.debrisType = 3;
    make(e, 13);
    EXPECT_TRUE(tickFrames(e, 30).empty()) << "off until its event";
    // Raised for a frame: one tick about 0.1 s later, then off.
    for (int round = 0; round < 2; ++round) {
        recorder().active.insert("STEAM_ON");
        // This frame already counts towards the 0.1 s, so the tick comes on the third frame in
        // all, which is index 1 of the run that follows.
        e.process(kFrame);
        recorder().active.clear();
        EXPECT_EQ(tickFrames(e, 30), std::vector<int>{1});
        EXPECT_EQ(e.emitterActive, 0);
    }
    // While the event holds, it ticks again each time it is switched on.
    recorder().active.insert("STEAM_ON");
    // Nine frames hold three ticks of 0.1 s. The one shot goes off after each tick, and the event,
    // still raised, switches it on again.
    EXPECT_EQ(tickFrames(e, 9).size(), 3u);
    recorder().active.clear();
    // An "off" stops a running emitter.
    recorder().active = {"STEAM_OFF"};
    CEmitter f;
    snprintf(f.eventOff, sizeof f.eventOff, "STEAM_OFF");
    f.debrisType = 3;
    make(f, 13);
    EXPECT_TRUE(tickFrames(f, 30).empty());
    EXPECT_EQ(f.emitterActive, 0);
}

TEST_F(EmitterTest, WhatOneTickSendsByType) {
    struct Case {
        int type;
        int debris, blood, grenades, bolts, explosions;
    };
    // Columns are type, debris, blood, grenades, bolts, explosions. Blood adds up the count passed
    // to the hook, so type 12's 3 is a number of globs, not of calls. Type 17 sends both debris
    // and an explosion.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},  {6, 0, 0, 0, 0, 0},  {8, 0, 0, 0, 1, 0},  {12, 0, 3, 0, 0, 0}, {13, 1, 0, 0, 0, 0},
        {15, 0, 0, 0, 0, 0}, {17, 1, 0, 0, 0, 1}, {18, 0, 0, 1, 0, 0}, {20, 0, 0, 0, 1, 0}, {22, 0, 0, 0, 0, 0},
    };
    hero.put(CVector(5, 0, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        sent() = SSent();
        CEmitter e;
        e.debrisType = 3;
        make(e, c.type);
        // Called directly, so neither the period nor the on and off state has a part in the
        // result.
        e.emitOnce();
        EXPECT_EQ(int(sent().debrisKinds.size()), c.debris);
        EXPECT_EQ(sent().blood, c.blood);
        EXPECT_EQ(sent().grenades, c.grenades);
        EXPECT_EQ(sent().bolts, c.bolts);
        EXPECT_EQ(sent().explosions, c.explosions);
    }
    sent() = SSent();
    // A separate emitter that is still alive at the checks, since the attacker is compared with
    // its address. The loop's emitters are gone by now.
    CEmitter g;
    make(g, 18);
    g.emitOnce();
    EXPECT_EQ(sent().grenadeHit.damageType, 101);
    EXPECT_FLOAT_EQ(sent().grenadeHit.bloodSpray, 0.4f);
    EXPECT_EQ(sent().grenadeHit.attacker, &g);
}

TEST_F(EmitterTest, DebrisKindFourteenBecomesTwentyFourAndKindThirteenGlows) {
    CEmitter e;
    e.debrisType = 14;
    make(e, 13);
    frames(e, 9);
    ASSERT_FALSE(sent().debrisKinds.empty());
    for (int k : sent().debrisKinds) EXPECT_EQ(k, 24);
    // The swap is written back to the emitter's own field, not just to the call that sends the
    // debris.
    EXPECT_EQ(e.debrisType, 24);
    EXPECT_EQ(sent().debrisTrails[0], 0);
    EXPECT_TRUE(log().glows.empty());

    CEmitter s;
    s.debrisType = 13;
    s.bloodVel = 50.0f;
    make(s, 13);
    // Three frames reach the first tick and no further, hence exactly one glow.
    frames(s, 3);
    ASSERT_EQ(log().glows.size(), 1u);
    EXPECT_FLOAT_EQ(log().glows[0].size, 30.0f);
    EXPECT_EQ(log().glows[0].colour, 0xFFFFDCC8u);
}

TEST_F(EmitterTest, SoundOncePerPeriodOrAgainWhileTheListenerIsNear) {
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        recorder().started.clear();
        CEmitter e;
        snprintf(e.wavName, sizeof e.wavName, "steam.wav");
        e.sfxType = type;
        e.emitterType = 0;
        e.minEmitTime = e.maxEmitTime = 1.0f;
        e.minWaitTime = e.maxWaitTime = 1.0f;
        e.periodicFlag = 1;
        // Set before make() so that the emitter does not begin in the emitting state. With the
        // first frame it moves straight into its period.
        e.emitterState = 0;
        make(e, 0);
        hero.put(CVector(1, 0, 0));
        EXPECT_FLOAT_EQ(e.boundingBox.max.x, 50.0f);
        EXPECT_GE(e.simDistance, 100.0f);
        frames(e, 1);  // no wait to begin with: a period of 1 s starts
        ASSERT_EQ(recorder().started.size(), 1u);
        recorder().playing.clear();  // the sound ends mid-period
        frames(e, 5);
        // Type 1 has had its one start for this period. Type 0 finds its sound ended and starts it
        // again, making two.
        EXPECT_EQ(int(recorder().started.size()), type == 1 ? 1 : 2);
        sent().faded.clear();
        // Frames so far: 1 + 5 + 50 = 56, about 1.87 s. The period ended at 1 s and the wait lasts
        // until about 2 s, so there is one fade and no new start. The 20 frames after that reach
        // 2.5 s, inside the second period.
        frames(e, 50);  // the period ends: the sound fades; the wait runs
        EXPECT_EQ(sent().faded.size(), 1u);
        EXPECT_EQ(int(recorder().started.size()), type == 1 ? 1 : 2);
        frames(e, 20);  // the next period starts it again
        EXPECT_EQ(int(recorder().started.size()), type == 1 ? 2 : 3);
    }
    // Out of the listener's reach nothing starts.
    recorder().started.clear();
    listenerNear = false;
    CEmitter far;
    snprintf(far.wavName, sizeof far.wavName, "steam.wav");
    make(far, 0);
    frames(far, 10);
    EXPECT_TRUE(recorder().started.empty());
}

TEST_F(EmitterTest, TheVolumeFallsWithTheHerosDistanceAndStopsPastTheRadius) {
    CEmitter e;
    snprintf(e.wavName, sizeof e.wavName, "steam.wav");
    e.soundRadius = 10.0f;
    make(e, 0);
    hero.put(CVector(5, 0, 0));
    e.process(kFrame);
    ASSERT_EQ(sent().volumes.size(), 1u);
    // At half the radius the volume is 0.75, not the 0.5 that a straight-line fall would give.
    EXPECT_FLOAT_EQ(sent().volumes[0], 0.75f);
    hero.put(CVector(11, 0, 0));
    e.process(kFrame);
    // At 11, past the radius of 10, the sound is killed and the handle goes back to 0.
    EXPECT_EQ(recorder().killed.size(), 1u);
    EXPECT_EQ(e.sfxHandle, 0);
}

TEST_F(EmitterTest, APeriodOfZeroOrLessTicksOnceAFrame) {
    for (float period : {0.0f, -1.0f}) {
        SCOPED_TRACE(period);
        sent() = SSent();
        CEmitter e;
        e.emitPeriod = period;
        e.debrisType = 3;
        make(e, 13);
        // Frames of a whole second: the tick count follows the number of frames, not the time that
        // passed.
        frames(e, 10, 1.0f);
        EXPECT_EQ(sent().debrisKinds.size(), 10u);
    }
    // A long frame of a positive period gives every tick it holds, up to
    // 1,000: a tiny period or a vast frame ends its loop.
    struct Case {
        float period, seconds;
        size_t ticks;
    };
    // 1.05 s at 0.1 s a tick gives 10 ticks with 0.05 s left over. The other two rows would hold
    // vastly more and stop at 1,000.
    const Case cases[] = {{0.1f, 1.05f, 10}, {1e-30f, 1.0f / 30.0f, 1000}, {0.1f, 1e12f, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        sent() = SSent();
        CEmitter e;
        e.debrisType = 3;
        e.emitPeriod = c.period;
        make(e, 13);
        e.process(c.seconds);
        EXPECT_EQ(sent().debrisKinds.size(), c.ticks);
        // Less than one period may stay on the clock, even after the cap cut the ticks short, so
        // no backlog passes to the next frame. The factor leaves room for float rounding.
        EXPECT_LT(e.emitClock, c.period * 1.001f);
    }
}

TEST_F(EmitterTest, OnlyQueriesOfPurposeSevenHitTheFixedBox) {
    CEmitter e;
    e.emitterSize = CVector(20, 20, 20);
    make(e, 21);
    for (int purpose : {0, 1, 2, 5, 7}) {
        SCOPED_TRACE(purpose);
        CCollisionInfo q;
        q.purpose = purpose;
        q.setupRay(CVector(-5, 0.5f, 0), CVector(5, 0.5f, 0));
        EXPECT_EQ(e.collideWithMe(q), purpose == 7);
        if (purpose == 7) {
            // The ray runs along x from -5 and enters at -1, the fixed box's near face, although
            // emitterSize is 20.
            EXPECT_NEAR(q.hitPoint.x, -1.0f, 1e-4f);
        }
        CCollisionInfo beyond;
        beyond.purpose = purpose;
        // At a height of 5 the ray passes over the fixed box; a box of the emitter's size would be
        // far larger.
        beyond.setupRay(CVector(-5, 5, 0), CVector(5, 5, 0));
        EXPECT_FALSE(e.collideWithMe(beyond)) << "the box is fixed, not the emitter's size";
    }
}

using EmitterDeathTest = EmitterTest;

TEST_F(EmitterDeathTest, EnemiesAndGunFlamesAreRefusedAtTheFirstTick) {
    // In this style the child process runs the test again from its start up to the death
    // statement, instead of carrying on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CEmitter enemy;
    make(enemy, 19);
    // Five frames are enough: the first tick falls on the third.
    EXPECT_DEATH(frames(enemy, 5), "Use a spawner not an emitter for enemies!!! \n");
    CEmitter flames;
    make(flames, 4);
    EXPECT_DEATH(frames(flames, 5), "CFire::createFlamesFromGun called.  This is a legacy function");
}

TEST_F(EmitterDeathTest, TextsPastTheirFieldsAreTheArchivesPropertyError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CEmitter source;
    source.emitterType = 19;
    const std::string block = save(source, &CEmitter::fileVersion, 24);
    // The limit checks below work on keys in this block, so the enemy's text must have been
    // written, here for type 19 at version 24.
    ASSERT_NE(block.find("enemyAnimationName"), std::string::npos);
    expectTextLimit<CEmitter>(block, "fxName", 100, &CEmitter::fileVersion, 24);
    expectTextLimit<CEmitter>(block, "enemyClassName", 32, &CEmitter::fileVersion, 24);
    expectTextLimit<CEmitter>(block, "enemyAnimationName", 64, &CEmitter::fileVersion, 24);
}

TEST_F(EmitterTest, OldRecordsKeepTheDefaultsOfLaterKeys) {
    CEmitter source;
    source.emitterType = 2;
    source.laserType = 3;
    source.oneShot = 1;
    snprintf(source.fxName, sizeof source.fxName, "other.fx");
    for (int version : {1, 2, 3, 20, 23, 24}) {
        SCOPED_TRACE(version);
        // A new emitter for each version, so a key the record lacks shows the constructor's
        // default and not a value from the round before.
        CEmitter read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_EQ(read.emitterType, 2);
        // Each key counts from its own version on: laserType from 3, oneShot from 20, fxName from
        // 24. A record of version 20 therefore gives laserType 3 and oneShot 1, but still the
        // default effect name.
        EXPECT_EQ(read.laserType, version >= 3 ? 3 : 1);
        EXPECT_EQ(read.oneShot, version >= 20 ? 1 : 0);
        EXPECT_STREQ(read.fxName, version >= 24 ? "other.fx" : "manhole_steam.fx");
    }
}

}  // namespace
