// The soft body's constraints, each projection against results computed by
// hand from its formula; pins and what they change and give back; shots and
// blasts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "anim/model/instance.h"
#include "anim/softbody/softbody.h"
#include "tests/anim/softbody/softbody_fixture.h"

namespace {

using animtest::expectNear;
using sbtest::SoftBodyTest;
using sbtest::SValues;

SLoc loc(float x, float y, float z, float mass = 1.0f) {
    SLoc l{};
    l.pos = l.prevPos = CVector(x, y, z);
    l.vel = l.force = vzero;
    l.mass = mass;
    return l;
}

TEST(SoftBodyProjections, DistanceMaximumAndBendLimitsMoveBothEndsByTheirWeights) {
    // a at the origin, b two along x.
    struct Case {
        const char* what;
        int kind;  // 0 distance, 1 maximum, 2 bend limit
        float length, weightA, weightB, factor;
        float ax, bx;  // hand-computed results
        float returned;
    } cases[] = {
        // k = f (L - rest) / L = 0.5; a moves by -d wa k = +0.5, b by -0.5.
        {"distance to its rest length", 0, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 1.5f, 0.25f},
        {"distance with the first pass's factor 0.8", 0, 1.0f, 0.5f, 0.5f, 0.8f, 0.4f, 1.6f, 0.25f},
        {"distance with all the weight on a", 0, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0.25f},
        {"distance already at rest", 0, 2.0f, 0.5f, 0.5f, 1.0f, 0.0f, 2.0f, 0.0f},
        // k = 1 - 1.5 / 2 = 0.25.
        {"maximum exceeded", 1, 1.5f, 0.5f, 0.5f, 1.0f, 0.25f, 1.75f, 0},
        {"maximum not reached", 1, 2.5f, 0.5f, 0.5f, 1.0f, 0.0f, 2.0f, 0},
        // k = 1.1 (1 - 3 / 2) = -0.55: apart to 3.1, ten per cent past.
        {"bend limit closer than its minimum", 2, 3.0f, 0.5f, 0.5f, 1.0f, -0.55f, 2.55f, 0},
        {"bend limit beyond its minimum", 2, 1.5f, 0.5f, 0.5f, 1.0f, 0.0f, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLoc a = loc(0, 0, 0), b = loc(2, 0, 0);
        if (c.kind == 0) {
            CCon con{};
            con.a = &a;
            con.b = &b;
            con.weightA = c.weightA;
            con.weightB = c.weightB;
            con.rest = c.length;
            EXPECT_NEAR(con.relax(c.factor), c.returned, 1e-6f);
        } else if (c.kind == 1) {
            CMaxCon con{&a, &b, c.weightA, c.weightB, c.length};
            con.relax();
        } else {
            CRotCon con{};
            con.a = &a;
            con.b = &b.pos;
            con.weightA = c.weightA;
            con.weightB = c.weightB;
            con.minimum = c.length;
            con.relax();
        }
        expectNear(a.pos, c.ax, 0, 0, 1e-5f);
        expectNear(b.pos, c.bx, 0, 0, 1e-5f);
    }
    // Coincident points are left alone.
    SLoc a = loc(1, 1, 1), b = loc(1, 1, 1);
    CCon con{};
    con.a = &a;
    con.b = &b;
    con.weightA = con.weightB = 0.5f;
    con.rest = 1.0f;
    EXPECT_EQ(con.relax(1.0f), 0.0f);
    expectNear(a.pos, 1, 1, 1);
}

TEST(SoftBodyProjections, TetrahedronKeepsTheEndAtItsHeightAboveThePlane) {
    // The anchor at the origin, side joints at x = 1 and y = 1: the normal
    // (c - O) x (b - O) is -z. Masses 1 except the anchor's; w = end / all four.
    struct Case {
        const char* what;
        float endZ, height, anchorMass;
        float endZAfter, sideZAfter, anchorZAfter;
    } cases[] = {
        // n . (end - O) = -0.5 = height: nothing to do.
        {"at its height", 0.5f, -0.5f, 1.0f, 0.5f, 0.0f, 0.0f},
        // e = 0.5 - (-0.5) = 1, w = 1/4: the end by -0.75 along z, the plane by +0.25.
        {"turned inside out", 0.5f, 0.5f, 1.0f, -0.25f, 0.25f, 0.25f},
        // A massless anchor: w = 1/3.
        {"massless anchor", 0.5f, 0.5f, 0.0f, -0.1666667f, 0.3333333f, 0.3333333f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SSoftBsim a{}, b{}, cc{};
        a.joint = loc(0, 0, 0, c.anchorMass);
        a.anchor = &a.joint;
        a.end = loc(0, 0, c.endZ);
        b.joint = loc(1, 0, 0);
        cc.joint = loc(0, 1, 0);
        CTetra t{&a, &b, &cc, c.height};
        t.fixTetra();
        expectNear(a.end.pos, 0, 0, c.endZAfter);
        expectNear(b.joint.pos, 1, 0, c.sideZAfter);
        expectNear(cc.joint.pos, 0, 1, c.sideZAfter);
        expectNear(a.joint.pos, 0, 0, c.anchorZAfter);
        // Afterwards the end is at its height above the moved plane.
        const CVector n = (cc.joint.pos - a.joint.pos).crossProduct(b.joint.pos - a.joint.pos);
        EXPECT_NEAR(n * (a.end.pos - a.joint.pos) / n.length(), c.height, 1e-5f);
    }
    // Side joints on the anchor: no plane, nothing moves.
    SSoftBsim a{}, b{}, cc{};
    a.joint = loc(0, 0, 0);
    a.anchor = &a.joint;
    a.end = loc(0, 0, 0.5f);
    b.joint = loc(0, 0, 0);
    cc.joint = loc(0, 0, 0);
    CTetra t{&a, &b, &cc, 3.0f};
    t.fixTetra();
    expectNear(a.end.pos, 0, 0, 0.5f);
    expectNear(b.joint.pos, 0, 0, 0);
}

// The fix converges where the anchor lies between the end and the side
// joints (the demo figure's pelvis) even while the level holds the end:
// before the plane moved with its anchor, each fix there left a larger
// violation than it found.
TEST(SoftBodyProjections, TetrahedronConvergesWhileItsEndIsHeld) {
    SSoftBsim a{}, b{}, c{};
    a.joint = loc(0, 3, 0, 4);
    a.anchor = &a.joint;
    a.end = loc(0, 3.3f, 0.05f, 1);
    b.joint = loc(-0.3f, 2.8f, 0, 3);
    c.joint = loc(0.3f, 2.8f, 0, 3);
    CTetra t{&a, &b, &c, 0.0f};
    auto violation = [&] {
        const CVector n = (c.joint.pos - a.joint.pos).crossProduct(b.joint.pos - a.joint.pos);
        return std::fabs(n * (a.end.pos - a.joint.pos) / n.length());
    };
    const CVector held = a.end.pos;
    float before = violation();
    const float first = before;
    for (int i = 0; i < 40; ++i) {
        t.fixTetra();
        a.end.pos = held;  // the floor puts it back
        const float after = violation();
        EXPECT_LT(after, before + 1e-7f) << "fix " << i;
        before = after;
    }
    EXPECT_LT(before, first / 20.0f);
}

TEST(SoftBodyProjections, ConeTurnsTheBoneBackByItsExcessSharedByMass) {
    // The reference frame: u = +x from A to B; the parent bone's anchor above
    // its end gives n = +z, w = +y; the cone axis (1, 0, 0) is world +x. The
    // bone stands straight up from the origin: 90 degrees off the axis.
    SSoftBsim parentBone{};
    parentBone.end = loc(0, -1, 0);
    parentBone.joint = loc(0, 0, 0);
    parentBone.anchor = &parentBone.joint;
    SLoc refA = loc(-1, 0, 0), refB = loc(1, 0, 0);
    struct Case {
        const char* what;
        float limitDeg, endMass, anchorMass, parentMass;
        bool side;
        CVector end, anchor, parent, sideAfter;
    } cases[] = {
        // 60 degrees outside a 30-degree cone: turned by the 1-radian cap,
        // the whole turn on the end (massless anchor): (sin 1, cos 1, 0).
        {"far outside, massless anchor", 30, 1, 0, 0, false, {0.841471f, 0.540302f, 0}, {0, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        // 30 degrees outside a 60-degree cone, shared by equal masses:
        // delta = (0.5, cos 30 - 1, 0), half each way.
        {"end and anchor share", 60, 1, 1, 0, false, {0.25f, 0.933013f, 0}, {-0.25f, 0.066987f, 0}, {0, -1, 0}, {0, 0, 1}},
        // With a parent point: I1 = I2 = 0.5, a = b = 0.5, L = excess / 6.
        {"with the parent point", 60, 1, 1, 1, false, {0.0872665f, 1, 0}, {-0.174533f, 0, 0}, {0.0872665f, -1, 0}, {0, 0, 1}},
        // With a side point the parent group turns about its mass centre:
        // I_A = 0.5, I_B = 2/3, L = excess 2/7.
        {"with the parent group", 60, 1, 1, 1, true, {0.1496f, 1, 0}, {-0.2244f, 0, 0}, {0.1496f, -1, 0}, {-0.0748f, 0, 1}},
        {"inside its cone", 100, 1, 1, 1, true, {0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SLoc end = loc(0, 1, 0), anchor = loc(0, 0, 0), parent = loc(0, -1, 0), side = loc(0, 0, 1);
        CConeCon con{};
        con.end = &end;
        con.anchor = &anchor;
        con.parent = &parent;
        con.side1 = c.side ? &side : nullptr;
        con.endMass = c.endMass;
        con.anchorMass = c.anchorMass;
        con.parentMass = c.parentMass;
        con.side1Mass = c.side ? 1.0f : 0.0f;
        con.rEndAnchor = 1.0f / (c.endMass + c.anchorMass);
        con.rGroup = 1.0f / (c.anchorMass + c.parentMass + con.side1Mass);
        con.axis = CVector(1, 0, 0);
        con.refA = &refA;
        con.refB = &refB;
        con.limit = c.limitDeg * 3.14159265f / 180.0f;
        con.cosLimit = std::cos(con.limit);
        con.parentBone = &parentBone;
        con.coneRelax();
        expectNear(end.pos, c.end.x, c.end.y, c.end.z, 2e-4f);
        expectNear(anchor.pos, c.anchor.x, c.anchor.y, c.anchor.z, 2e-4f);
        expectNear(parent.pos, c.parent.x, c.parent.y, c.parent.z, 2e-4f);
        expectNear(side.pos, c.sideAfter.x, c.sideAfter.y, c.sideAfter.z, 2e-4f);
    }
}

TEST(SoftBodyProjections, HipFixCentresThePelvisBetweenTheThighs) {
    CSoftBsimList list;
    list.boneCount = 3;
    SSoftBsim& pelvis = list.bones[0];
    SSoftBsim& l = list.bones[1];
    SSoftBsim& r = list.bones[2];
    pelvis.joint = loc(0, 1, 0, 2);
    l.joint = loc(-1, 0, 0, 1);
    r.joint = loc(1, 0, 0, 1);
    list.pelvis = &pelvis;
    list.lThigh = &l;
    list.rThigh = &r;
    list.hipMode = 2;
    // w = 2/4, k = 1, e = (0, 1, 0): the pelvis down by 0.5, each thigh up by 0.5.
    list.fixTetra();
    expectNear(pelvis.joint.pos, 0, 0.5f, 0);
    expectNear(l.joint.pos, -1, 0.5f, 0);
    expectNear(r.joint.pos, 1, 0.5f, 0);
}

class SoftBodyPinTest : public SoftBodyTest {
protected:
    void SetUp() override {
        SoftBodyTest::SetUp();
        loadBiped(&inst);
        sbs::Values v = sbtest::bipedValues();
        v.bones[7].sphereAtEnd = 0;  // no sphere where the left forearm meets the hand
        values = new SValues(v);
        list.setupFromValuesList(&inst, &values->list, rotConConfigBugs, nullptr, nullptr, nullptr);
        CMatrix upright;
        upright.identity();
        list.initPose(&inst, upright, vzero);
    }
    void TearDown() override {
        delete values;
        SoftBodyTest::TearDown();
    }
    CDeformableModelInstance inst;
    CSoftBsimList list;
    SValues* values = nullptr;
};

TEST_F(SoftBodyPinTest, PinsHoldTheirBoneAndLetGoOfItExactly) {
    ASSERT_NE(list.lHand, nullptr);
    SSoftBsim& hand = *list.lHand;
    const float mass = hand.end.mass, gravity = hand.gravity, spring = hand.springGain, damp = hand.dampGain;
    const int spheres = list.spheres.count();
    CVector target(-0.6f, 2.3f, 0.1f);  // a little off where the hand hangs
    EXPECT_EQ(list.addSlamCon(BONECODE_LHAND, &target), 1);
    EXPECT_EQ(hand.end.mass, mass * 65536.0f);
    EXPECT_EQ(hand.gravity, 0.0f);
    EXPECT_EQ(hand.springGain, 0.0f);
    EXPECT_EQ(hand.dampGain, 0.0f);
    // The hand's own sphere goes (the forearm's end has none).
    EXPECT_EQ(list.spheres.count(), spheres - 1);
    // Hand to Spine1 (slack 25) and hand to pelvis (slack 7).
    EXPECT_EQ(list.maxCons.count, 2);
    EXPECT_EQ(list.shoulderGain, -200.0f);
    // A second pin of the same code is refused and leaves the first.
    CVector other(5, 5, 5);
    EXPECT_EQ(list.addSlamCon(BONECODE_LHAND, &other), 0);
    EXPECT_EQ(list.slamCons.count, 1);
    EXPECT_EQ(list.slamCons.byCode[BONECODE_LHAND]->target, &target);

    // Held at the target through a step, in the world.
    CVector position(0, 0, 0);
    position += list.process(1.0f / 60.0f, &inst, &position, nullptr, nullptr, nullptr);
    expectNear(hand.end.pos + position, -0.6f, 2.3f, 0.1f, 1e-4f);

    EXPECT_EQ(list.delSlamCon(BONECODE_LHAND), 1);
    EXPECT_EQ(hand.end.mass, mass);
    EXPECT_EQ(hand.gravity, gravity);
    EXPECT_EQ(hand.springGain, spring);
    EXPECT_EQ(hand.dampGain, damp);
    EXPECT_EQ(list.maxCons.count, 0);
    EXPECT_EQ(list.shoulderGain, 0.0f);
    EXPECT_EQ(list.delSlamCon(BONECODE_LHAND), 0) << "nothing left to remove";
}

// Letting go puts back exactly the spheres the pin took: a forearm end
// without a sphere does not gain one, so grabbing and releasing twenty
// times leaves the body as it was.
TEST_F(SoftBodyPinTest, GrabAndReleaseCyclesLeaveTheSpheresAsTheyWere) {
    const int spheres = list.spheres.count();
    const int limbs = list.spheres.limbCount;
    CVector target(-2, 4, 1), other(2, 4, 1);
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(list.addSlamCon(BONECODE_LHAND, &target), 1);
        ASSERT_EQ(list.addSlamCon(BONECODE_RHAND, &other), 1);
        EXPECT_TRUE(list.bothHandsPinned);
        ASSERT_EQ(list.delSlamCon(BONECODE_LHAND), 1);
        ASSERT_EQ(list.delSlamCon(BONECODE_RHAND), 1);
        EXPECT_EQ(list.spheres.count(), spheres);
        EXPECT_EQ(list.spheres.limbCount, limbs);
        EXPECT_EQ(list.maxCons.count, 0);
    }
}

TEST_F(SoftBodyPinTest, PinsPastTheirCapacityAreRefusedAndChangeNothing) {
    CVector a(0, 0, 0), b(1, 0, 0), c(2, 0, 0);
    ASSERT_EQ(list.addSlamCon(BONECODE_LHAND, &a), 1);
    ASSERT_EQ(list.addSlamCon(BONECODE_RHAND, &b), 1);
    EXPECT_EQ(list.maxCons.count, 4);
    const float headMass = list.head->end.mass;
    EXPECT_EQ(list.addSlamCon(BONECODE_HEAD, &c), 0) << "two pins at most";
    EXPECT_EQ(list.head->end.mass, headMass);
    EXPECT_EQ(list.maxCons.count, 4);
    // Removing the first pin moves the second's maximum distances down with
    // its record, so that removing it takes its own.
    const CMaxCon second = list.maxCons.cons[2];
    ASSERT_EQ(list.delSlamCon(BONECODE_LHAND), 1);
    ASSERT_EQ(list.maxCons.count, 2);
    EXPECT_EQ(list.maxCons.cons[0].a, second.a);
    EXPECT_EQ(list.slamCons.byCode[BONECODE_RHAND]->firstMaxCon, 0);
    ASSERT_EQ(list.delSlamCon(BONECODE_RHAND), 1);
    EXPECT_EQ(list.maxCons.count, 0);
    // The maximum-distance list itself takes six.
    for (int i = 0; i < kSoftBsimMaxMaxCons; ++i) EXPECT_TRUE(list.addMaxCon(list.lHand, list.spine1, 0));
    EXPECT_FALSE(list.addMaxCon(list.lHand, list.spine1, 0));
    EXPECT_EQ(list.maxCons.count, kSoftBsimMaxMaxCons);
    // A bone that is not simulated cannot be pinned.
    list.slamCons.candidate[BONECODE_SPINE1] = nullptr;
    EXPECT_EQ(list.addSlamCon(BONECODE_SPINE1, &a), 0);
}

TEST_F(SoftBodyPinTest, MaximumDistanceIsThePathUpTheChainLessItsSlack) {
    // Hand end to Spine1 end: the hand, forearm, upper arm, clavicle and neck
    // lengths and the gap from the clavicle's joint, 0.15 aside, to the
    // neck's end, 0.3 up.
    ASSERT_TRUE(list.addMaxCon(list.lHand, list.spine1, 25));
    const CMaxCon& m = list.maxCons.cons[0];
    const float path = 0.3f + 1.0f + 1.0f + 0.4f + std::sqrt(0.15f * 0.15f + 0.3f * 0.3f) + 0.3f;
    EXPECT_NEAR(m.maximum, path * 0.75f, 1e-4f);
    const float ma = list.lHand->end.mass, mb = list.spine1->end.mass;
    EXPECT_NEAR(m.weightA, mb / (ma + mb), 1e-6f);
    // Spine1 is not an ancestor of the pelvis: nothing is added.
    EXPECT_FALSE(list.addMaxCon(list.pelvis, list.spine1, 0));
}

TEST_F(SoftBodyPinTest, ShotsAndBlastsAddBoundedSpeed) {
    auto maxSpeed = [&] {
        float s = 0;
        for (int i = 0; i < list.boneCount; ++i) {
            s = std::max(s, list.bones[i].end.vel.length());
            if (list.bones[i].jointKind == 1) s = std::max(s, list.bones[i].joint.vel.length());
        }
        return s;
    };
    SSoftBsim& head = *list.head;
    const CVector at = head.end.pos;
    // Too weak a shot changes nothing.
    list.projectile(at, CVector(0.05f, 0, 0));
    EXPECT_EQ(maxSpeed(), 0.0f);
    // A shot moves the nearest point by impulse / mass.
    list.projectile(at + CVector(0.01f, 0, 0), CVector(0, 0, 2));
    expectNear(head.end.vel, 0, 0, 2.0f / head.end.mass);
    // A huge one stops at 300.
    list.projectile(at, CVector(1e9f, 0, 0));
    EXPECT_NEAR(head.end.vel.length(), 300.0f, 1e-2f);

    for (int i = 0; i < list.boneCount; ++i) list.bones[i].end.vel = list.bones[i].joint.vel = vzero;
    list.explosion(at, std::numeric_limits<float>::infinity());
    EXPECT_EQ(maxSpeed(), 0.0f) << "an infinite blast is ignored";
    list.explosion(CVector(std::nanf(""), 0, 0), 10);
    EXPECT_EQ(maxSpeed(), 0.0f);
    // A point at the centre gains nothing; one 0.5 away, at most 100 x air
    // damping; every speed ends at 150 or less.
    list.explosion(at, 1e6f);
    EXPECT_EQ(head.end.vel.length(), 0.0f);
    for (int i = 0; i < list.boneCount; ++i) list.bones[i].end.vel = list.bones[i].joint.vel = vzero;
    list.explosion(at + CVector(0.5f, 0, 0), 1e6f);
    EXPECT_NEAR(head.end.vel.length(), 100.0f * head.airDamping, 1e-3f);
    list.explosion(at + CVector(0.5f, 0, 0), 1e6f);
    EXPECT_LE(maxSpeed(), 150.0f + 1e-3f);
}

TEST_F(SoftBodyPinTest, SpringsAimAtTheInstancesPose) {
    // The left forearm bent a quarter turn about z in its parent's frame.
    const int forearm = list.bones[7].boneIndex;
    inst.setBoneOrientInParentBoneSpace(forearm, quatRotAxis(1.5707963f, CVector(0, 0, 1)));
    list.setSpringPos(&inst);
    // (0, -1, 0) turned a quarter about z: along x, still one long.
    const CVector& aim = list.bones[7].springVector;
    EXPECT_NEAR(std::fabs(aim.x), 1.0f, 1e-4f);
    EXPECT_NEAR(aim.y, 0.0f, 1e-4f);
    EXPECT_NEAR(aim.z, 0.0f, 1e-4f);
    // The root has no parent and keeps its aim.
    expectNear(list.bones[0].springVector, 0, 0.3f, 0);
}

}  // namespace
