// Grenades, shells and chunks: fuses and contact, the explosion's place and
// kind, the grenade list, the shells' spin, range and drawing, the chunks'
// fade.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characters/character/character.h"
#include "objects/breakable/breakable.h"
#include "objects/door/door.h"
#include "objects/waypoint/waypoint.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "render/model/mesh.h"
#include "render/model/model.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/effects/debris/debris_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

using debristest::DebrisTest;

// The actor every sphere query of the grenades meets, null none.
CVorakActor* touched = nullptr;
bool touchingCollision(CCollisionInfo& q) {
    if (q.kind == kCollisionSphere && touched && !q.isActorIgnored(touched)) {
        q.hitActor = touched;
        return true;
    }
    return firetest::fakeCollision(q);
}

class GrenadeTest : public DebrisTest {
protected:
    CCharacter* savedHero = nullptr;
    void SetUp() override {
        DebrisTest::SetUp();
        savedHero = gHeroList[0];
        touched = nullptr;
        SWorldImports w = worldImports();
        w.levelCollision = touchingCollision;
        setWorldImports(w);
    }
    void TearDown() override {
        touched = nullptr;
        gHeroList[0] = savedHero;
        DebrisTest::TearDown();
    }
    static void throwOne(const CVector& at, float fuse = 3.0f) {
        CVector p = at, v(0, 0, 0);
        launchGrenade(&p, &v, fuse, 0);
    }
    int explosions() const { return level.count("effect", "explosion.fx"); }
};

TEST_F(GrenadeTest, AFuseOfThreeExplodesAfterThreeSecondsFourUnitsUpSparingTheHero) {
    throwOne(CVector(2, 0, 5));
    int frames = 0;
    while (explosions() == 0 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 30);  // 3 s of 0.1 s frames, then below 0
    EXPECT_LE(frames, 31);
    const firetest::SCall* e = nullptr;
    for (const auto& c : level.calls)
        if (c.what == "effect") e = &c;
    ASSERT_NE(e, nullptr);
    EXPECT_NEAR(e->at.y, debrisPools().grenadeList[0].position.y + 4.0f, 1e-4f);
    EXPECT_NEAR(e->at.x, 2.0f, 1e-4f);
    EXPECT_EQ(firePools().explosionList[0].kind, 2);
    EXPECT_EQ(debrisPools().grenadeList[0].life, 0.0f);
}

TEST_F(GrenadeTest, TouchingABreakableADoorOrACreatureSetsItOffAtOnceButNotTheHeroOrAnythingElse) {
    auto hero = std::make_unique<CTestCharacter>();
    gHeroList[0] = hero.get();
    auto door = std::make_unique<CDoor>();
    auto crate = std::make_unique<CBreakable>();
    auto creature = std::make_unique<CTestCharacter>();
    CWayPoint other;
    const struct {
        const char* what;
        CVorakActor* actor;
        int explosions;
    } cases[] = {
        {"breakable", crate.get(), 1}, {"door", door.get(), 1}, {"creature", creature.get(), 1},
        {"hero", hero.get(), 0},       {"way point", &other, 0},
    };
    for (const auto& c : cases) {
        level.calls.clear();
        gFire->reset();
        touched = c.actor;
        throwOne(CVector(0, 0, 5), 30.0f);
        frame();
        EXPECT_EQ(explosions(), c.explosions) << c.what;
    }
}

TEST_F(GrenadeTest, TheListHoldsThisFramesGrenadesInSlotOrderAnExplodedOneToo) {
    throwOne(CVector(1, 0, 0), 30.0f);
    throwOne(CVector(2, 0, 0), 0.05f);  // goes off this frame
    throwOne(CVector(3, 0, 0), 30.0f);
    frame();
    ASSERT_EQ(gGrenadeCount, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(gGrenadePos[i].x, float(i + 1));
    frame();
    EXPECT_EQ(gGrenadeCount, 2);
}

TEST_F(GrenadeTest, FastBouncesSmokeAndSoundLouderUpToTwo) {
    throwOne(CVector(0, 0, 5), 30.0f);
    CGrenade& g = debrisPools().grenadeList[0];
    const struct {
        float speed;
        int sounds, smoke;
    } cases[] = {{5.0f, 0, 0}, {9.0f, 1, 0}, {30.0f, 1, 1}};
    for (const auto& c : cases) {
        level.calls.clear();
        gFire->reset();
        throwOne(CVector(0, 0, 5), 30.0f);
        g.velocity = CVector(0, c.speed, 0);
        CVector n(0, 1, 0);
        EXPECT_EQ(g.hit(&n), 0);
        EXPECT_EQ(level.count("sfx"), c.sounds) << c.speed;
        EXPECT_EQ(DebrisTest::countOf(kDebrisFlak), c.smoke) << c.speed;
    }
    EXPECT_EQ(level.calls.back().name, "grend-bounce-ct-?.wav @2.000000");
}

using ShellTest = DebrisTest;

TEST_F(ShellTest, BouncesScaleTheSpinDownToNothingFromTheFourth) {
    CVector p(0, 0, 5), o(0, 0, 0), v(0, 1, 0);
    launchShell(&p, &o, &v, nullptr);
    CShell& s = debrisPools().shellList[0];
    ASSERT_GT(s.life, 0.0f);
    const float scale[] = {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (float k : scale) {
        CVector n(0, 1, 0);
        EXPECT_EQ(s.hit(&n), 0);
        EXPECT_LE(std::fabs(s.spin.x), k * 6.2832f) << s.bounces;
        EXPECT_LE(std::fabs(s.spin.y), k * 3.1416f) << s.bounces;
        if (k == 0.0f) {
            EXPECT_EQ(s.spin.x, 0.0f);
        }
    }
    EXPECT_EQ(s.spin.z, 0.0f);
}

TEST_F(ShellTest, NoShellThirtyOrMoreFromTheLastView) {
    debrisPools().lastViewPos = CVector(0, 0, 0);
    const struct {
        float x;
        bool made;
    } cases[] = {{29.9f, true}, {30.0f, false}, {45.0f, false}};
    for (const auto& c : cases) {
        gFire->reset();
        CVector p(c.x, 0, 0), o(0, 0, 0), v(0, 0, 0);
        launchShell(&p, &o, &v, nullptr);
        EXPECT_EQ(debrisPools().shellList[0].life > 0.0f, c.made) << c.x;
    }
}

// The opaque pass draws a shell whose own point is in view and leaves out
// one whose point is behind the camera or past the side of the view, with
// the camera away from the world's origin (where the shell's point and any
// other point taken from it lie in one direction). Drawing the shell's
// model, empty here, sets the back end's lighting once.
int lightingSets = 0;
int countLighting(int) {
    ++lightingSets;
    return 1;
}

TEST_F(ShellTest, TheOpaquePassDrawsAShellWhosePointIsInView) {
    recordDrawing();
    pAPIDLLenableLighting = countLighting;
    const CVector camera(100, 0, 0);
    CMini3D::setViewPosition(camera);
    CModel empty;
    const struct {
        CVector at;
        bool drawn;
    } cases[] = {{CVector(100, 0, 10), true}, {CVector(104, 2, 20), true}, {CVector(100, 0, -10), false},
                 {CVector(120, 0, 10), false}};
    for (const auto& c : cases) {
        gFire->reset();
        debrisPools().lastViewPos = camera;
        CVector p = c.at, o(0, 0, 0), v(0, 0, 0);
        launchShell(&p, &o, &v, &empty);
        ASSERT_GT(debrisPools().shellList[0].life, 0.0f);
        lightingSets = 0;
        renderOpaqueKinds();
        EXPECT_EQ(lightingSets > 0, c.drawn) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

class ChunkTest : public DebrisTest {
protected:
    CMesh cube;  // two units on a side about its origin
    // A chunk of the cube thrown from the origin at VELOCITY.
    CChunk& throwCube(CVector velocity) {
        cube.boundingBox.min = CVector(-1, -1, -1);
        cube.boundingBox.max = CVector(1, 1, 1);
        CVector at(0, 0, 0), o(0, 0, 0);
        launchChunk(&at, &o, &cube, nullptr, &velocity, 1.0f, 0, 0, 0);
        return debrisPools().chunkList[0];
    }
};

TEST_F(ChunkTest, AChunkFadesOverItsLastTwoOfFourSecondsThenLeavesThePool) {
    CMesh mesh;
    mesh.boundingBox.min = CVector(-1, 0, -1);
    mesh.boundingBox.max = CVector(1, 2, 1);
    CVector at(0, 10, 0), o(0, 0, 0), v(0, 0, 0);
    launchChunk(&at, &o, &mesh, nullptr, &v, 1.0f, 0, 0, 0);
    SDebrisPools& p = debrisPools();
    ASSERT_EQ(p.chunkCount, 1);
    CChunk& c = p.chunkList[0];
    EXPECT_FLOAT_EQ(c.position.y, 11.0f);  // from the mesh's origin to its box's centre
    EXPECT_FLOAT_EQ(c.boxMax.y, 1.0f);
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_NEAR(c.fadeTime, 2.0f, 1e-4f);  // opaque until here, then fading
    int frames = 20;
    while (c.moving && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 40);  // 4 s, give or take the sum's rounding
    EXPECT_LE(frames, 41);
    EXPECT_EQ(c.alive, 1);
    frame();
    EXPECT_EQ(c.alive, 0);
    frame();
    EXPECT_EQ(p.chunkCount, 0);
}

TEST_F(ChunkTest, ABounceInPlaceSettlesAStillChunkAndHalvesItsSpeed) {
    CChunk& c = throwCube(CVector(0, 8, 0));
    c.fadeTime = 0.0f;
    CVector n(0, 1, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.hit(&n), 0);
    EXPECT_EQ(c.moving, 1);  // 0.6 s in place
    c.hit(&n);
    EXPECT_EQ(c.moving, 0);  // 0.7 s: more than 0.666 s
    EXPECT_NEAR(c.velocity.y, 8.0f / 128.0f, 1e-5f);
}

// The fading pass takes a chunk from a fade time of exactly 2 s, at full
// opacity, and draws it at the share of the 2 s left; the opaque pass keeps
// it before and after (a fade time of -1 is a chunk that never fades).
TEST_F(ChunkTest, TheFadingPassTakesAChunkFromTwoSecondsLeftAtFullOpacity) {
    CChunk& c = throwCube(CVector(0, 0, 0));
    const struct {
        float fadeTime, opacity;  // -1: the fading pass leaves the opacity alone
    } cases[] = {{2.01f, -1.0f}, {2.0f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.0f}, {-1.0f, -1.0f}};
    for (const auto& k : cases) {
        c.fadeTime = k.fadeTime;
        CMini3D::opacity = 0.25f;
        renderFadingKinds();
        EXPECT_FLOAT_EQ(CMini3D::opacity, k.opacity < 0.0f ? 0.25f : k.opacity) << k.fadeTime;
    }
}

}  // namespace
