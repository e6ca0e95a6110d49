// The capsule step on the demo terrace's walkway (the hero's own capsule,
// radius 1.2 and height 5.5): standing, stepping down, dropping, walls met
// straight and at a slant, a capsule started inside a wall; the small rules
// around it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "characters/character/character.h"
#include "runtime/math/mathutil.h"
#include "tests/characters/hero_fixture.h"

namespace {

class Movement : public HeroWorld {};

// Walkway features along x (tests/data: data/levels/demo.txt): the platform
// x 36..50 (top 2), the ground, the ledge x 56..62 (top 3), the wall x 68..70.
constexpr float kWallFace = 68.0f;

TEST_F(Movement, TheCapsuleStepOnTheWalkway) {
    struct Case {
        const char* what;
        float x, y;       // start, on the play plane
        CVector move;     // body axes (z forward, +x in the world)
        float endX, endY; // where it ends (within 0.02)
        bool contact;
    } const cases[] = {
        {"standing still performs no sweep", 53, 0, CVector(0, 0, 0), 53, 0, false},
        {"off the 2-unit step down: it follows the floor", 49, 2, CVector(0, 0, 3), 52, 0, false},
        {"straight into the wall: it stops in front of it", 65, 0, CVector(0, 0, 3),
         kWallFace - 1.2f - 0.005f, 0, true},
        // 0.05 deep in the wall (contacts up to a twelfth of a unit behind the
        // start count): out along the normal, then stopped.
        {"a capsule started in the wall is pushed out", 66.85f, 0, CVector(0, 0, 1), kWallFace - 1.2f - 0.005f, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(c.x, c.y);
        hero->getFloorHeight();
        CVector move = c.move;
        hero->collisionDetection(move);
        EXPECT_NEAR(hero->location.x, c.endX, 0.02f);
        EXPECT_NEAR(hero->location.y, c.endY, 0.02f);
        EXPECT_EQ(hero->contactFlag != 0, c.contact);
        EXPECT_EQ(hero->bumping, 0);
        if (!c.contact) {
            EXPECT_EQ(hero->contactCount, 0);
            EXPECT_EQ(hero->bodyVelocity, CVector(0, 0, 0));
        }
    }
}

TEST_F(Movement, AtASlantTheWallTakesTheNormalPartAndTheRestSlides) {
    place(65, 0);
    // Forward 3 and sideways 1 (body x is the world's -z when facing +x).
    CVector move(1, 0, 3);
    hero->collisionDetection(move);
    EXPECT_NEAR(hero->location.x, kWallFace - 1.2f, 0.02f);
    EXPECT_LT(hero->location.z, kPlayPlaneZ - 0.5f);
    EXPECT_GT(hero->location.z, kPlayPlaneZ - 1.01f);
    EXPECT_NEAR(hero->contactNormals[0].x, -1.0f, 0.01f);
}

TEST_F(Movement, OffTheThreeUnitLedgeItFallsUnderGravityAndLands) {
    place(60.5f, 3);
    hero->moveDelta = CVector(0, 0, 3);
    hero->handleCollisionDetection(0, kFrame);
    EXPECT_NEAR(hero->location.x, 63.5f, 0.02f);
    EXPECT_NEAR(hero->location.y, 3, 0.02f);  // a drop of 3 is not followed
    bool airborne = false;
    for (int f = 0; f < 60 && hero->location.y > 0.01f; ++f) {
        hero->moveDelta = CVector(0, 0, 0);
        hero->addGravity(kFrame, 4.0f);
        hero->handleCollisionDetection(0, kFrame);
        airborne = airborne || hero->bumping;
    }
    EXPECT_TRUE(airborne);
    EXPECT_NEAR(hero->location.y, 0, 0.02f);
    EXPECT_EQ(hero->bumping, 0);
}

// Below the mission's fall-out height a live character dies; one that is
// disabled (dead state 2) is not killed again; 200 units below it the
// character is disabled.
TEST_F(Movement, BelowTheFallOutHeightTheCharacterDiesOnceAndFarBelowIsDisabled) {
    const float savedFallOut = gSit->fallOutHeight;
    gSit->fallOutHeight = -10.0f;
    struct Case {
        const char* what;
        float y;
        bool disabledBefore;
        bool killed, disabledAfter;
    } const cases[] = {
        {"above it nothing happens", -5, false, false, false},
        {"below it a live character is killed", -20, false, true, false},
        {"a disabled character is not killed again", -20, true, false, true},
        {"far below it the character is disabled", -215, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        place(53, c.y);
        hero->hitPoints = 100;
        if (c.disabledBefore) gSit->enableActor(hero, false);
        CVector still(0, 0, 0);
        hero->collisionDetection(still);
        EXPECT_EQ(hero->hitPoints == 0, c.killed);
        EXPECT_EQ(hero->getDeadState() == 2, c.disabledAfter);
        gSit->enableActor(hero, true);
    }
    gSit->fallOutHeight = savedFallOut;
}

TEST_F(Movement, TheSmallRules) {
    EXPECT_FALSE(CCharacter::isDisplacementSignificant(CVector(0.01f, 0, 0)));
    EXPECT_TRUE(CCharacter::isDisplacementSignificant(CVector(0.0101f, 0, 0)));
    EXPECT_TRUE(CCharacter::isDisplacementSignificant(CVector(0, 0, -0.0101f)));
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) seen.insert(iRand(1, 3));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    for (int i = 0; i < 50; ++i) EXPECT_EQ(iRand(97, 97), 97);
    // The terrace has no path cells: no way anywhere; at the destination it
    // has arrived all the same.
    place(53, 0);
    hero->pathQuery.dest = hero->location.pos() + CVector(0.5f, 0, 0);
    EXPECT_EQ(hero->pathFind(false, 1.0f), 1);
    hero->pathQuery.dest = hero->location.pos() + CVector(20, 0, 0);
    EXPECT_EQ(hero->pathFind(false, 1.0f), -1);
    // rotateToFace turns at most by the turn rate, once a frame.
    place(53, 0);
    hero->turnRate = 0.1f;
    hero->rotateToFace(hero->location.pos() + CVector(0, 0, 10));
    EXPECT_FLOAT_EQ(std::fabs(hero->deltaHeading), 0.1f);
    EXPECT_EQ(hero->turnRate, 0.0f);
    EXPECT_FLOAT_EQ(std::fabs(hero->controls.turn), 1.0f);
}

}  // namespace
