// The cone of light's pulse and scroll and the open cone it draws; the
// target marker's corners and the cases that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects/cone/coneoflight.h"
#include "characters/character/character.h"
#include "effects/cone/targetfx.h"
#include "tests/characters/ai/testcharacter.h"
#include "tests/effects/debris/debris_fixture.h"
#include "tests/effects/fire/fire_fixture.h"

namespace {

using debristest::drawn;
using ConeTest = debristest::DebrisTest;

TEST_F(ConeTest, PulseAndScroll) {
    const struct {
        float pulseSpeed, minLength, maxLength, dt, scrollSpeed, wantLength, wantScroll;
    } cases[] = {
        {0.0f, 0.3f, 1.0f, 1.0f, 0.0f, 0.3f, 0.0f},                  // no pulse: the centre line
        {3.14159265f / 2, 0.0f, 1.0f, 1.0f, 2.3f, 1.0f, 0.3f},       // the peak; 2.3 wraps to 0.3
        {3.14159265f * 1.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},  // wraps to -pi/2: the trough
    };
    for (const auto& c : cases) {
        CConeOfLight cone;
        cone.pulseSpeed = c.pulseSpeed;
        cone.minLength = c.minLength;
        cone.maxLength = c.maxLength;
        cone.scrollSpeed = c.scrollSpeed;
        cone.process(c.dt);
        EXPECT_NEAR(cone.lengthFactor, c.wantLength, 1e-5f) << c.pulseSpeed;
        EXPECT_NEAR(cone.scroll, c.wantScroll, 1e-5f) << c.pulseSpeed;
        EXPECT_LE(std::fabs(cone.pulsePhase), 3.14159266f);
    }
}

TEST_F(ConeTest, TheConeIsFourteenQuadsFromTheApexRingToTheFarRing) {
    recordDrawing();
    CConeOfLight cone;
    cone.apex = CVector(0, 4, 10);
    cone.target = CVector(0, 0, 10);
    cone.apexRadius = 0.5f;
    cone.baseRadius = 2.0f;
    cone.colour = 0x80FFEEDDu;
    cone.lengthFactor = 0.5f;
    cone.scroll = 0.25f;
    cone.render();
    ASSERT_EQ(drawn().size(), 1u);
    const auto& d = drawn()[0];
    ASSERT_EQ(d.vertices.size(), 28u);
    ASSERT_EQ(d.indices.size(), 3u * 28u);
    EXPECT_EQ(d.destBlend, 1);
    for (int i = 0; i < 14; ++i) {
        const SD3DLVertex& a = d.vertices[size_t(i)];
        const SD3DLVertex& b = d.vertices[size_t(14 + i)];
        EXPECT_NEAR(std::hypot(a.x, a.z - 10.0f), 0.5f, 1e-4f);
        EXPECT_NEAR(a.y, 4.0f, 1e-4f);
        EXPECT_NEAR(std::hypot(b.x, b.z - 10.0f), 2.0f, 1e-4f);
        EXPECT_NEAR(b.y, 2.0f, 1e-4f);  // half way to the target
        EXPECT_NEAR(a.u, 0.25f + float(i) / 14.0f, 1e-5f);
        EXPECT_FLOAT_EQ(a.v, 127.0f / 128.0f);
        EXPECT_FLOAT_EQ(b.v, 1.0f / 128.0f);
        EXPECT_EQ(a.color, 0x80FFEEDDu);
    }
    // The first quad joins ring point 0 to the last one.
    EXPECT_EQ(d.indices[0], 0);
    EXPECT_EQ(d.indices[1], 13);
    EXPECT_EQ(d.indices[2], 27);
}

TEST_F(ConeTest, ACollapsedConeDrawsWithoutFailing) {
    recordDrawing();
    CConeOfLight cone;  // minLength 0: no length
    cone.apex = cone.target = CVector(0, 0, 10);
    cone.baseRadius = 1.0f;
    cone.process(0.1f);
    cone.render();
    ASSERT_EQ(drawn().size(), 1u);
    for (const SD3DLVertex& v : drawn()[0].vertices) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_FLOAT_EQ(v.z, 10.0f);
    }
}

// The marker's tests keep the hero's slot, which one of them fills.
class TargetFxTest : public debristest::DebrisTest {
protected:
    CCharacter* savedHero = nullptr;
    void SetUp() override {
        debristest::DebrisTest::SetUp();
        savedHero = gHeroList[0];
    }
    void TearDown() override {
        gTargetFx->target = nullptr;
        gHeroList[0] = savedHero;
        debristest::DebrisTest::TearDown();
    }
};

// First of its suite: the marker's material is the file's own and stays
// cached once a test caches it.
TEST_F(TargetFxTest, ATargetBeforeCachingIsFatal) {
    firetest::CTarget t;
    EXPECT_DEATH(
        {
            gTargetFx->target = &t;
            gTargetFx->render();
        },
        "You must call call BEFORE calling render.");
}

TEST_F(TargetFxTest, RedCornersAroundTheTargetsBox) {
    recordDrawing();
    firetest::CTarget t;
    t.location.setPos(CVector(0, 0, 10));
    t.boundingBox.min = CVector(-2, 0, -1);
    t.boundingBox.max = CVector(2, 3, 1);
    gTargetFx->cache();
    EXPECT_EQ(gTargetFx->target, nullptr);
    gTargetFx->render();
    EXPECT_TRUE(drawn().empty());
    gTargetFx->target = &t;
    gTargetFx->render();
    ASSERT_EQ(drawn().size(), 1u);
    const auto& d = drawn()[0];
    ASSERT_EQ(d.vertices.size(), 12u);
    EXPECT_EQ(d.indices.size(), 12u);
    EXPECT_EQ(d.destBlend, 1);
    for (const SD3DLVertex& v : d.vertices) EXPECT_EQ(v.color, 0xFFFF0000u);
    // The right angle of the upper right corner and its legs of one unit.
    EXPECT_FLOAT_EQ(d.vertices[0].x, 2.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].y, 3.0f);
    EXPECT_FLOAT_EQ(d.vertices[1].x, 1.0f);
    EXPECT_FLOAT_EQ(d.vertices[2].y, 2.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].z, 0.0f);  // the box's middle plane
    gTargetFx->target = nullptr;
}

TEST_F(TargetFxTest, NoMarkerOnTheCharacterTheHeroHolds) {
    recordDrawing();
    auto hero = std::make_unique<CTestCharacter>();
    auto held = std::make_unique<CTestCharacter>();
    held->boundingBox.min = CVector(-1, 0, -1);
    held->boundingBox.max = CVector(1, 2, 1);
    gHeroList[0] = hero.get();
    gTargetFx->cache();
    gTargetFx->target = held.get();
    hero->heldCharacter = held.get();
    gTargetFx->render();
    EXPECT_TRUE(drawn().empty());
    hero->heldCharacter = nullptr;  // let go: marked again
    gTargetFx->render();
    EXPECT_EQ(drawn().size(), 1u);
}

}  // namespace
