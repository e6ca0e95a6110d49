// The hero's damage: the absorb and bounce powerups, fall mode, the hurt
// flash and line, dying into the dead soft-body state with one death cry,
// the bounce shield's test of bullets, and boss and fall modes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/skeletal/skeletal.h"
#include "anim/softbody/softbody.h"
#include "effects/particles/effect.h"
#include "tests/characters/hero_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

// A hero that notes what it says instead of saying it.
class CListeningHero : public CMainCharacter {
public:
    std::vector<int> said;
    void say(int voice) override { said.push_back(voice); }
};

class HeroHurt : public HeroWorld {
protected:
    static void SetUpTestSuite() {
        HeroWorld::SetUpTestSuite();
        initSkeletalSystem();  // the angle tables, as at boot
    }
    void TearDown() override {
        owned.clear();
        HeroWorld::TearDown();
        resetSoftBSimManager();  // the rag-doll lists came from this test's disc reads
    }
    CListeningHero* fresh() {
        auto* h = new CListeningHero;
        owned.emplace_back(h);
        h->model.setModelName("tarn.dfm");
        h->model.preCache();
        h->warpTo(hero->location.pos(), hero->orient);
        h->boundingBox.min = CVector(-1, 0, -1);
        h->boundingBox.max = CVector(1, 5.5f, 1);
        h->hitPoints = 50.0f;
        h->maxHitPoints = 100.0f;
        return h;
    }
    static SDamageInfo hit(int type, float amount) {
        SDamageInfo d;
        d.damageType = type;
        d.amount = amount;
        return d;
    }
    std::vector<std::unique_ptr<CListeningHero>> owned;
};

TEST_F(HeroHurt, DamageByPowerupAndMode) {
    struct Case {
        const char* what;
        void (*prepare)(CListeningHero& h, SDamageInfo& d);
        int type;
        float amount;
        float hitPoints;  // after, from 50 of 100
        bool hurtLine;
        bool stopped;
    };
    const Case cases[] = {
        {"a plain hit", [](CListeningHero&, SDamageInfo&) {}, kDamageGeneric, 20, 30, true, true},
        {"absorb heals by half", [](CListeningHero& h, SDamageInfo&) { h.absorbTimer = 5; }, kDamageGeneric, 20, 60,
         false, true},
        {"absorb never heals past the maximum", [](CListeningHero& h, SDamageInfo&) { h.absorbTimer = 5; },
         kDamageGeneric, 150, 100, false, true},
        {"bounce deflects a bullet", [](CListeningHero& h, SDamageInfo&) { h.bounceTimer = 5; }, kDamageBullet, 50,
         50, false, true},
        {"bounce deflects a mine", [](CListeningHero& h, SDamageInfo&) { h.bounceTimer = 5; }, kDamageMine, 50, 50,
         false, true},
        {"bounce takes other damage silently", [](CListeningHero& h, SDamageInfo&) { h.bounceTimer = 5; },
         kDamageGeneric, 20, 30, false, true},
        {"fall mode ignores mines", [](CListeningHero& h, SDamageInfo&) { h.heroMode = kHeroModeFall; },
         kDamageMine, 40, 50, true, true},
        {"explosions are ignored", [](CListeningHero&, SDamageInfo&) {}, kDamageExplosion, 20, 50, false, false},
        {"its own damage is ignored", [](CListeningHero& h, SDamageInfo& d) { d.attacker = &h; }, kDamageGeneric, 20,
         50, false, false},
        {"a tumbling body hurts only a fallen hero", [](CListeningHero&, SDamageInfo&) {}, kDamageBreakable, 20, 50,
         false, false},
        {"a tumbling body hurts a hero in a rag doll",
         [](CListeningHero& h, SDamageInfo&) { h.softBodyState = ESoftBodyState(2); }, kDamageBreakable, 20, 30, true,
         true},
        {"burning fire sets the hero alight", [](CListeningHero&, SDamageInfo& d) { d.weaponType = 5; },
         kDamageFire, 20, 50, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CListeningHero* h = fresh();
        SDamageInfo d = hit(k.type, k.amount);
        k.prepare(*h, d);
        h->getHurt(d);
        EXPECT_FLOAT_EQ(h->hitPoints, k.hitPoints);
        EXPECT_EQ(!h->said.empty() && h->said[0] == kVoiceHurt, k.hurtLine);
        EXPECT_EQ(d.stopped, k.stopped);
        if (k.type == kDamageFire) {
            EXPECT_EQ(h->onFire, 1);
        }
    }
}

TEST_F(HeroHurt, AHitFlashesOnceATimerAndTheMeterNeverDividesByNothing) {
    CListeningHero* h = fresh();
    h->courageMeter = 1.0f;
    SDamageInfo d = hit(kDamageGeneric, 25);
    h->getHurt(d);
    EXPECT_FLOAT_EQ(h->hurtFlashTimer, 0.5f);
    EXPECT_GE(h->hurtTimer, 1.0f);
    EXPECT_LE(h->hurtTimer, 1.5f);
    EXPECT_FLOAT_EQ(h->courageMeter, 0.5f);
    EXPECT_EQ(d.appliedAmount, 25.0f);
    h->hurtFlashTimer = 0.1f;
    SDamageInfo again = hit(kDamageGeneric, 5);
    h->getHurt(again);
    EXPECT_FLOAT_EQ(h->hurtFlashTimer, 0.1f) << "no new flash while the hurt timer runs";

    // A tumbling body on a hero without hit points.
    CListeningHero* down = fresh();
    down->hitPoints = 0.0f;
    down->softBodyState = ESoftBodyState(2);
    down->courageMeter = 0.7f;
    SDamageInfo tumble = hit(kDamageBreakable, 10);
    down->getHurt(tumble);
    EXPECT_FALSE(std::isnan(down->courageMeter));
    EXPECT_FLOAT_EQ(down->courageMeter, 0.7f);
    EXPECT_EQ(down->hitPoints, 0.0f);
}

TEST_F(HeroHurt, DyingEntersTheDeadStateWithOneDeathCry) {
    CListeningHero* h = fresh();
    SDamageInfo d = hit(kDamageGeneric, 80);
    h->getHurt(d);
    EXPECT_EQ(h->hitPoints, 0.0f);
    EXPECT_NE(h->getDeadState(), 0);
    ASSERT_EQ(h->said.size(), 1u);
    EXPECT_EQ(h->said[0], kVoiceDie);
    SDamageInfo more = hit(kDamageGeneric, 80);
    h->getHurt(more);
    EXPECT_EQ(h->said.size(), 1u) << "the death cry starts once";

    // Fire that kills marks the hero as dying (no blood pool).
    CListeningHero* burnt = fresh();
    SDamageInfo fire = hit(kDamageFire, 80);
    burnt->getHurt(fire);
    EXPECT_EQ(burnt->dying, 1);
    // A bullet in open space: no spin.
    CListeningHero* shot = fresh();
    shot->warpTo(hero->location.pos() + CVector(0, 40, 0), hero->orient);
    SDamageInfo b = hit(kDamageBullet, 80);
    shot->getHurt(b);
    EXPECT_EQ(shot->spinCount, 0);
}

// The demo disc's "hero.sbs": the hero shot dead on the walkway falls as a
// rag doll and comes to rest on it within a few seconds of its own frames
// (which hold it on the play plane); shot dead with the terrace's wall a
// step behind it, the rag doll is spun.
TEST_F(HeroHurt, ShotDeadTheHeroFallsAsARagDollAndRestsOnTheWalkway) {
    struct Case {
        const char* what;
        float x;
        int spins;
    };
    const Case cases[] = {{"in the open", 53.0f, 0}, {"with the wall behind", 71.0f, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        place(k.x, 0.0f);
        hero->computeDirMat();  // a rag doll's frames left it level
        hero->setupSoftBodyState(kSoftBodyInitial, true);
        ASSERT_EQ(hero->softBodyState, kSoftBodyInitial) << "the hero's rag doll is on the disc";
        hero->hitPoints = 10.0f;
        hero->spinCount = 0;
        SDamageInfo d = hit(kDamageBullet, 50);
        d.hitPoint = CVector(0, 3.5f, 0);
        d.attackVectorA = CVector(2, 0, 0);
        hero->getHurt(d);
        ASSERT_EQ(hero->softBodyState, kSoftBodyDead);
        EXPECT_EQ(hero->spinCount, k.spins);
        const float floor = hero->getFloorHeight();
        int f = 0;
        for (; f < 150 && hero->softBodyState != kSoftBodyDeadAtRest; ++f) {
            hero->process(kFrame);
            ASSERT_TRUE(std::isfinite(hero->location.x) && std::isfinite(hero->location.y)) << f;
            ASSERT_EQ(hero->location.z, kPlayPlaneZ) << f;
            if (f == 20) {
                // Shot again while it falls: its pose starts over from where
                // the body is, whatever height its root is held at.
                const CSoftBsimList& b = *hero->softBody;
                const CVector pelvis = hero->location.pos() + b.bones[0].joint.pos;
                SDamageInfo again = hit(kDamageGeneric, 10);
                again.attackVectorB = CVector(0, 0, 1);
                hero->setupSoftBodyHurt(kSoftBodyDead, again);
                ASSERT_EQ(hero->softBodyState, kSoftBodyDead);
                EXPECT_LT((hero->location.pos() + b.bones[0].joint.pos - pelvis).length(), 1e-3f);
                EXPECT_LT((hero->getWorldSpaceForSoftBodyHand(0) - pelvis).length(), 1e-3f);
            }
        }
        EXPECT_EQ(hero->softBodyState, kSoftBodyDeadAtRest) << "still moving after " << f << " frames";
        EXPECT_EQ(hero->hitPoints, 0.0f);
        EXPECT_EQ(hero->poolMe, 1) << "at rest, the body pools its blood";
        // Every collision sphere lies above the ground it fell on.
        const CSoftBsimList& body = *hero->softBody;
        for (int i = 0; i < body.spheres.count(); ++i) {
            const CSBSCollision& s = body.spheres.spheres[i];
            EXPECT_GT(s.point->pos.y + hero->location.y, floor + s.bone->contactRadius - 0.1f)
                << s.bone->values->name;
        }
        // The hero lies on that ground: its position is at the body's lowest
        // point (not a pelvis height below the floor), and the drawn pelvis
        // is the simulated one.
        EXPECT_NEAR(hero->location.y, floor, 0.05f);
        const CVector pelvis = hero->location.pos() + body.bones[0].joint.pos;
        EXPECT_LT((hero->getWorldSpaceForSoftBodyHand(0) - pelvis).length(), 1e-3f);
    }
}

// A spin turns the falling rag doll about its body axis, one way or the
// other by its sign: the shoulder line's heading after a few steps, against
// the same fall unspun.
TEST_F(HeroHurt, ASpinTurnsTheRagDollAboutItsBodyAxis) {
    auto shoulderHeading = [&](float spin) {
        place(53.0f, 0.0f);
        hero->computeDirMat();
        hero->setupSoftBodyState(kSoftBodyInitial, true);
        hero->hitPoints = 10.0f;
        SDamageInfo d = hit(kDamageGeneric, 50);
        hero->getHurt(d);
        EXPECT_EQ(hero->softBodyState, kSoftBodyDead);
        const CSoftBsimList& body = *hero->softBody;
        EXPECT_TRUE(body.lClavicle && body.rClavicle && body.pelvis && body.head) << "the spin's particles";
        if (spin != 0.0f) softBodySpin(*hero->softBody, spin);
        for (int f = 0; f < 6; ++f) hero->processSoftBody(1.0f / 60.0f);
        const CVector line = body.rClavicle->end.pos - body.lClavicle->end.pos;
        return std::atan2(line.z, line.x);
    };
    const float still = shoulderHeading(0.0f);
    const float one = shoulderHeading(10.0f) - still;
    const float other = shoulderHeading(-10.0f) - still;
    EXPECT_GT(std::fabs(one), 0.05f);
    EXPECT_GT(std::fabs(other), 0.05f);
    EXPECT_LT(one * other, 0.0f) << "the two signs turn the body opposite ways";
    // A list with none of the reference particles is left alone.
    CSoftBsimList empty;
    softBodySpin(empty, 10.0f);
    EXPECT_EQ(empty.boneCount, 0);
}

// The motions around a soft-body state, from the demo disc's skeleton: the
// get-up's start, the stand for the others, and at the end the body faced
// along the rag doll with the get-up from the front or the back.
TEST_F(HeroHurt, TheMotionsAroundARagDollStartAndEndIt) {
    const CSkeleton* skeleton = hero->model.getSkeletonPtr();
    auto motion = [&](const char* name) { return skeleton->findMotionByName(name, false); };
    ASSERT_GE(motion("getupfront"), 0);
    ASSERT_GE(motion("getupback"), 0);
    struct Case {
        ESoftBodyState state;
        const char* motion;  // null: the motion is left as it was
        int desired;
    };
    const Case starts[] = {{kSoftBodyGetUp, "getupfront", 11},
                           {kSoftBodyDead, "standdefault", 0},
                           {kSoftBodyHurt, "standdefault", 0},
                           {kSoftBodyHarpoon, nullptr, -1},
                           {kSoftBodyGrabbed, nullptr, -1}};
    for (const Case& k : starts) {
        SCOPED_TRACE(int(k.state));
        hero->model.skipToMotion(motion("walkn"), 0.0f);
        hero->model.setDesiredState(-1);
        hero->setAnimationForSoftBodySimStart(k.state);
        EXPECT_EQ(hero->model.curMotion, k.motion ? motion(k.motion) : motion("walkn"));
        EXPECT_EQ(hero->model.desiredState, k.desired);
    }

    // Shot dead and at rest, then up again: the hero faces along its body
    // (level), and gets up by the motion for the side it lies on.
    place(53.0f, 0.0f);
    hero->computeDirMat();
    hero->setupSoftBodyState(kSoftBodyInitial, true);
    hero->hitPoints = 10.0f;
    SDamageInfo d = hit(kDamageBullet, 50);
    d.hitPoint = CVector(0, 3.5f, 0);
    d.attackVectorA = CVector(0, 0, -2);
    hero->getHurt(d);
    for (int f = 0; f < 600 && hero->softBodyState != kSoftBodyDeadAtRest; ++f) hero->processSoftBody(1.0f / 60.0f);
    ASSERT_EQ(hero->softBodyState, kSoftBodyDeadAtRest);
    const int pelvis = skeleton->findBoneByName("Bip01 Pelvis", 0);
    const CXForm& m = hero->model.getOneMatrix(pelvis);
    const bool onBack = hero->dirMat.xformB2I(CVector(m.m[0][2], m.m[1][2], m.m[2][2])).y > 0.0f;
    hero->setAnimationForSoftBodySimEnd(kSoftBodyGetUp);
    EXPECT_EQ(hero->orient.x, 0.0f);
    EXPECT_EQ(hero->orient.z, 0.0f);
    EXPECT_EQ(hero->model.curMotion, motion(onBack ? "getupback" : "getupfront"));
    EXPECT_EQ(hero->model.desiredState, onBack ? 11 : 10);
    hero->setAnimationForSoftBodySimEnd(kSoftBodyHurt);
    EXPECT_EQ(hero->model.curMotion, motion("standdefault"));
    EXPECT_EQ(hero->model.desiredState, 0);
}

TEST_F(HeroHurt, TheBounceShieldTakesBulletParticlesInsideItsSphere) {
    CListeningHero* h = fresh();
    h->bounceTimer = 5;
    const CVector centre = h->location.pos() + CVector(0, 1, 0);
    struct Case {
        const char* what;
        CVector start, velocity;
        int purpose;
        bool bounced;
    };
    const Case cases[] = {
        {"a bullet through the sphere", centre + CVector(-10, 0, 0), CVector(20, 0, 0), 5, true},
        {"a bullet passing above it", centre + CVector(-10, 6, 0), CVector(20, 0, 0), 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CCollisionInfo q;
        q.setDefaults();
        q.setupParticle(k.start, k.velocity, CVector(0, 0, 0), 1.0f);
        q.purpose = k.purpose;
        EXPECT_EQ(h->collideWithMe(q), k.bounced);
    }
    h->bounceTimer = 0;
    CCollisionInfo late;
    late.setDefaults();
    late.setupParticle(centre + CVector(-10, 6, 0), CVector(20, 0, 0), CVector(0, 0, 0), 1.0f);
    late.purpose = 5;
    EXPECT_FALSE(h->collideWithMe(late)) << "without the shield the body's own test";
}

// The bounce shield's four glows run while the powerup lasts, circling the
// hero's chest, and end with it.
TEST_F(HeroHurt, TheBounceShieldGlowsCircleTheHeroWhileItLasts) {
    auto effectPosition = [](uint32_t fx) { return effectList[fx & kEffectSlotMask].systems[0].position; };
    place(53.0f, 0.0f);
    hero->bounceTimer = 0.5f;
    frames(2);
    std::vector<CVector> first;
    for (uint32_t fx : hero->bounceFx) {
        ASSERT_TRUE(isEffectActive(fx)) << "\"bounce.fx\" is on the disc";
        first.push_back(effectPosition(fx));
        EXPECT_NEAR((first.back() - (hero->location.pos() + CVector(0, 3, 0))).length(), 3.0f, 0.2f);
    }
    const uint32_t kept = hero->bounceFx[0];
    frames(3);
    EXPECT_EQ(hero->bounceFx[0], kept) << "a running glow is moved, not started again";
    EXPECT_GT((effectPosition(kept) - first[0]).length(), 0.01f) << "the glows turn with the shield's angle";
    frames(20);  // the powerup runs out
    for (uint32_t fx : hero->bounceFx) EXPECT_EQ(fx, 0u);
}

TEST_F(HeroHurt, BossAndFallModes) {
    hero->setFallMode(false);
    EXPECT_EQ(hero->heroMode, kHeroModeNormal);
    EXPECT_EQ(hero->controls.cameraLock, 0);

    hero->setBossMode(true);
    EXPECT_EQ(hero->heroMode, kHeroModeBoss);
    EXPECT_EQ(hero->processPriority, 150);
    EXPECT_EQ(hero->controls.cameraLock, 1);
    EXPECT_EQ(hero->aimTarget, CVector(0, 0, 10));
    hero->setFallMode(false);
    EXPECT_EQ(hero->heroMode, kHeroModeBoss) << "false changes nothing";

    hero->setBossMode(false);
    EXPECT_EQ(hero->heroMode, kHeroModeNormal);
    EXPECT_EQ(hero->processPriority, 75);
    EXPECT_EQ(hero->controls.cameraLock, 0);
    EXPECT_EQ(hero->facing, -1.0f);
    EXPECT_EQ(hero->aimTarget.z, 4.0f);

    hero->setFallMode(true);
    EXPECT_EQ(hero->heroMode, kHeroModeFall);
    EXPECT_EQ(hero->controls.cameraLock, 1);
    hero->setBossMode(false);
    EXPECT_EQ(hero->heroMode, kHeroModeNormal) << "the one way back";
}

}  // namespace

