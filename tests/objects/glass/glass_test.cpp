// The pane: damage under its condition, the break event and the processing
// it earns, one shattering only, the 128 shards and the few stuck in the
// frame, the shard pool shared by five panes, the grenade passing through,
// collision before and after, and the archive's old opacity.
#include "objects/glass/glass.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/fire/fire.h"
#include "render/facade/mini3d.h"
#include "runtime/math/matrix.h"
#include "tests/objects/machines/machines_fixture.h"
#include "tests/support/frameclock_fixture.h"
#include "world/actor/damage.h"
#include "world/collision/collisioninfo.h"

namespace {

using machinestest::MachinesTest;
using machinestest::recorder;

constexpr float kFrame = 1.0f / 30.0f;

class GlassTest : public MachinesTest {
protected:
    ScopedFrameClock clock;
    void SetUp() override {
        MachinesTest::SetUp();
        frameSeconds = kFrame;
        CGlass::nextShard = 0;
        for (CGlass*& owner : CGlass::blockOwner) owner = nullptr;
    }
    void TearDown() override {
        gGrenadeCount = 0;
        MachinesTest::TearDown();
    }
    static void make(CGlass& g, const char* name, const CVector& at = CVector(0, 0, 0)) {
        snprintf(g.name, sizeof g.name, "%s", name);
        g.location.setPos(at);
        setUpActor(g);
    }
    static int live(const CGlass& g) {
        int n = 0;
        if (!g.shardBlock) return 0;
        for (int i = 0; i < CGlass::kShardsPerPane; ++i) n += g.shardBlock[i].life > 9000.0f;
        return n;
    }
};

TEST_F(GlassTest, DamageShattersUnderItsConditionOnceAndTheEventEarnsProcessing) {
    CGlass pane;
    make(pane, "pane");
    EXPECT_EQ(pane.neverProcess, 1);  // no break event: not processed
    SDamageInfo tap;
    tap.amount = 0.01f;
    pane.getHurt(tap);
    EXPECT_EQ(pane.shattered, 1);
    EXPECT_EQ(pane.neverProcess, 0);
    EXPECT_FLOAT_EQ(pane.shardTimer, 2.0f);
    EXPECT_EQ(live(pane), 128);
    ASSERT_EQ(startedCount("shat_glass??.wav@2.0"), 1);
    EXPECT_TRUE(recorder().started[0].follows);
    // Twice does nothing: no new block, no new sound.
    CGlassShard* block = pane.shardBlock;
    pane.shatter(nullptr);
    pane.getHurt(tap);
    EXPECT_EQ(pane.shardBlock, block);
    EXPECT_EQ(CGlass::nextShard, 128);
    EXPECT_EQ(startedCount("shat_glass??.wav@2.0"), 1);
    // Two seconds of shards, then no more processing.
    for (int i = 0; i < 61; ++i) pane.process(kFrame);
    pane.process(kFrame);
    EXPECT_EQ(pane.neverProcess, 1);

    CGlass guarded;
    snprintf(guarded.breakableCondition, sizeof guarded.breakableCondition, "ALARM");
    snprintf(guarded.breakEvent, sizeof guarded.breakEvent, "SMASH");
    make(guarded, "guarded");
    EXPECT_EQ(guarded.neverProcess, 0);
    guarded.getHurt(tap);
    guarded.process(kFrame);
    EXPECT_EQ(guarded.shattered, 0);
    recorder().active = {"SMASH"};
    guarded.process(kFrame);
    EXPECT_EQ(guarded.shattered, 1);

    CGlass none;
    snprintf(none.breakEvent, sizeof none.breakEvent, "none");
    make(none, "none");
    EXPECT_STREQ(none.breakEvent, "");
    EXPECT_EQ(none.neverProcess, 1);
}

TEST_F(GlassTest, AtMostEightShardsStayInTheFrameNeverFromNeighbouringCells) {
    // Every chance taken: the cells that give one are spread out by the
    // rule, the eighth coming from the fourth row.
    recorder().draw = 18000;  // iRand(0, 5) gives 3
    CGlass pane;
    make(pane, "pane");
    pane.shatter(nullptr);
    ASSERT_EQ(pane.stuckShardCount, 8);
    const float row = pane.glassSize.y / 8;
    EXPECT_GT(pane.stuckShards[7].position.y, 3 * row);
    EXPECT_LT(pane.stuckShards[7].position.y, 5 * row);
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < pane.stuckShardCount; ++i) {
        const CVector& p = pane.stuckShards[i].position;
        cells.insert({int(std::floor(p.y / row)), int(std::floor((p.x + 2) / (pane.glassSize.x / 8)))});
    }
    EXPECT_EQ(cells.size(), 8u);

    // Ordinary chances: never more than eight, whatever the draws.
    recorder().draw = -1;
    for (int k = 0; k < 6; ++k) {
        CGlass other;
        make(other, "other");
        other.shatter(nullptr);
        EXPECT_LE(other.stuckShardCount, 8);
        EXPECT_EQ(live(other), 128);
    }
}

TEST_F(GlassTest, AFifthPaneTakesTheOldestBlockFromItsPreviousPane) {
    CGlass panes[5];
    for (int i = 0; i < 5; ++i) {
        make(panes[i], ("pane" + std::to_string(i)).c_str(), CVector(10.0f * i, 0, 0));
        panes[i].shatter(nullptr);
    }
    EXPECT_EQ(panes[4].shardBlock, &CGlass::masterShardList[0]);
    EXPECT_EQ(panes[0].shardBlock, nullptr);
    EXPECT_FLOAT_EQ(panes[0].shardTimer, 0.0f);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(panes[i].shardBlock, &CGlass::masterShardList[128 * i]);
    // The shards of block 0 are the fifth pane's, stepped once a frame.
    const float before = CGlass::masterShardList[0].position.y;
    for (CGlass& p : panes) p.process(kFrame);
    const float after = CGlass::masterShardList[0].position.y;
    EXPECT_NEAR(before - after, 0.5f * 32.0f * kFrame * kFrame, 0.5f * 32.0f * kFrame * kFrame * 0.11f);
    EXPECT_GT(CGlass::masterShardList[0].position.x, 35.0f);
    // Destroyed, a pane gives its block up.
    panes[4].~CGlass();
    new (&panes[4]) CGlass;
    EXPECT_EQ(CGlass::blockOwner[0], nullptr);
}

TEST_F(GlassTest, AGrenadeInsideThePaneShattersItWhenItDraws) {
    // Drawn untextured.
    const textureStruct savedReflection = CGlass::reflection;
    CGlass::reflection.name[0] = '\0';
    CGlass pane;
    pane.glassTexture.name[0] = '\0';
    make(pane, "pane");
    gGrenadeCount = 1;
    gGrenadePos[0] = CVector(3, 1, 0);  // beside the pane
    pane.renderTransparent();
    EXPECT_EQ(pane.shattered, 0);
    gGrenadePos[0] = CVector(1, 1, 0.3f);
    pane.renderTransparent();
    EXPECT_EQ(pane.shattered, 1);
    CGlass::reflection = savedReflection;
}

TEST_F(GlassTest, CollisionIsABoxOfGlassUntilAPaneShattersAndAShatteredMirrorStillBlocks) {
    const auto hits = [](CGlass& g, int purpose) {
        CCollisionInfo q;
        q.setupRay(CVector(0, 1, -5), CVector(0, 1, 5));
        q.purpose = purpose;
        const bool hit = g.collideWithMe(q);
        return hit ? q.hitGroundType : -1;
    };
    CGlass pane, mirror;
    mirror.mirrorFlag = 1;
    make(pane, "pane");
    make(mirror, "mirror");
    EXPECT_EQ(hits(pane, 0), 12);
    EXPECT_EQ(hits(pane, 1), -1);
    EXPECT_EQ(hits(pane, 4), -1);
    pane.shatter(nullptr);
    mirror.shatter(nullptr);
    EXPECT_EQ(hits(pane, 0), -1);
    EXPECT_EQ(pane.collisionOff, 1);
    EXPECT_EQ(hits(mirror, 0), 12);
}

TEST_F(GlassTest, TheArchiveReadsOldIntegerOpacitiesAndClampsNewOnes) {
    CGlass g;
    snprintf(g.name, sizeof g.name, "pane");
    g.opacity = 0.75f;
    g.mirrorFlag = 1;
    g.glowScaleY = 2;
    g.reflectInEditor = 1;
    const std::string text = save(g, &CGlass::fileVersion, 13);
    CGlass back;
    load(back, text, &CGlass::fileVersion, 13);
    EXPECT_FLOAT_EQ(back.opacity, 0.75f);
    EXPECT_EQ(back.mirrorFlag, 1);
    EXPECT_FLOAT_EQ(back.glowScaleY, 2);
    EXPECT_EQ(back.reflectInEditor, 1);
    EXPECT_EQ(save(back, &CGlass::fileVersion, 13), text);
    CGlass bright;
    load(bright, withValue(text, "opacity", "3.5"), &CGlass::fileVersion, 13);
    EXPECT_FLOAT_EQ(bright.opacity, 1.0f);

    CGlass v5;
    const std::string old = withValue(save(g, &CGlass::fileVersion, 5), "opacity", "1");
    load(v5, old, &CGlass::fileVersion, 5);
    EXPECT_FLOAT_EQ(v5.opacity, 0.5f);
    EXPECT_EQ(v5.mirrorFlag, 1);
    EXPECT_STREQ(v5.breakableCondition, "true");
}

}  // namespace

// The specular map hands the renderer a whole 4 x 4 world-to-texture matrix:
// the view's rotation with the viewer at the origin. (A matrix of three rows
// once left the renderer reading past it, so the pass drew differently from
// one run to the next.)
TEST_F(GlassTest, TheSpecularMapBringsTheViewerToTheOriginThroughTheViewsRotation) {
    struct SViewKept {
        CVector position = CMini3D::getViewPosition(), orientation = CMini3D::getViewOrientation();
        ~SViewKept() {
            CMini3D::setViewPosition(position);
            CMini3D::setViewOrientation(orientation);
        }
    } kept;
    const CVector eye(1, 2, 3), orientation(0.2f, 0.5f, 0.0f);
    CMini3D::setOrigin(vzero);
    CMini3D::setViewPosition(eye);
    CMini3D::setViewOrientation(orientation);
    SVertex v[3] = {{0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};
    unsigned short idx[3] = {0, 1, 2};
    specMap(v, 3, idx, 1);
    // The world-to-texture matrix: the view's rows, and the eye's image
    // taken off in the last row, so that the eye lands on the origin.
    CMatrix view;
    view.genMatrix(orientation);
    float w2t[16] = {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) w2t[r * 4 + c] = view.m[r][c];
    for (int c = 0; c < 3; ++c) w2t[12 + c] = -(eye.x * view.m[0][c] + eye.y * view.m[1][c] + eye.z * view.m[2][c]);
    w2t[15] = 1.0f;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(eye.x * w2t[c] + eye.y * w2t[4 + c] + eye.z * w2t[8 + c] + w2t[12 + c], 0.0f, 1e-5f);
    float expected[16];
    matrixMult(expected, CMini3D::o2w, w2t);
    const float* m = CMini3D::getObjectToLightMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
}

TEST_F(GlassTest, TheReflectionsCoordinatesFindEachPointWhereTheViewShowsItInTheScreensCopy) {
    struct SViewKept {
        CVector position = CMini3D::getViewPosition(), orientation = CMini3D::getViewOrientation();
        float x1, y1, x2, y2;
        SViewKept() { CMini3D::getWindow(&x1, &y1, &x2, &y2); }
        ~SViewKept() {
            CMini3D::setWindow(x1, y1, x2, y2);
            CMini3D::setViewPosition(position);
            CMini3D::setViewOrientation(orientation);
        }
    } kept;
    // The whole screen, and the right half of a screen split in two, each
    // with its own lens; the copy fills the texture down to 0.875.
    const struct {
        float x1, y1, x2, y2, focal;
    } views[] = {{0, 0, 640, 480, 18.0f}, {320, 0, 640, 480, 30.0f}};
    const CVector points[] = {CVector(1, 2, 12), CVector(-3, 0.5f, 8), CVector(2, -1, 20)};
    const float fill = 0.875f;
    for (const auto& v : views) {
        CMini3D::setWindow(v.x1, v.y1, v.x2, v.y2);
        CMini3D::setFocalLength(v.focal);
        CMini3D::setViewPosition(CVector(0.5f, 1, -2));
        CMini3D::setViewOrientation(CVector(0.1f, 0.2f, 0.0f));
        CMini3D::setOrigin(vzero);
        float m[16];
        worldToScreenCopy(m, fill);
        for (const CVector& p : points) {
            STVertex on;
            const float at[3] = {p.x, p.y, p.z};
            CMini3D::rotatePoint(at, &on);
            ASSERT_EQ(on.outcode & 16, 0);
            float q[3];
            for (int c = 0; c < 3; ++c) q[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + m[12 + c];
            // The projection of the projected lights: s = (x / z + 1) / 2,
            // t = (1 - y / z) / 2.
            const float s = 0.5f * q[0] / q[2] + 0.5f, t = -0.5f * q[1] / q[2] + 0.5f;
            EXPECT_NEAR(s * 640.0f, on.sx, 1e-3f) << v.x1 << " " << p.x;
            EXPECT_NEAR(t * 480.0f / fill, on.sy, 1e-3f) << v.x1 << " " << p.x;
        }
    }
}
