// A breaking level piece as the program wires it: its event reaches the
// game's event list and is seen by conditions after the list's next step.
#include <gtest/gtest.h>

#include "game/events/eventlist.h"
#include "world/imports/worldimports.h"
#include "world/level/breaker.h"

TEST(BreakerHooks, TheBreakEventReachesTheEventList) {
    // The composition root bound every call a breaking piece makes upward.
    const SWorldImports& imports = worldImports();
    const SWorldImports none;
    ASSERT_NE(imports.raiseEvent, none.raiseEvent);
    ASSERT_NE(imports.startSfxAt, none.startSfxAt);
    ASSERT_NE(imports.createExplosion, none.createExplosion);
    ASSERT_NE(imports.roomPartsChanged, none.roomPartsChanged);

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
