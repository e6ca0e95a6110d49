// What characters see and where they look: the eye without a head bone, the
// head turned toward a target (clamped, with its roll), the drop limits of
// targets and a script's wider ones, the scan's tie going to the later
// candidate, the sight test toward an actor by field of view and through the
// walkway's wall, the frame's move kept in the world when the character
// turns, and the surprise test.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/math/matrix.h"
#include "tests/characters/ai/testcharacter.h"

namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

class Senses : public CharacterWorld {
protected:
    // The hero's head frame: its parent bone in the world.
    CXForm neckToWorld() {
        CXForm body;
        body.setupLocalToParent(hero->location.pos(), hero->dirMat);
        const int parent = hero->model.getBoneParent(hero->lookAtHeadBone);
        return hero->model.getOneMatrix(parent) * body;
    }
    // A world point 10 units from the hero's neck at a yaw and pitch of its frame.
    CVector inNeckFrame(float yawDeg, float pitchDeg, float distance = 10.0f) {
        const float a = yawDeg * kDeg, p = pitchDeg * kDeg;
        const CVector local(std::sin(a) * std::cos(p), -std::sin(p), std::cos(a) * std::cos(p));
        return (local * distance) * neckToWorld();
    }
    void look(int frames, CVorakActor* actor, const CVector* point = nullptr) {
        for (int i = 0; i < frames; ++i) hero->findSomethingToLookAt(kFrame, point, actor);
    }
};

TEST_F(Senses, WithoutAHeadBoneTheEyeIsFixedAndTheHeadNeverTurns) {
    CTestCharacter* c = character(at(-5));
    EXPECT_EQ(c->getEyePos(), CVector(0.0f, 5.5f, 0.0f));
    EXPECT_EQ(c->getLookAtPoint(), c->location.pos() + CVector(0.0f, 5.5f, 0.0f));
    const CVector point = at(0, 5, 0);
    for (int i = 0; i < 30; ++i) c->findSomethingToLookAt(kFrame, &point, hero);
    EXPECT_EQ(c->lookAtWeight, 0.0f);
    EXPECT_EQ(c->lookAtTarget, nullptr);
}

TEST_F(Senses, ATargetAtEightyDegreesTurnsTheHeadSixtyFiveWithItsRoll) {
    ASSERT_GE(hero->lookAtHeadBone, 0);
    CTestProp* target = prop(inNeckFrame(80.0f, 0.0f));
    look(40, target);
    EXPECT_EQ(hero->lookAtTarget, target);
    EXPECT_FLOAT_EQ(hero->lookAtWeight, 1.0f);
    EXPECT_NEAR(hero->lookAtYaw, 65.0f * kDeg, 1e-3f);
    EXPECT_NEAR(hero->lookAtPitch, 0.0f, 1e-3f);

    hero->applyLookAt();
    const CVector e = quat2euler_L2P(hero->model.getBoneOrientInParentBoneSpace(hero->lookAtHeadBone));
    EXPECT_NEAR(e.y, 65.0f * kDeg, 2e-3f);
    EXPECT_NEAR(e.z, (65.0f - 30.0f) * kDeg / 10.0f, 2e-3f) << "a tenth of the turn beyond 30 degrees";

    // Told to look at nothing, the head is back within 0.2 s.
    look(6, target, kLookAtNothing);
    EXPECT_EQ(hero->lookAtWeight, 0.0f);
    EXPECT_EQ(hero->lookAtYaw, 0.0f);
    EXPECT_EQ(hero->lookAtTarget, nullptr);
}

TEST_F(Senses, TargetsBeyondTheLimitsAreDroppedAScriptsReachFarther) {
    struct Case {
        float yaw, pitch;
        bool script;
        bool kept;
    } const cases[] = {
        {85, 0, false, true},  {92, 0, false, false}, {92, 0, true, true},  {97, 0, true, false},
        {0, 50, false, true},  {0, 60, false, false}, {0, 60, true, true},  {0, 72, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << k.yaw << " pitch " << k.pitch << " script " << k.script);
        hero->lookAtWeight = hero->lookAtYaw = hero->lookAtPitch = 0.0f;
        CTestProp* target = prop(inNeckFrame(k.yaw, k.pitch));
        hero->scriptLookAtSomething(k.script ? target : nullptr);
        look(10, target);
        EXPECT_EQ(hero->lookAtTarget == target, k.kept);
        EXPECT_EQ(hero->lookAtWeight > 0.0f, k.kept);
        // However far it is, the head stops at the clamp.
        EXPECT_LE(std::fabs(hero->lookAtYaw), 1.13446f + 1e-4f);
        EXPECT_LE(std::fabs(hero->lookAtPitch), 0.523599f + 1e-4f);
    }
    hero->scriptLookAtSomething(nullptr);
}

TEST_F(Senses, TheScanPicksTheBestRatedAndTheLaterOfEqualOnes) {
    const CVector eye = inNeckFrame(0.0f, 0.0f, 12.0f);
    const CVector feet = eye - CVector(0.0f, 5.5f, 0.0f);
    // Both at one point: neither may block the other's sight ray.
    CTestCharacter* a = character(feet);
    CTestCharacter* b = character(feet);
    a->solid = b->solid = false;
    CVorakActor* found[512];
    const int n = gSet->findActorsInVicinity(hero->location.pos(), 70.0f, found, 512, nullptr);
    int ia = -1, ib = -1;
    for (int i = 0; i < n; ++i) {
        if (found[i] == a) ia = i;
        if (found[i] == b) ib = i;
    }
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    hero->lookAtTime = 0.0f;
    look(1, nullptr);
    EXPECT_EQ(hero->lookAtTarget, ia > ib ? a : b);
    EXPECT_GE(hero->lookAtTime, 1.0f);
    EXPECT_LE(hero->lookAtTime, 2.0f);

    // A nearer candidate rates higher; a dead or hidden one is passed over.
    CTestCharacter* nearer = character(inNeckFrame(0.0f, 0.0f, 6.0f) - CVector(0.0f, 5.5f, 0.0f));
    hero->lookAtTime = 0.0f;
    look(1, nullptr);
    EXPECT_EQ(hero->lookAtTarget, nearer);
    nearer->deadState = 1;
    hero->lookAtTime = 0.0f;
    look(1, nullptr);
    EXPECT_NE(hero->lookAtTarget, nearer);
}

TEST_F(Senses, SightByFieldOfViewAndThroughTheWall) {
    // Facing away from the hero (-x), ten units west of him.
    CTestCharacter* c = character(at(-10), -1.5707963f);
    EXPECT_TRUE(c->canActorSeeMe(hero, 360.0f, 180.0f, -180.0f));
    EXPECT_FALSE(c->canActorSeeMe(hero, 90.0f, 180.0f, -180.0f)) << "the hero is behind";
    EXPECT_TRUE(c->canSeeActor(hero, 360.0f, 180.0f, -180.0f));
    EXPECT_FALSE(c->canSeeActor(hero, 90.0f, 180.0f, -180.0f));
    EXPECT_FALSE(c->canSeeActor(nullptr, 360.0f, 0, 0));
    EXPECT_FALSE(c->canActorSeeMe(nullptr, 360.0f, 0, 0));

    // Beyond the wall at x 68..70 nothing is seen.
    CTestCharacter* walled = character(CVector(75, 0, kPlayPlaneZ), -1.5707963f);
    EXPECT_FALSE(walled->canSeeActor(hero, 360.0f, 180.0f, -180.0f));
    EXPECT_FALSE(walled->canActorSeeMe(hero, 360.0f, 180.0f, -180.0f));
    EXPECT_FALSE(walled->canSeePoint(hero->getLookAtPoint()));
    EXPECT_TRUE(c->canSeePoint(hero->getLookAtPoint()));
}

TEST_F(Senses, TurningKeepsTheFramesMoveFixedInTheWorld) {
    CTestCharacter* c = character(at(-10));
    c->moveDelta = CVector(0.5f, 0.0f, 2.0f);
    c->model.displacement = CVector(0.0f, 0.0f, 1.0f);
    const CVector move = c->dirMat.xformB2I(c->moveDelta), travel = c->dirMat.xformB2I(c->model.displacement);
    c->setOrient(CVector(0.0f, 1.2f, 0.0f));
    EXPECT_NEAR(c->orient.y, 1.2f, 1e-6f);
    const CVector moveAfter = c->dirMat.xformB2I(c->moveDelta), travelAfter = c->dirMat.xformB2I(c->model.displacement);
    EXPECT_NEAR((moveAfter - move).length(), 0.0f, 1e-5f);
    EXPECT_NEAR((travelAfter - travel).length(), 0.0f, 1e-5f);
    EXPECT_GT((c->moveDelta - CVector(0.5f, 0.0f, 2.0f)).length(), 0.5f) << "in body axes it turned";
}

TEST_F(Senses, MovingUnlessDownOrStanding) {
    CTestCharacter* c = character(at(-10));
    EXPECT_TRUE(c->isMoving()) << "a character without a model";
    // Named but never loaded (a character not set up): no motions to stand
    // in, so moving; ending a walk there leaves the model alone.
    c->model.setModelName("tarn.dfm");
    EXPECT_TRUE(c->isMoving()) << "a model named but not loaded";
    c->setScriptWalkDest(hero, 3.0f, -1.0f);
    c->setScriptWalkDest(nullptr, 0, 0);
    EXPECT_EQ(c->scriptWalkState, kFollowArrived);
    c->model.setModelName("");
    c->deadState = 2;
    EXPECT_FALSE(c->isMoving()) << "down";
    ASSERT_GT(hero->model.getStatePct(0), 0.95f) << "the hero stands";
    EXPECT_FALSE(hero->isMoving());
    EXPECT_EQ(c->getAimPoint(nullptr), 0) << "nothing to aim at on the dead";
    c->deadState = 0;
    CVector aim[kActorMaxAimPoints];
    ASSERT_EQ(c->getAimPoint(aim), 1);
    EXPECT_EQ(c->getFocusPoint(), c->location.pos() + CVector(0, 5, 0));
}

TEST_F(Senses, Surprise) {
    CTestCharacter* c = character(at(-10), 1.5707963f);  // facing the hero
    CTestCharacter* other = character(at(-20));          // behind it
    struct Case {
        const char* what;
        EGoal goal;
        CCharacter* victim;
        int status;
        CVector lastSeen;
        CCharacter* who;
        bool surprised;
    } const cases[] = {
        {"nobody", kGoalRelaxed, nullptr, 0, at(0), nullptr, false},
        {"fleeing", kGoalFlee, nullptr, 0, at(0), hero, false},
        {"falling back", kGoalFallBack, hero, 1, at(0), other, false},
        {"no victim", kGoalRelaxed, nullptr, 0, at(0), hero, true},
        {"someone else, behind", kGoalAttack, hero, 1, at(0), other, true},
        {"someone else, in front", kGoalAttack, other, 1, at(0), hero, false},
        {"the victim, found", kGoalAttack, hero, 1, at(-30), hero, false},
        {"the victim, lost far from where it was seen", kGoalSearch, hero, 2, at(-30), hero, true},
        {"the victim, lost where it was seen", kGoalSearch, hero, 2, at(5), hero, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->goal = k.goal;
        c->victimInfo.victim = k.victim;
        c->victimInfo.victimStatus = k.status;
        c->victimInfo.victimLastSeen = k.lastSeen;
        EXPECT_EQ(c->amISurprised(k.who), k.surprised);
    }
}

}  // namespace
