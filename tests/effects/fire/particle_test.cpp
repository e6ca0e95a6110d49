// The particle object base: launch, the frame, the predicted impact, the
// bounce and the floor ray.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/fire/particle.h"
#include "runtime/base/frametime.h"
#include "tests/effects/fire/fire_fixture.h"

namespace {

using firetest::FireTest;

class ParticleTest : public FireTest {};

// A particle that bounces (hit returns 0) and counts its impacts.
class CBouncer : public CVorakParticle {
public:
    int hits = 0;
    CVector at;
    int hit(CVector*) override {
        ++hits;
        // Copied here because process() puts a bouncing particle back at the frame's start once
        // hit returns.
        at = position;
        return 0;
    }
};
class CStopper : public CVorakParticle {
public:
    int hits = 0;
    CVector at;
    int hit(CVector* n) override {
        ++hits;
        at = position;
        // The base hit ends the life, and its return value is passed on so that process() treats
        // this like a plain particle.
        return CVorakParticle::hit(n);
    }
};

// Kept outside the test because the lambda given to useRandomDraws captures nothing; create()
// takes the elevation from the first draw and the heading from the second.
int drawOf[2];
int drawIndex = 0;

TEST_F(ParticleTest, ANullVelocityLaunchesAtTenBetweenFortyFiveAndNinetyDegreesUp) {
    // (elevation draw, heading draw) -> the launch velocity.
    struct Case {
        int elevation, heading;
        CVector velocity;
    } const cases[] = {
        {0, 0, CVector(7.0710678f, 7.0710678f, 0.0f)},        // 45 degrees up, heading 0
        {32767, 0, CVector(0.0f, 10.0f, 0.0f)},               // straight up
        {0, 32767 / 4, CVector(0.0f, 7.0710678f, 7.0710678f)}, // a quarter turn
    };
    for (const Case& c : cases) {
        drawOf[0] = c.elevation;
        drawOf[1] = c.heading;
        drawIndex = 0;
        useRandomDraws([] { return drawOf[drawIndex++ % 2]; });
        CVorakParticle p;
        p.collisionMode = 2;
        CVector at(1, 2, 3);
        p.create(&at, nullptr, 5.0f);
        // 8191 of 32767 is slightly under a quarter turn, which leaves about 0.001 in x; the
        // tolerance of 2e-3 allows for it.
        EXPECT_NEAR(p.velocity.x, c.velocity.x, 2e-3f) << c.elevation << " " << c.heading;
        EXPECT_NEAR(p.velocity.y, c.velocity.y, 2e-3f);
        EXPECT_NEAR(p.velocity.z, c.velocity.z, 2e-3f);
        EXPECT_NEAR(p.velocity.length(), 10.0f, 1e-3f);
        EXPECT_EQ(drawIndex, 2);
        EXPECT_FLOAT_EQ(p.acceleration.y, -32.0f);
    }
}

TEST_F(ParticleTest, ADeadOrRestingParticleDoesNotMove) {
    CVorakParticle p;
    p.collisionMode = 2;
    CVector at(0, 5, 0), v(1, 0, 0);
    p.create(&at, &v, 0.0f);
    p.process();
    EXPECT_FLOAT_EQ(p.position.x, 0.0f);
    EXPECT_FLOAT_EQ(p.life, 0.0f);

    p.create(&at, &v, 2.0f);
    p.moving = 0;
    // Rest uses up no life: three frames of 0.1 s leave all 2.0 s, while the velocity given to
    // create() is cleared.
    for (int i = 0; i < 3; ++i) p.process();
    EXPECT_FLOAT_EQ(p.position.x, 0.0f);
    EXPECT_FLOAT_EQ(p.life, 2.0f);
    EXPECT_FLOAT_EQ(p.velocity.length(), 0.0f);
    EXPECT_FLOAT_EQ(p.acceleration.length(), 0.0f);
}

TEST_F(ParticleTest, AnImpactPredictedAtAQuarterSecondHitsInTheThirdFrameOnItsPath) {
    level.impactT = 0.25f;
    CStopper p;
    CVector at(0, 10, 0), v(4, 3, 0);
    p.create(&at, &v, 5.0f);
    // The path is searched once, in create(); no frame repeats the search, as the same count after
    // the impact shows.
    EXPECT_EQ(level.particleQueries, 1);
    EXPECT_FLOAT_EQ(level.lastSpan, 5.0f);  // the whole life
    EXPECT_FLOAT_EQ(p.timeToImpact, 0.25f);
    EXPECT_EQ(p.hitRoom, 3);
    EXPECT_EQ(p.hitRoomPart, 4);
    EXPECT_EQ(p.hitGroundType, 5);
    // Two frames reach 0.2 s, short of the impact at 0.25 s; the third spans 0.2 to 0.3 s and so
    // contains it.
    p.process();
    p.process();
    EXPECT_EQ(p.hits, 0);
    const CVector frameStart = p.position;
    p.process();
    ASSERT_EQ(p.hits, 1);
    // From the third frame's start, 0.05 s on with the velocity already
    // advanced to the frame's end (3, 3 - 32 x 0.3).
    const float t = 0.05f;
    // x gains 4 x 0.05 = 0.2 on the 0.8 already covered; y changes by -6.6 x 0.05 - 16 x 0.0025 =
    // -0.37.
    const CVector expected = frameStart + CVector(4, 3 - 32 * 0.3f, 0) * t + CVector(0, -32, 0) * (t * t / 2);
    EXPECT_NEAR(p.at.x, expected.x, 1e-4f);
    EXPECT_NEAR(p.at.y, expected.y, 1e-4f);
    EXPECT_NEAR(p.at.x, 1.0f, 1e-4f);  // 0.25 s at 4 units a second
    EXPECT_FLOAT_EQ(p.life, 0.0f);    // the base hit stops it
    EXPECT_EQ(level.particleQueries, 1);
}

TEST_F(ParticleTest, ABounceRestartsFromTheFramesStartWithAThirdOfTheMirroredVelocity) {
    level.impactT = 0.05f;
    level.impactNormal = CVector(0, 1, 0);
    CBouncer p;
    CVector at(0, 10, 0), v(4, -3, 0);
    p.create(&at, &v, 5.0f);
    // create() has already stored the impact at 0.05 s, so changing the answer now affects just
    // the search that the bounce starts.
    level.impactT = -1;  // the bounce's path meets nothing
    p.process();
    ASSERT_EQ(p.hits, 1);
    EXPECT_GT(p.life, 0.0f);
    EXPECT_FLOAT_EQ(p.position.x, 0.0f);  // back at the frame's start
    EXPECT_FLOAT_EQ(p.position.y, 10.0f);
    // The frame's gravity is in the speed before it is mirrored: -3 - 3.2 = -6.2, which comes back
    // as 0.37 x 6.2 = 2.294 upward.
    const float vy = -3 - 32 * 0.1f;
    EXPECT_NEAR(p.velocity.x, 0.37f * 4, 1e-5f);
    EXPECT_NEAR(p.velocity.y, -0.37f * vy, 1e-5f);
    EXPECT_EQ(level.particleQueries, 2);
    EXPECT_NEAR(level.lastSpan, 4.9f, 1e-5f);  // the life left
    EXPECT_FLOAT_EQ(p.timeToImpact, kParticleNoImpact);
    EXPECT_EQ(p.hitRoom, 3);  // the last impact's fields stay
}

TEST_F(ParticleTest, TheFloorRayFindsTheFloorWithinTenUnitsOnly) {
    level.floor = true;
    level.floorY = 0.0f;
    struct Case {
        float startY;
        float floor;
        int hits;
    } const cases[] = {{5.0f, 0.0f, 1}, {10.5f, kParticleNoFloor, 0}};
    for (const Case& c : cases) {
        CBouncer p;
        // Has to be set before create(), which casts the floor ray and fills floorHeight.
        p.collisionMode = 1;
        CVector at(0, c.startY, 0), v(0, 0, 0);
        p.create(&at, &v, 2.0f);
        EXPECT_FLOAT_EQ(p.floorHeight, c.floor) << c.startY;
        // A fall from 5 units at 32 units per second squared takes about 0.56 s, so 1.5 s is ample
        // for a hit and still within the 2 s of life.
        for (int i = 0; i < 15; ++i) p.process();
        EXPECT_EQ(p.hits > 0, c.hits > 0) << c.startY;
        if (c.hits) {
            EXPECT_GE(p.position.y, 0.0f);
        }
    }
}

TEST_F(ParticleTest, TheBaseClassIsNeverDrawn) {
    CVorakParticle p;
    EXPECT_DEATH(p.render(), "Base class shouldn't render");
}

TEST_F(ParticleTest, ResetLeavesTheSlotDeadWithoutAnImpact) {
    // 0.5 s lies within the 3 s of life, so create() fills in room 3, part 4 and ground type 5,
    // and reset() has something to clear.
    level.impactT = 0.5f;
    CVorakParticle p;
    CVector at(0, 0, 0);
    p.create(&at, nullptr, 3.0f);
    p.reset();
    EXPECT_FLOAT_EQ(p.life, 0.0f);
    EXPECT_EQ(p.hitRoom, -1);
    EXPECT_EQ(p.hitRoomPart, -1);
    EXPECT_EQ(p.hitGroundType, 0);
}

}  // namespace
