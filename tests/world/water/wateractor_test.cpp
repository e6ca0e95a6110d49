// The water actor: what set-up builds from the archived values (and the
// values it refuses or clamps), the wave step's fixed edges, and the rise and
// fall on events while the pool is seen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "render/facade/mini3d.h"
#include "runtime/files/strlist.h"
#include "runtime/math/mathutil.h"
#include "tests/support/random_draws.h"
#include "tests/world/level/level_fixture.h"
#include "tests/world/world_imports.h"
#include "world/scene/vorakset.h"
#include "world/water/wateractor.h"

namespace {

using leveltest::LevelTest;

// The draws step through 0, 7919, 15838, 23757, 31676, then 39595 & 32767 = 6827. As 7919 is odd,
// no value in 0..32767 comes back before all 32768 have been drawn. Set-up noise depends on where
// the sequence starts, so SetUp puts the index back to 0 for each test.
int drawIndex = 0;
int steppedDraws() { return (drawIndex++ * 7919) & 32767; }

std::set<std::string> activeConditions;
// Matches the whole name, case included, against the events a test has switched on. The name
// becomes a std::string for the lookup, so it must not be null.
bool activeEvent(const char* condition) { return activeConditions.count(condition) != 0; }

// The death tests match their message as a regular expression. A backslash before each special
// character makes the text match itself: "a.b" becomes "a\.b" and no longer accepts "axb".
std::string literally(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

class WaterActorTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        drawIndex = 0;
        useRandomDraws(steppedDraws);
        // Copied after the base set-up and changed in one entry, so the other imports stay as the
        // level fixture left them.
        SWorldImports fakes = worldImports();
        fakes.conditionActive = activeEvent;
        setWorldImports(fakes);
        activeConditions.clear();
        // The frame counter is a global that outlives the test, so TearDown puts it back by hand.
        savedFrame_ = gFrameNumber;
        gFrameNumber = 100;
    }
    void TearDown() override {
        gFrameNumber = savedFrame_;
        LevelTest::TearDown();
    }
    // ASSERT_TRUE needs a void function and returns from this helper alone. After a failed set-up
    // the calling test still runs on, with the failure recorded.
    static void setUp(CWaterActor& pool) {
        CStrList files;
        char error[256] = "";
        ASSERT_TRUE(pool.setup(error, files)) << error;
    }
    // One frame in which the pool is seen, then processed.
    static void seenFrame(CWaterActor& pool) {
        // The order matters: the counter moves first, so the visibility mark belongs to the new
        // frame when process looks at it. Advancing the counter without the mark is how the tests
        // below make a pool unseen.
        ++gFrameNumber;
        pool.updateLastFrameNumberVisible();
        pool.process(1.0f / 30.0f);
    }
    // Both are built before SetUp installs the fakes and destroyed after TearDown has run, so
    // their scope spans the whole test.
    ScopedWorldImports imports_;
    ScopedRuntimeImports randomDraws_;
    int savedFrame_ = 0;
};

TEST_F(WaterActorTest, TheTextureRepeatsAtMostEightTimesFromTheCentreToAnEdge) {
    struct Case {
        // The longer side decides the scale. 200 x 40 at 4 would repeat 100 / 4 = 25 times from
        // the centre, so the scale grows to 100 / 8 = 12.5. 64 x 64 at 8 gives 4 repeats and 16 x
        // 16 at 1 gives exactly 8, so both keep their scale.
        float x, z, tileScale, expected;
    } cases[] = {{64, 64, 2, 4}, {64, 64, 8, 8}, {200, 40, 4, 12.5f}, {40, 200, 4, 12.5f}, {16, 16, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.z << " at " << c.tileScale);
        CWaterActor pool;
        pool.size = CVector(c.x, 0.1f, c.z);
        pool.tileScale = c.tileScale;
        setUp(pool);
        EXPECT_FLOAT_EQ(pool.tileScale, c.expected);
        // The far corner's texture coordinate is the repeats from the centre.
        const SD3DLVertex& corner = pool.vertexBuffer[pool.vertexCount - 1];
        // One scale serves both axes: the 200 x 40 pool ends at u = 100 / 12.5 = 8 but v = 20 /
        // 12.5 = 1.6.
        EXPECT_FLOAT_EQ(corner.u, 0.5f * c.x / c.expected);
        EXPECT_FLOAT_EQ(corner.v, 0.5f * c.z / c.expected);
    }
}

TEST_F(WaterActorTest, SetUpBuildsTheGridTheBoxAndTheTriangles) {
    CWaterActor pool;
    pool.maxWaterX = 5;
    pool.maxWaterZ = 3;
    pool.size = CVector(8.0f, 1.0f, 4.0f);
    pool.initRandDH = 0.0f;
    setUp(pool);
    EXPECT_EQ(pool.vertexCount, 15);
    // 5 x 3 points enclose 4 x 2 cells of two triangles each. The cell sizes divide by the same
    // counts: 8 / 4 and 4 / 2.
    EXPECT_EQ(pool.triangleCount, 4 * 2 * 2);
    EXPECT_FLOAT_EQ(pool.cellX, 2.0f);
    EXPECT_FLOAT_EQ(pool.cellZ, 2.0f);
    EXPECT_FLOAT_EQ(pool.boundingBox.min.x, -4.0f);
    EXPECT_FLOAT_EQ(pool.boundingBox.max.y, 1.1f);
    EXPECT_FLOAT_EQ(pool.boundingBox.max.z, 2.0f);
    for (int i = 0; i < pool.vertexCount; ++i) EXPECT_EQ(pool.heightGrid[i], pool.calmH) << "flat without noise";
    for (int i = 0; i < pool.triangleCount * 3; ++i) EXPECT_LT(pool.indexBuffer[i], 15);
    // Points run row by row from the -x, -z corner, so the last one, 14, lies half the size out on
    // both axes.
    EXPECT_EQ(pool.vertexBuffer[14].x, 4.0f);
    EXPECT_EQ(pool.vertexBuffer[14].z, 2.0f);
    // The top byte is the alpha: 0.5 * 255 = 127.5, cut down to 127.
    EXPECT_EQ(pool.vertexBuffer[0].color >> 24, 127u) << "half opacity";
    CCollisionInfo q;
    // The ray drops straight through the middle of the pool, so a miss cannot come from poor aim.
    q.setupRay(CVector(0, 5, 0), CVector(0, -5, 0));
    EXPECT_FALSE(pool.collideWithMe(q)) << "nothing collides with water";
}

TEST_F(WaterActorTest, GridsTooSmallOrPastTheIndexRangeAreRefusedAtSetUp) {
    struct Case {
        // A side of one point or fewer encloses no cell. At the other end 257 x 256 = 65792 points
        // pass the 65536 a 16-bit index can address, and 65536 x 65536 is 2^32, which wraps to 0
        // in 32 bits, so a plain int product would not catch it.
        int x, z;
    } refused[] = {{1, 8}, {8, 1}, {0, 0}, {-4, 8}, {257, 256}, {65536, 65536}, {2, 40000}};
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.z);
        CWaterActor pool;
        snprintf(pool.name, sizeof pool.name, "basin");
        pool.maxWaterX = c.x;
        pool.maxWaterZ = c.z;
        // The statement runs in a child process, so the fatal exit leaves this test running for
        // the next case.
        EXPECT_DEATH(setUp(pool), literally("Water actor basin has a grid of " + std::to_string(c.x) + " x " +
                                            std::to_string(c.z) + " points"));
    }
    // The largest grid the indices reach, and the smallest pool.
    for (const Case& c : {Case{256, 256}, Case{2, 2}}) {
        CWaterActor pool;
        pool.maxWaterX = c.x;
        pool.maxWaterZ = c.z;
        setUp(pool);
        EXPECT_EQ(pool.vertexCount, c.x * c.z);
        // The second index of the last triangle names the last point. For 256 x 256 that is 65535,
        // the highest 16-bit value, so a wrapped index would show here.
        EXPECT_EQ(pool.indexBuffer[pool.triangleCount * 3 - 2], c.x * c.z - 1);
    }
}

TEST_F(WaterActorTest, AnOpacityAboveOneIsTakenAsOpaque) {
    CWaterActor pool;
    pool.opacity = 3.5f;
    pool.waterR = 255, pool.waterG = 0, pool.waterB = 0;
    setUp(pool);
    EXPECT_EQ(pool.opacity, 1.0f);
    EXPECT_EQ(pool.vertexBuffer[0].color >> 24, 0xFFu);
    // The low two bytes are green and blue.
    EXPECT_EQ(pool.vertexBuffer[0].color & 0xFFFFu, 0u) << "only red light passes red water";
}

TEST_F(WaterActorTest, OnlyInteriorPointsMoveAndOnlyWhileThePoolIsSeen) {
    CWaterActor pool;
    pool.initRandDH = 2.0f;
    setUp(pool);
    const int w = pool.gridX, h = pool.gridZ;
    // A copy, as the wave step changes the pool's own grid. It holds the noise from set-up,
    // without which a flat surface would have nothing to move.
    std::vector<float> start(pool.heightGrid, pool.heightGrid + w * h);
    // Not seen: nothing moves.
    gFrameNumber += 5;
    pool.process(0.1f);
    EXPECT_EQ(std::vector<float>(pool.heightGrid, pool.heightGrid + w * h), start);
    int moved = 0;
    for (int i = 0; i < 20; ++i) seenFrame(pool);
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x) {
            const float v = pool.heightGrid[z * w + x];
            // The border must equal the calm height exactly, not nearly: it is held fixed while
            // the waves run against it.
            if (x == 0 || z == 0 || x == w - 1 || z == h - 1)
                EXPECT_EQ(v, pool.calmH) << x << "," << z;
            else
                moved += v != start[size_t(z * w + x)];
        }
    // One changed point is enough, since a point may happen to pass through its starting value on
    // the last frame.
    EXPECT_GT(moved, 0);
}

TEST_F(WaterActorTest, ARiseTakesAHundredSeenFramesAndStopsOffScreen) {
    CWaterActor pool;
    CVector at(0.0f, 3.0f, 0.0f);
    // Placed before set-up, which takes the base height of the move from the position it finds.
    pool.setPos(&at, nullptr);
    pool.heightDelta = 2.0f;
    snprintf(pool.moveUpEvent, sizeof pool.moveUpEvent, "FLOOD");
    setUp(pool);
    EXPECT_FLOAT_EQ(pool.baseY, 3.0f);
    activeConditions = {"FLOOD"};
    // One frame with the event active starts the rise, and the pool keeps rising after the event
    // has gone. That same frame already moves it: 1 + 49 frames at 2 / 100 each lift it from 3 to
    // 4.
    seenFrame(pool);
    activeConditions.clear();
    EXPECT_EQ(pool.state, kWaterActorRising);
    for (int i = 1; i < 50; ++i) seenFrame(pool);
    // Off screen for a while: the pool holds its height.
    const float half = pool.location.y;
    EXPECT_NEAR(half, 4.0f, 1e-4f);
    for (int i = 0; i < 30; ++i) {
        gFrameNumber += 2;
        pool.process(1.0f / 30.0f);
    }
    EXPECT_EQ(pool.location.y, half);
    for (int i = 50; i < 100; ++i) seenFrame(pool);
    EXPECT_NEAR(pool.location.y, 5.0f, 1e-4f) << "up after 100 seen frames";
    // A hundred float steps of a hundredth need not add up to exactly 1, hence the tolerance
    // above. One more frame settles the state and puts the height exactly on 5.
    seenFrame(pool);
    EXPECT_EQ(pool.state, kWaterActorUp);
    EXPECT_EQ(pool.location.y, 5.0f);
}

TEST_F(WaterActorTest, WithBothEventsActiveThePoolFalls) {
    CWaterActor pool;
    pool.heightDelta = 1.0f;
    // The parameter is the share of heightDelta the pool stands above its base, so 1 matches the
    // Up state set next.
    pool.param = 1.0f;
    pool.state = kWaterActorUp;
    snprintf(pool.moveUpEvent, sizeof pool.moveUpEvent, "UP");
    snprintf(pool.moveDownEvent, sizeof pool.moveDownEvent, "DOWN");
    setUp(pool);
    activeConditions = {"UP", "DOWN"};
    seenFrame(pool);
    EXPECT_EQ(pool.state, kWaterActorFalling);
    EXPECT_LT(pool.param, 1.0f);
    // Cleared so that the up event cannot start a new rise once the pool is down.
    activeConditions.clear();
    for (int i = 0; i < 100; ++i) seenFrame(pool);
    EXPECT_EQ(pool.state, kWaterActorDown);
    EXPECT_EQ(pool.param, 0.0f);
    // Exact, because the parameter ends at 0 itself and not at a small remainder.
    EXPECT_EQ(pool.location.y, pool.baseY);
}

int fakeVision = 0;
int visionMode() { return fakeVision; }

TEST_F(WaterActorTest, TheLayersDrawnFollowRefractionVisionModeAndOpacity) {
    // A pool 10 ahead of the camera, which looks along +x.
    struct Case {
        // With refraction on and vision mode 0, an unblended layer comes before the water. Vision
        // mode 2 drops that layer, and full opacity turns off blending for the water's own list.
        int refractive, vision;
        float opacity;
        std::vector<int> blended;  // per list drawn: blending on
    } cases[] = {{1, 0, 0.5f, {0, 1}}, {1, 2, 0.5f, {1}}, {0, 0, 0.5f, {1}}, {0, 0, 1.0f, {0}}, {1, 0, 1.0f, {0, 0}}};
    SWorldImports vision = worldImports();
    vision.renderViewVisionMode = visionMode;
    setWorldImports(vision);
    // The scene's camera is the fixture's view, as the back-buffer copy of
    // the refraction layer puts the scene's camera back.
    const CVector savedPos = CVorakSet::camPos;
    const CMatrix savedOrient = CVorakSet::camOrient;
    const float savedFov = CVorakSet::camFOV;
    const float savedWindow[4] = {CVorakSet::camPosX, CVorakSet::camPosY, CVorakSet::camSizeX, CVorakSet::camSizeY};
    gSet->setWindow(0, 0, 640, 480);
    gSet->setView(CVector(-5, 0, 0), CVector(0, 1.5707963f, 0), 18.0f, nullptr);
    gSet->setCameraView();
    CMini3D::setOrigin(CVector(0, 0, 0));
    CMini3D::fogMax = 5000.0f;
    bindFake();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "refractive " << c.refractive << ", vision " << c.vision << ", opacity "
                                        << c.opacity);
        CWaterActor pool;
        const CVector at(5.0f, -1.0f, 0.0f);
        pool.setPos(&at, nullptr);
        pool.size = CVector(4.0f, 0.1f, 4.0f);
        pool.isRefractive = c.refractive;
        pool.opacity = c.opacity;
        setUp(pool);
        fakeVision = c.vision;
        // Emptied for each case, so the count below covers this pool's lists alone.
        fake().polyListFlags.clear();
        ++gFrameNumber;
        EXPECT_TRUE(pool.renderTransparent());
        // A fatal check, as the loop below would otherwise index past the lists drawn.
        ASSERT_EQ(fake().polyListFlags.size(), c.blended.size());
        for (size_t i = 0; i < c.blended.size(); ++i)
            EXPECT_EQ((fake().polyListFlags[i] & 0x122) != 0, c.blended[i] != 0) << "list " << i;
    }
    // Behind the camera it is not seen and draws nothing.
    CWaterActor behind;
    // The camera stands at x = -5 looking along +x, which puts this pool 15 behind it.
    const CVector back(-20.0f, 0.0f, 0.0f);
    behind.setPos(&back, nullptr);
    behind.size = CVector(4.0f, 0.1f, 4.0f);
    setUp(behind);
    fake().polyListFlags.clear();
    gFrameNumber += 2;
    EXPECT_FALSE(behind.renderTransparent());
    EXPECT_TRUE(fake().polyListFlags.empty());
    CVorakSet::camPos = savedPos;
    CVorakSet::camOrient = savedOrient;
    CVorakSet::camFOV = savedFov;
    CVorakSet::camPosX = savedWindow[0], CVorakSet::camPosY = savedWindow[1];
    CVorakSet::camSizeX = savedWindow[2], CVorakSet::camSizeY = savedWindow[3];
}

TEST_F(WaterActorTest, APoolNotSetUpNeitherMovesNorDraws) {
    CWaterActor pool;
    // The pool is marked as seen, so it is the missing grid that keeps it still, not its
    // visibility.
    seenFrame(pool);
    EXPECT_FALSE(pool.renderTransparent());
    EXPECT_EQ(pool.heightGrid, nullptr);
}

TEST_F(WaterActorTest, AStateOutsideTheFourIsFatalAtTheFirstSeenFrame) {
    CWaterActor pool;
    // Set-up accepts the bad value. The state is looked at only when a seen frame is processed.
    pool.state = 4;
    setUp(pool);
    pool.process(0.1f);  // not seen: not looked at
    EXPECT_DEATH(seenFrame(pool), literally("CWaterActor::process - Bad state"));
}

}  // namespace
