// The fire's caching on the demo disc: what it loads, between its two lines
// of the debug output.
#include <gtest/gtest.h>

#include <string>

#include "effects/fire/fire.h"
#include "effects/particles/particles.h"
#include "tests/characters/hero_fixture.h"
#include "tests/effects/particles/effects_fixture.h"

namespace {

using FireCacheTest = HeroWorld;

TEST_F(FireCacheTest, TheModelsEffectsAndSamplesAreCachedBetweenTheBrackets) {
    const std::string text = fxtest::debugTextOf([] { gFire->cacheTextures(); });
    const size_t open = text.find("CFire::cacheTextures() {\n"), close = text.find("} CFire::cacheTextures()\n");
    ASSERT_NE(open, std::string::npos) << text;
    ASSERT_NE(close, std::string::npos) << text;
    EXPECT_LT(open, close);
    for (CModelInstance* m : {&CBullet::bulletModel, &CBullet::bulletTime, &CBullet::rocketModel, &machineGunMuzz,
                              &chainGunMuzz, &shotGunMuzz, &nailGunMuzz})
        EXPECT_NE(m->getModelPtr(), nullptr);
    const CVector at(40, 3, 20), zero(0, 0, 0);
    for (const char* fx : {"rocketTrail.fx", "explosion.fx", "debris.fx"}) {
        const uint32_t h = startEffect(fx, at, zero, zero, zero, 0.1f);
        EXPECT_NE(h, 0u) << fx;
        killEffect(h);
    }
    EXPECT_EQ(text.find("not found in the sample table"), std::string::npos) << text;
}

}  // namespace
