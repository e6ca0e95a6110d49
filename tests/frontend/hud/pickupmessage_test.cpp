// Messages in play reach the HUD through the game's wired record: the
// demo's hero takes a powerup, and the message display's pickup list holds
// the kind's text with the powerup as its actor, whose icon is the one the
// powerup loaded for its kind (an actor that is no powerup has none); a game
// message (kind 4) takes its own slot. No game path raises a kind-4 message
// yet, so the record is called here as such a path would call it.
#include <gtest/gtest.h>

#include <string>

#include "frontend/overlay/msgdisplay.h"
#include "game/imports/gameimports.h"
#include "objects/powerup/powerup.h"
#include "tests/characters/hero_fixture.h"
#include "world/collision/collisioninfo.h"

namespace {

class PickupMessages : public HeroWorld {
protected:
    void SetUp() override {
        HeroWorld::SetUp();
        theMsgDisplay.clear();
    }
    void TearDown() override {
        theMsgDisplay.clear();
        HeroWorld::TearDown();
    }
    // A powerup of the kind set up at the hero's feet and touched once.
    void takeAtHerosFeet(CPowerup& p, int kind) {
        p.pickupType = kind;
        p.location.setPos(hero->location.pos());
        char error[256] = "";
        CStrList cache;
        ASSERT_TRUE(p.setup(error, cache)) << error;
        p.location.setPos(hero->location.pos());
        CCollisionInfo query;
        p.collideWithMe(query);
    }
};

TEST_F(PickupMessages, TakenPowerupsShowTheirTextWithTheirOwnIconNewestLast) {
    hero->hitPoints = 30;
    CPowerup health, key;
    takeAtHerosFeet(health, kPowerupTypeHealth);
    takeAtHerosFeet(key, kPowerupTypeRedKey);
    ASSERT_FALSE(health.available);
    ASSERT_FALSE(key.available);

    EXPECT_EQ(theMsgDisplay.powerupActors[0], &health);
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[0].text, "Full Health Restored");
    EXPECT_EQ(theMsgDisplay.powerupActors[1], &key);
    EXPECT_STREQ(theMsgDisplay.powerupMsgs[1].text, "RED Key Obtained");
    EXPECT_EQ(theMsgDisplay.powerupActors[2], nullptr);
    EXPECT_FLOAT_EQ(theMsgDisplay.powerupMsgs[1].remaining, 5.0f);

    textureStruct* icon = powerupIconLookup(theMsgDisplay.powerupActors[0]);
    ASSERT_EQ(icon, &health.hudIcon);
    EXPECT_STREQ(icon->name, "powerup_health.tif");
    EXPECT_STREQ(powerupIconLookup(theMsgDisplay.powerupActors[1])->name, "powerup_key_red.tif");
    EXPECT_EQ(powerupIconLookup(hero), nullptr);
    EXPECT_EQ(powerupIconLookup(nullptr), nullptr);
}

TEST_F(PickupMessages, ARefusedPowerupAddsNoMessage) {
    CPowerup health;
    takeAtHerosFeet(health, kPowerupTypeHealth);  // the hero is at full health
    EXPECT_TRUE(health.available);
    for (CVorakActor* a : theMsgDisplay.powerupActors) EXPECT_EQ(a, nullptr);
}

TEST_F(PickupMessages, AGameMessageThroughTheRecordTakesTheGameSlotAndUnknownKindsAreIgnored) {
    gameImports().addHudMessage(4, "The reactor will blow: reach the lift", nullptr);
    const CTextMsg& m = theMsgDisplay.slots[kMsgGame];
    EXPECT_STREQ(m.text, "The reactor will blow: reach the lift");
    EXPECT_EQ(m.colour, 0xFA96C8F0u);
    EXPECT_FLOAT_EQ(m.duration, 6.0f);  // longer than 33 characters
    EXPECT_FLOAT_EQ(m.remaining, 6.0f);
    gameImports().addHudMessage(6, "ignored", nullptr);
    gameImports().addHudMessage(-1, "ignored", nullptr);
    for (const CTextMsg& slot : theMsgDisplay.slots) EXPECT_STRNE(slot.text, "ignored");
}

}  // namespace
