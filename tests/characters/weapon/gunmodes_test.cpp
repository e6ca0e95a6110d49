// The guns' special modes: the flamethrower's fuel by the unit, its reach
// and the hero it never burns; the sonic cannon's charge, its one blast, the
// beam's pieces and the screen warp; the chainsaw's spin. The guns are
// driven as a carrier drives them: fire every frame the trigger is held,
// release when it is let go, then the gun's own frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "characters/weapon/gun.h"
#include "effects/particles/particles.h"
#include "game/loop/game.h"
#include "render/facade/mini3d.h"
#include "runtime/files/strlist.h"
#include "tests/characters/ai/testcharacter.h"
#include "world/actor/damage.h"

namespace {

// A character that keeps the hits it takes.
class CHurtProbe : public CTestCharacter {
public:
    std::vector<SDamageInfo> hurts;
    void getHurt(SDamageInfo& d) override {
        hurts.push_back(d);
        d.appliedAmount = d.amount;
    }
};

// A gun that counts its canisters and its releases of a held trigger.
class CCountingGun : public CGun {
public:
    int shells = 0, releases = 0;
    void ejectShell() override {
        ++shells;
        CGun::ejectShell();
    }
    void releaseTrigger() override {
        if (triggerDown) ++releases;
        CGun::releaseTrigger();
    }
};

class GunModes : public CharacterWorld {
protected:
    std::vector<std::unique_ptr<CCountingGun>> guns;

    void SetUp() override {
        CharacterWorld::SetUp();
        if (HasFatalFailure()) return;
        deltaT = int(kFrame * 65536.0f + 0.5f);
        resetModes();
    }
    void TearDown() override {
        guns.clear();
        resetModes();
        CharacterWorld::TearDown();
    }
    static void resetModes() {
        gSonicBlast = 0;
        sonicCannon = SSonicCannonState();
        kFlameGlowSize = kFlameGlowGrowRate = 0.0f;
        gGame->screenWarpOn = 0;
        gGame->screenWarpAmount = 1.0f;
    }
    // A gun of the type held by who, dx along the walkway from the hero and 5
    // units above his feet (clear of the platform and the ledge), facing +x.
    CCountingGun* gun(int type, CVorakActor* who, float dx = 0.0f) {
        auto* g = new CCountingGun;
        guns.emplace_back(g);
        snprintf(g->name, sizeof g->name, "gun%d", int(guns.size()));
        g->gunType = type;
        char error[64] = "";
        CStrList files;
        EXPECT_TRUE(g->setup(error, files));
        g->startBeingCarried(who);
        g->warpTo(at(dx, 5.0f), CVector(0, 1.5707963f, 0));
        g->removeFromBsp();
        return g;
    }
    // A character's box: 2 wide and deep, 6 high.
    static void bodyBox(CVorakActor* a) {
        CBoundingBox3D box;
        box.min = CVector(-1, 0, -1);
        box.max = CVector(1, 6, 1);
        a->setBoundingBox(box);
        a->removeFromBsp();
        a->insertIntoBsp();
    }
    CTestCharacter* enemy(float dx) {
        CTestCharacter* c = character(at(dx, 0));
        bodyBox(c);
        return c;
    }
    CHurtProbe* probe(const CVector& where) {
        auto* c = new CHurtProbe;
        snprintf(c->name, sizeof c->name, "probe%d", int(owned.size()));
        owned.emplace_back(c);
        c->warpTo(where, CVector(0, 0, 0));
        bodyBox(c);
        c->removeFromBsp();
        c->insertIntoBsp();
        relist();
        return c;
    }
    // n frames with the trigger held (fire each frame) or let go.
    static void run(CGun& g, int n, bool held) {
        for (int i = 0; i < n; ++i) {
            if (held) g.fire();
            else g.releaseTrigger();
            g.process(kFrame);
        }
    }
    static int frames(float seconds) { return int(seconds * 30.0f + 0.5f); }
};

TEST_F(GunModes, TheFlameSpendsAUnitPerFiveSecondsHeldAndNoneWhenUnlimited) {
    struct Case {
        const char* what;
        int startAmmo;
        bool cheat, hero;
        float heldSeconds;
        bool firesEveryFrame;
        int spent, shells, releases;
    };
    const Case cases[] = {
        // Held on: the trigger is taken again the frame after each unit.
        {"held 12 s", 10, false, true, 12.0f, true, 2, 2, 2},
        {"held 4.9 s", 10, false, true, 4.9f, true, 0, 0, 0},
        // Fired once per press: one unit, then the trigger stays up.
        {"one press", 10, false, true, 12.0f, false, 1, 1, 1},
        {"unlimited", kUnlimitedAmmoCount, false, true, 12.0f, true, 0, 2, 2},
        {"cheat, hero", 10, true, true, 12.0f, true, 0, 2, 2},
        {"cheat, not the hero", 10, true, false, 12.0f, true, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gGame->infiniteAmmo = c.cheat;
        CVorakActor* carrier = c.hero ? static_cast<CVorakActor*>(hero) : enemy(-6);
        CCountingGun* g = gun(kGunSpitfire, carrier);
        g->ammoCount = c.startAmmo;
        for (int f = 0; f < frames(c.heldSeconds); ++f) {
            if (c.firesEveryFrame || f == 0) g->fire();
            g->process(kFrame);
        }
        EXPECT_EQ(c.startAmmo - g->ammoCount, c.startAmmo == kUnlimitedAmmoCount ? 0 : c.spent);
        EXPECT_EQ(g->shells, c.shells);
        EXPECT_EQ(g->releases, c.releases);
    }
}

TEST_F(GunModes, AReleasedFlameKeepsItsUnitForTheNextPress) {
    CCountingGun* g = gun(kGunSpitfire, hero);
    g->ammoCount = 10;
    run(*g, frames(3.0f), true);
    run(*g, 1, false);
    EXPECT_NEAR(g->fuelTimer, 2.0f, 0.05f);
    EXPECT_EQ(kFlameGlowGrowRate, -15.0f);  // the glow shrinks once let go
    run(*g, 1, true);
    EXPECT_NEAR(g->fuelTimer, 2.0f, 0.05f);  // the same unit goes on
    EXPECT_EQ(g->ammoCount, 10);
    run(*g, frames(2.0f), true);
    EXPECT_EQ(g->ammoCount, 9);
    EXPECT_EQ(g->shells, 1);
}

TEST_F(GunModes, TheFlameReachesTwentyUnitsAfterThreeSecondsAndBurnsWhatItSweeps) {
    struct Case {
        float seconds, level;
    };
    const Case cases[] = {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}, {4.0f, 3.0f}};
    for (const Case& c : cases) {
        CCountingGun* g = gun(kGunSpitfire, hero);
        run(*g, frames(c.seconds), true);
        EXPECT_NEAR(g->flameLevel, c.level, 0.04f) << c.seconds;
        EXPECT_NEAR(g->flameLevel / 3.0f * 20.0f, c.level / 3.0f * 20.0f, 0.3f);
        run(*g, frames(3.0f) + 1, false);
        EXPECT_EQ(g->flameLevel, 0.0f);  // back to nothing at 1 a second
    }
    // A character 12 units ahead (between the ledge and the wall; its box 1
    // nearer) burns once the reach passes about 8.7 (1.3 s), with the fire
    // type and the gun's strength.
    CHurtProbe* p = probe(at(12, 0));
    CCountingGun* g = gun(kGunSpitfire, hero);
    int firstHurt = 0;
    for (int f = 1; f <= frames(4.0f) && !firstHurt; ++f) {
        run(*g, 1, true);
        if (!p->hurts.empty()) firstHurt = f;
    }
    EXPECT_GE(firstHurt, frames(1.1f));
    EXPECT_LE(firstHurt, frames(1.6f));
    ASSERT_FALSE(p->hurts.empty());
    EXPECT_EQ(p->hurts[0].damageType, kDamageFire);
    EXPECT_EQ(p->hurts[0].weaponType, 5);
    EXPECT_FLOAT_EQ(p->hurts[0].amount, g->strength());
    EXPECT_EQ(p->hurts[0].attacker, hero);
}

TEST_F(GunModes, AnEnemysFlameNeverBurnsTheHero) {
    // The hero 6 units in front of an enemy's flamethrower (the enemy a
    // little behind its gun): the sweep finds nothing, so the flame keeps its
    // attack id; a character there is hit.
    CCountingGun* g = gun(kGunSpitfire, enemy(-10), -6.0f);
    // Up to 1.8 s the reach (12) stays short of the wall at the east end.
    run(*g, frames(1.0f), true);
    const int idWithHeroAhead = g->flameAttackId;
    run(*g, frames(0.8f), true);
    EXPECT_EQ(g->flameAttackId, idWithHeroAhead);
    CHurtProbe* p = probe(at(-1, 0));
    run(*g, 2, true);
    EXPECT_FALSE(p->hurts.empty());
    EXPECT_NE(g->flameAttackId, idWithHeroAhead);
}

TEST_F(GunModes, TheSonicCannonBlastsOnlyAtFullCharge) {
    struct Case {
        const char* what;
        float heldSeconds;
        int ammo;
        int hurts, ammoAfter;
    };
    const Case cases[] = {
        {"released at 1 s (frame 12)", 1.0f, 2, 0, 2},
        {"full charge", 1.5f, 2, 1, 1},
        {"full charge, empty", 1.5f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunModes::resetModes();
        CHurtProbe* nearBy = probe(at(20, 0));
        CHurtProbe* far = probe(at(40, 0));
        CCountingGun* g = gun(kGunSonic, hero);
        g->ammoCount = c.ammo;
        run(*g, frames(c.heldSeconds), true);
        EXPECT_EQ(g->thresholdReached != 0, c.hurts > 0);
        run(*g, 1, false);
        EXPECT_EQ(int(nearBy->hurts.size()), c.hurts);
        EXPECT_TRUE(far->hurts.empty());
        EXPECT_EQ(g->ammoCount, c.ammoAfter);
        EXPECT_EQ(gSonicBlast != 0, c.hurts > 0);
        if (nearBy->hurts.empty()) continue;
        const SDamageInfo& d = nearBy->hurts[0];
        EXPECT_EQ(d.amount, 10000.0f);
        EXPECT_EQ(d.damageType, 125);
        EXPECT_EQ(d.weaponValue, 1000.0f);
        EXPECT_EQ(d.attacker, hero);
        EXPECT_EQ(gGame->screenWarpOn, 1);
        // The blast is one: the beam's frames hurt nobody again.
        run(*g, frames(3.0f), false);
        EXPECT_EQ(nearBy->hurts.size(), 1u);
    }
}

TEST_F(GunModes, ACannonWhoseCarrierIsDeadOrNoCharacterKeepsItsTriggerAndBlastsNothing) {
    CHurtProbe* nearBy = probe(at(10, 0));
    CTestCharacter* dead = enemy(-10);
    dead->hitPoints = 0.0f;
    CTestProp* stand = prop(at(-12, 0));
    for (CVorakActor* carrier : {static_cast<CVorakActor*>(dead), static_cast<CVorakActor*>(stand)}) {
        CCountingGun* g = gun(kGunSonic, carrier);
        g->ammoCount = 2;
        run(*g, frames(1.5f), true);
        g->releaseTrigger();
        EXPECT_EQ(g->triggerDown, 1);
        EXPECT_FALSE(gSonicBlast);
        EXPECT_EQ(g->ammoCount, 2);
        EXPECT_TRUE(nearBy->hurts.empty());
    }
}

TEST_F(GunModes, TheBeamGrowsToTwelvePiecesIsEatenOneAFrameAndHoldsOffASecondCannon) {
    CCountingGun* g = gun(kGunSonic, hero);
    CCountingGun* other = gun(kGunSonic, hero, 2.0f);
    g->ammoCount = 2;
    run(*g, frames(1.5f), true);
    run(*g, 1, false);
    ASSERT_TRUE(gSonicBlast);
    EXPECT_FALSE(other->fire());  // one blast at a time for every cannon
    EXPECT_EQ(other->triggerDown, 0);
    int most = 0;
    float warp = 0.0f;
    for (int f = 0; f < frames(2.0f); ++f) {
        run(*g, 1, false);
        most = std::max(most, sonicCannon.nextSonic);
        warp = std::max(warp, gGame->screenWarpAmount);
    }
    EXPECT_EQ(most, kSonicPieces);
    EXPECT_GT(warp, 1.0f);  // the warp follows the glow, unclamped
    // Growing ends after 2 s; then the tail is eaten a piece a frame.
    run(*g, 2, false);
    ASSERT_TRUE(sonicCannon.sonicFinish);
    const int eaten = sonicCannon.currSonic;
    run(*g, 1, false);
    EXPECT_EQ(sonicCannon.currSonic, eaten + 1);
    run(*g, 12, false);
    EXPECT_FALSE(gSonicBlast);
    EXPECT_EQ(sonicCannon.currSonic, 10);
    other->fireDelay = 0.0f;  // its refused try above set its delay
    EXPECT_TRUE(other->fire());
}

TEST_F(GunModes, TheBillboardFacesTheViewAndTheChainsawSpinsAThirdAsFastOnceLetGo) {
    CMini3D::setViewPosition(CVector(0, 0, -10));
    SD3DLVertex v[4];
    createBillboard(CVector(0, 0, 0), CVector(4, 0, 0), 0.25f, 0.5f, 2.0f, 0xFFFFFFFFu, v, false);
    // Seen from -z the side of an x segment is y.
    EXPECT_NEAR(std::fabs(v[0].y), 2.0f, 1e-5f);
    EXPECT_NEAR(v[0].y, -v[3].y, 1e-5f);
    EXPECT_EQ(v[1].x, 4.0f);
    EXPECT_EQ(v[0].u, 0.25f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    createBillboard(CVector(0, 0, 0), CVector(4, 0, 0), 0.25f, 0.5f, 2.0f, 0xFFFFFFFFu, v, true);
    EXPECT_EQ(v[0].v, 1.0f);

    // A chainsaw has no ammunition: an enemy's (never empty) takes the trigger.
    CCountingGun* saw = gun(kGunChainsaw, enemy(-10));
    ASSERT_GT(saw->model.modelPtr->frameCount, 0);
    const float frameCount = float(saw->model.modelPtr->frameCount);
    const float dt = 0.001f;
    saw->fire();
    const float f0 = saw->model.frame;
    saw->process(dt);
    EXPECT_NEAR((saw->model.frame - f0) / frameCount, 12.0f * dt, 1e-4f);
    saw->releaseTrigger();
    const float f1 = saw->model.frame;
    saw->process(dt);
    EXPECT_NEAR((saw->model.frame - f1) / frameCount, 0.33f * 12.0f * dt, 1e-4f);
}

}  // namespace
