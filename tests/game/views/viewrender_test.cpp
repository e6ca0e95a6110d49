// Rendering the three views into their windows: the scene camera each hands
// the renderer, the shake scales, the rooms and counters kept, the reticle
// rule and the one-pixel black frame drawn into the software frame.
#include <vector>

#include "game/views/gameview.h"
#include "render/facade/mini3d.h"
#include "tests/game/views/view_fixture.h"
#include "tests/support/mini3d_fixture.h"
#include "world/scene/vorakset.h"

namespace viewtest {
namespace {

class GameViewRenderTest : public Mini3DTest {
protected:
    void SetUp() override {
        Mini3DTest::SetUp();
        savedGame = ourGame;
        savedHero = gHeroList[0];
        gHeroList[0] = nullptr;
        viewWorld() = SViewWorld();
        SGameImports fake = gameImports();
        fake.getVisibleRooms = rooms;
        fake.readDrawingCounters = counters;
        setGameImports(fake);
        ourGame.letterboxMode = 0;
        // A white frame, so that the black outline shows.
        for (int y = 0; y < kSoftwareHeight; ++y)
            for (int x = 0; x < kSoftwareWidth; ++x) rowTable[y][x] = 0x00FFFFFF;
    }
    void TearDown() override {
        ourGame = savedGame;
        gHeroList[0] = savedHero;
        gRenderView = gMainView;
        viewWorld() = SViewWorld();
        Mini3DTest::TearDown();
    }
    // Copies no more than max rooms, in list order, and returns the number copied, so a longer
    // list is cut off without overrunning the caller's array.
    static int rooms(int* out, int max) {
        int n = 0;
        for (int r : viewWorld().rooms) {
            if (n == max) break;
            out[n++] = r;
        }
        return n;
    }
    // Two successive reads differ by 1000 * (i + 1) in slot i, whatever the count of earlier
    // reads. Reads 2 and 3 give slot 0 the values 2000 and 3000, a difference of 1000, just as
    // reads 0 and 1 do.
    static void counters(int* out) {
        const int k = viewWorld().counterReads++;
        for (int i = 0; i < kGameViewRenderCounters; ++i) out[i] = 1000 * k * (i + 1);
    }

    ScopedImports<SGameImports, gameImports, setGameImports> imports;
    CGame savedGame;
    CCharacter* savedHero;
};

TEST_F(GameViewRenderTest, ThreeViewsEachDrawIntoTheirOwnWindowWithTheirOwnCamera) {
    struct SCase {
        CGameView* view;
        float window[4];
        CVector position, orient;
        float focal;
    };
    SCase cases[] = {
        {gMainView, {0, 0, 640, 480}, CVector(1, 2, 3), CVector(0.1f, 0.2f, 0), 24},
        {gPlayer2View, {0, 240, 640, 480}, CVector(-5, 0, 9), CVector(0, -1.0f, 0), 30},
        {gInsetView, {400, 40, 600, 190}, CVector(0, 50, 0), CVector(1.2f, 3.0f, 0), 60},
    };
    viewWorld().rooms = {4, 9, 2};
    for (SCase& c : cases) {
        CGameView& v = *c.view;
        // The reset comes first because it zeroes the position and sets the focal length back to
        // 24, which would wipe out the values of the case.
        v.reset(nullptr);
        v.setWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
        v.position = c.position;
        v.orient = c.orient;
        v.focalLength = c.focal;
        // One unit below the eye, so that a mix-up of the visibility position with the camera
        // position shows in the checks.
        v.visPosition = c.position + CVector(0, -1, 0);
        v.render();
        // Holds for the second and inset views too: rendering one of them must leave the main view
        // as the current one.
        EXPECT_EQ(gRenderView, gMainView);

        // The scene camera, handed to the renderer as the scene does.
        expectVec(CVorakSet::camPos, c.position.x, c.position.y, c.position.z);
        expectVec(CVorakSet::camVisPos, c.position.x, c.position.y - 1, c.position.z);
        EXPECT_FLOAT_EQ(CVorakSet::camFOV, c.focal);
        gSet->setCameraView();
        float x1, y1, x2, y2;
        CMini3D::getWindow(&x1, &y1, &x2, &y2);
        EXPECT_FLOAT_EQ(x1, c.window[0]);
        EXPECT_FLOAT_EQ(y1, c.window[1]);
        EXPECT_FLOAT_EQ(x2, c.window[2]);
        EXPECT_FLOAT_EQ(y2, c.window[3]);
        const CVector eye = CMini3D::getViewPosition();
        expectVec(eye, c.position.x, c.position.y, c.position.z);
        // A point ahead of the camera projects to the window's centre (world
        // coordinates: the origin at the world's).
        CMini3D::setOrigin(CVector(0, 0, 0));
        CMatrix m;
        m.genMatrix(c.orient);
        // The third column of the orientation matrix is the camera's forward axis in world space,
        // so this point lies ten units straight ahead.
        const CVector ahead = c.position + CVector(m.m[0][2], m.m[1][2], m.m[2][2]) * 10.0f;
        const float p[3] = {ahead.x, ahead.y, ahead.z};
        STVertex out;
        CMini3D::rotatePoint(p, &out);
        EXPECT_EQ(out.outcode, 0);
        // For the inset window the centre is (400 + 600) / 2 = 500 across and (40 + 190) / 2 = 115
        // down.
        EXPECT_NEAR(out.sx, (c.window[0] + c.window[2]) / 2, 0.5f);
        EXPECT_NEAR(out.sy, (c.window[1] + c.window[3]) / 2, 0.5f);

        // The black frame on the window's edge, the inside untouched.
        const int l = (int)c.window[0], t = (int)c.window[1], r = (int)c.window[2] - 1, b = (int)c.window[3] - 1;
        // The window's right and bottom edges are exclusive: 400, 40, 600, 190 has its corner
        // pixels at (400, 40) and (599, 189). The mask drops the top byte, which holds no colour.
        EXPECT_EQ(pixel(l, t) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixel(r, b) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixel(l, (t + b) / 2) & 0xFFFFFF, 0u);
        EXPECT_EQ(pixel((l + r) / 2, b) & 0xFFFFFF, 0u);
        // White from SetUp must survive one pixel in, which shows that the outline is a single
        // pixel thick and that the render does not clear the window.
        EXPECT_EQ(pixel(l + 1, t + 1) & 0xFFFFFF, 0xFFFFFFu);

        // The rooms seen and what this render drew.
        ASSERT_EQ(v.visibleRoomCount, 3);
        EXPECT_EQ(v.visibleRooms[1], 9);
        // The same numbers are expected of all three views although the counter reads run on
        // between them, so the view has to keep a difference and not a raw reading.
        for (int i = 0; i < kGameViewRenderCounters; ++i) EXPECT_EQ(v.renderCounts[i], 1000 * (i + 1));
    }
}

TEST_F(GameViewRenderTest, TheRoomsKeptAreAtMostSeventyFive) {
    for (int i = 0; i < 100; ++i) viewWorld().rooms.push_back(i);
    theInsetView.setWindow(0, 0, 100, 100);
    theInsetView.render();
    EXPECT_EQ(theInsetView.visibleRoomCount, kGameViewMaxVisibleRooms);
    // Each room's number equals its place in the list, so 74 in the last slot shows that the first
    // 75 were kept in order.
    EXPECT_EQ(theInsetView.visibleRooms[74], 74);
}

struct SScaleCase {
    int letterbox;
    float scriptShake;
    float focal;
    float eye, angle;  // the scales of the shake
};

class ShakeScales : public GameViewRenderTest, public testing::WithParamInterface<SScaleCase> {};

// Only render runs here, not computeView, so the shake set by hand reaches the camera without
// decay or new jitter. In the first case the eye's x is 10 + 0.1 * 0.25 = 10.025 and its y is 20 -
// 0.2 * 0.25 = 19.95.
TEST_P(ShakeScales, ScaleTheShakeOfTheEyeAndTheAngles) {
    const SScaleCase& c = GetParam();
    ourGame.letterboxMode = c.letterbox;
    CGameView& v = theSecondView;
    v.reset(nullptr);
    v.setWindow(0, 0, 640, 480);
    v.position = CVector(10, 20, 30);
    v.orient = CVector(0, 0, 0);
    v.focalLength = c.focal;
    v.scriptShake = c.scriptShake;
    v.shake = CVector(0.1f, -0.2f, 0.05f);
    v.render();
    expectVec(CVorakSet::camPos, 10 + 0.1f * c.eye, 20 - 0.2f * c.eye, 30 + 0.05f * c.eye, 1e-5f);
    CMatrix m;
    // The view's own angles are zero, so the camera matrix must equal one built from the scaled
    // shake alone.
    m.genMatrix(CVector(0.1f * c.angle, -0.2f * c.angle, 0.05f * c.angle));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(CVorakSet::camOrient.m[r][k], m.m[r][k], 1e-5f);
}

// The rows fit an eye scale of 0.25, or 0.4 in letterbox, plus the script shake, and an angle
// scale of 0.4, or 0.6, plus a fifth of it. Focal length 48 halves both, to 0.125 and 0.2. Focal
// length 12 does not enlarge them: the last row is 0.4 + 0.5 = 0.9 and 0.6 + 0.1 = 0.7.
INSTANTIATE_TEST_SUITE_P(Scales, ShakeScales,
                         testing::Values(SScaleCase{0, 0, 24, 0.25f, 0.4f}, SScaleCase{1, 0, 24, 0.4f, 0.6f},
                                         SScaleCase{0, 1, 24, 1.25f, 0.6f}, SScaleCase{0, 0, 48, 0.125f, 0.2f},
                                         SScaleCase{1, 0.5f, 12, 0.9f, 0.7f}));

}  // namespace
}  // namespace viewtest
