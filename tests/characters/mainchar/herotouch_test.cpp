// The hero's touch on the demo terrace: while it tumbles as a rag doll,
// whatever it reaches around its pelvis takes a hit of kind 124 (reach 3,
// characters spared); while it burns, fire (reach 5, characters too). Each
// touch is 25 to 45 from the hero, at the pelvis, and one attack lasts two
// seconds, so a prop takes it once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "characters/mainchar/mainchar.h"
#include "objects/breakable/breakable.h"
#include "tests/characters/hero_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"

namespace {

// A crate without a model (its bounding box is its shape) that keeps the
// hits it is given and then takes them as a prop does.
class CTouchedProp : public CBreakable {
public:
    std::vector<SDamageInfo> hits;
    void getHurt(SDamageInfo& d) override {
        hits.push_back(d);
        CBreakable::getHurt(d);
    }
};

// A character whose box meets every query, keeping its hits.
class CTouchedCreature : public CCharacter {
public:
    std::vector<SDamageInfo> hits;
    bool collideWithMe(CCollisionInfo& q) override { return collideWithMyBoundingBox(q); }
    void getHurt(SDamageInfo& d) override {
        hits.push_back(d);
        d.appliedAmount = d.amount;
    }
};

class HeroTouch : public HeroWorld {
protected:
    std::vector<std::unique_ptr<CVorakActor>> owned;
    ESoftBodyState savedSoftBody = kSoftBodyNone;
    u8 savedBurning = 0;

    void SetUp() override {
        HeroWorld::SetUp();
        if (HasFatalFailure()) return;
        savedSoftBody = hero->softBodyState;
        savedBurning = hero->burning;
        place(53, 0);
        hero->aiTimers[kAttackTimer] = 0.0f;
    }
    void TearDown() override {
        for (auto& a : owned) a->removeFromBsp();
        owned.clear();
        if (hero) {
            hero->softBodyState = savedSoftBody;
            hero->burning = savedBurning;
        }
        HeroWorld::TearDown();
    }
    CVector pelvis() const {
        return hero->location.pos() +
               hero->dirMat.xformB2I(hero->model.getBoneOrgInBodySpace(hero->heroBones[kHeroBonePelvis]));
    }
    // A unit box centred at a point, filed in the level.
    template <class A>
    A* put(const CVector& centre) {
        auto* a = new A;
        owned.emplace_back(a);
        a->boundingBox.min = CVector(-0.5f, -0.5f, -0.5f);
        a->boundingBox.max = CVector(0.5f, 0.5f, 0.5f);
        a->boundingRadius = 0.87f;
        a->warpTo(centre, CVector(0, 0, 0));
        a->removeFromBsp();
        a->insertIntoBsp();
        return a;
    }
    // A set-up crate of the disc's stand-in model, its box's near face
    // (toward -x) at a gap along the walkway from the pelvis.
    CTouchedProp* prop(float gap) {
        auto* p = new CTouchedProp;
        owned.emplace_back(p);
        snprintf(p->name, sizeof p->name, "crate");
        p->canBreak = 1;
        p->groundType = 3;
        p->hitPoints = 1000.0f;
        CStrList files;
        char error[256] = "";
        p->createStatus = kCreateStatusSetUp;
        EXPECT_TRUE(p->setup(error, files)) << error;
        const CBoundingBox3D& b = p->boundingBox;
        const CVector at = pelvis() + CVector(gap - b.min.x, -0.5f * (b.min.y + b.max.y), -0.5f * (b.min.z + b.max.z));
        p->warpTo(at, CVector(0, 0, 0));
        p->removeFromBsp();
        p->insertIntoBsp();
        return p;
    }
    // A unit character, its near face at a gap along the walkway (toward -x
    // for a negative gap).
    CTouchedCreature* creature(float gap) {
        return put<CTouchedCreature>(pelvis() + CVector(gap > 0 ? gap + 0.5f : gap - 0.5f, 0, 0));
    }
};

TEST_F(HeroTouch, WhatTheTumblingOrBurningHeroReachesTakesItsTouch) {
    // Gaps along the walkway from the pelvis to each one's near face.
    struct Case {
        const char* what;
        ESoftBodyState softBody;
        bool burning;
        float propGap, creatureGap;
        int kind;  // what each one reached takes, 0 nothing
        bool propTouched, creatureTouched;
    } const cases[] = {
        {"tumbling: a prop within 3 takes kind 124, a character none", kSoftBodyHurt, false, 2.8f, 0.5f,
         kDamageBreakable, true, false},
        {"tumbling: a prop beyond 3 takes nothing", kSoftBodyHurt, false, 3.2f, 0.5f, 0, false, false},
        {"at rest dead: nothing", kSoftBodyDeadAtRest, false, 0.5f, 0.5f, 0, false, false},
        {"burning: fire within 5, characters too", kSoftBodyNone, true, 4.8f, -4.8f, kDamageFire, true, true},
        {"burning: beyond 5 nothing", kSoftBodyNone, true, 5.2f, -5.2f, 0, false, false},
        {"burning at rest dead still burns", kSoftBodyDeadAtRest, true, 1.0f, -1.0f, kDamageFire, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero->softBodyState = c.softBody;
        hero->burning = c.burning ? 1 : 0;
        hero->aiTimers[kAttackTimer] = 0.0f;
        const CVector at = pelvis();
        ASSERT_GT(at.y - hero->location.y, 1.0f);  // a posed skeleton
        CTouchedProp* p = prop(c.propGap);
        CTouchedCreature* other = creature(c.creatureGap);
        hero->checkDamageBreakables();
        ASSERT_EQ(p->hits.size(), c.propTouched ? 1u : 0u);
        ASSERT_EQ(other->hits.size(), c.creatureTouched ? 1u : 0u);
        std::vector<SDamageInfo> taken = p->hits;
        taken.insert(taken.end(), other->hits.begin(), other->hits.end());
        for (const SDamageInfo& d : taken) {
            EXPECT_EQ(d.damageType, c.kind);
            EXPECT_GE(d.amount, 25.0f);
            EXPECT_LE(d.amount, 45.0f);
            EXPECT_EQ(d.attacker, hero);
            EXPECT_EQ(d.inflictor, hero);
            EXPECT_EQ(d.attackId, hero->currentAttackId);
            EXPECT_NE(d.attackId, 0);
        }
        if (c.propTouched) {
            // The hit is at the pelvis, in the prop's frame, and the prop
            // takes all of it.
            const CVector local = at - p->location.pos();
            EXPECT_NEAR(p->hits[0].hitPoint.x, local.x, 1e-3f);
            EXPECT_NEAR(p->hits[0].hitPoint.y, local.y, 1e-3f);
            EXPECT_NEAR(p->hits[0].hitPoint.z, local.z, 1e-3f);
            EXPECT_FLOAT_EQ(p->hitPoints, 1000.0f - p->hits[0].amount);
        }
        for (auto& a : owned) a->removeFromBsp();
        owned.clear();
    }
}

TEST_F(HeroTouch, OneTouchLastsTwoSecondsSoAPropTakesItOnce) {
    hero->softBodyState = kSoftBodyHurt;
    CTouchedProp* p = prop(0.5f);
    hero->checkDamageBreakables();
    hero->checkDamageBreakables();
    ASSERT_EQ(p->hits.size(), 2u);
    EXPECT_EQ(p->hits[1].attackId, p->hits[0].attackId);
    EXPECT_FLOAT_EQ(hero->aiTimers[kAttackTimer], 2.0f);
    EXPECT_FLOAT_EQ(p->hitPoints, 1000.0f - p->hits[0].amount);  // the repeat is refused

    // Once the attack timer has run out the next touch is a new attack.
    hero->aiTimers[kAttackTimer] = 0.0f;
    hero->checkDamageBreakables();
    ASSERT_EQ(p->hits.size(), 3u);
    EXPECT_NE(p->hits[2].attackId, p->hits[0].attackId);
    EXPECT_FLOAT_EQ(p->hitPoints, 1000.0f - p->hits[0].amount - p->hits[2].amount);
}

}  // namespace
