// The characters' AI vocabulary beside the demo hero: patrol points, the
// follow hysteresis, arrival distances, the victim choice (scripted, none,
// found at the attack range without a sight test, a dead hero), spawning
// and when a creature may spawn, the allies' alert, counts and the checks of whether one is in the way of an attack,
// and the path points a search or a wait picks in the demo hall.
#include <gtest/gtest.h>

#include "tests/characters/ai/testcharacter.h"
#include "world/level/pathgraph.h"

namespace {

// The tests here place characters with the inherited character() and at() helpers, set by hand the
// fields a decision reads, make the call and check what it leaves behind. Where a table of cases
// runs on one character, the loop rewrites the fields in question before each call, because
// results such as an index, a follow state or a victim carry over to the next one. The inherited
// hero is the victim in these scenes, so a test that changes him puts him back at its end.
class Goals : public CharacterWorld {};

// The index is both input and result: it is stepped on, and goes back to 0 either past the last
// slot or at the first unset one. An index of -1 means no point was chosen yet and picks by
// distance instead.
TEST_F(Goals, PatrolPointsWrapAtTheLastSetPoint) {
    CTestCharacter* c = character(at(-6));
    struct Case {
        const char* what;
        int setPoints;
        int index;  // before
        int expected;
    } const cases[] = {
        {"all ten set, at 9: back to 0", 10, 9, 0},
        {"three set, at 2: the unset fourth sends it to 0", 3, 2, 0},
        {"three set, at 0: on to 1", 3, 0, 1},
        {"none yet: the nearest set point (the third)", 3, -1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // With three points set they lie at -16, -12 and -8, so the character at -6 is 2 from the
        // third, which is why index -1 gives 2. The remaining slots are rewritten too, or points
        // of the ten-point case would survive.
        for (int i = 0; i < kMaxPatrolPoints; ++i)
            c->patrolPoints[i] = i < k.setPoints ? at(-6.0f - 10.0f + float(i) * 4.0f) : CVector(kUnsetPosition, 0, 0);
        c->currentPatrolPointIndex = k.index;
        CVector out;
        c->getNextPatrolPointPosition(out);
        EXPECT_EQ(c->currentPatrolPointIndex, k.expected);
        EXPECT_EQ(out, c->patrolPoints[k.expected]);
    }
    for (CVector& p : c->patrolPoints) p = CVector(kUnsetPosition, 0, 0);
    c->currentPatrolPointIndex = -1;
    CVector out;
    c->getNextPatrolPointPosition(out);
    EXPECT_GE(out.x, kUnsetPosition) << "no set point leaves the answer unset";
}

// The state passed in decides which limit holds. A tenth of the walk distance 10 is 1, so a
// stopped follower sets off beyond 10 + 1 = 11 and a walking one stops within 10 - 1 = 9. Between
// the two the state stays as it was, which keeps a follower from starting and stopping in turn at
// one limit.
TEST_F(Goals, FollowingKeepsATenthOfTheWalkDistanceAsHysteresis) {
    CTestCharacter* c = character(at(-20));
    CTestProp* target = prop(at(-20));
    struct Case {
        const char* what;
        int state;
        float distance;
        bool arrived;
    } const cases[] = {
        {"a stopped follower stays within 11", kFollowArrived, 10.9f, true},
        {"a stopped follower starts beyond 11", kFollowArrived, 11.1f, false},
        {"a walking follower goes on beyond 9", kFollowWalking, 9.1f, false},
        {"a walking follower stops within 9", kFollowWalking, 8.9f, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The target is raised by 3 to show that height does not count. At 10.9 along the floor
        // the full distance would be about 11.3, and at 8.9 about 9.4, so both arrivals would fail
        // if it did.
        target->warpTo(c->location.pos() + CVector(k.distance, 3.0f, 0.0f), CVector(0, 0, 0));
        int state = k.state;
        c->followActor(target, 10.0f, -1.0f, &state);
        EXPECT_EQ(state, k.arrived ? kFollowArrived : kFollowWalking);
    }
    int state = kFollowWalking;
    testing::internal::CaptureStdout();
    c->followActor(nullptr, 10.0f, -1.0f, &state);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(state, kFollowFailed);
}

TEST_F(Goals, ArrivalDistancesByGoal) {
    CTestCharacter* c = character(at(-4));
    // A radius of 1.5 makes the distances that depend on it recognisable: chasing or attacking a
    // victim gives 1.5 + 1.2 = 2.7, and attacking without one gives the bare 1.5. The other goals
    // give fixed distances, and for a search the arrival mode chooses between 2 and 5.
    c->radius = 1.5f;
    struct Case {
        EGoal goal;
        int arrivalMode;
        bool victim;
        float expected;
    } const cases[] = {
        {kGoalSearch, 2, false, 2.0f},    {kGoalSearch, 1, false, 5.0f},
        {kGoalChase, 2, true, 1.5f + 1.2f}, {kGoalChase, 2, false, 2.0f},
        {kGoalFallBack, 2, false, 5.0f},  {kGoalAttack, 2, true, 1.5f + 1.2f},
        {kGoalAttack, 2, false, 1.5f},    {kGoalFindWeapon, 2, false, 3.0f},
        {kGoalComeToAssistance, 2, false, 6.0f}, {EGoal(25), 2, false, 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << int(k.goal) << " mode " << k.arrivalMode);
        c->goal = k.goal;
        c->arrivalMode = k.arrivalMode;
        // The character is reused, so a victim left from the case before would change the chase
        // and attack distances.
        c->victimInfo.clear();
        if (k.victim) c->victimInfo.victim = hero;
        EXPECT_FLOAT_EQ(c->calculateAtDestDist(), k.expected);
    }
    // An unset point is never reached, even standing on it.
    c->warpTo(CVector(kUnsetPosition, 0, 0), CVector(0, 0, 0));
    // The limits of 1e9 would accept nearly anything, so only the test for the unset marker can
    // refuse here. One unit below the marker a point is ordinary again, and standing 1 away with a
    // limit of 1 counts as there.
    EXPECT_FALSE(c->atDest(CVector(kUnsetPosition, 0, 0), 1e9f, 1e9f));
    EXPECT_TRUE(c->atDest(CVector(kUnsetPosition - 1.0f, 0, 0), 1.0f, 0.0f));
    EXPECT_STREQ(goalLabel(kGoalTakeCover), "Goal: Take Cover!");
    EXPECT_EQ(goalLabel(23), nullptr);
}

TEST_F(Goals, TheVictimChoice) {
    CTestCharacter* c = character(at(2.25f));
    c->radius = 2.25f;  // without a victim the attack range is the radius: the exact distance
    ASSERT_FLOAT_EQ((hero->location.pos() - c->location.pos()).length(), c->getAttackRange());

    c->chooseVictim(kFrame);
    EXPECT_EQ(c->victimInfo.victim, hero);
    EXPECT_EQ(c->victimInfo.victimStatus, 1);
    EXPECT_EQ(c->sightTests, 0) << "at the attack range the hero is found without a sight test";

    // Beyond the range, behind the wall: looked for and just lost.
    c->warpTo(CVector(75, 0, kPlayPlaneZ), CVector(0, 0, 0));
    c->chooseVictim(kFrame);
    // The counter was still 0 after the first choice, so these sight tests belong to the second
    // one. The hero stays the victim although he is not seen; only the status goes from 1 to 2.
    EXPECT_GT(c->sightTests, 0);
    EXPECT_EQ(c->victimInfo.victim, hero);
    EXPECT_EQ(c->victimInfo.victimStatus, 2);

    // A dead hero is nobody's victim.
    hero->dying = 1;
    hero->enableWord = 0;
    c->chooseVictim(kFrame);
    EXPECT_EQ(c->victimInfo.victim, nullptr);
    EXPECT_EQ(c->victimInfo.victimStatus, 0);
    hero->enableWord = kActorEnabled;
    hero->dying = 0;
}

TEST_F(Goals, TheScriptsNoVictimMarkerKeepsTheCharacterVictimlessThroughAlerts) {
    CTestCharacter* leader = character(at(-4));
    CTestCharacter* marked = character(at(-6));
    CTestCharacter* far = character(at(-40));
    marked->scriptSetVictim(kScriptNoVictim);
    marked->chooseVictim(kFrame);
    EXPECT_EQ(marked->victimInfo.victim, nullptr);

    leader->chooseVictim(kFrame);
    ASSERT_EQ(leader->victimInfo.victim, hero);
    // The leader needs a victim first, since the alert hands that victim on. A radius of 20 takes
    // in the marked ally, 2 away, but not the far one, 36 away.
    leader->alertAllies(20.0f);
    EXPECT_EQ(marked->victimInfo.victim, nullptr);
    EXPECT_EQ(marked->goal, kGoalSearch) << "the marked ally still searches";
    EXPECT_EQ(far->victimInfo.victim, nullptr);
    EXPECT_EQ(far->goal, kGoalRelaxed);
    EXPECT_GE(leader->aiTimers[kAllyAlertTimer], 0.75f);

    // While the alert pause runs a second alert reaches nobody.
    leader->alertAllies(100.0f);
    EXPECT_EQ(far->goal, kGoalRelaxed);
    leader->aiTimers[kAllyAlertTimer] = 0.0f;
    // This is the same call with the same radius as the one that had no effect, so the timer alone
    // made the difference.
    leader->alertAllies(100.0f);
    EXPECT_EQ(far->victimInfo.victim, hero);
    EXPECT_EQ(far->victimInfo.victimStatus, 2);
    EXPECT_EQ(far->goal, kGoalSearch);
}

TEST_F(Goals, AllyCountsAndTheAttackChecks) {
    CTestCharacter* me = character(at(-10), 1.5707963f);  // facing the hero (+x)
    CTestCharacter* between = character(at(-5));           // in front, on the line
    CTestCharacter* behind = character(at(-14));
    CTestCharacter* dead = character(at(-20));
    CTestCharacter* stranger = character(at(-12));
    dead->deadState = 1;
    stranger->alliance = 0;

    // Without a victim: purpose 7 counts nothing, every check is true.
    EXPECT_EQ(me->getAllyCountForPurpose(7), 0);
    for (int check = 0; check < 4; ++check) EXPECT_TRUE(me->anyAllyMessupMyAttack(check)) << check;

    me->chooseVictim(kFrame);
    // The dead ally gets the same victim as well, so that purpose 2 has to leave it out for being
    // dead and not for lacking a victim.
    for (CTestCharacter* c : {between, behind, dead}) c->victimInfo = me->victimInfo;
    ASSERT_EQ(me->victimInfo.victim, hero);
    struct Count {
        int purpose;
        int expected;
    } const counts[] = {
        {0, 2},  // alive allies (the stranger is none)
        {1, 1},  // dead
        {2, 2},  // alive with the same victim
        {7, 1},  // nearer the hero than I am to him, no ranged weapon
        {9, 0},  // no such purpose
    };
    for (const Count& k : counts) EXPECT_EQ(me->getAllyCountForPurpose(k.purpose), k.expected) << k.purpose;
    between->ranged = true;
    EXPECT_EQ(me->getAllyCountForPurpose(7), 0);

    EXPECT_TRUE(me->anyAllyMessupMyAttack(0)) << "an ally close behind, after the same victim";
    EXPECT_TRUE(me->anyAllyMessupMyAttack(1)) << "an ally in the line of attack";
    EXPECT_TRUE(me->anyAllyMessupMyAttack(2));
    between->fedOn = true;
    EXPECT_FALSE(me->anyAllyMessupMyAttack(2)) << "the first ally in front decides: it is being fed on";
    // The ally has not moved, so being close behind is not enough for check 0; it must also be
    // after the same victim.
    behind->victimInfo.clear();
    EXPECT_FALSE(me->anyAllyMessupMyAttack(0));
}

TEST_F(Goals, SpawningRerollsThePersonalityAndPointsAtTheHero) {
    CTestCharacter* c = character(at(-30));
    // These fields are spoiled first so that the checks after the spawn show a real reset. The
    // scripted victim is cleared as well, so the hero found as victim afterwards was set by the
    // spawn itself.
    c->hitPoints = 3.0f;
    c->onFire = 1;
    c->scriptVictim = hero;
    c->canFeedOnMe = false;
    c->spawnType = 2;
    srand(7);
    CLocation there = c->location;
    there.x -= 10.0f;
    testing::internal::CaptureStdout();
    c->spawn(there, CVector(0, 0.5f, 0), 3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c->location.x, there.x);
    EXPECT_FLOAT_EQ(c->orient.y, 0.5f);
    EXPECT_EQ(c->hitPoints, c->maxHitPoints);
    EXPECT_EQ(c->onFire, 0);
    EXPECT_EQ(c->spawnType, 1);
    EXPECT_EQ(c->scriptVictim, nullptr);
    EXPECT_TRUE(c->canFeedOnMe);
    for (float v : {c->courage, c->marksmanship, c->evasiveness, c->intelligence, c->aggression}) {
        EXPECT_GE(v, 0.5f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_EQ(c->courageMeter, c->courage);
    EXPECT_EQ(c->victimInfo.victim, hero);
    EXPECT_EQ(c->victimInfo.victimStatus, 2) << "just lost";
    EXPECT_EQ(c->aiTimers[kSearchAreaTimer], 5.0f);

    // Type 0 refuses even a dead creature 500 away. Otherwise a dead one may spawn at any tested
    // distance, while a living, enabled one must be far off: 101 passes and 99 does not. Being
    // disabled lifts the distance rule for type 2 but not for type 1.
    struct Case {
        const char* what;
        int spawnType;
        bool enabled;
        int deadState;
        float distance;
        bool can;
    } const cases[] = {
        {"never", 0, true, 1, 500, false},
        {"a dead creature comes back", 1, true, 1, 10, true},
        {"alive, far from the hero", 1, true, 0, 101, true},
        {"alive, near the hero", 1, true, 0, 99, false},
        {"disabled near the hero, type 2", 2, false, 0, 50, true},
        {"disabled near the hero, type 1", 1, false, 0, 50, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->spawnType = k.spawnType;
        c->enableWord = k.enabled ? kActorEnabled : 0;
        c->deadState = k.deadState;
        c->warpTo(hero->location.pos() + CVector(-k.distance, 0, 0), CVector(0, 0, 0));
        EXPECT_EQ(c->canSpawn(), k.can);
    }
    c->enableWord = kActorEnabled;
}

TEST_F(Goals, PathPointsForASearchAreFarAndRemembered) {
    // In the hall, between its east (7, 0, 0) and west (-7, 0, 0) points of type 1.
    CTestCharacter* c = character(CVector(1, 0, 0));
    c->victimInfo.victim = hero;
    c->victimInfo.victimDistance = 1e6f;
    const CVector east(7, 0, 0), west(-7, 0, 0);
    CVector out;
    c->goal = kGoalRelaxed;
    // From x = 1 the east point is 6 away and the west one 8, both within the range of 30, so
    // nearest and farthest give different answers.
    c->getPathPoint(out, 1, 0.0f, 30.0f, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(out, east) << "outside a search, the nearest reachable point";

    c->goal = kGoalSearchArea;
    c->getPathPoint(out, 1, 0.0f, 30.0f, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(out, west) << "a search goes as far as it can";
    EXPECT_EQ(c->searchPoints[0], west);
    // East can be picked now because the relaxed call above did not remember it. The newest point
    // goes to the front of the list, moving west to index 1.
    c->getPathPoint(out, 1, 0.0f, 30.0f, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(out, east) << "a remembered point is not searched again";
    EXPECT_EQ(c->searchPoints[0], east);
    EXPECT_EQ(c->searchPoints[1], west);

    // A point that an ally is already heading for is left to it.
    CTestCharacter* ally = character(CVector(-1, 0, 0));
    ally->desiredDestination = east;
    c->goal = kGoalRelaxed;
    // East would win at 6 against 8 if the ally were not bound for it. West is returned although
    // it was searched before, so the remembered points matter to a search only.
    c->getPathPoint(out, 1, 0.0f, 30.0f, kPathfindingCapabilitiesFloor);
    EXPECT_EQ(out, west);
    // The output still holds west from the last call, so this also shows that a miss overwrites it
    // with the unset marker.
    c->getPathPoint(out, 3, 0.0f, 30.0f, kPathfindingCapabilitiesFloor);
    EXPECT_GE(out.x, kUnsetPosition) << "no point of the type";
}

}  // namespace
