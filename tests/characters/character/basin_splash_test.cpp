// A foot entering the demo mission's basin splashes on its water: the
// courtyard's basin (the water actor "basin") lies off the hero's play plane,
// so the footstep is taken there directly, with the character's own water
// height from the scene as its step finds it.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/mainchar/mainchar.h"
#include "effects/debris/debris.h"
#include "effects/fire/fire.h"
#include "tests/characters/hero_fixture.h"
#include "world/scene/vorakset.h"

namespace {

using BasinSplash = HeroWorld;

int debrisOfType(int type) {
    int n = 0;
    const SDebrisPools& pools = debrisPools();
    for (int i = 0; i < pools.debrisCount; ++i) n += pools.debrisList[i].debrisType == type;
    return n;
}

TEST_F(BasinSplash, AFootEnteringTheBasinsWaterSplashesOnItsSurfaceOnce) {
    gFire->reset();
    // The basin's water is in the courtyard; the play plane has none.
    const CVector inBasin(0.0f, 0.0f, 22.0f), onPlane(0.0f, 0.0f, kPlayPlaneZ);
    const float surface = gSet->getWaterHeight(inBasin);
    ASSERT_GT(surface, 0.0f);
    EXPECT_LT(gSet->getWaterHeight(onPlane), -900.0f);

    const CSkeleton* skeleton = hero->model.getSkeletonPtr();
    ASSERT_NE(skeleton, nullptr);
    const int left = skeleton->findBoneByName("Bip01 L Foot", 0);
    ASSERT_GE(left, 0);
    hero->location.x = inBasin.x;
    hero->location.y = surface - 0.3f;
    hero->location.z = inBasin.z;
    hero->waterHeight = surface;
    hero->leftFootHeight = -0.2f;  // the foot was above the water
    char sound[64] = "";
    hero->playFootstep(left, 1.0f, sound);

    const SDebrisPools& pools = debrisPools();
    ASSERT_EQ(debrisOfType(kDebrisSplash), 1);
    for (int i = 0; i < pools.debrisCount; ++i) {
        const CDebris& d = pools.debrisList[i];
        if (d.debrisType != kDebrisSplash) continue;
        EXPECT_FLOAT_EQ(d.position.y, surface);
        EXPECT_GT(d.position.x, -6.0f);
        EXPECT_LT(d.position.x, 6.0f);
        EXPECT_GT(d.position.z, 18.0f);
        EXPECT_LT(d.position.z, 26.0f);
    }
    EXPECT_EQ(debrisOfType(kDebrisDroplet), 10);  // a splash of size 1

    // The next step of the same foot, already in the water, does not splash.
    hero->playFootstep(left, 1.0f, sound);
    EXPECT_EQ(debrisOfType(kDebrisSplash), 1);
    gFire->reset();
}

}  // namespace
