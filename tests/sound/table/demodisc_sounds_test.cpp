// The demo disc's sounds: the two sample lists in the sound pods describe
// the one-shots (the hero's footsteps on each ground type and his voice
// lines among them), the loops, the streamed music (the front end's and the demo
// mission's ambient track), the weather's sounds and the localized sound,
// and they play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/files/pod.h"
#include "runtime/memory/aram.h"
#include "sound/engine/soundengine.h"
#include "sound/manager/sound.h"
#include "tests/support/sound_fixture.h"

namespace {

// The names data/sounds.txt gives the disc's sounds (a sound's first field,
// a melody's second), sorted as the sample table keeps them.
std::vector<std::string> soundListNames() {
    std::ifstream in(std::string(QUILLOR_SOURCE_DIR) + "/data/sounds.txt");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name) || name[0] == '#') continue;
        if (name == "music") fields >> name;
        names.push_back(name);
    }
    const auto capitals = [](std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return capitals(a) < capitals(b); });
    return names;
}

TEST(DemoDiscSounds, TheListsMergeAndTheLoopPlays) {
    ASSERT_NO_FATAL_FAILURE(loadDiscSampleTables());
    // Every sound of the disc's list (data/sounds.txt), in the table's order:
    // by name, letters compared as capitals.
    const std::vector<std::string> names = soundListNames();
    ASSERT_GT(names.size(), 60u);
    const int count = int(names.size());
    ASSERT_EQ(getSampleTableCount(), count);
    for (int i = 0; i < count; ++i) EXPECT_STREQ(getSampleTableEntryName(i), names[size_t(i)].c_str());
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
