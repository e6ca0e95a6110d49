// Named sounds of the event list over the real sound engine: an entry lives
// as long as its sound plays, and a looping sound that was stopped starts
// again at the position it had reached, at its volume.
#include <gtest/gtest.h>

#include "game/events/eventlist.h"
#include "sound/engine/soundengine.h"
#include "tests/support/sound_fixture.h"

namespace {

class NamedSoundTest : public SoundEngineTest {
protected:
    void SetUp() override {
        SoundEngineTest::SetUp();
        putTone(disc, "hum", 400, 0.5, 32000, true);
        ASSERT_TRUE(touchSample("hum", kTouchCache));
        gEventList->reset();
    }
    void TearDown() override {
        gEventList->reset();
        SoundEngineTest::TearDown();
    }
};

TEST_F(NamedSoundTest, AnEntryFollowsItsSoundAndALoopRestartsWhereItStopped) {
    pushSfxOptions();
    setNextSfxVol(0.5f);
    const int handle = startSfxNonSpatialized("hum");
    popSfxOptions();
    ASSERT_NE(handle, 0);
    render(40);  // 0.2 s of the loop

    gEventList->setSfxHandle("drone", handle);
    EXPECT_EQ(gEventList->getSfxHandle("drone"), handle);
    const SEventSfx& entry = gEventList->sfxHandles[gEventList->findSfxHandleByName("drone")];
    EXPECT_STREQ(entry.name, "drone");
    const float stoppedAt = getSfxPlaybackPos(handle, kSamplePosSeconds);
    EXPECT_GT(stoppedAt, 0.1f);

    // The pause stops the voice; resuming starts the loop again at its place.
    ASSERT_TRUE(killSfx(handle));
    applyPendingSoundChangesNow(true);
    gEventList->restartSounds();
    const int again = gEventList->getSfxHandle("drone");
    ASSERT_NE(again, 0);
    EXPECT_NE(again, handle);
    EXPECT_TRUE(isSfxActive(again));
    EXPECT_NEAR(getSfxPlaybackPos(again, kSamplePosSeconds), stoppedAt, 0.02f);
    SfxOptions options;
    ASSERT_TRUE(getSfxOptions(again, options));
    EXPECT_FLOAT_EQ(options.vol, 0.5f);

    // A sound that has ended takes its entry with it.
    ASSERT_TRUE(killSfx(again));
    applyPendingSoundChangesNow(true);
    EXPECT_EQ(gEventList->getSfxHandle("drone"), 0);
}

}  // namespace
