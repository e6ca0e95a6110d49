// The weapon container on the demo's level: the glass's wear by hit part
// and kind, the break's chunks, splinters and explosions in one frame, the
// tube lights, the powerup freed for the hero while the canister stays, a
// canister model without one of its parts, and the archive of both versions.
#include "objects/container/weapcontainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/particles/particles.h"
#include "game/imports/gameimports.h"
#include "objects/imports/objectsimports.h"
#include "render/model/model.h"
#include "runtime/files/stream.h"
#include "tests/characters/hero_fixture.h"
#include "tests/support/imports_fixture.h"
#include "tests/objects/written_block.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"

namespace {

struct Blast {
    CVector at;
    float radius, strength;
    int kind;
};

struct Effects {
    int chunks = 0;
    std::vector<Blast> blasts;
};

// The fake imports are lambdas that capture nothing and so cannot reach the fixture; they record
// here instead. The object lives as long as the program, so SetUp has to empty it before each
// test.
Effects& effects() {
    static Effects e;
    return e;
}

class Containers : public HeroWorld {
protected:
    ScopedImports<SObjectsImports, objectsImports, setObjectsImports> objectsRecord;
    ScopedImports<SGameImports, gameImports, setGameImports> gameRecord;
    CWeapContainer c;

    void SetUp() override {
        HeroWorld::SetUp();
        deltaT = int(65536.0f * kFrame);
        effects() = Effects();
        // Starts from the current record and replaces two entries, so the other imports keep
        // working as they were.
        SObjectsImports fake = objectsImports();
        fake.createChunk = [](CVector*, CVector*, CMesh* mesh, CMaterial*, CVector*, float size, int type, int,
                              unsigned) {
            EXPECT_NE(mesh, nullptr);
            EXPECT_FLOAT_EQ(size, 1.0f);
            EXPECT_EQ(type, 1);
            ++effects().chunks;
        };
        fake.createExplosion = [](CVector* at, float radius, float strength, float, int kind, const CVector&) {
            effects().blasts.push_back({*at, radius, strength, kind});
        };
        setObjectsImports(fake);
        // The place is set before setup, which derives the tube points and the powerup's height
        // from it. That is why later tests expect values such as -3 + 7 = 4.
        c.location.setPos(CVector(10, -3, 4));
        c.computeDirMat();
        setUp(c);
    }
    // A failed ASSERT_TRUE leaves this helper but not the test that called it, so the test goes on
    // with a container that is not set up.
    static void setUp(CWeapContainer& w) {
        char error[256] = "";
        CStrList cache;
        ASSERT_TRUE(w.setup(error, cache)) << error;
    }
    // Sends one hit with a record of its own and checks that the container stops it, which holds
    // even for hits that do the glass no harm.
    void hit(float amount, int part, int type = kDamageBullet) {
        SDamageInfo info;
        info.amount = amount;
        info.hitPart = part;
        info.damageType = type;
        c.getHurt(info);
        EXPECT_TRUE(info.stopped);
    }
};

TEST_F(Containers, TheGlassBreaksOnlyOnceItHasTakenMoreThanFifteen) {
    const int glass = CWeapContainer::collision_glass;
    const int body = CWeapContainer::main_intact;
    struct Case {
        const char* what;
        std::vector<std::pair<float, int>> hits;  // amount, damage kind; glass hits unless sonic
        int part;
        int state;
    } cases[] = {
        {"exactly 15 on the glass", {{5, kDamageBullet}, {10, kDamageBullet}}, glass, kContainerIntact},
        {"a little more on the glass", {{15, kDamageBullet}, {0.01f, kDamageBullet}}, glass, kContainerBreaking},
        {"any amount on the metal body", {{100, kDamageBullet}, {100, kDamageExplosion}}, body, kContainerIntact},
        {"no part named", {{100, kDamageBullet}}, -1, kContainerIntact},
        {"sonic on the metal body", {{16, kDamageSonic}}, body, kContainerBreaking},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The same container serves every row, so it is set up again to be whole and to have its
        // 15 hit points back after a row that broke it.
        setUp(c);
        // 5 + 10 = 15 uses the glass up exactly and leaves it whole, while 15 + 0.01 goes past it.
        // The broken state is not reached here, since process() is not called.
        for (const auto& [amount, type] : k.hits) hit(amount, k.part, type);
        EXPECT_EQ(c.containerState, k.state);
    }
}

TEST_F(Containers, TheBreakThrowsEveryPieceAndBlastsTwiceInOneFrame) {
    EXPECT_NE(CWeapContainer::collision_glass, -1);
    hit(16, CWeapContainer::collision_glass);
    // The hit just marks the container as breaking; the next process() throws the pieces, sets off
    // the blasts and moves it on to broken.
    ASSERT_EQ(c.containerState, kContainerBreaking);
    c.process(kFrame);
    EXPECT_EQ(c.containerState, kContainerBroken);
    EXPECT_EQ(effects().chunks, kContainerPieces);
    // The pieces now fly as chunks, so they are hidden in the model together with the whole body
    // and the glass, and the broken body is shown.
    for (int part : CWeapContainer::busted_pieces) EXPECT_FALSE(c.model.getPartStatus(part));
    EXPECT_FALSE(c.model.getPartStatus(CWeapContainer::main_intact));
    EXPECT_FALSE(c.model.getPartStatus(CWeapContainer::glass_part));
    EXPECT_FALSE(c.model.getPartStatus(CWeapContainer::collision_glass));
    EXPECT_TRUE(c.model.getPartStatus(CWeapContainer::main_broken));
    // Two splinter bursts, 4 apart, and two damaging blasts 18 apart.
    EXPECT_NE(c.glassEffect[0], 0u);
    EXPECT_NE(c.glassEffect[1], 0u);
    ASSERT_EQ(effects().blasts.size(), 2u);
    for (const Blast& b : effects().blasts) {
        EXPECT_FLOAT_EQ(b.radius, 4.0f);
        EXPECT_FLOAT_EQ(b.strength, 500.0f);
        EXPECT_EQ(b.kind, 0);
    }
    EXPECT_FLOAT_EQ(effects().blasts[0].at.y - effects().blasts[1].at.y, 18.0f);
    // The tube lights are out (dying or gone).
    for (uint32_t handle : c.tubeEffect) EXPECT_NE(getEffectState(handle), 0);
    // Later damage wears on but breaks nothing again.
    hit(50, CWeapContainer::collision_glass);
    // The hit points keep falling below 0, 15 - 16 - 50 = -51, so they cannot serve as the sign
    // that a break is due; the state has to prevent a second one.
    EXPECT_FLOAT_EQ(c.hitPoints, 15.0f - 16.0f - 50.0f);
    c.process(kFrame);
    EXPECT_EQ(c.containerState, kContainerBroken);
    EXPECT_EQ(effects().chunks, kContainerPieces);
    EXPECT_EQ(effects().blasts.size(), 2u);
}

TEST_F(Containers, TheTubeLightsRunWhileWholeAndStopQuietly) {
    EXPECT_FLOAT_EQ(c.tubePointLow.y, -3.0f + 7.0f);
    EXPECT_FLOAT_EQ(c.tubePointHigh.y, -3.0f + 17.0f);
    c.process(kFrame);  // the lights start
    ASSERT_NE(c.tubeEffect[0], 0u);
    ASSERT_NE(c.tubeEffect[1], 0u);
    for (int i = 0; i < 10; ++i) c.process(kFrame);
    // Opposite ways by the same amount, once a frame.
    EXPECT_GT(c.tubePointLow.y, 4.0f);
    // The low point starts at 4 and the high one at 14, so both distances travelled are positive
    // and must match, apart from rounding over the frames.
    EXPECT_NEAR(c.tubePointLow.y - 4.0f, 14.0f - c.tubePointHigh.y, 1e-4f);
    c.stopProcessing(kStopProcessingDisabled);
    for (uint32_t handle : c.tubeEffect) EXPECT_NE(getEffectState(handle), 0);
    // Stopping lights that are already out, or never ran, does nothing.
    c.stopProcessing(kStopProcessingDisabled);
    // Never set up or processed, so it has no lights running when it is told to stop.
    CWeapContainer never;
    never.stopProcessing(kStopProcessingDisabled);
}

TEST_F(Containers, TheGlassStopsQueriesUntilItBreaks) {
    CCollisionInfo q;
    q.setupSphere(c.location.pos() + CVector(1.0f, 8.0f, 0.0f), 0.5f);
    ASSERT_TRUE(c.collideWithMe(q));
    EXPECT_EQ(q.hitPart, CWeapContainer::collision_glass);
    hit(20, CWeapContainer::collision_glass);
    // Needed before the second query: the hit alone leaves the container breaking, and the glass
    // is hidden in this step.
    c.process(kFrame);
    CCollisionInfo after;
    after.setupSphere(c.location.pos() + CVector(1.0f, 8.0f, 0.0f), 0.5f);
    EXPECT_FALSE(c.collideWithMe(after));
}

TEST_F(Containers, TheFreedPowerupIsTakenAndFadesWhileTheCanisterStays) {
    EXPECT_EQ(c.powerup.pickupType, kPowerupTypeShotgun);
    EXPECT_FLOAT_EQ(c.powerup.location.y, -3.0f + 6.5f);
    EXPECT_EQ(c.powerup.createStatus, kCreateStatusSetUp);
    // Taken away first, so that owning gun 1 at the end can come from the powerup alone.
    hero->setGunOwned(1, false);
    hero->warpTo(c.powerup.location.pos(), hero->orient);
    hit(20, CWeapContainer::collision_glass);
    c.process(kFrame);
    // The query gets no ray or sphere and its answer is not used; what matters is that afterwards
    // the powerup is gone and the hero has the gun.
    CCollisionInfo q;
    c.collideWithMe(q);
    EXPECT_FALSE(c.powerup.available);
    EXPECT_TRUE(hero->gunOwned(1));
    for (int i = 0; i < 40; ++i) c.process(kFrame);
    EXPECT_LT(c.powerup.fade(), 0.0f);
    EXPECT_EQ(c.containerState, kContainerBroken);
    EXPECT_TRUE(c.model.getPartStatus(CWeapContainer::main_broken));
}

TEST_F(Containers, ACanisterModelWithoutAPartIsFatal) {
    // The statement runs in a child process that is expected to exit with code 10, so the renamed
    // part does not reach the other tests. Index 28 is the piece named piece29, as the names count
    // from 1.
    EXPECT_EXIT(
        {
            CModel* m = c.model.getModelPtr();
            snprintf(m->partNames[CWeapContainer::busted_pieces[28]], CModel::kPartNameSize, "gone");
            CWeapContainer other;
            char error[256] = "";
            CStrList cache;
            other.setup(error, cache);
        },
        testing::ExitedWithCode(10), "Can't find part piece29 in model vk_weapon_canister.smf");
}

// The mission writer's record holds the kind inside; a version 1 record has
// none and holds a shotgun.
TEST_F(Containers, EveryArchiveVersionReadsItsOwnKeys) {
    const std::string blockText =
        objtest::writtenActorBlock("mission m\nset demo\nactor CWeapContainer \"tank\"\n  location 1 2 3\n"
                                   "  property PowerupType 28\n");
    ASSERT_FALSE(blockText.empty());
    CWeapContainer fromTool;
    CInStreamMemory toolIn(blockText.data(), int(blockText.size()));
    fromTool.load(toolIn);
    EXPECT_EQ(fromTool.powerupType, 28);

    CWeapContainer source;
    source.powerupType = 20;
    // The source holds 20 in both rounds. Version 2 brings it back, while version 1 does not store
    // it and the reader falls back on the shotgun.
    for (int version = 1; version <= 2; ++version) {
        SCOPED_TRACE(version);
        CWeapContainer read;
        objtest::roundTripAtVersion(source, read, version);
        EXPECT_EQ(read.powerupType, version >= 2 ? 20 : kPowerupTypeShotgun);
        EXPECT_EQ(read.containerState, kContainerIntact);
    }
}

}  // namespace
