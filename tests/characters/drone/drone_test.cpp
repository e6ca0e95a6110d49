// The drones: the pickup at 6 units with its message and vantage point, the
// fourth pickup's refill or replacement, the target search (range, too
// close, the dead, the hero), the hero's side rule, the shots and the death
// at the try after the last, the plasma's one hit, the orbits, and every
// drone killed with the hero's boss mode (the sounds: drone_sounds_test).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "characters/drone/drone.h"
#include "characters/mainchar/mainchar.h"
#include "render/model/material.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "render/dispatch/apidll.h"
#include "render/facade/mini3d.h"
#include "runtime/files/strlist.h"
#include "runtime/math/mathutil.h"
#include "sound/engine/soundengine.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/support/imports_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"
#include "world/imports/worldimports.h"

namespace {

class CHurtProbe : public CTestCharacter {
public:
    std::vector<SDamageInfo> hurts;
    void getHurt(SDamageInfo& d) override { hurts.push_back(d); }
};

class Drones : public CharacterWorld {
protected:
    int savedLetterbox = 0;

    void SetUp() override {
        CharacterWorld::SetUp();
        if (HasFatalFailure()) return;
        savedLetterbox = gGame->letterboxMode;
        deltaT = int(kFrame * 65536.0f + 0.5f);  // the effects' clock
        hero->drones.reset();
        gGame->messageTimer = 0.0f;
    }
    void TearDown() override {
        if (hero) hero->drones.reset();
        gGame->letterboxMode = savedLetterbox;
        CharacterWorld::TearDown();
    }
    // A drone of the type set up at a point.
    CDrone* drone(int type, const CVector& where) {
        auto* d = new CDrone;
        snprintf(d->name, sizeof d->name, "drone%d", int(owned.size()));
        owned.emplace_back(d);
        d->droneType = type;
        char error[96] = "";
        CStrList files;
        EXPECT_TRUE(d->setup(error, files)) << error;
        d->warpTo(where, CVector(0, 0, 0));
        d->removeFromBsp();
        d->insertIntoBsp();
        return d;
    }
    // A drone already following the hero in the entry.
    CDrone* collected(int type, int entry) {
        CDrone* d = drone(type, at(0, 3));
        d->droneState = kDroneOrbiting;
        hero->drones.droneList[entry] = d;
        hero->drones.numDrones++;
        return d;
    }
    bool pickUp(CDrone* d) {
        CCollisionInfo q;
        q.setupSphere(hero->location.pos(), 1.0f);
        return d->collideWithMe(q);
    }
    template <class T = CTestCharacter>
    T* someone(const CVector& where) {
        auto* c = new T;
        snprintf(c->name, sizeof c->name, "tc%d", int(owned.size()));
        owned.emplace_back(c);
        c->warpTo(where, CVector(0, 0, 0));
        CBoundingBox3D box;
        box.min = CVector(-1, 0, -1);
        box.max = CVector(1, 6, 1);
        c->setBoundingBox(box);
        c->removeFromBsp();
        c->insertIntoBsp();
        relist();
        return c;
    }
};

TEST_F(Drones, AHeroStrictlyWithinSixUnitsPicksADroneUpAndEachTakesItsVantagePoint) {
    struct Case {
        float distance;
        bool taken;
    };
    for (const Case& c : {Case{6.0f, false}, Case{5.99f, true}}) {
        SCOPED_TRACE(c.distance);
        hero->drones.reset();
        CDrone* d = drone(kDroneLaser, at(c.distance, 0));
        EXPECT_FALSE(pickUp(d));  // a drone never blocks anything
        EXPECT_EQ(d->droneState, c.taken ? kDroneOrbiting : kDroneWaiting);
        EXPECT_EQ(hero->drones.numDrones, c.taken ? 1 : 0);
        if (!c.taken) continue;
        EXPECT_EQ(hero->drones.droneList[0], d);
        EXPECT_STREQ(gGame->messageText, "Laser Drone");
        EXPECT_NEAR(gGame->messageTimer, 1.55f, 1e-5f);
    }
    // The first drone attacks from 8 units up and back (entry 1), the second
    // straight up, the third up, left and forward; entry 0 is never used.
    const CVector expected[3] = {CVector(0, 5.6568f, -5.6568f), CVector(0, 8, 0), CVector(-4.6188f, 4.6188f, 4.6188f)};
    hero->drones.reset();
    for (int i = 0; i < 3; ++i) {
        CDrone* d = drone(i, at(1, 0));
        pickUp(d);
        ASSERT_EQ(hero->drones.droneList[i], d);
        EXPECT_NEAR(d->attackPoint.x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(d->attackPoint.y, expected[i].y, 1e-3f) << i;
        EXPECT_NEAR(d->attackPoint.z, expected[i].z, 1e-3f) << i;
    }
    EXPECT_STREQ(gGame->messageText, "Plasma Drone");
    EXPECT_EQ(hero->drones.numDrones, 3);
}

TEST_F(Drones, AFourthDroneRefillsOrReplacesOneOfTheThree) {
    struct Case {
        const char* what;
        int held[3];
        int fourth;
        int replacedEntry;  // -1 none
        int refilledEntry;  // -1 a random one
    };
    const Case cases[] = {
        {"a laser refills the first laser", {kDroneLightning, kDroneLaser, kDroneLaser}, kDroneLaser, -1, 1},
        {"plasma replaces the first laser", {kDroneLightning, kDroneLaser, kDroneLaser}, kDronePlasma, 1, -1},
        {"lightning replaces the lowest", {kDronePlasma, kDroneLaser, kDronePlasma}, kDroneLightning, 1, -1},
        {"a laser refills a random one", {kDroneLightning, kDronePlasma, kDroneLightning}, kDroneLaser, -1, -1},
        {"plasma among lightning refills", {kDroneLightning, kDroneLightning, kDroneLightning}, kDronePlasma, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hero->drones.reset();
        CDrone* held[3];
        for (int i = 0; i < 3; ++i) {
            held[i] = collected(c.held[i], i);
            held[i]->shots = 0;
        }
        CDrone* fourth = drone(c.fourth, at(2, 0));
        pickUp(fourth);
        if (c.replacedEntry >= 0) {
            EXPECT_EQ(hero->drones.droneList[c.replacedEntry], fourth);
            EXPECT_EQ(fourth->droneState, kDroneOrbiting);
            EXPECT_EQ(held[c.replacedEntry]->droneState, kDroneGone);
            EXPECT_EQ(fourth->attackPoint, CVector(0, 0, 0));  // its offset stays zero
            continue;
        }
        EXPECT_EQ(fourth->droneState, kDroneGone);
        int refilled = 0;
        for (int i = 0; i < 3; ++i) {
            if (held[i]->shots == held[i]->maxShots) ++refilled;
            EXPECT_EQ(hero->drones.droneList[i], held[i]);
        }
        EXPECT_EQ(refilled, 1);
        if (c.refilledEntry >= 0) {
            EXPECT_EQ(held[c.refilledEntry]->shots, held[c.refilledEntry]->maxShots);
        }
    }
    // The plasma drone refills to 50, not to the 10 it starts with.
    CDrone* plasma = drone(kDronePlasma, at(3, 0));
    EXPECT_EQ(plasma->shots, 10);
    EXPECT_EQ(plasma->maxShots, 50);
}

TEST_F(Drones, TheSearchTakesTheNearestLiveCharacterInRangeButNeverTooClose) {
    struct Case {
        const char* what;
        float dx;
        int deadState;
        bool chosen;
    };
    // The drone stands 12 up, over the ledge; distances along x from there.
    const Case cases[] = {
        {"squared 29: too close", 5.3852f, 0, false}, {"squared 31", 5.5678f, 0, true},
        {"in range", 12.0f, 0, true},                 {"beyond range", -25.5f, 0, false},
        {"dead", 10.0f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrone* d = drone(kDroneLaser, at(2, 12));
        d->droneState = kDroneOrbiting;
        // A character in the air beside the drone, nothing in between.
        CTestCharacter* t = someone(d->location.pos() + CVector(c.dx, 0, 0));
        t->deadState = c.deadState;
        d->retargetTimer = 0.0f;
        d->selectTarget(1.0f / 30.0f);
        EXPECT_EQ(d->target == t, c.chosen);
        if (c.chosen) {
            EXPECT_EQ(d->attackPoint, t->location.pos());  // the zero offset added
        }
        t->deadState = 1;  // out of the next case's way and its sight line
        t->solid = false;
    }
    // The nearest of two wins; the hero is never chosen.
    CDrone* d = drone(kDroneLaser, at(2, 12));
    CTestCharacter* farOne = someone(d->location.pos() + CVector(12, 0, 0));
    CTestCharacter* nearOne = someone(d->location.pos() + CVector(-9, 0, 0));
    d->retargetTimer = 0.0f;
    d->selectTarget(0.0f);
    EXPECT_EQ(d->target, nearOne);
    (void)farOne;
    CDrone* byHero = drone(kDroneLaser, at(0, 10));
    byHero->retargetTimer = 0.0f;
    byHero->selectTarget(0.0f);
    EXPECT_NE(byHero->target, static_cast<CCharacter*>(hero));
    // Without a target the search waits 0.5 to 1.5 s, counted twice a frame.
    EXPECT_GE(byHero->retargetTimer, 0.5f);
    EXPECT_LE(byHero->retargetTimer, 1.5f);
}

TEST_F(Drones, ADroneFiresOnlyFromItsTargetsSideOfTheHeroAndDiesAtTheTryAfterItsLastShot) {
    struct Case {
        float droneDx, targetDx;
        bool fires;
    };
    const Case cases[] = {{3, 10, true}, {-3, -10, true}, {3, -10, false}, {-3, 10, false}, {0, 10, false}};
    for (const Case& c : cases) {
        CDrone* d = drone(kDroneLaser, at(c.droneDx, 4));
        d->target = someone(at(c.targetDx, 0));
        d->reloadTimer = 0.0f;
        d->tryToFire();
        EXPECT_EQ(d->firing, c.fires) << c.droneDx << " " << c.targetDx;
        EXPECT_EQ(d->shots, c.fires ? 9 : 10);
    }
    CDrone* d = drone(kDroneLaser, at(3, 4));
    d->droneState = kDroneOrbiting;
    CTestCharacter* t = someone(at(10, 0));
    int attacks = 0;
    for (int i = 0; i < 11 && d->droneState == kDroneOrbiting; ++i) {
        d->target = t;
        d->reloadTimer = d->attackTimer = 0.0f;
        d->tryToFire();
        if (d->firing) ++attacks;
        EXPECT_FLOAT_EQ(d->reloadTimer, d->droneState == kDroneOrbiting ? 3.0f : 0.0f);
    }
    EXPECT_EQ(attacks, 10);
    EXPECT_EQ(d->droneState, kDroneDying);
    EXPECT_TRUE(isEffectActive(d->deathFx));  // "dronekaput.fx"
    EXPECT_EQ(d->target, nullptr);
    // The death effect follows it until it ends; then it is gone.
    for (int i = 0; i < 300 && d->droneState == kDroneDying; ++i) {
        processEffects();
        d->process(kFrame);
    }
    EXPECT_EQ(d->droneState, kDroneGone);
    EXPECT_FALSE(d->render());
}

TEST_F(Drones, OnlyThePlasmaAttackHurtsAndItHurtsOnce) {
    for (int type : {kDronePlasma, kDroneLaser, kDroneLightning}) {
        SCOPED_TRACE(type);
        CDrone* d = drone(type, at(-20, 6));
        CHurtProbe* p = someone<CHurtProbe>(at(-14, 0));
        // On its attack point with the target taken: the attack starts now.
        d->target = p;
        d->attackPoint = d->location.pos();
        d->returnPoint = d->location.pos() + CVector(0, 1, 0);
        d->damageTimer = 0.0f;
        d->droneState = kDroneFlyingOut;
        d->process(kFrame);
        ASSERT_EQ(d->droneState, kDroneAttacking);
        EXPECT_NE(d->firingFx, 0u);
        for (int i = 0; i < 60 && d->droneState == kDroneAttacking; ++i) d->process(kFrame);
        EXPECT_EQ(d->droneState, kDroneReturning);
        EXPECT_EQ(d->target, nullptr);
        EXPECT_EQ(int(p->hurts.size()), type == kDronePlasma ? 1 : 0);
        if (p->hurts.empty()) continue;
        const SDamageInfo& h = p->hurts[0];
        EXPECT_EQ(h.damageType, kDamageBullet);
        EXPECT_EQ(h.weaponType, 11);
        EXPECT_FLOAT_EQ(h.amount, 1.0f);
        EXPECT_FLOAT_EQ(h.breakForce, 0.1f);
        EXPECT_NEAR(h.push.length(), 20.0f, 1e-3f);
        EXPECT_TRUE(h.stopped);
        EXPECT_EQ(h.attacker, d);
        // Back on its orbit within the 1.5 box.
        for (int i = 0; i < 10 && d->droneState == kDroneReturning; ++i) d->process(kFrame);
        EXPECT_EQ(d->droneState, kDroneOrbiting);
    }
}

TEST_F(Drones, TheDronesOrbitAtTheirHeightsAndTheSecondCirclesTheOtherWay) {
    CDrone* d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = collected(i, i);
        d[i]->orbitAngle = 1.0f;
    }
    hero->drones.process(kFrame);
    const float heights[3] = {2, 3, 5};
    float before[3];
    for (int i = 0; i < 3; ++i) {
        const CVector off = d[i]->location.pos() - d[i]->orbitCentre;
        EXPECT_NEAR(d[i]->orbitCentre.y - hero->location.pos().y, heights[i], 1e-4f);
        EXPECT_NEAR(off.length(), 2.0f, 1e-4f);
        before[i] = std::atan2(off.x, off.z);
    }
    hero->drones.process(kFrame);
    for (int i = 0; i < 3; ++i) {
        const CVector off = d[i]->location.pos() - d[i]->orbitCentre;
        const float turned = wrapPi(std::atan2(off.x, off.z) - before[i]);
        if (i == 1) EXPECT_LT(turned, 0.0f);
        else EXPECT_GT(turned, 0.0f);
    }
    // A drone that flies its attack is left alone; a gone one is dropped.
    d[0]->droneState = kDroneFlyingOut;
    const CVector away = d[0]->location.pos();
    d[2]->droneState = kDroneGone;
    hero->drones.process(kFrame);
    EXPECT_EQ(d[0]->location.pos(), away);
    EXPECT_EQ(hero->drones.droneList[2], nullptr);
    EXPECT_EQ(hero->drones.numDrones, 2);
}

TEST_F(Drones, BossModeKillsEveryDroneAndTheManagerDropsThemWhenGone) {
    CDrone* d = collected(kDroneLightning, 0);
    CDrone* other = collected(kDronePlasma, 1);
    hero->setBossMode(true);
    EXPECT_EQ(d->droneState, kDroneDying);
    EXPECT_EQ(other->droneState, kDroneDying);
    EXPECT_TRUE(isEffectActive(d->deathFx));
    hero->setBossMode(false);
    for (int i = 0; i < 300; ++i) {
        processEffects();
        d->process(kFrame);
        other->process(kFrame);
        hero->drones.process(kFrame);
    }
    EXPECT_EQ(hero->drones.numDrones, 0);
    EXPECT_EQ(hero->drones.droneList[0], nullptr);
    EXPECT_EQ(hero->drones.droneList[1], nullptr);
}

TEST_F(Drones, TheHerosDeathKillsEveryDrone) {
    CDrone* d = collected(kDroneLaser, 0);
    CDrone* other = collected(kDroneLightning, 1);
    SDamageInfo info;
    info.damageType = kDamageGeneric;
    info.origin = hero->location.pos();
    hero->setupDying(info);
    EXPECT_EQ(d->droneState, kDroneDying);
    EXPECT_EQ(other->droneState, kDroneDying);
    EXPECT_TRUE(isEffectActive(d->deathFx));
    EXPECT_TRUE(isEffectActive(other->deathFx));
}

// The texture transform in force at each mesh draw: the back end's entry is
// replaced by a recorder and the world's draw seam notes the last matrix.
struct STransformAtDraw {
    bool set = false;
    float m[8] = {};
};
STransformAtDraw lastTransform;
std::vector<STransformAtDraw> transformsAtDraws;

int recordTransform(const float* m) {
    lastTransform.set = m != nullptr;
    if (m) std::memcpy(lastTransform.m, m, sizeof lastTransform.m);
    return 0;
}
void recordDraw(CMesh*) { transformsAtDraws.push_back(lastTransform); }

// A view 10 back from a point looking along +z, the recorder bound in place
// of the back end's texture transform, and the specular pass off; all put
// back however the test ends.
class CScopedOverlayView {
public:
    explicit CScopedOverlayView(const CVector& at)
        : fog(CMini3D::fogMax), eye(CMini3D::getViewPosition()), look(CMini3D::getViewOrientation()),
          mode(APImode), entry(pAPIDLLsetTextureTransform), spec(gSpecMapFlag) {
        CMini3D::fogMax = 1000.0f;
        CMini3D::setViewPosition(at - CVector(0, 0, 10));
        CMini3D::setViewOrientation(CVector(0, 0, 0));
        APImode = 1;
        pAPIDLLsetTextureTransform = recordTransform;
        gSpecMapFlag = 0;
        CMini3D::setTextureTransform(nullptr);
        lastTransform = {};
        transformsAtDraws.clear();
    }
    ~CScopedOverlayView() {
        CMini3D::setTextureTransform(nullptr);
        APImode = mode;
        pAPIDLLsetTextureTransform = entry;
        gSpecMapFlag = spec;
        CMini3D::fogMax = fog;
        CMini3D::setViewPosition(eye);
        CMini3D::setViewOrientation(look);
    }
    CScopedOverlayView(const CScopedOverlayView&) = delete;
    CScopedOverlayView& operator=(const CScopedOverlayView&) = delete;

private:
    float fog;
    CVector eye, look;
    int mode;
    APIDLL_setTextureTransform_t entry;
    int spec;
};

TEST_F(Drones, TheOverlayIsDrawnUnderTheDronesScrollAndTheTransformIsClearedAfter) {
    CDrone* d = collected(kDronePlasma, 0);
    for (int i = 0; i < 15; ++i) d->process(kFrame);  // half a second of scroll
    ASSERT_GT(d->scrollTimer, 0.4f);
    ScopedImports<SWorldImports, worldImports, setWorldImports> imports;
    SWorldImports fake = worldImports();
    fake.drawMesh = recordDraw;
    setWorldImports(fake);
    bool visible = false;
    STransformAtDraw after;
    {
        CScopedOverlayView view(d->location.pos());
        visible = d->render();
        after = lastTransform;
    }
    ASSERT_TRUE(visible);
    const int parts = d->model.modelPtr->partCount;
    // The model's own pass, then the overlay's pass over the same parts.
    ASSERT_GE(int(transformsAtDraws.size()), 2 * parts);
    for (int i = 0; i < parts; ++i) EXPECT_FALSE(transformsAtDraws[size_t(i)].set) << "model part " << i;
    for (int i = parts; i < 2 * parts; ++i) {
        const STransformAtDraw& t = transformsAtDraws[size_t(i)];
        ASSERT_TRUE(t.set) << "overlay part " << i - parts << " drawn without the scroll";
        const float expected[8] = {1, 0, 0, d->scrollTimer, 0, 1, 0, 0};
        for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(t.m[k], expected[k]) << "overlay part " << i - parts << " entry " << k;
    }
    EXPECT_FALSE(after.set) << "the scroll leaks into the draws that follow";
}

}  // namespace
