// Soft-body set-up: the network built for the demo figure and for a biped
// with the role names, shared points, side children and their fatal
// limits, bend limits and their chains, spheres, the rag doll's start, and
// the hand-over between two configurations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "tests/anim/softbody/softbody_fixture.h"

namespace {

using animtest::expectNear;
using sbtest::SoftBodyTest;
using sbtest::SValues;

class SoftBodySetupTest : public SoftBodyTest {
protected:
    void TearDown() override {
        delete values;
        SoftBodyTest::TearDown();
    }
    void setUpFigure(int state = 0) {
        loadFigure(&inst);
        values = new SValues(sbtest::figureSoftBody().states[size_t(state)].values);
        list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr);
    }
    void setUpBiped(const sbs::Values& v, const SRotConConfig* table = rotConConfigBugs) {
        loadBiped(&inst);
        values = new SValues(v);
        list.setupFromValuesList(&inst, &values->list, table, nullptr, nullptr, nullptr);
    }
    const SSoftBsim& bone(const char* name) {
        for (int i = 0; i < list.boneCount; ++i)
            if (std::string(list.bones[i].values->name) == name) return list.bones[i];
        ADD_FAILURE() << "no bone " << name;
        return list.bones[0];
    }
    int index(const char* name) { return list.boneIndexOf(&bone(name)); }

    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
};

TEST_F(SoftBodySetupTest, DemoFigureHasThePelvisAsRootWithTwoSidedHipsAndChest) {
    setUpFigure();
    ASSERT_EQ(list.boneCount, 9);
    EXPECT_EQ(list.rootBone, 0) << "the pelvis, the skeleton's root";
    expectNear(list.rootAnchor, 0, 3, 0);
    EXPECT_EQ(list.hipMode, 0) << "no role names: the tetrahedra hold hips and chest";
    struct Expect {
        const char* name;
        int kind;
        const char* simParent;
        const char* sharing;
        const char* side1;
        const char* side2;
    } table[] = {
        {"pelvis", 1, nullptr, "spine", "thigh_l", "thigh_r"},
        {"spine", 2, "pelvis", "head", "arm_l", "arm_r"},
        {"head", 2, "spine", nullptr, nullptr, nullptr},
        {"thigh_l", 1, "pelvis", "shin_l", nullptr, nullptr},
        {"shin_l", 2, "thigh_l", nullptr, nullptr, nullptr},
        {"thigh_r", 1, "pelvis", "shin_r", nullptr, nullptr},
        {"shin_r", 2, "thigh_r", nullptr, nullptr, nullptr},
        {"arm_l", 1, "spine", nullptr, nullptr, nullptr},
        {"arm_r", 1, "spine", nullptr, nullptr, nullptr},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.name);
        const SSoftBsim& b = bone(e.name);
        EXPECT_EQ(b.jointKind, e.kind);
        EXPECT_EQ(b.simParentIndex, e.simParent ? index(e.simParent) : -1);
        EXPECT_EQ(b.sharingChild, e.sharing ? index(e.sharing) : -1);
        EXPECT_EQ(b.sideChild1, e.side1 ? index(e.side1) : -1);
        EXPECT_EQ(b.sideChild2, e.side2 ? index(e.side2) : -1);
        // A shared joint is its parent's end point.
        if (e.kind == 2) {
            EXPECT_EQ(b.anchor, &bone(e.simParent).end);
        } else {
            EXPECT_EQ(b.anchor, &b.joint);
        }
    }
    // The shared point has one mass: the child's joint mass.
    EXPECT_EQ(bone("pelvis").end.mass, bone("spine").values->jointMass);
    // Two tetrahedra, hips and chest, each with its best side child first.
    ASSERT_EQ(list.tetras.count, 2);
    EXPECT_EQ(list.tetras.tetras[0].a, &bone("pelvis"));
    EXPECT_EQ(list.tetras.tetras[0].b, &bone("thigh_l"));
    EXPECT_EQ(list.tetras.tetras[1].a, &bone("spine"));
    EXPECT_EQ(list.tetras.tetras[1].b, &bone("arm_l"));
    // Nine bone lengths first, then the ties of the hips and the chest:
    // each side child's joint to its parent's parent's end (or the root's
    // joint) and to its earlier siblings.
    ASSERT_EQ(list.cons.count, 19);
    for (int i = 0; i < list.cons.count; ++i) EXPECT_EQ(list.cons.cons[i].primary, i < 9 ? 1 : 0) << i;
    for (int i = 0; i < list.cons.count; ++i)
        EXPECT_NEAR(list.cons.cons[i].rest, (list.cons.cons[i].a->pos - list.cons.cons[i].b->pos).length(), 1e-6f);
    // The longest chain from the origin: the pelvis at 3, up the spine to
    // its end at 5, down an arm 1.5.
    EXPECT_NEAR(list.reach, 6.5f, 1e-4f);
    // A sphere on every end, on the pelvis's joint and on each hip.
    EXPECT_EQ(list.spheres.count(), 12);
    EXPECT_EQ(list.spheres.limbCount, 0);
    // No names for the bend, cone or pin tables.
    EXPECT_EQ(list.rotCons->count, 0);
    EXPECT_EQ(list.coneCons.count, 0);
    for (int c = 0; c < kSoftBsimBoneCodes; ++c) EXPECT_EQ(list.slamCons.candidate[c], nullptr);
}

TEST_F(SoftBodySetupTest, BipedWithRoleNamesGetsHipModeConesBendChainsAndPins) {
    setUpBiped(sbtest::bipedValues());
    EXPECT_EQ(list.rootBone, 0);
    EXPECT_EQ(list.hipMode, 2);
    EXPECT_EQ(list.coneCons.count, 9);
    EXPECT_EQ(list.tetras.count, 2) << "the pelvis (thighs) and the neck (clavicles)";
    EXPECT_EQ(list.slamCons.candidate[BONECODE_LHAND], list.lHand);
    EXPECT_EQ(list.slamCons.candidate[BONECODE_SPINE1], list.spine1);
    // The clavicles are simulated: the thighs are tracked.
    EXPECT_EQ(list.positions.count, 2);
    ASSERT_NE(list.lThighOrigin, nullptr);
    expectNear(*list.lThighOrigin, -0.3f, 2.8f, 0);
    // Spine, Spine1, Neck and Head, each chained to those before it (4 + 6),
    // deepest first, then the thighs' own limit.
    ASSERT_EQ(list.rotCons->count, 11);
    const int depths[] = {3, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(list.rotCons->cons[i].depth, depths[i]) << i;
    // Spine's own limit: 25 degrees about the pelvis's joint 0.3 below its
    // own, a bone of 0.6: |(0.6 cos 25 + 0.3, 0.6 sin 25)|.
    bool found = false;
    for (int i = 0; i < list.rotCons->count; ++i) {
        const CRotCon& r = list.rotCons->cons[i];
        if (r.bone != list.spine || r.depth != 0) continue;
        found = true;
        EXPECT_NEAR(r.minimum, 0.881111f, 1e-4f);
        EXPECT_EQ(r.b, &list.pelvis->joint.pos);
    }
    EXPECT_TRUE(found);
    const CRotCon& thighs = list.rotCons->cons[10];
    EXPECT_EQ(thighs.a, &list.lThigh->end);
    EXPECT_NEAR(thighs.minimum, 1.5f * 0.24f, 1e-5f);
}

TEST_F(SoftBodySetupTest, ChainedBendLimitsAreCountedBeforeTheyAreAdded) {
    // Five rows in one chain: 5 + 10 + the thighs' = 16, within 17.
    static const SRotConConfig five[] = {{"Bip01 Spine", 20}, {"Bip01 Spine1", 20}, {"Bip01 Neck", 20},
                                         {"Bip01 Head", 20},  {"Bip01 L Clavicle", 20}, {"", 0}};
    setUpBiped(sbtest::bipedValues(), five);
    EXPECT_EQ(list.rotCons->count, 16);
    // Six: 6 + 15 + 1 would pass it.
    static const SRotConConfig six[] = {{"Bip01 Spine", 20},      {"Bip01 Spine1", 20},     {"Bip01 Neck", 20},
                                        {"Bip01 Head", 20},       {"Bip01 L Clavicle", 20}, {"Bip01 L UpperArm", 20},
                                        {"", 0}};
    EXPECT_EXIT(list.setup(six, &inst, nullptr), testing::ExitedWithCode(10),
                "CSoftBSimList::setup - 22 bend limits with their chains, at most 17");
}

TEST_F(SoftBodySetupTest, CapacitiesOfTheNetworkAreFatalWhenPassed) {
    sbs::Values v = sbtest::bipedValues();
    for (sbs::Bone& b : v.bones) b.sphereAtJoint = 1;  // 34 spheres
    loadBiped(&inst);
    values = new SValues(v);
    list.setValuesList(&values->list);
    EXPECT_EXIT(list.setup(rotConConfigBugs, &inst, nullptr), testing::ExitedWithCode(10),
                "CSoftBSimList::setup - too many collision spheres \\(at most 26\\)");
    // Set up without spheres or level collision: none at all.
    sbs::Values off = sbtest::bipedValues();
    off.settings.spheres = 0;
    off.settings.collision = 0;
    SValues quiet(off);
    list.setupFromValuesList(&inst, &quiet.list, rotConConfigBugs, nullptr, nullptr, nullptr);
    EXPECT_EQ(list.spheres.count(), 0);
}

TEST_F(SoftBodySetupTest, BonesOutsideTheSkeletonAreFatalAndNamesFixWrongIndices) {
    sbs::Values v = sbtest::bipedValues();
    v.bones[1].index = 99;  // "Bip01 Spine" found by its name
    v.bones[2].index = 1;   // "Bip01 Spine1" at the Spine's index: found by its name
    setUpBiped(v);
    EXPECT_EQ(list.bones[1].boneIndex, 1);
    EXPECT_EQ(list.bones[2].boneIndex, 2);
    sbs::Values bad = sbtest::bipedValues();
    bad.bones[3].name = "Bip01 Nowhere";
    bad.bones[3].index = 200;
    SValues lost(bad);
    EXPECT_EXIT(list.setupFromValuesList(&inst, &lost.list, rotConConfigBugs, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(10), "CSoftBSimList::setup - no bone Bip01 Nowhere \\(index 200\\)");
}

// Two bones: a root and a child whose joint lies 0.3 above the root's.
class SoftBodyShareTest : public SoftBodyTest {
protected:
    void build(const std::vector<std::pair<const char*, std::array<float, 3>>>& children, float rootEndY) {
        skb::Skeleton s;
        s.bones = {{"root", -1}};
        std::vector<std::array<float, 3>> origins = {{0, 1, 0}};
        for (const auto& c : children) {
            s.bones.push_back({c.first, 0});
            origins.push_back(c.second);
        }
        s.states = {"stand"};
        skb::Motion m;
        m.name = "stand";
        m.frameCount = 2;
        m.exitFrame = 1;
        m.end = {0, 1, 0, 0, 0, 0};
        m.tracks.resize(s.bones.size());
        s.motions = {m};
        ASSERT_NE(animtest::loadSkeleton(s, "two.skl"), nullptr);
        ASSERT_NE(animtest::loadModel(animtest::boxModel("two.skl", origins), "two.dfm"), nullptr);
        inst.setModelName("two.dfm");
        inst.preCache();
        sbs::Values v;
        v.bones.push_back(sbtest::bone("root", 0, {0, rootEndY, 0}));
        for (size_t i = 0; i < children.size(); ++i)
            v.bones.push_back(sbtest::bone(children[i].first, int(i) + 1, {0, 0.5f, 0}));
        values = new SValues(v);
    }
    void TearDown() override {
        delete values;
        SoftBodyTest::TearDown();
    }
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
};

TEST_F(SoftBodyShareTest, AnEndWithinAThousandthOfTheChildsJointIsShared) {
    struct Case {
        float rootEnd;
        int kind;
    } cases[] = {{0.3f, 2}, {0.3005f, 2}, {0.302f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootEnd);
        build({{"child", {0, 0.3f, 0}}}, c.rootEnd);
        list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr);
        EXPECT_EQ(list.bones[1].jointKind, c.kind);
        EXPECT_EQ(list.bones[0].sharingChild, c.kind == 2 ? 1 : -1);
        delete values;
        values = nullptr;
        resetSkeletonManager();
    }
}

TEST_F(SoftBodyShareTest, AThirdOffAxisChildIsFatal) {
    // Off the root's axis by 0.1, 0.2 and 0.3: each new one is the best.
    build({{"a", {0.1f, 0.2f, 0}}, {"b", {-0.2f, 0.2f, 0}}, {"c", {0.3f, 0.2f, 0}}}, 0.3f);
    EXPECT_EXIT(list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(10), "CSoftBSimList::setup - invalid bone config 1");
    resetSkeletonManager();
    delete values;
    // The third one nearer the axis than the best: no room as the second.
    build({{"a", {0.3f, 0.2f, 0}}, {"b", {-0.2f, 0.2f, 0}}, {"c", {0.1f, 0.2f, 0}}}, 0.3f);
    EXPECT_EXIT(list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(10), "CSoftBSimList::setup - invalid bone config 2");
}

TEST_F(SoftBodySetupTest, StartingFromThePoseTakesItsSpeedUpToALimit) {
    setUpFigure();
    CMatrix upright;
    upright.identity();
    // A root moved off its default origin is put back and reported.
    inst.setBoneOrgInParentBoneSpace(0, CVector(0, 3.5f, 0.25f));
    const CVector moved = list.initPose(&inst, upright, CVector(0, 0, 5));
    expectNear(moved, 0, 0.5f, 0.25f);
    expectNear(inst.getBoneOrgInParentBoneSpace(0), 0, 3, 0);
    expectNear(bone("head").end.vel, 0, 0, 5);
    expectNear(bone("pelvis").joint.vel, 0, 0, 5);
    // 300 or more is no speed at all.
    list.initPose(&inst, upright, CVector(300, 0, 0));
    expectNear(bone("head").end.vel, 0, 0, 0);

    // initPoseNew: the character's move since the last position gives the
    // body's speed, unless it jumped more than 19.
    list.initPoseOld(&inst, upright, CVector(10, 0, 0));
    list.initPoseNew(&inst, upright, CVector(10, 0, 0.25f), 0.025f);
    expectNear(list.bodyVelocity, 0, 0, 10);
    EXPECT_EQ(list.restartMode, 2);
    EXPECT_FLOAT_EQ(list.dt, 0.025f);
    list.initPoseOld(&inst, upright, CVector(0, 0, 0));
    list.initPoseNew(&inst, upright, CVector(25, 0, 0), 0.5f);
    expectNear(list.bodyVelocity, 0, 0, 0);
    expectNear(list.prevPosition, 25, 0, 0);
    EXPECT_FLOAT_EQ(list.dt, 0.04f) << "clamped";
    // Not a finite position: nothing happens.
    list.initPoseNew(&inst, upright, CVector(std::nanf(""), 0, 0), 0.02f);
    EXPECT_FLOAT_EQ(list.dt, 0.04f);
}

TEST_F(SoftBodySetupTest, SwitchingConfigurationKeepsThePoseAndTheSpeeds) {
    loadFigure(&inst);
    const sbs::SoftBody body = sbtest::figureSoftBody();
    SValues dead(body.states[0].values);
    SValues hurt(body.states[1].values);
    list.setupFromValuesList(&inst, &hurt.list, rotConConfigBugs, nullptr, nullptr, nullptr);
    CMatrix upright;
    upright.identity();
    list.initPose(&inst, upright, CVector(0, -2, 4));
    CVector position(0, 5, 0);
    for (int i = 0; i < 5; ++i) position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    CVector endSpeed[9], jointSpeed[9];
    for (int i = 0; i < 9; ++i) {
        endSpeed[i] = list.bones[i].end.vel;
        jointSpeed[i] = list.bones[i].jointKind == 0 ? list.bones[i].end.vel : list.bones[i].anchor->vel;
    }
    // One bone far too fast: the switch drops its speed to 300.
    list.bones[2].end.vel = CVector(0, 0, 400);
    const CVector prev = list.prevPosition;
    list.setupFromValuesList(&inst, &dead.list, rotConConfigBugs, nullptr, nullptr, nullptr);
    EXPECT_EQ(list.values, &dead.list);
    expectNear(list.prevPosition, prev.x, prev.y, prev.z);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const SSoftBsim& b = list.bones[i];
        if (i == 2) {
            EXPECT_NEAR(b.end.vel.length(), 300.0f, 1e-2f);
        } else {
            expectNear(b.end.vel, endSpeed[i].x, endSpeed[i].y, endSpeed[i].z);
            expectNear(b.joint.vel, jointSpeed[i].x, jointSpeed[i].y, jointSpeed[i].z);
        }
        // Where the pose the instance showed puts the bone.
        expectNear(b.boneMatrix.extractPos_L2P(), b.joint.pos.x, b.joint.pos.y, b.joint.pos.z);
    }
    // And it steps on from there.
    position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(position.y));
}

// A spine of parents, each with its next parent on its axis and two
// children off it.
class SoftBodyFanTest : public SoftBodyTest {
protected:
    void build(int levels) {
        skb::Skeleton s;
        std::vector<std::array<float, 3>> origins;
        sbs::Values v;
        s.bones.push_back({"p0", -1});
        origins.push_back({0, 1, 0});
        v.bones.push_back(sbtest::bone("p0", 0, {0, 0.5f, 0}));
        int parent = 0;
        for (int level = 0; level < levels; ++level) {
            const std::string n = std::to_string(level);
            const int next = int(s.bones.size());
            s.bones.push_back({"p" + std::to_string(level + 1), parent});
            s.bones.push_back({"a" + n, parent});
            s.bones.push_back({"b" + n, parent});
            origins.push_back({0, 0.5f, 0});
            origins.push_back({-0.2f, 0.3f, 0});
            origins.push_back({0.25f, 0.3f, 0});
            v.bones.push_back(sbtest::bone(s.bones[size_t(next)].name.c_str(), next, {0, 0.5f, 0}));
            v.bones.push_back(sbtest::bone(s.bones[size_t(next + 1)].name.c_str(), next + 1, {0, -0.4f, 0}));
            v.bones.push_back(sbtest::bone(s.bones[size_t(next + 2)].name.c_str(), next + 2, {0, -0.4f, 0}));
            parent = next;
        }
        s.states = {"stand"};
        skb::Motion m;
        m.name = "stand";
        m.frameCount = 2;
        m.exitFrame = 1;
        m.end = {0, 1, 0, 0, 0, 0};
        m.tracks.resize(s.bones.size());
        s.motions = {m};
        ASSERT_NE(animtest::loadSkeleton(s, "fan.skl"), nullptr);
        ASSERT_NE(animtest::loadModel(animtest::boxModel("fan.skl", origins), "fan.dfm"), nullptr);
        inst.setModelName("fan.dfm");
        inst.preCache();
        values = new SValues(v);
    }
    void TearDown() override {
        delete values;
        SoftBodyTest::TearDown();
    }
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
};

TEST_F(SoftBodyFanTest, DistanceConstraintsAndTetrahedraPastTheirCapacityAreFatal) {
    // Two levels: 1 + 2 x 8 distance constraints, two tetrahedra: accepted.
    build(2);
    list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr);
    EXPECT_EQ(list.cons.count, 17);
    EXPECT_EQ(list.tetras.count, 2);
    resetSkeletonManager();
    delete values;
    // Three levels: 25 constraints, but a third bone with two side children.
    build(3);
    EXPECT_EXIT(list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(10),
                "CSoftBSimList::setup - too many bones with two side children \\(at most 2\\)");
    resetSkeletonManager();
    delete values;
    // Seven levels: the 33rd distance constraint.
    build(7);
    EXPECT_EXIT(list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr),
                testing::ExitedWithCode(10), "CSoftBSimList::setup - invalid bone config\\.");
}

}  // namespace
