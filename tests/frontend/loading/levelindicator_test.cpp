// The loading screen: the picture a mission gets, the bar's stages and the
// reports outside a loading screen.
#include "frontend/loading/levelindicator.h"

#include <gtest/gtest.h>

#include <string>

#include "render/dispatch/apidll.h"
#include "render/font/font.h"
#include "runtime/base/console.h"
#include "tests/support/debug_text.h"
#include "tests/support/files_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "tests/support/tex_support.h"

namespace {

// The facade without a back end (a test before may have bound one) and
// without a title font: the picture is not loaded, the frames go to the
// software frame buffer.
class LoadingScreen : public Mini3DTest {
protected:
    CLevelIndicator saved = ourLevelIndicator;
    int savedRefresh = refreshLevelInd;
    int savedMode = APImode;
    CBitFont* savedFont = gTitleFont;
    void SetUp() override {
        Mini3DTest::SetUp();
        APImode = 0;
        gTitleFont = nullptr;
    }
    void TearDown() override {
        ourLevelIndicator = saved;
        refreshLevelInd = savedRefresh;
        APImode = savedMode;
        gTitleFont = savedFont;
        Mini3DTest::TearDown();
    }
    // The plain white texture the bar's boxes are filled with.
    static void putWhite(ScratchDisc& disc) { disc.put("art\\WHITE.tex", texTestFile(texwriter::kCodeRGBA8, 8, 8)); }
};

TEST_F(LoadingScreen, TheMissionsTifComesBeforeItsTexAndWithNeitherTheInGamePicture) {
    ScratchDisc disc;
    disc.put("art\\loadscreen_both.tif", std::string("tif"));
    disc.put("art\\loadscreen_both.tex", std::string("tex"));
    disc.put("art\\loadscreen_texonly.tex", std::string("tex"));
    disc.put("art\\loadscreen_empty.tif", std::string());  // a length of 0 is no picture
    struct SCase {
        const char* mission;
        const char* image;
    };
    const SCase cases[] = {
        {"both.msn", "loadscreen_both.tif"},
        {"world\\texonly.msn", "loadscreen_texonly.tex"},
        {"none.msn", "menu_background_ingame.tif"},
        {"empty", "menu_background_ingame.tif"},
        {nullptr, "menu_background_ingame.tif"},
    };
    for (const SCase& c : cases) {
        char image[kLoadingImageNameSize];
        CLevelIndicator::chooseImage(c.mission, image);
        EXPECT_STREQ(image, c.image) << (c.mission ? c.mission : "(null)");
    }
    // A name longer than a picture's name is cut, not written past.
    char image[kLoadingImageNameSize];
    CLevelIndicator::chooseImage(std::string(300, 'x').c_str(), image);
    EXPECT_STREQ(image, "menu_background_ingame.tif");
}

TEST_F(LoadingScreen, TheBarFillsOverItsStagesAndStaysFull) {
    ScratchDisc disc;
    putWhite(disc);
    CLevelIndicator& li = ourLevelIndicator;
    const std::string seen = debugTextOf([&] {
        li.start(5, "both.msn");
        for (int i = 0; i < 6; ++i) li.update("Loading set geometry", 0);
        li.done();
    });
    EXPECT_EQ(li.count, 5);
    EXPECT_EQ(li.active, 0);
    EXPECT_NE(seen.find("LOADBAR: Started\n"), std::string::npos);
    EXPECT_NE(seen.find("LOADBAR: Updated to 'Loading set geometry' at "), std::string::npos);
    EXPECT_NE(seen.find("LOADBAR: Finished, used 5 calls, "), std::string::npos);

    // Reports outside a start and done change nothing and draw nothing.
    const std::string outside = debugTextOf([&] { li.update("Loading script", 0); });
    EXPECT_EQ(li.count, 5);
    EXPECT_EQ(outside.find("LOADBAR"), std::string::npos);
}

TEST_F(LoadingScreen, ADiscProblemMakesTheNextReportShowThePictureAgain) {
    ScratchDisc disc;
    putWhite(disc);
    CLevelIndicator& li = ourLevelIndicator;
    li.start(5, nullptr);
    EXPECT_STREQ(CLevelIndicator::imageFilename(), "menu_background_ingame.tif");
    li.update("Loading common package", 0);
    refreshLevelInd = 1;  // a disc problem covered the screen
    li.update("Loading mission package", 0);
    EXPECT_EQ(refreshLevelInd, 0);
    EXPECT_EQ(li.count, 2);
    li.done();
}

}  // namespace
