// What the script draws over the scene, through the recording back end: the
// fade moving to its target over its time, the letterbox bars sliding in and
// out (both bars, or the bottom one alone), and nothing in wide screen.
#include <gtest/gtest.h>

#include "game/loop/game.h"
#include "game/script/script.h"
#include "render/facade/mini3d.h"
#include "runtime/base/frametime.h"
#include "tests/support/frameclock_fixture.h"
#include "tests/support/mini3d_fixture.h"

namespace {

class ScriptDrawing : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        bindFake();
        CMini3D::setWindow(0, 0, 640, 480);
        savedGame = ourGame;
        gScript->restart();
        CScript::lastNon0LetterBoxMode = 0;
    }
    void TearDown() override {
        gScript->restart();
        ourGame = savedGame;
        Mini3DTest::TearDown();
    }
    // Draws one frame of realDt seconds; the boxes it filled.
    static size_t frame(float realDt) {
        videoDeltaT = realDt;
        const size_t before = fake().polyListCounts.size();
        gScript->render();
        return fake().polyListCounts.size() - before;
    }
    CGame savedGame;
    ScopedFrameClock savedClock;
};

TEST_F(ScriptDrawing, TheFadeMovesToItsTargetOverItsTimeAndShowsOnlyWhenVisible) {
    EXPECT_EQ(frame(0.25f), 0u);  // no fade: nothing drawn
    const float target[4] = {1, 0.5f, 0, 1};
    for (int i = 0; i < 4; ++i) gScript->fadeTarget[i] = target[i];
    gScript->fadeTimeLeft = 1;
    const float alphas[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float a : alphas) {
        SCOPED_TRACE(a);
        EXPECT_EQ(frame(0.25f), 1u);
        EXPECT_NEAR(gScript->fadeCurrent[3], a, 1e-5f);
        EXPECT_NEAR(gScript->fadeCurrent[1], a * 0.5f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(gScript->fadeTimeLeft, 0);
    // A fade out at once; an alpha of 1/255 is not drawn.
    gScript->fadeTarget[3] = 1.0f / 255.0f;
    EXPECT_EQ(frame(0.25f), 0u);
}

TEST_F(ScriptDrawing, LetterboxBarsSlideInAndOut) {
    const int full = gGame->getSafeAreaBorderY();  // no medium font in the tests
    ourGame.letterboxMode = 1;
    EXPECT_EQ(frame(0.07f), 2u);
    EXPECT_NEAR(CScript::letterBoxBlackT, 0.2f, 1e-5f);
    EXPECT_EQ(gScript->getLetterboxBorderThickness(), int(full * CScript::letterBoxBlackT));
    for (int i = 0; i < 6; ++i) frame(0.07f);
    EXPECT_FLOAT_EQ(CScript::letterBoxBlackT, 1);
    EXPECT_EQ(gScript->getLetterboxBorderThickness(), full);

    // "bottom": only the lower bar, kept while the bars slide out.
    ourGame.letterboxMode = 2;
    EXPECT_EQ(frame(0.07f), 1u);
    ourGame.letterboxMode = 0;
    EXPECT_EQ(frame(0.07f), 1u);
    EXPECT_NEAR(CScript::letterBoxBlackT, 0.8f, 1e-5f);
    EXPECT_EQ(CScript::lastNon0LetterBoxMode, 2);
    for (int i = 0; i < 6; ++i) frame(0.07f);
    EXPECT_FLOAT_EQ(CScript::letterBoxBlackT, 0);
    EXPECT_EQ(frame(0.07f), 0u);

    ourGame.letterboxMode = 1;
    CMini3D::wideScreenFlag = 1;
    EXPECT_EQ(frame(0.5f), 0u);
    EXPECT_EQ(gScript->getLetterboxBorderThickness(), 0);
    CMini3D::wideScreenFlag = 0;
}

}  // namespace
