// Skinned model instances: the lazy matrix cache (counted by the cache's own
// tally of computed matrices), body-space bones against hand-computed
// values, subtree poses and tweens, parts, queries and skinned vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/model/instance.h"
#include "tests/support/anim_fixture.h"
#include "tools/lib/bfmwriter.h"
#include "tools/lib/skbwriter.h"

namespace {

using animtest::AnimTest;
using animtest::boxModel;
using animtest::expectNear;
using animtest::expectSameRotation;
using animtest::fourBoneSkeleton;
using animtest::loadModel;
using animtest::loadSkeleton;
using animtest::rkey;
using animtest::vkey;

// Each origin is in the parent bone's space and the index is the bone number. Summed down the
// chain, the rest pose puts the arm at (1, 3, 0), the hand at (1, 3, 1) and the leg at (0, 1, 0)
// in body space.
const std::vector<std::array<float, 3>> kOrigins = {{0, 3, 0}, {1, 0, 0}, {0, 0, 1}, {0, -2, 0}};
const float kQuarter = 3.14159265f / 2;

// The skeleton branches at the root, so a change to the arm must reach the hand and must leave the
// leg, its sibling, alone.
class InstanceTest : public AnimTest {
protected:
    // root (0) - arm (1) - hand (2); root - leg (3). Rest pose: root at
    // (0, 3, 0), the arm 1 to its +x, the hand 1 along the arm's +z, the leg
    // 2 below the root.
    CDeformableModel* fourBoneModel() {
        // The model refers to its skeleton by the name four.skl, so the skeleton is loaded first.
        loadSkeleton(fourBoneSkeleton(), "four.skl");
        return loadModel(boxModel("four.skl", kOrigins), "four.dfm");
    }
};

// The tally is static and keeps running across instances, so the checks compare differences from a
// saved value, not totals.
long long computed() { return CDeformableModelInstance::matrixComputeCount; }

TEST_F(InstanceTest, OnlyStaleSubtreesAreRecomputed) {
    CDeformableModel* m = fourBoneModel();
    ASSERT_NE(m, nullptr);
    CDeformableModelInstance inst;
    inst.setModelPtr(m);
    // Brings every matrix up to date first, so that the count saved next starts from a clean
    // cache.
    inst.cacheAllMatrices();
    long long before = computed();
    inst.cacheAllMatrices();
    EXPECT_EQ(computed() - before, 0) << "all fresh";

    // The arm's subtree (arm, hand) goes stale; root and leg stay fresh.
    inst.setBoneOrgInParentBoneSpace(1, CVector(2, 0, 0));
    before = computed();
    inst.getOneMatrix(3);
    inst.getOneMatrix(0);
    EXPECT_EQ(computed() - before, 0) << "outside the subtree";
    // Asking for the hand pulls in the arm, because a body matrix is built on its parent's. The
    // root is still fresh and ends the chain, which makes two.
    inst.getOneMatrix(2);
    EXPECT_EQ(computed() - before, 2) << "the hand and its stale parent";
    // The arm was computed on the way to the hand, so neither this call nor the full pass adds to
    // the two counted since the last saved value.
    inst.getOneMatrix(1);
    inst.cacheAllMatrices();
    EXPECT_EQ(computed() - before, 2) << "nothing left stale";

    // The count expected is the size of the subtree touched: 1 for the hand or the leg, 2 for arm
    // and hand, 4 from the root. A bone argument of -1 means every bone. Setting a value marks the
    // bone stale; nothing is computed until a matrix is asked for.
    struct Case {
        const char* what;
        void (*change)(CDeformableModelInstance&);
        long long recomputed;
    } cases[] = {
        {"a leaf", [](CDeformableModelInstance& i) { i.setBoneScale(2, CVector(1, 1, 1)); }, 1},
        {"the leg", [](CDeformableModelInstance& i) { i.setToHomePose(3); }, 1},
        {"the arm's subtree from a frame", [](CDeformableModelInstance& i) { i.setToFrame(1, 5, 1); }, 2},
        {"the root's subtree", [](CDeformableModelInstance& i) { i.setToHomePose(0); }, 4},
        {"every bone", [](CDeformableModelInstance& i) { i.setToFrame(0, 0, -1); }, 4},
        {"invalidated", [](CDeformableModelInstance& i) { i.invalidateMatrices(); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(inst);
        before = computed();
        // This refreshes all the bones, so each case also leaves a fresh cache for the next one,
        // and the counts do not run into each other.
        inst.getBoneMatrixList();
        EXPECT_EQ(computed() - before, c.recomputed);
        EXPECT_EQ(inst.matrixCacheState, 1);
    }
}

TEST_F(InstanceTest, BodySpaceBonesByHand) {
    CDeformableModel* m = fourBoneModel();
    CDeformableModelInstance inst;
    inst.setModelPtr(m);
    inst.setToHomePose(-1);
    expectNear(inst.getBoneOrgInBodySpace(0), 0, 3, 0);
    expectNear(inst.getBoneOrgInBodySpace(2), 1, 3, 1);
    expectNear(inst.getBoneOrgInBodySpace(3), 0, 1, 0);
    // The arm a quarter turn about y carries the hand from its +z to +x;
    // doubling its scale doubles the hand's offset.
    inst.setBoneOrientInParentBoneSpace(1, quatRotY(kQuarter));
    expectNear(inst.getBoneOrgInBodySpace(2), 2, 3, 0);
    // The arm's scale stretches what hangs from it: the hand's offset grows from 1 to 2, so its x
    // is 1 + 2 = 3. The arm's own origin stays where it was.
    inst.setBoneScale(1, CVector(2, 2, 2));
    expectNear(inst.getBoneOrgInBodySpace(2), 3, 3, 0);
    expectNear(inst.getBoneOrgInBodySpace(1), 1, 3, 0);
    // The hand's body-space orientation is its own after its parents', and
    // is the rotation of its body matrix.
    inst.setBoneScale(1, CVector(1, 1, 1));
    inst.setBoneOrientInParentBoneSpace(2, quatRotX(kQuarter));
    const CQuat body = inst.calcBoneOrientInBodySpace(2);
    // The hand's rotation is the left factor and the arm's the right. Quarter turns about x and y
    // do not commute, so swapped factors would give a different rotation.
    expectSameRotation(body, quatRotX(kQuarter) * quatRotY(kQuarter));
    expectSameRotation(xform2quat(inst.getOneMatrix(2)), body);
    // Setting a body-space orientation is the inverse.
    const CQuat want = quatRotAxis(0.7f, CVector(0, 0, 1));
    // The arm is still turned a quarter about y here, so the setter has to take the parent's
    // rotation out before it stores the hand's own.
    inst.setBoneOrientInBodySpace(2, want);
    expectSameRotation(inst.calcBoneOrientInBodySpace(2), want);
    EXPECT_EQ(inst.getBoneParent(2), 1);
    EXPECT_EQ(inst.getBoneParent(0), -1);
}

TEST_F(InstanceTest, PosesBySubtree) {
    skb::Skeleton sk = fourBoneSkeleton();
    // A track's origin is added to the bone's rest origin. With (5, 5, 5) on every bone the arm
    // goes from (1, 0, 0) to (6, 5, 5) and the hand from (0, 0, 1) to (5, 5, 6).
    for (skb::Track& t : sk.motions[1].tracks) t.origin = {vkey(0, 5, 5, 5)};
    loadSkeleton(sk, "four.skl");
    CDeformableModel* m = loadModel(boxModel("four.skl", kOrigins), "four.dfm");
    CDeformableModelInstance inst;
    inst.setModelPtr(m);
    inst.setToHomePose(-1);
    inst.setToFrame(1, 0, 1);  // the arm and the hand only
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 0, 3, 0);
    expectNear(inst.getBoneOrgInParentBoneSpace(1), 6, 5, 5);
    expectNear(inst.getBoneOrgInParentBoneSpace(2), 5, 5, 6);
    expectNear(inst.getBoneOrgInParentBoneSpace(3), 0, -2, 0);
    inst.setToHomePose(-1);
    inst.tweenToFrame(1, 0, 0.25f, 3);
    expectNear(inst.getBoneOrgInParentBoneSpace(3), 1.25f, -0.75f, 1.25f);  // (0, -2, 0) a quarter to (5, 3, 5)
    expectNear(inst.getBoneOrgInParentBoneSpace(1), 1, 0, 0);
    inst.tweenToFrame(1, 0, 0.0005f, -1);  // too little to count
    expectNear(inst.getBoneOrgInParentBoneSpace(1), 1, 0, 0);
    SPoseBone poses[4];
    // Starting from the current poses means that the root is the one bone the tween below has to
    // move.
    for (int b = 0; b < 4; ++b) poses[b] = inst.getOneBonePose(b);
    poses[0].origin = CVector(8, 8, 8);
    // A fraction this close to 1 is taken as the whole way: the root lands on x = 8, where a plain
    // blend from 0 would stop at 7.996.
    inst.tweenToPose(poses, 0.9995f, -1);  // all the way
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 8, 8, 8);
    EXPECT_EQ(inst.findPatchToFrame(1, 12, 0), 0.0f);
}

// A tween started during a tween blends from the pose shown at that moment,
// not from either motion.
TEST_F(InstanceTest, ATweenFromATweenStartsAtThePoseShown) {
    skb::Skeleton s;
    s.bones = {{"root", -1}};
    s.states = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        skb::Motion m;
        m.name = std::string(1, char('A' + i));
        m.state = i;
        m.frameCount = 31;
        m.exitFrame = 30;
        m.end = {0, 1, i, 0, 0, 0};
        m.tracks.resize(1);
        // Each motion holds the root still at its own x (0, 10 and 20), so the blended x shows
        // directly which poses were mixed and by how much.
        m.tracks[0].origin = {vkey(0, 10.0f * float(i), 0, 0)};
        // A leads to B and B to C, each with a blend 1.0 long, so advancing by 0.5 gives a tween
        // fraction of 0.5. C is the last and has no way out.
        if (i < 2) m.transitions = {{i + 1, 6, i + 1, 0, 1.0f, 0}};
        s.motions.push_back(m);
    }
    loadSkeleton(s, "abc.skl");
    bfm::Model bm = boxModel("abc.skl", {{0, 0, 0}});
    CDeformableModelInstance inst;
    inst.setModelPtr(loadModel(bm, "abc.dfm"));
    inst.setDesiredState(1);
    float time = 0.5f;
    inst.advance(&time);
    inst.setToMotion();
    EXPECT_NEAR(inst.tweenFraction, 0.5f, 1e-5);
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 5, 0, 0);
    // This interrupts the blend from A to B at x = 5. The new motion is current at once, and
    // sourcePoseFlag says that the blend starts from a frozen pose instead of a motion.
    inst.setDesiredState(2);
    EXPECT_EQ(inst.curMotion, 2);
    EXPECT_EQ(inst.sourcePoseFlag, 1);
    inst.setToMotion();
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 5, 0, 0);
    time = 0.5f;
    inst.advance(&time);
    inst.setToMotion();
    // Halfway from the frozen 5 to C's 20 is 12.5. Starting from B's 10 would give 15, and from
    // A's 0 would give 10.
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 12.5f, 0, 0);
    // When the tween ends the frozen pose goes with it.
    time = 1.0f;
    inst.advance(&time);
    EXPECT_EQ(inst.sourcePoseFlag, 0);
    inst.setToMotion();
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 20, 0, 0);
}

TEST_F(InstanceTest, TheMotionsDisplacementIsSummed) {
    CDeformableModelInstance inst;
    inst.setModelPtr(fourBoneModel());
    inst.skipToMotion(1, 0);
    float time = 0.5f;  // 15 of the walk's 20 frames of 10 feet
    inst.advance(&time);
    expectNear(inst.displacement, 0, 0, 7.5f);
    time = 0.5f;  // to the exit (+2.5), round the loop and 10 frames (+5)
    inst.advance(&time);
    // The sum carries on over the loop: 7.5 + 2.5 + 5 = 15, with no jump back when the walk
    // returns to its start.
    expectNear(inst.displacement, 0, 0, 15);
}

TEST_F(InstanceTest, PartsAndThePosedBox) {
    CDeformableModelInstance inst;
    inst.setModelPtr(fourBoneModel());
    inst.setToHomePose(-1);
    // Each part is a box reaching 0.5 from its bone. The leg at y = 1 sets the bottom at 0.5, the
    // root at y = 3 the top at 3.5, and the arm and hand push x and z out to 1.5.
    const CBoundingBox3D& box = inst.getGoodBoundingBox();
    expectNear(box.min, -0.5f, 0.5f, -0.5f);
    expectNear(box.max, 1.5f, 3.5f, 1.5f);
    EXPECT_EQ(inst.boxStale, 0);
    inst.setPartStatus(1, true);  // unchanged: the box stays fresh
    EXPECT_EQ(inst.boxStale, 0);
    inst.dismemberIntoPart(nullptr, 2);
    EXPECT_FALSE(inst.getPartStatus(2));
    EXPECT_EQ(inst.boxStale, 1);
    // With the hand already cut, hiding the arm and the leg leaves the root's box alone, and the
    // posed box shrinks to it.
    inst.setPartStatus(1, false);
    inst.setPartStatus(3, false);
    expectNear(inst.getGoodBoundingBox().min, -0.5f, 2.5f, -0.5f);
    expectNear(inst.getGoodBoundingBox().max, 0.5f, 3.5f, 0.5f);
    // The distance to the one shown part, the root's box at (0, 3, 0).
    CVector closest(0, 0, 0);
    // The box's top is at 3.5, so a point at height 10 is 6.5 away. The number of the nearest part
    // is left in the static intersectedPart.
    EXPECT_NEAR(inst.approxFindDistanceToPoint(CVector(0, 10, 0), &closest), 6.5f, 1e-5);
    EXPECT_EQ(CDeformableModel::intersectedPart, 0);
    expectNear(closest, 0, 3.5f, 0);
    CVector start(0, 10, 0), delta(0, -10, 0);
    // The result is a fraction of delta: the ray meets the top of the box after 6.5 of its 10
    // units.
    EXPECT_NEAR(inst.approxRayTrace(&start, &delta), 0.65f, 1e-5);
    inst.setPartStatus(0, false);
    // With no part shown the distance is a huge sentinel. Floats near 1e15 lie about 6.7e7 apart,
    // hence the wide tolerance.
    EXPECT_NEAR(inst.approxFindDistanceToPoint(CVector(0, 10, 0), nullptr), 1e15f, 1e9f);
    EXPECT_EQ(CDeformableModel::intersectedPart, -1);
    // A miss gives 1.01, just past the ray's end at 1, so a caller can tell it from a hit.
    EXPECT_NEAR(inst.approxRayTrace(&start, &delta), 1.01f, 1e-6);
    expectNear(inst.getGoodBoundingBox().min, -1, -1, -1);

    // Asking about a part that does not exist answers false, while setting one exits with code 10,
    // except for -1, which is ignored. Part 4 is the first number past the last part.
    EXPECT_FALSE(inst.getPartStatus(100));
    EXPECT_FALSE(inst.getPartStatus(4));
    EXPECT_FALSE(inst.getPartStatus(-1));
    inst.setPartStatus(-1, true);  // ignored
    EXPECT_EXIT(inst.setPartStatus(100, true), testing::ExitedWithCode(10),
                "CDeformableModel::setPartStatus - bogus part number 100 for model");
    EXPECT_EXIT(inst.setPartStatus(4, true), testing::ExitedWithCode(10), "bogus part number 4");
}

TEST_F(InstanceTest, SkinnedVerticesByHand) {
    CDeformableModelInstance inst;
    inst.setModelPtr(fourBoneModel());
    inst.setToHomePose(-1);
    inst.setBoneOrientInParentBoneSpace(1, quatRotY(kQuarter));  // arm at (1, 3, 0), turned
    SVertexBone v{};
    v.boneCount = 1;
    // The last three numbers are the vertex's offset in the bone's space. The arm's turn takes (0,
    // 0, 1) to (1, 0, 0), and the arm's origin (1, 3, 0) makes it (2, 3, 0).
    v.bones[0] = {1, 0.3f, 0, 0, 1};  // one bone: its weight is not used
    v.nx = 0, v.ny = 0, v.nz = 1;
    v.u = 0.25f, v.v = 0.75f;
    SVertex out;
    inst.computeOneVertex(v, &out);
    expectNear(CVector(out.x, out.y, out.z), 2, 3, 0);
    expectNear(CVector(out.nx, out.ny, out.nz), 1, 0, 0);
    EXPECT_EQ(out.u, 0.25f);
    EXPECT_EQ(out.v, 0.75f);
    v.boneCount = 2;
    v.bones[0] = {0, 0.5f, 0, 0, 0};
    // Half of the root's (0, 3, 0) and half of the arm's (2, 3, 0) give (1, 3, 0). The normal is
    // blended the same way and is not brought back to unit length, so it comes out as (0.5, 0,
    // 0.5).
    v.bones[1] = {1, 0.5f, 0, 0, 1};
    inst.computeOneVertex(v, &out);
    expectNear(CVector(out.x, out.y, out.z), 1, 3, 0);
    expectNear(CVector(out.nx, out.ny, out.nz), 0.5f, 0, 0.5f);
    v.bones[1].bone = 4;
    EXPECT_EXIT(inst.computeOneVertex(v, &out), testing::ExitedWithCode(10), "bone 4 is not one of the 4 bones");
}

TEST_F(InstanceTest, TheModelIsBoundByName) {
    CDeformableModel* m = fourBoneModel();
    CDeformableModelInstance inst;
    EXPECT_EXIT(inst.getModelPtr(), testing::ExitedWithCode(10),
                "CDeformableModelInstance::getModelPtr - modelPtr=NULL, and no name specified.");
    // Setting the name does not bind the model. Until preCache runs, getModelPtr still exits, now
    // with a message that names the model.
    inst.setModelName("four.dfm");
    EXPECT_STREQ(inst.getModelName(), "four.dfm");
    EXPECT_EXIT(inst.getModelPtr(), testing::ExitedWithCode(10),
                "Tried to do something with model four.dfm, but modelPtr not set.  "
                "\\(CDeformableModelInstance::preCache not called.");
    inst.preCache();
    // preCache finds the model already loaded under that name, so the instance shares the same
    // object.
    EXPECT_EQ(inst.getModelPtr(), m);
    EXPECT_EQ(inst.getSkeletonPtr(), findLoadedSkeleton("four.skl"));
    EXPECT_EQ(inst.boneCount, 4);
    EXPECT_EQ(inst.getMotionListPtr(), findLoadedSkeleton("four.skl"));
    inst.setPartStatus(1, false);
    // A new name drops the bound model and shows the hidden parts again, so nothing of the old
    // model's state carries over to the next one.
    inst.setModelName("other.dfm");
    EXPECT_TRUE(inst.getPartStatus(1));
    EXPECT_EQ(inst.model, nullptr);
}

}  // namespace
