// The hero's cigar on the demo disc's hero: it rides on the head bone, the
// smoke rises only while the main view is idle, a drag puts the smoke out
// and its end lights it again with a puff breathed out, and the smoke ring
// grows, rises and ends after two seconds.
#include <gtest/gtest.h>

#include "effects/particles/particles.h"
#include "game/views/gameview.h"
#include "tests/characters/hero_fixture.h"

namespace {

// Steps the cigar and its smoke ring by direct calls to processCigar and processSmokeRing, 1/30 s
// at a time, instead of running whole hero frames. The tests steer them through shared globals:
// the main view's camera offset decides idle or not, while tokinIt and dragTimer place the cigar
// before, in or at the end of a drag. The fixture puts the offset back and clears the ring, so
// neither carries over into the next test.
class HeroCigar : public HeroWorld {
protected:
    void SetUp() override {
        HeroWorld::SetUp();
        savedOffset = gMainView->cameraOffset;
        place(53.0f, 0.0f);
    }
    void TearDown() override {
        gMainView->cameraOffset = savedOffset;
        smokeRingOutThere = false;
        HeroWorld::TearDown();
    }
    static void setIdle(bool idle) {
        gMainView->cameraOffset = idle ? kCamIdlePosOffset : kCamIdlePosOffset + CVector(0, 0, -5);
    }
    CVector savedOffset;
};

TEST_F(HeroCigar, TheCigarRidesOnTheHeadAndItsModelHasTheCherry) {
    ASSERT_NE(cigarModel.getModelPtr(), nullptr) << "\"cigar.smf\" is on the disc";
    EXPECT_GE(cigarCherryPart, 0) << "its part \"knob\"";
    CVector cigar, tip, axis;
    ASSERT_TRUE(hero->cigarFrame(&cigar, &tip, &axis));
    const CVector head = hero->getBoneWorldPos(hero->heroBones[kHeroBoneHead]);
    EXPECT_LT((cigar - head).length(), 0.5f);
    // Only the length is compared, about 0.204, so the head's pose doesn't matter.
    EXPECT_NEAR((tip - cigar).length(), CVector(0.04f, 0.0f, 0.2f).length(), 1e-3f);
    EXPECT_NEAR(axis.length(), 1.0f, 1e-4f);
}

TEST_F(HeroCigar, TheSmokeRisesOnlyWhileTheMainViewIsIdle) {
    tokinIt = false;
    // Five steps of 1/30 s use up about 0.17 s, so no drag can start and disturb the smoke.
    dragTimer = 5.0f;
    struct Step {
        bool idle;
        bool smoke;
    };
    // Idle twice running checks that the smoke keeps going; the last step checks that it comes
    // back after going out.
    const Step steps[] = {{false, false}, {true, true}, {true, true}, {false, false}, {true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.idle ? "idle" : "not idle");
        setIdle(s.idle);
        hero->processCigar(1.0f / 30.0f);
        EXPECT_EQ(isEffectActive(cigarSmokeFX) != 0, s.smoke);
    }
    EXPECT_EQ(isEffectActive(cigarExhaleFX), 0) << "no puff between drags";
}

TEST_F(HeroCigar, ADragPutsTheSmokeOutAndItsEndBreathesAPuffOnlyInTheIdleView) {
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "idle" : "not idle");
        setIdle(true);
        // Clears the puff left by the previous pass, so the last checks see only a new one.
        killEffect(cigarExhaleFX);
        cigarExhaleFX = 0;
        tokinIt = false;
        // Less than one 1/30 s step, so a single call runs the timer out.
        dragTimer = 0.01f;
        hero->processCigar(1.0f / 30.0f);  // the drag starts
        EXPECT_TRUE(tokinIt);
        EXPECT_FLOAT_EQ(dragTimer, 2.5f);
        EXPECT_EQ(getEffectState(cigarSmokeFX), 2) << "the smoke is out during a drag";
        // The view changes in mid-drag, so the view at the drag's end alone decides puff and
        // smoke.
        setIdle(idle);
        dragTimer = 0.01f;
        hero->processCigar(1.0f / 30.0f);  // the drag ends
        EXPECT_FALSE(tokinIt);
        EXPECT_GE(dragTimer, 7.0f);
        EXPECT_LE(dragTimer, 10.0f);
        EXPECT_EQ(isEffectActive(cigarExhaleFX) != 0, idle);
        EXPECT_EQ(isEffectActive(cigarSmokeFX) != 0, idle);
    }
}

TEST_F(HeroCigar, TheSmokeRingGrowsRisesAndEndsAfterTwoSeconds) {
    hero->blowSmokeRing();
    ASSERT_TRUE(smokeRingOutThere);
    EXPECT_EQ(smokeRingSize, 0.0f);
    EXPECT_TRUE(isEffectActive(cigarExhaleFX)) << "a puff comes with the ring";
    EXPECT_GE(currSmokeRingTex, 0);
    EXPECT_LT(currSmokeRingTex, kSmokeRingTextures);
    const CVector start = smokeRingPos;
    const float rise = smokeRingVel.y;
    // Thirty steps make one second, half the ring's life: size 0.5 and 0.5 more upward speed.
    for (int f = 0; f < 30; ++f) processSmokeRing(1.0f / 30.0f);
    EXPECT_NEAR(smokeRingSize, 0.5f, 1e-3f);
    EXPECT_NEAR(smokeRingVel.y, rise + 0.5f, 1e-3f) << "it drifts up";
    EXPECT_GT((smokeRingPos - start).length(), 0.0f);
    // Up to 2.5 s in all, leaving room for rounding around the two-second end.
    for (int f = 0; f < 45 && smokeRingOutThere; ++f) processSmokeRing(1.0f / 30.0f);
    EXPECT_FALSE(smokeRingOutThere);
    EXPECT_FLOAT_EQ(smokeRingTimer, 2.0f);
    EXPECT_LE(smokeRingSize, 1.0f);
}

}  // namespace
