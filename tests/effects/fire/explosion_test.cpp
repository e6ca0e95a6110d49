// An explosion's damage pass on the demo level: the amount by the distance
// of each actor's nearest box point, the rooms the blast reaches through
// the portals, the hero spared by kind 2 and the cap of 250 actors.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/fire/blast.h"
#include "effects/fire/fire.h"
#include "tests/characters/hero_fixture.h"
#include "tests/effects/fire/fire_fixture.h"
#include "world/level/portalset.h"
#include "world/scene/vorakset.h"

namespace {

// A unit box that every damage sphere reaches and that records its hits.
class CBlastTarget : public firetest::CTarget {
public:
    bool collideWithMe(CCollisionInfo& q) override { return q.kind == kCollisionSphere; }
};

class ExplosionTest : public HeroWorld {
protected:
    ScopedImports<SFireCalls, fireCalls, setFireCalls> calls;
    firetest::SFakeLevel level;
    std::vector<std::unique_ptr<CBlastTarget>> owned;
    CCharacter* savedHero = nullptr;

    void SetUp() override {
        HeroWorld::SetUp();
        if (HasFatalFailure()) return;
        firetest::fake = &level;
        setFireCalls(firetest::recordingCalls());
        savedHero = gHeroList[0];
        gFire->reset();
    }
    void TearDown() override {
        gFire->reset();
        for (auto& t : owned) t->removeFromBsp();
        owned.clear();
        gHeroList[0] = savedHero;
        firetest::fake = nullptr;
        HeroWorld::TearDown();
    }
    CBlastTarget* target(const CVector& at) {
        owned.emplace_back(new CBlastTarget);
        CBlastTarget* t = owned.back().get();
        t->boundingBox.min = CVector(-0.5f, -0.5f, -0.5f);
        t->boundingBox.max = CVector(0.5f, 0.5f, 0.5f);
        t->boundingRadius = 0.87f;
        t->warpTo(at, CVector(0, 0, 0));
        t->removeFromBsp();
        t->insertIntoBsp();
        return t;
    }
    void blast(const CVector& at, int kind, float radius = 10.0f, float strength = 100.0f) {
        CVector p = at;
        gFire->createExplosion(&p, radius, strength, 0.0f, kind, CVector(0, 0, 0));
        gFire->process();
    }
};

const CVector kGarden(35.0f, 3.0f, 20.0f);

TEST_F(ExplosionTest, TheDamageFallsWithTheNearestBoxPointsDistance) {
    // The box's centre is 0.5 beyond its nearest point.
    struct Case {
        float nearest;
        float amount;
    } const cases[] = {{4.0f, 60.0f}, {0.5f, 90.0f}, {10.0f, 0.0f}};
    std::vector<CBlastTarget*> ts;
    for (const Case& c : cases) ts.push_back(target(kGarden + CVector(c.nearest + 0.5f, 0, 0)));
    CBlastTarget* beyond = target(kGarden + CVector(0, 0, 10.6f + 0.5f));
    blast(kGarden, 0);
    for (size_t i = 0; i < ts.size(); ++i) {
        ASSERT_EQ(ts[i]->hits.size(), 1u) << cases[i].nearest;
        const SDamageInfo& d = ts[i]->hits[0];
        EXPECT_NEAR(d.amount, cases[i].amount, 1e-3f) << cases[i].nearest;
        EXPECT_EQ(d.damageType, kDamageExplosion);
        EXPECT_NEAR(d.push.x, -40.0f, 1e-3f);  // toward the centre
        EXPECT_NEAR(d.hitPoint.x, -(cases[i].nearest + 0.5f), 1e-3f);  // the centre, in its frame
        EXPECT_EQ(d.attackId, ts[0]->hits[0].attackId);
    }
    EXPECT_TRUE(beyond->hits.empty());
    gFire->process();  // the pass runs once
    EXPECT_EQ(ts[0]->hits.size(), 1u);
}

TEST_F(ExplosionTest, ARoomThatIsNotReachedThroughThePortalsIsSpared) {
    // The terrace's north wall stands in front of the garden's south wall;
    // the two rooms do not connect.
    CBlastTarget* garden = target(CVector(40.0f, 3.0f, 14.0f));
    CBlastTarget* terrace = target(CVector(40.0f, 3.0f, 6.0f));
    ASSERT_NE(gPortalSet->findRoomForPoint(terrace->location.pos()), gPortalSet->findRoomForPoint(CVector(40, 3, 12)));
    blast(CVector(40.0f, 3.0f, 12.0f), 0);
    EXPECT_EQ(garden->hits.size(), 1u);
    EXPECT_TRUE(terrace->hits.empty());
}

TEST_F(ExplosionTest, KindTwoSparesTheHeroAndKindZeroDoesNot) {
    CBlastTarget* standIn = target(kGarden + CVector(2, 0, 0));
    gHeroList[0] = reinterpret_cast<CCharacter*>(standIn);  // only compared
    blast(kGarden, 2);
    EXPECT_TRUE(standIn->hits.empty());
    blast(kGarden, 0);
    EXPECT_EQ(standIn->hits.size(), 1u);
    gHeroList[0] = savedHero;
}

TEST_F(ExplosionTest, AHarmlessExplosionHurtsNobody) {
    CBlastTarget* t = target(kGarden + CVector(1, 0, 0));
    blast(kGarden, 1);
    EXPECT_TRUE(t->hits.empty());
    EXPECT_EQ(level.count("effect", "debris.fx"), 1);
    EXPECT_EQ(level.count("shake"), 1);
}

TEST_F(ExplosionTest, OnlyTwoHundredAndFiftyActorsAreHurt) {
    // The level's own actors that the search around the blast meets (the
    // corridor's steam vent, whose bounds span its sound's reach) take their
    // places among the 250 but are not hurt by it.
    CVorakActor* near[kExplosionMaxActors];
    const int levelActors = gSet->findActorsInVicinity(kGarden, 10.0f, near, kExplosionMaxActors, nullptr);
    ASSERT_LT(levelActors, 10);
    for (int i = 0; i < 251; ++i) target(kGarden + CVector(float(i % 10) * 0.5f - 2.0f, 0, float(i / 10) * 0.2f - 2.5f));
    blast(kGarden, 0);
    int hurt = 0;
    for (auto& t : owned) hurt += int(t->hits.size());
    EXPECT_EQ(hurt, kExplosionMaxActors - levelActors);
    EXPECT_EQ(kExplosionMaxActors, 250);
}

}  // namespace
