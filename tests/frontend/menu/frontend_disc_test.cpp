// The demo disc holds what the front end names: its pages' textures (one
// file answering both spellings of the locked area's picture), the pause
// pages' six, the controller picture and the ten areas'; the opening and
// attract movies; the credits; and the menu music, streamed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/files/pod.h"
#include "runtime/files/stream.h"
#include "sound/engine/soundengine.h"
#include "tests/support/files_fixture.h"

namespace {

bool onDisc(const char* folder, const std::string& name) {
    CInStreamFile file;
    const bool found = file.open(folder, name.c_str(), FILE_MODE_BINARY) != 0;
    file.close();
    return found;
}

TEST(FrontEndDisc, EveryPictureMovieAndTextTheFrontEndNamesIsOnTheDisc) {
    const char* const textures[] = {
        "menu_background_title_consoles", "menu_overlay_title", "menu_background_ingame", "title2",
        "saveSlotFrame2", "GlowBlock2", "GlowBlockInv3", "GlowFluff1", "cloud2", "cloudInv2", "CircuitB1",
        "CircuitG2", "padConf1", "padConf2", "cam1", "cam2", "area1-select", "area-locked", "QLTitleText",
        "AREA-LOCKED", "hud_up_arrow", "menuFrameHi", "menuFrameLo", "menuFrameBack", "flexBar",
        "credit_background", "menu_controller_gc", "AREA-01", "AREA-02", "AREA-03", "AREA-04", "AREA-05",
        "AREA-06", "AREA-07", "AREA-08", "AREA-09", "AREA-10"};
    for (const char* t : textures) EXPECT_TRUE(onDisc("art", std::string(t) + ".tex")) << t;
    for (const char* m : {"LOGO", "MORVANTE", "INTRO", "QUILATT"})
        EXPECT_TRUE(onDisc("video", std::string(m) + ".thp")) << m;
    EXPECT_TRUE(onDisc("data", "credits.txt"));
}

TEST(FrontEndDisc, TheMenuMusicStreamsAndTheCheatSoundIsInTheList) {
    installLookupHooks();
    char reason[kPodErrorTextSize];
    ASSERT_EQ(gPod->mountPodVolume("VIZSOUND.POD", reason), 1) << reason;
    freeSampleTable();
    loadSampleTable("samplelist.txt");
    SampleInfo music;
    strcpy(music.name, "temp_music_ambient1.wav");
    ASSERT_TRUE(getSampleInfo(music));
    EXPECT_EQ(music.cacheControl, 2) << "streamed";
    EXPECT_EQ(music.loopType(), 1);
    SampleInfo cheat;
    strcpy(cheat.name, "cheat.wav");
    ASSERT_TRUE(getSampleInfo(cheat));
    EXPECT_EQ(cheat.loopType(), 0);
    freeSampleTable();
    gPod->unmountPodVolume("VIZSOUND.POD");
}

}  // namespace
