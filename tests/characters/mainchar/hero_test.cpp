// The hero on the demo terrace: held on the play plane, facing along x by
// the turn and move axes, running at 24 units a second whatever the stick's
// size, the jet pack's lift falling from 1 to 0 over 17 units, buttons that
// act once a press, the hero list and the weapon queries' bounds, and the
// reticle's camera-facing square.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/mainchar/mainchar.h"
#include "render/facade/mini3d.h"
#include "tests/characters/hero_fixture.h"

namespace {

class Hero : public HeroWorld {
protected:
    void press(int button) {
        hero->controls.buttons[button].state = SGameButton::kHeld;
        hero->controls.buttons[button].heldTime = 0;
    }
};

TEST_F(Hero, EveryActiveFrameEndsOnThePlayPlane) {
    place(53, 0);
    for (const float move : {0.0f, 1.0f, -1.0f}) {
        const CVector off(hero->location.x, hero->location.y, 5.5f);
        hero->setPos(&off, nullptr);
        hero->controls.move = move;
        hero->controls.strafe = 1.0f;
        frames(1);
        EXPECT_EQ(hero->location.z, kPlayPlaneZ) << move;
    }
}

TEST_F(Hero, TheTurnAxisBeyondATenthAndThenTheMoveAxisChooseTheFacing) {
    const struct {
        float turn, move;
        float facing;  // after the frame; the heading follows
    } cases[] = {
        {0.2f, 0.0f, 1.0f}, {-0.2f, 0.0f, -1.0f}, {0.1f, 0.0f, -1.0f},  // exactly 0.1 turns nothing
        {0.0f, 1.0f, 1.0f}, {0.0f, -1.0f, -1.0f}, {0.3f, -1.0f, 1.0f},  // the turn axis wins
    };
    place(53, 0, -1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turn << " " << c.move);
        hero->controls.turn = c.turn;
        hero->controls.move = c.move;
        frames(1);
        EXPECT_EQ(hero->facing, c.facing);
        // The body's forward axis lies along x, pointing where it faces.
        EXPECT_NEAR(hero->dirMat.m[0][2], c.facing, 1e-5f);
        EXPECT_NEAR(hero->dirMat.m[2][2], 0.0f, 1e-5f);
        EXPECT_NEAR(hero->orient.y, c.facing > 0 ? 1.5707963f : -1.5707963f, 1e-5f);
    }
}

TEST_F(Hero, AnyMoveRunsAtTwentyFourUnitsASecond) {
    for (const float move : {0.35f, 1.0f, -0.5f}) {
        place(53, 0, move > 0 ? 1.0f : -1.0f);
        hero->controls.move = move;
        frames(1);  // the first frame turns and starts the run
        const float x = hero->location.x;
        frames(1);
        EXPECT_NEAR(hero->location.x - x, (move > 0 ? 24.0f : -24.0f) * kFrame, 1e-3f) << move;
    }
}

TEST_F(Hero, TheJetLiftFallsFromOneToNothingOverSeventeenUnits) {
    place(53, 0);
    hero->model.skipToMotion("jetup", 0.0f);
    ASSERT_EQ(hero->getHowImPositioned(), 3);
    const float g = gGame->gravity;
    for (const float above : {0.0f, 8.5f, 17.0f, 30.0f}) {
        SCOPED_TRACE(above);
        const CVector at(53, above, kPlayPlaneZ);
        hero->setPos(&at, nullptr);
        hero->jetBaseHeight = 0.0f;
        hero->moveDelta = CVector(0, 0, 0);
        press(kLogicalJetPack);
        hero->processControls(kFrame, kHeroJetUp);
        const float lift = std::fmax(0.0f, 1.0f - above / 17.0f);
        EXPECT_NEAR(hero->moveDelta.y, lift * (70.0f - g) * kFrame, 1e-4f);
    }
}

TEST_F(Hero, AConsumedButtonActsOncePerPress) {
    place(53, 0);
    hero->setGunOwned(1, true);
    hero->gunList[1].ammoCount = 5;
    press(kLogicalNextWeapon);
    hero->processControls(kFrame, kHeroStand);
    EXPECT_EQ(hero->currentWeapon, 1);
    EXPECT_EQ(hero->controls.buttons[kLogicalNextWeapon].state, SGameButton::kUp);
    EXPECT_EQ(hero->weaponSwitchFlashTimer, 1.0f);
    // Held on without a new press: nothing more.
    hero->processControls(kFrame, kHeroStand);
    EXPECT_EQ(hero->currentWeapon, 1);
    press(kLogicalLockDirection);
    hero->processControls(kFrame, kHeroStand);
    EXPECT_EQ(hero->directionLock, 1);
    hero->processControls(kFrame, kHeroStand);
    EXPECT_EQ(hero->directionLock, 1);
}

TEST_F(Hero, TheHeroListTakesTwoSlotsAndTheWeaponQueriesStayInTheirs) {
    CMainCharacter other;
    EXPECT_FALSE(setHero(nullptr, 0));
    EXPECT_FALSE(setHero(&other, 2));
    EXPECT_FALSE(setHero(&other, -1));
    EXPECT_EQ(gHeroList[0], hero);
    EXPECT_EQ(hero->controllerPort, 0);
    // In range 0..7 the count, outside 0 and no gun.
    EXPECT_EQ(hero->getWeaponAmmoRemaining(0), -999999);
    EXPECT_EQ(hero->getWeaponAmmoRemaining(-1), 0);
    EXPECT_EQ(hero->getWeaponAmmoRemaining(8), 0);
    hero->currentWeapon = 9;
    EXPECT_EQ(hero->getCurrentWeaponPtr(), nullptr);
    EXPECT_EQ(hero->getCurrentWeaponType(), 0);
    hero->currentWeapon = 0;
    // heroIsWithinDistance: strictly nearer.
    EXPECT_FALSE(heroIsWithinDistance(hero->location.pos() + CVector(3, 0, 0), 3.0f));
    EXPECT_TRUE(heroIsWithinDistance(hero->location.pos() + CVector(2.9f, 0, 0), 3.0f));
}

// The reticle's square around its centre: the view's own roll replaced by the
// square's, the corners and texture coordinates in their order, one colour.
TEST(HeroReticle, TheSquareFacesTheCameraTurnedByItsRoll) {
    const CVector savedView = CMini3D::getViewOrientation();
    CMini3D::setViewOrientation(CVector(0, 0, 0.7f));
    struct Case {
        float roll;
        CVector a, b;  // the turned axes
    } const cases[] = {
        {0.0f, CVector(1, 0, 0), CVector(0, 1, 0)},
        {1.5707964f, CVector(0, 1, 0), CVector(-1, 0, 0)},
    };
    const CVector c(1, 2, 3);
    const float s = 0.5f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.roll);
        SD3DLVertex v[4];
        createBillboard(c, s, 0x80FF8040u, v, k.roll);
        const struct {
            CVector at;
            float u, v;
        } want[4] = {{c + (k.a + k.b) * s, 1, 0}, {c + (k.a - k.b) * s, 1, 1}, {c - (k.a + k.b) * s, 0, 1},
                     {c + (k.b - k.a) * s, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].x, want[i].at.x, 1e-5) << i;
            EXPECT_NEAR(v[i].y, want[i].at.y, 1e-5) << i;
            EXPECT_NEAR(v[i].z, want[i].at.z, 1e-5) << i;
            EXPECT_EQ(v[i].u, want[i].u) << i;
            EXPECT_EQ(v[i].v, want[i].v) << i;
            EXPECT_EQ(v[i].color, 0x80FF8040u) << i;
            EXPECT_EQ(v[i].specular, 0u) << i;
            EXPECT_EQ(v[i].reserved, 0u) << i;
        }
    }
    CMini3D::setViewOrientation(savedView);
}

}  // namespace
