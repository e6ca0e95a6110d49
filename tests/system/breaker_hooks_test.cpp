// A breaking level piece as the program wires it: its event reaches the
// game's event list and is seen by conditions after the list's next step.
#include <gtest/gtest.h>

#include "game/events/eventlist.h"
#include "world/level/breaker.h"
#include "world/level/portalset.h"

TEST(BreakerHooks, TheBreakEventReachesTheEventList) {
    const SPortalSetHooks& hooks = portalSetHooks();
    ASSERT_NE(hooks.raiseEvent, nullptr);
    ASSERT_NE(hooks.startSfxAt, nullptr);
    ASSERT_NE(hooks.createExplosion, nullptr);
    ASSERT_NE(hooks.roomPartsChanged, nullptr);

    gEventList->reset();
    CBreaker crate;
    crate.strength = 10;
    snprintf(crate.breakEvent, sizeof crate.breakEvent, "CrateGone");
    crate.setCurrentDamage(10);
    ASSERT_TRUE(crate.broken);
    gEventList->process();
    EXPECT_TRUE(gEventList->isActive("CRATEGONE"));
    gEventList->reset();
}
