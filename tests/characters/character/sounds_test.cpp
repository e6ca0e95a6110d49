// No sound outlives what it follows: a character's voice line and burning
// sound, and a gun's four sounds, stop when their owner goes, and a killed
// voice no longer reads where its owner was.
#include <gtest/gtest.h>

#include "characters/character/character.h"
#include "characters/damage/damage.h"
#include "characters/weapon/gun.h"
#include "tests/support/imports_fixture.h"
#include "tests/support/sound_fixture.h"
#include "world/actor/damage.h"
#include "world/imports/worldimports.h"

namespace {

class OwnedSounds : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        putTone(disc, "drone", 300, 1.0, 32000, true);
        ASSERT_TRUE(touchSample("drone", kTouchCache));
    }
    // A looping sound that follows the position.
    static int follow(const CLocation* at) {
        pushSfxOptions();
        setNextSfxPosPtrFloat(at);
        const int h = startSfx("drone");
        popSfxOptions();
        return h;
    }
    static SfxSlot& slotOf(int handle) { return sfxSlotList[handle & 63]; }
};

TEST_F(OwnedSounds, ACharacterAndAGunStopTheirSoundsWhenTheyGo) {
    CCharacter* c = new CCharacter;
    c->talkHandle = follow(&c->location);
    c->burnSound = follow(&c->location);
    const int talk = c->talkHandle, burn = c->burnSound;
    ASSERT_TRUE(isSfxActive(talk));
    ASSERT_TRUE(isSfxActive(burn));
    EXPECT_EQ(slotOf(talk).posPtr, &c->location);
    delete c;
    EXPECT_FALSE(isSfxActive(talk));
    EXPECT_FALSE(isSfxActive(burn));
    EXPECT_EQ(slotOf(talk).posPtr, nullptr);
    EXPECT_EQ(slotOf(burn).posPtr, nullptr);

    CGun* g = new CGun;
    int* handles[4] = {&g->startSndHnd, &g->loopSndHnd, &g->tailSndHnd, &g->loadSndHnd};
    int started[4];
    for (int i = 0; i < 4; ++i) started[i] = *handles[i] = follow(&g->location);
    for (int h : started) ASSERT_TRUE(isSfxActive(h));
    delete g;
    for (int h : started) {
        EXPECT_FALSE(isSfxActive(h));
        EXPECT_EQ(slotOf(h).posPtr, nullptr);
    }
}

// The shared ring of bullet body-hit sounds: three at most play, a fourth
// hit is silent, and a character that goes stops those that follow it.
TEST_F(OwnedSounds, AFourthBodyHitWhileThreePlayIsSilentAndTheSoundsGoWithTheCharacter) {
    ScopedImports<SWorldImports, worldImports, setWorldImports> world;
    SWorldImports w = worldImports();
    w.startSfxFollowing = [](void*, const char*, const CVector* at) {
        return follow(reinterpret_cast<const CLocation*>(at));
    };
    setWorldImports(w);
    CCharacter* c = new CCharacter;
    CCharacter* other = new CCharacter;
    auto bullet = [](CCharacter* victim) {
        SDamageInfo d;
        d.damageType = kDamageBullet;
        d.amount = 1.0f;
        victim->getHurt(d);
        return d.damageType;
    };
    bullet(c);
    bullet(c);
    bullet(other);
    int playing[kBodyHitSounds];
    for (int i = 0; i < kBodyHitSounds; ++i) {
        playing[i] = bodyHitSound(i);
        ASSERT_TRUE(isSfxActive(playing[i])) << "slot " << i;
    }
    EXPECT_EQ(bullet(c), kDamageBullet) << "the hit still counts";
    for (int i = 0; i < kBodyHitSounds; ++i) EXPECT_EQ(bodyHitSound(i), playing[i]) << "slot " << i;

    delete c;
    EXPECT_FALSE(isSfxActive(playing[0]));
    EXPECT_FALSE(isSfxActive(playing[1]));
    EXPECT_EQ(slotOf(playing[0]).posPtr, nullptr);
    EXPECT_TRUE(isSfxActive(playing[2])) << "the other character's sound plays on";
    bullet(other);  // a freed slot takes the next hit
    EXPECT_TRUE(isSfxActive(bodyHitSound(0)));
    delete other;
    for (int i = 0; i < kBodyHitSounds; ++i) EXPECT_EQ(bodyHitSound(i), 0);
}

}  // namespace
