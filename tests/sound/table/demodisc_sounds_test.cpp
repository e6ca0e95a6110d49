// The demo disc's sounds: the two sample lists in the sound pods describe
// the one-shots (the hero's footsteps on each ground type and his voice
// lines among them), the loops, the streamed music (the front end's and the demo
// mission's ambient track), the weather's sounds and the localized sound,
// and they play.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/files/pod.h"
#include "runtime/memory/aram.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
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
    const char* names[] = {
        "amb_hum", "bodyfall-conc", "bodyhit-bullet1",
        "bodyhit-bullet2", "bodyhit-bullet3", "bodyhit-mangler1",
        "door_thud", "footstep-boot-CT-1",
        "footstep-boot-CT-2", "footstep-boot-GR-1", "footstep-boot-GR-2",
        "footstep-boot-MT-1", "footstep-boot-MT-2", "footstep-boot-MT-3",
        "footstep-boot-MT-4", "footstep-boot-WD-1", "footstep-boot-WD-2",
        "footstep-boot-WT-1", "footstep-boot-WT-2", "hero-burning-a-01",
        "HERO-demo-01", "hero-die-a-01", "hero-hurt-a-01", "hero-hurt-a-02",
        "hero_jumppack_loop", "hero_jumppack_start", "hero_jumppack_tail",
        "light-thunder1", "light-thunder2", "music_AMB_L02",
        "music_splash-44", "rain", "red-dead-01",
        "torch", "ui_click",
        "voice_hello", "weapSfxAssaultRifle-loop", "weapSfxAssaultRifle-start",
        "weapSfxAssaultRifle-tail", "weapSfxFlameThrower-loop", "weapSfxFlameThrower-start",
        "weapSfxFlameThrower-tail", "weapSfxGrenadeLauncher-loop", "weapSfxGrenadeLauncher-start",
        "weapSfxGrenadeLauncher-tail", "weapSfxMinigun-loop", "weapSfxMinigun-start",
        "weapSfxMinigun-tail", "weapSfxShotgun-loop", "weapSfxShotgun-start",
        "weapSfxShotgun-tail", "weapSfxSmg-loop", "weapSfxsmg-overheat",
        "weapSfxSmg-start", "weapSfxSmg-tail", "weapSfxSonic-loop",
        "weapSfxSonic-start", "weapSfxSonic-tail", "weapSfxweapon_empty",
        "weapSfxZeus-loop", "weapSfxZeus-start", "weapSfxZeus-tail",
        "weap_mount_swap", "wind_demo"};
    const int count = int(sizeof names / sizeof names[0]);
    ASSERT_EQ(getSampleTableCount(), count);
    for (int i = 0; i < count; ++i) EXPECT_STREQ(getSampleTableEntryName(i), names[i]);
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
    // So is the demo mission's ambient track, the one its mission index picks.
    SampleInfo ambient;
    strcpy(ambient.name, "music_AMB_L02.wav");
    ASSERT_TRUE(getSampleInfo(ambient));
    EXPECT_EQ(ambient.cacheControl, 2);
    EXPECT_EQ(ambient.loopType(), 1);
    EXPECT_EQ(ambient.length, 384048);  // twelve seconds in whole packets of 56
    // The weather's loops stay in memory and loop; its thunder claps are
    // one-shots of one family.
    for (const char* loop : {"rain.wav", "wind_demo.wav"}) {
        SampleInfo info;
        strcpy(info.name, loop);
        ASSERT_TRUE(getSampleInfo(info)) << loop;
        EXPECT_EQ(info.loopType(), 1) << loop;
        EXPECT_NE(info.cacheControl, 2) << loop;
    }
    for (const char* clap : {"light-thunder1.wav", "light-thunder2.wav"}) {
        SampleInfo info;
        strcpy(info.name, clap);
        ASSERT_TRUE(getSampleInfo(info)) << clap;
        EXPECT_EQ(info.loopType(), 0) << clap;
    }
    // The weather's thunder string picks among both.
    EXPECT_EQ(gSound->findMatchingWavs("light-thunder?.wav"), 2);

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
