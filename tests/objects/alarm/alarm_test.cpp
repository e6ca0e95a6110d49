// The alarm: a ringing's four spawns and its end, sparking when hurt into
// its damaged look and the blow-up five seconds on, a blown alarm that
// nothing revives, one whose model has no damaged or broken look, and its
// bulb and sound.
#include "objects/alarm/alarm.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "characters/character/character.h"
#include "game/events/eventlist.h"
#include "objects/litebulb/litebulb.h"
#include "objects/spawn/spawn.h"
#include "tests/objects/breakable/breakable_fixture.h"
#include "tests/objects/objects_fixture.h"
#include "tests/objects/spawn/spawn_crowd.h"
#include "world/collision/collisioninfo.h"
#include "world/scene/vorakset.h"

namespace {

using breaktest::thrown;
using machinestest::recorder;

// A frame time the timers sum exactly.
constexpr float kFrame = 1.0f / 32.0f;

// Puts one alarm at (6, 3, 4) among four spawn points, with a model whose parts carry the intact,
// damaged and broken looks. SetUp only prepares the alarm: each test calls setUpActor itself, so
// it can first change the model or the references.
class AlarmTest : public breaktest::BreakableTest {
protected:
    objtest::Walker hero;
    objtest::SpawnCrowd crowd;
    CSpawn (&points)[4] = crowd.points;
    CAlarm alarm;
    CCharacter* savedHero = nullptr;
    void SetUp() override {
        BreakableTest::SetUp();
        provideParts("alarmfixture.smf", {{"alarm_intact", -0.5f, 0, -0.2f, 0.5f, 1, 0.2f},
                                          {"alarm_damaged", -0.5f, 0, -0.2f, 0.5f, 1, 0.2f},
                                          {"alarm_broken", -0.5f, 0, -0.2f, 0.5f, 0.4f, 0.2f}});
        provideBox("lightbulb4alarm.smf", -0.2f, 0.8f, -0.2f, 0.2f, 1.2f, 0.2f);
        provideBox("plainalarm.smf", -0.5f, 0, -0.2f, 0.5f, 1, 0.2f);
        // The imports are copied after BreakableTest::SetUp has installed its counting hooks, so
        // the debris and explosion counters stay in place beside what the crowd adds.
        SWorldImports w = worldImports();
        objtest::SpawnCrowd::enableByWord(w);
        setWorldImports(w);
        savedHero = gHeroList[0];
        objtest::place(hero, CVector(0, 0, 0));
        // The global list now points at a member of this fixture, so TearDown must put the old
        // hero back before the fixture is destroyed.
        gHeroList[0] = &hero;
        crowd.enlist();
        for (int i = 0; i < 4; ++i) alarm.spawnEmitter[i] = &points[i];
        snprintf(alarm.name, sizeof alarm.name, "alarm");
        alarm.canBreak = 1;
        objtest::place(alarm, CVector(6, 3, 4));
    }
    void TearDown() override {
        crowd.dismiss();
        gHeroList[0] = savedHero;
        // Entries of the near list may point at creatures of the crowd, which end with the
        // fixture, so the list is emptied.
        gSet->nearCharacterCount = 0;
        BreakableTest::TearDown();
    }
    // One frame of the alarm with the scene's fresh active list; the
    // creatures spawned in it.
    int frame() {
        // The count restarts at 1 on each call, so whatever process adds lies past the first
        // entry: a count of 5 afterwards means four creatures spawned in this frame.
        gSet->nearCharacterCount = 1;
        alarm.process(kFrame);
        return gSet->nearCharacterCount - 1;
    }
    // Turns seconds into whole frames, rounding to the nearest: 3.9375 gives 126 frames, 4.96875
    // gives 159. Returns the creatures spawned over all of them.
    int run(float seconds) {
        int spawned = 0;
        for (int i = 0; i < int(seconds * 32.0f + 0.5f); ++i) spawned += frame();
        return spawned;
    }
    // Goes straight to getHurt without running a frame, so a test sees the state the blow itself
    // leaves.
    void hit(float amount) {
        SDamageInfo d = hitOf(amount);
        alarm.getHurt(d);
    }
};

TEST_F(AlarmTest, ARingingSpawnsFourInItsFirstFrameWhistlesAndEndsAfterFiveSeconds) {
    setUpActor(alarm);
    EXPECT_EQ(alarm.groundType, 5);
    EXPECT_STREQ(alarm.bulb->model.modelName, "lightbulb4alarm.smf");
    EXPECT_FLOAT_EQ(alarm.bulb->lightRadius, 0.5f);
    EXPECT_EQ(alarm.bulb->location.pos(), CVector(6, 3, 4));

    alarm.activateAlarm();
    EXPECT_EQ(frame(), 4);
    EXPECT_EQ(alarm.bulb->lightState, 1);
    EXPECT_EQ(startedCount("w_mortarwhistle.wav @3"), 1);
    EXPECT_EQ(run(1.0f), 0) << "four a ringing";
    alarm.activateAlarm();  // does not extend it
    // With the first frame and the 32 after it, these 126 make 159 frames, or 4.96875 seconds, one
    // frame short of the end. Had the second activateAlarm restarted the timer, the ringing would
    // last until about second 6.
    EXPECT_EQ(run(3.9375f), 0);
    EXPECT_EQ(alarm.alarmState, kAlarmRinging);
    // The 160th frame brings the sum to exactly 5 seconds, which 1/32 allows without rounding
    // error. It must both end the ringing and clear spawnCount, or the next ringing could not
    // spawn its four.
    frame();
    EXPECT_EQ(alarm.alarmState, kAlarmIdle);
    EXPECT_EQ(alarm.spawnCount, 0);
    EXPECT_EQ(recorder().killed.size(), 1u) << "the whistle stops";
    frame();
    EXPECT_EQ(alarm.bulb->lightState, 0) << "idle, the lamp is out";
    alarm.activateAlarm();
    EXPECT_EQ(frame(), 4) << "a new ringing, four more";
}

TEST_F(AlarmTest, HurtIntoItsDamagedLookItSparksAndBlowsUpFiveSecondsLaterUntouched) {
    setUpActor(alarm);
    alarm.activateAlarm();
    frame();
    hit(6);  // 4 of 10 left: the damaged look
    EXPECT_EQ(alarm.alarmState, kAlarmSparking);
    EXPECT_FLOAT_EQ(alarm.blowTimer, 5.0f);
    EXPECT_FALSE(alarm.model.getPartStatus(alarm.intactPart));
    EXPECT_TRUE(alarm.model.getPartStatus(alarm.damagedPart));
    recorder().playing.clear();  // the whistle's sample ends
    recorder().draw = 0;         // every spark chance taken
    EXPECT_EQ(run(4.96875f), 0) << "sparking spawns nothing";
    // One start in 159 frames, although debris is thrown in every one of them: the sound must not
    // be started again with each spark.
    EXPECT_EQ(startedCount("spark1.wav @1"), 1);
    EXPECT_EQ(alarm.bulb->lightEmitLight, 0);
    EXPECT_EQ(alarm.bulb->lightState, 0);
    EXPECT_EQ(thrown().explosions, 0);
    EXPECT_EQ(thrown().debris, 159);
    frame();
    EXPECT_EQ(alarm.alarmState, kAlarmBlown);
    EXPECT_EQ(thrown().explosions, 1);
    // The 160th spark still falls in the frame of the blow-up, which adds 200 pieces of its own.
    EXPECT_EQ(thrown().debris, 160 + 200);
    // The 4 points left after the hit are gone without a second blow: the timer running out takes
    // them.
    EXPECT_FLOAT_EQ(alarm.hitPoints, 0.0f);
    EXPECT_EQ(startedCount("cattle-prod.wav @ 6.0"), 1);
    // Blown by its timer, it shows its broken look alone.
    EXPECT_FALSE(alarm.model.getPartStatus(alarm.damagedPart));
    EXPECT_TRUE(alarm.model.getPartStatus(alarm.brokenPart));
}

TEST_F(AlarmTest, ABlownAlarmIsDeadToEventsDamageCollisionAndItsOwnDrawing) {
    setUpActor(alarm);
    hit(12);  // straight to the broken look: it blows up at once
    // No frame has run since the hit, so the blow-up must have happened inside getHurt and not in
    // a later process call.
    ASSERT_EQ(alarm.alarmState, kAlarmBlown);
    ASSERT_EQ(thrown().explosions, 1);
    alarm.activateAlarm();
    EXPECT_EQ(frame(), 0);
    alarm.deActivateAlarm();
    EXPECT_EQ(alarm.alarmState, kAlarmBlown) << "no event revives it";
    // Set again so that a used-up canBreak cannot be the reason why the next hit does nothing.
    alarm.canBreak = 1;
    hit(5);
    EXPECT_FLOAT_EQ(alarm.hitPoints, 0.0f);
    CCollisionInfo ray;
    ray.setupRay(CVector(6, 3.5f, 0), CVector(6, 3.5f, 8));
    EXPECT_FALSE(alarm.collideWithMe(ray));
    alarm.render();
    alarm.getPartIndex();
    EXPECT_EQ(thrown().explosions, 1) << "it explodes once";

    // A sparking alarm still goes back to idle.
    CAlarm other;
    snprintf(other.name, sizeof other.name, "other");
    other.canBreak = 1;
    setUpActor(other);
    // Built by hand because hit() hurts the fixture's own alarm, which is already blown.
    SDamageInfo d = hitOf(6);
    other.getHurt(d);
    ASSERT_EQ(other.alarmState, kAlarmSparking);
    other.deActivateAlarm();
    EXPECT_EQ(other.alarmState, kAlarmIdle);
}

TEST_F(AlarmTest, WithoutDamagedAndBrokenLooksItOnlyRingsAndIdles) {
    alarm.model.setModelName("plainalarm.smf");
    setUpActor(alarm);
    alarm.activateAlarm();
    frame();
    hit(12);
    EXPECT_FLOAT_EQ(alarm.hitPoints, 0.0f);
    EXPECT_EQ(alarm.alarmState, kAlarmRinging);
    // One frame ran before the hit and 160 follow, so the ringing, 160 frames long, is over by the
    // end even though the hit points are at zero.
    run(5.0f);
    EXPECT_EQ(alarm.alarmState, kAlarmIdle);
    alarm.render();
    EXPECT_EQ(alarm.alarmState, kAlarmIdle);
    EXPECT_EQ(thrown().explosions, 0);
}

TEST_F(AlarmTest, SpawnReferencesMustNameSpawnPointsAndItsSoundEndsWithIt) {
    objtest::Walker notASpawn;
    {
        CAlarm gone;
        snprintf(gone.name, sizeof gone.name, "gone");
        // The cast lets a slot hold an actor that is no spawn point. Setting up must clear that
        // slot and leave the valid one beside it alone, since process spawns through these
        // pointers.
        gone.spawnEmitter[0] = reinterpret_cast<CSpawn*>(&notASpawn);
        gone.spawnEmitter[1] = &points[0];
        setUpActor(gone);
        EXPECT_EQ(gone.spawnEmitter[0], nullptr);
        EXPECT_EQ(gone.spawnEmitter[1], &points[0]);
        gone.activateAlarm();
        gone.process(kFrame);
        ASSERT_NE(gone.alarmSfx, 0);
        // Cleared while the whistle is still playing, so the one kill counted after the block can
        // only come from the alarm's destruction.
        recorder().killed.clear();
    }
    EXPECT_EQ(recorder().killed.size(), 1u);
}

TEST_F(AlarmTest, TheEventCommandsRingAndSilenceTheAlarmAndCallACreatureToASpawnPoint) {
    setUpActor(alarm);
    snprintf(points[2].name, sizeof points[2].name, "spawnC");
    alarm.addToEndOfList(&gSit->actorList);
    points[2].addToEndOfList(&gSit->actorList);
    // Reset after every change to the actor list, here and at the end, so that no name index made
    // before the change stays in use.
    gSit->nameIndexCount = -1;
    gSet->nearCharacterCount = 1;
    gEventList->raiseEvent("spawnCharacter(spawnC)");
    ASSERT_EQ(gSet->nearCharacterCount, 2);
    CCharacter* came = gSet->nearCharacterList[1].character;
    EXPECT_EQ(came, &crowd.creatures[0]) << "the first disabled one of the mission";
    EXPECT_EQ(came->enableWord, kActorEnabled);
    EXPECT_EQ(came->location.pos(), CVector(22, 0, 4));

    gEventList->raiseEvent("activateAlarm(alarm)");
    EXPECT_EQ(alarm.alarmState, kAlarmRinging);
    gEventList->raiseEvent("deActivateAlarm(alarm)");
    EXPECT_EQ(alarm.alarmState, kAlarmIdle);
    // The list outlives the test while the alarm and the points are fixture members, so both must
    // be unlinked before they are destroyed.
    alarm.removeFromList();
    points[2].removeFromList();
    gSit->nameIndexCount = -1;
}

}  // namespace
