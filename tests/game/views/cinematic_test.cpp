// The cinematic cameras: orbit and lock-on aimed at their target, the camera
// path played through the path actor, the transitions the setters record,
// and the orbit cameras' wall test against a small world.
#include <cmath>

#include "game/views/camerapath.h"
#include "game/views/gameview.h"
#include "runtime/math/matrix.h"
#include "tests/game/views/view_fixture.h"

namespace viewtest {
namespace {

constexpr float kPi = 3.14159265358979f;

// The camera's forward direction points at p.
void expectLooksAt(const CGameView& v, const CVector& p) {
    CMatrix m;
    m.genMatrix(v.orient);
    CVector want = p - v.position;
    want.normalize();
    expectVec(CVector(m.m[0][2], m.m[1][2], m.m[2][2]), want.x, want.y, want.z, 1e-4f);
    EXPECT_FLOAT_EQ(v.orient.z, 0.0f);
}

TEST_F(GameViewTest, OrbitCircleTheTargetAtItsSpeedAndHeightLookingAtIt) {
    ViewProp target;  // box top 1
    place(&target, CVector(0, 0, 50));
    view.setCinematCamOrbit(&target, 10.0f, 0.25f, 2.0f, 1.0f, 0.0f, 0.0f, 90.0f, 7.0f, 0.5f);
    EXPECT_EQ(view.cinematicMode, kCinematicOrbit);
    EXPECT_FLOAT_EQ(view.orbitHeight, 2.0f);
    EXPECT_NEAR(view.orbitAngle, kPi / 2, 1e-6f);
    view.computeView(0.0f);
    expectVec(view.position, 10.0f, 3.0f, 50.0f);
    expectLooksAt(view, CVector(0, 0, 50));
    EXPECT_TRUE(view.avoidWalls);
    view.computeView(1.0f);  // a quarter turn a second
    expectVec(view.position, 0.0f, 3.0f, 40.0f);
    expectLooksAt(view, CVector(0, 0, 50));
    view.computeView(1.0f);  // past pi: wrapped to -pi/2
    EXPECT_NEAR(view.orbitAngle, -kPi / 2, 1e-5f);
    expectVec(view.position, -10.0f, 3.0f, 50.0f);
    // The orbit follows a moving target.
    const CVector moved(5, 0, 50);
    target.setPos(&moved, nullptr);
    view.computeView(0.0f);
    expectVec(view.position, -5.0f, 3.0f, 50.0f);
    expectLooksAt(view, moved);
}

TEST_F(GameViewTest, LockOnStaysAtItsAngleInTheTargetsFrameAndNeverRotates) {
    ViewProp target;
    place(&target, CVector(0, 0, 50), CVector(0, kPi / 2, 0));  // facing +x
    view.setCinematCamLockOn(&target, 10.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 1.0f);
    EXPECT_EQ(view.lockOn, 1);
    EXPECT_FLOAT_EQ(view.orbitSpeed, 0.0f);
    run(view, 30, 0.1f);
    expectVec(view.position, 10.0f, 0.0f, 50.0f, 1e-4f);  // in front of the target
    expectLooksAt(view, CVector(0, 0, 50));
    // The target turns round: the camera turns with it.
    const CVector back(0, kPi, 0);
    target.setPos(nullptr, &back);
    view.computeView(0.1f);
    expectVec(view.position, 0.0f, 0.0f, 40.0f, 1e-4f);
    expectLooksAt(view, CVector(0, 0, 50));
}

TEST_F(GameViewTest, APathCameraPlaysThePathAtTheFrameTimeAndStopsAtItsEnd) {
    CCameraPathActor path;  // a fresh path: one second from the origin up to (0, 2, 0)
    ourGame.setTimeFactor(1.0f, 0.0f);
    view.setCinematCamPathActor(&path, 0.0f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(frameTimeFactor, 0.5f);  // at once
    EXPECT_EQ(view.transitionKind, kTransitionCut);
    view.processView(0.0f);
    view.computeView(0.0f);
    expectVec(view.position, 0, 0, 0);
    EXPECT_FLOAT_EQ(view.focalLength, 28.0f);
    view.processView(0.5f);
    EXPECT_FLOAT_EQ(view.pathTime, 0.5f);
    view.computeView(0.5f);
    EXPECT_GT(view.position.y, 0.0f);
    EXPECT_LT(view.position.y, 2.0f);
    view.processView(5.0f);
    EXPECT_FLOAT_EQ(view.pathTime, 1.0f);
    view.computeView(0.1f);
    expectVec(view.position, 0, 2, 0);
    EXPECT_EQ(view.viewMode, 0);

    // A start beyond the end is clamped by the first step; a timed start.
    view.setCinematCamPathActor(&path, 2.0f, 9.0f, 1.0f);
    EXPECT_EQ(view.transitionKind, kTransitionTimed);
    view.processView(0.0f);
    EXPECT_FLOAT_EQ(view.pathTime, 1.0f);
    view.pathTime = -3.0f;
    view.processView(0.1f);
    EXPECT_FLOAT_EQ(view.pathTime, 0.0f);
}

TEST_F(GameViewTest, APathTargetThatIsNoPathActorFallsBackToTheHeroCameraWithACut) {
    ViewProp prop;
    place(&prop, CVector(3, 3, 3));
    view.setCinematCamPathActor(reinterpret_cast<CCameraPathActor*>(&prop), 0.0f, 0.0f, 1.0f);
    view.processView(0.1f);  // not a path: its time does not move
    EXPECT_FLOAT_EQ(view.pathTime, 0.0f);
    view.position = CVector(7, 7, 7);
    view.computeView(0.1f);
    EXPECT_EQ(view.cinematicMode, kCinematicNone);
    EXPECT_EQ(view.cinematicTarget, nullptr);
    EXPECT_EQ(view.transitionKind, kTransitionCut);
    expectVec(view.position, 7, 7, 7);  // nothing else happens this frame
    view.computeView(0.1f);
    EXPECT_EQ(view.transitionKind, kTransitionNone);
}

// The transition each setter records from a camera 50 units from the target.
struct STransitionCase {
    const char* name;
    int setter;  // 0 follow, 1 orbit, 2 lock-on, 3 none (from orbit), 4 path
    float maxDistance;
    float time;
    bool withCharacter;
    int kind;
};

class SetterTransitions : public GameViewTest, public testing::WithParamInterface<STransitionCase> {};

TEST_P(SetterTransitions, RecordTheTransitionKind) {
    const STransitionCase& c = GetParam();
    ViewProp target;
    place(&target, CVector(0, 0, 50));
    view.position = CVector(0, 0, 0);
    const CVector at(0, 0, 50);
    hero->setPos(&at, nullptr);
    if (!c.withCharacter) view.character = nullptr;
    switch (c.setter) {
        case 0: view.setCinematCamFollow(&target, c.maxDistance, c.time, 0, 0); break;
        case 1: view.setCinematCamOrbit(&target, 5, 0, 0, 0, c.maxDistance, c.time, 0, 0, 1); break;
        case 2: view.setCinematCamLockOn(&target, 5, 0, 0, 0, 0, c.time, 1); break;
        case 3:
            view.cinematicMode = kCinematicOrbit;
            view.setCinematCamNone(c.maxDistance, c.time);
            break;
        case 4: {
            CCameraPathActor path;
            view.setCinematCamPathActor(&path, c.time, 0, 1);
            break;
        }
    }
    EXPECT_EQ(view.transitionKind, c.kind) << c.name;
    EXPECT_FLOAT_EQ(view.transitionTime, c.kind >= kTransitionNear ? c.time : 0.0f) << c.name;
    // The kind lasts while the time is positive; a cut lasts one frame.
    view.cinematicMode = kCinematicNone;
    view.cinematicTarget = nullptr;
    view.character = hero;
    view.computeView(0.1f);
    EXPECT_EQ(view.transitionKind, c.kind >= kTransitionNear ? c.kind : kTransitionNone) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Setters, SetterTransitions,
    testing::Values(STransitionCase{"follow near", 0, 60, 2, true, kTransitionNear},
                    STransitionCase{"follow far", 0, 40, 2, true, kTransitionCut},
                    STransitionCase{"follow no time", 0, 60, 0, true, kTransitionCut},
                    STransitionCase{"follow no character", 0, 60, 2, false, kTransitionCut},
                    STransitionCase{"orbit near", 1, 60, 2, true, kTransitionNear},
                    STransitionCase{"orbit far", 1, 40, 2, true, kTransitionCut},
                    STransitionCase{"lock-on is always near", 2, 0, 2, true, kTransitionNear},
                    STransitionCase{"lock-on no time", 2, 0, 0, true, kTransitionCut},
                    STransitionCase{"none near the hero", 3, 60, 2, true, kTransitionTimed},
                    STransitionCase{"none far from the hero", 3, 40, 2, true, kTransitionCut},
                    STransitionCase{"path timed", 4, 0, 2, true, kTransitionTimed},
                    STransitionCase{"path cut", 4, 0, 0, true, kTransitionCut}));

TEST_F(GameViewTest, NullTargetsAndAnInactiveNoneChangeNothing) {
    view.transitionKind = kTransitionNone;
    view.setCinematCamFollow(nullptr, 1, 1, 1, 1);
    view.setCinematCamOrbit(nullptr, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    view.setCinematCamLockOn(nullptr, 1, 1, 1, 1, 1, 1, 1);
    view.setCinematCamNone(100, 1);
    EXPECT_EQ(view.cinematicMode, kCinematicNone);
    EXPECT_EQ(view.transitionKind, kTransitionNone);
}

// The wall test: an orbit of radius r around a target at the origin looking
// along -z, with a wall facing the target at z = wall.
struct SWallCase {
    const char* name;
    float radius;
    float wall;      // 0 for none
    float position;  // where the camera ends on the z axis
    float vis;
};

class OrbitWallTest : public GameViewTest, public testing::WithParamInterface<SWallCase> {};

TEST_P(OrbitWallTest, KeepsTheCameraInFrontOfTheWall) {
    const SWallCase& c = GetParam();
    ViewProp target;
    place(&target, CVector(0, 0, 0));
    world.triangles.addActor(&target, target.boundingBox);  // ignored by the queries
    if (c.wall > 0.0f) world.triangles.addWallFacingMinusZ(c.wall, 50.0f);
    view.setCinematCamOrbit(&target, c.radius, 0, 0, 0, 0, 0, 0, 0, 1);
    view.computeView(0.1f);
    expectVec(view.position, 0, 0, c.position, 1e-3f);
    expectVec(view.visPosition, 0, 0, c.vis, 1e-3f);
    EXPECT_EQ(forceRayTest, c.wall > 0.0f) << c.name;
    EXPECT_EQ(world.triangles.actorHits, 0);
}

INSTANTIATE_TEST_SUITE_P(Walls, OrbitWallTest,
                         testing::Values(SWallCase{"open space", 10, 0, 10, 10},
                                         SWallCase{"wall just behind", 10, 10.05f, 8.6f, 8.6f},
                                         SWallCase{"close wall", 1, 1.05f, 1.55f, 0.95f}));

TEST_F(GameViewTest, TheWaterPushesTheOrbitCameraUpAndTheSweepFindsTheCeilingAbove) {
    ViewProp target;
    place(&target, CVector(0, 0, 0));
    world.water = 4.0f;
    view.setCinematCamOrbit(&target, 10, 0, 0, 0, 0, 0, 0, 0, 1);
    view.computeView(0.1f);
    expectVec(view.position, 0, 4.5f, 10);  // raised over the water, nothing above
    EXPECT_FALSE(forceRayTest);

    const float h = 100000.0f;  // a ceiling at y = 2 facing down
    world.triangles.addQuad(CVector(-h, 2, -h), CVector(h, 2, -h), CVector(h, 2, h), CVector(-h, 2, h));
    view.computeView(0.1f);
    EXPECT_TRUE(forceRayTest);
    CVector u(0, 4.5f, 10);
    u.normalize();
    const float hit = 2.0f / u.y;
    expectVec(view.position, 0, u.y * (hit - 1.45f), u.z * (hit - 1.45f), 1e-3f);
    EXPECT_LT(view.position.y, 2.0f);
    EXPECT_EQ(view.visPosition, view.position);
}

TEST_F(GameViewTest, TheHeroCameraIsKeptOverTheWaterButNotTestedAgainstWalls) {
    world.water = 10.0f;
    world.triangles.addWallFacingMinusZ(-20.0f, 1e5f);
    run(view, 5, 0.1f);
    EXPECT_FLOAT_EQ(view.position.y, 10.5f);
    EXPECT_FALSE(view.avoidWalls);
    EXPECT_FALSE(forceRayTest);
}

}  // namespace
}  // namespace viewtest
