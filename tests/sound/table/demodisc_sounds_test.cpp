// The demo disc's sounds: the two sample lists in the sound pods describe
// the one-shots, the loop, the streamed music and the localized sound, and
// they play.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/files/pod.h"
#include "runtime/memory/aram.h"
#include "sound/engine/soundengine.h"
#include "tests/support/sound_fixture.h"

namespace {

TEST(DemoDiscSounds, TheListsMergeAndTheLoopPlays) {
    installLookupHooks();
    char reason[kPodErrorTextSize];
    ASSERT_EQ(gPod->mountPodVolume("VIZSOUND.POD", reason), 1) << reason;
    ASSERT_EQ(gPod->mountPodVolume("VIZENSND.POD", reason), 1) << reason;
    freeSampleTable();
    loadSampleTable("samplelist.txt");
    loadSampleTable("localized_samplelist.txt");
    ASSERT_EQ(getSampleTableCount(), 5);
    const char* names[] = {"amb_hum", "door_thud", "music_splash-44", "ui_click", "voice_hello"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(getSampleTableEntryName(i), names[i]);
    SampleInfo hum;
    strcpy(hum.name, "AMB_HUM.wav");
    ASSERT_TRUE(getSampleInfo(hum));
    EXPECT_EQ(hum.loopType(), 1);
    EXPECT_EQ(hum.format, 6);
    SampleInfo hello;
    strcpy(hello.name, "voice_hello");
    ASSERT_TRUE(getSampleInfo(hello));
    EXPECT_EQ(hello.loopType(), 0);
    // The front end's music is streamed from the disc as it plays.
    SampleInfo music;
    strcpy(music.name, "music_splash-44.wav");
    ASSERT_TRUE(getSampleInfo(music));
    EXPECT_EQ(music.cacheControl, 2);
    EXPECT_EQ(music.loopType(), 1);
    EXPECT_EQ(music.length, 320040);  // ten seconds at 32 kHz in whole packets of 56

    bringUpSampleStore();
    initSound();
    ASSERT_TRUE(openSoundDevice());
    ASSERT_TRUE(startSound());
    ASSERT_TRUE(touchSample("amb_hum", kTouchCache));
    int h = startSfxNonSpatialized("amb_hum");
    EXPECT_NE(h, 0);
    applyPendingSoundChangesNow(true);
    EXPECT_TRUE(isSfxActive(h));
    killSound();
    EXPECT_EQ(getSampleTableCount(), 0);
    gPod->unmountPodVolume("VIZSOUND.POD");
    gPod->unmountPodVolume("VIZENSND.POD");
}

}  // namespace
