// No sound outlives what it follows: a character's voice line and burning
// sound, and a gun's four sounds, stop when their owner goes, and a killed
// voice no longer reads where its owner was.
#include <gtest/gtest.h>

#include "characters/character/character.h"
#include "characters/weapon/gun.h"
#include "tests/support/sound_fixture.h"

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

}  // namespace
